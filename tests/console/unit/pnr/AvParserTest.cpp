#include "console/pnr/AvParser.h"
#include "support/TestDates.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <string>
#include <vector>

namespace {

QByteArray Lines(std::initializer_list<const char*> lines, const char* end = "\r") {
    QByteArray text;
    for (const char* line : lines) text += QByteArray(line) + end;
    return text;
}

// One item in one line: number, flight and mark, cities, times, aircraft, stops, service mark, meal and
// e-ticket marks, operating flight, terminals, then "slot:pair" for every filled slot and "letter=sub/state"
// for every sub-class.
QByteArray Describe(const TAVRESULT_ITEM& item) {
    QByteArray text = QByteArray::number(item.LineNo) + " " + item.Flight + " [" + item.FlightMark + "] " +
                      item.FromCity + "-" + item.ToCity + " " + item.DepartureTime + item.DepartureDayOffset +
                      " " + item.ArrivalTime + item.ArrivalDayOffset + " " + item.Aircraft + " " +
                      QByteArray::number(item.Stops) + " [" + item.ServiceMark + "]" +
                      (item.MealM ? " M" : "") + (item.ETicket ? " E" : "") + " op=" + item.OperatingFlight +
                      " T=" + item.DepartureTerminal + "/" + item.ArrivalTerminal + " |";
    for (int i = 0; i < item.ClassCodes.size(); ++i)
        if (!item.ClassCodes[i].isEmpty() || !item.SeatMarks[i].isEmpty())
            text += " " + QByteArray::number(i) + ":" + item.ClassCodes[i] + item.SeatMarks[i];
    for (int i = 0; i < item.SubClasses.size(); ++i)
        if (!item.SubClasses[i].isEmpty())
            text +=
                " " + QByteArray(1, char('A' + i)) + "=" + item.SubClasses[i] + "/" + item.SubClassStates[i];
    return text;
}

std::vector<std::string> DescribeAll(const TAVRESULT& result) {
    std::vector<std::string> items;
    for (const TAVRESULT_ITEM& item : result.Items) items.push_back(Describe(item).toStdString());
    return items;
}

// One-line layout: a flight with its tail line of further pairs and terminals, a shared flight arriving the
// next day with sub-classes, a connection whose second segment has no number and no departure city.
const auto kLayout1 = {
    " 17JUN26(WED)  PEKSHA",
    "1- *CA1501  DS# FA AS JA CA DA ZA RA GA EA YA  PEKSHA 0800   1010   33A 0^S  E ",
    ">               BA MA HA KA LA QA GA SA XA UA NA TA WS             -- T2",
    "2   MU5102  AS! F8 A2 JL C4 D4 Z1 RQ G2 E2 Y9  PEKSHA 2300   0115+1 773 0 M  E ",
    ">   FM9102      BA M1                                              T3 T2",
    "               ** M1S Q2A",
    "3+  CA1831  DS# F2 YA BA MA HA KA LA QA GA SA  PEKSZX 0005+1 1005+1 738 1 M  E ",
    "    ZH9812  DS# YA BA MA HA KA LA QA GA SA XA     SHA 1200   1415+2 320 0    E ",
};

const std::vector<std::string> kLayout1Items = {
    "1 CA1501 [DS#] PEK-SHA 0800 1010 33A 0 [^] E op= T=--/T2 | 0:FA 1:AS 2:JA 3:CA 4:DA 5:ZA 6:RA 7:GA 8:EA "
    "9:YA 10:BA 11:MA 12:HA 13:KA 14:LA 15:QA 16:GA 17:SA 18:XA 19:UA 20:NA 21:TA 22:WS",
    "2 MU5102 [AS!] PEK-SHA 2300 0115+1 773 0 [ ] M E op=FM9102 T=T3/T2 | 0:F8 1:A2 2:JL 3:C4 4:D4 5:Z1 6:RQ "
    "7:G2 8:E2 9:Y9 10:BA 11:M1 M=M1/S Q=Q2/A",
    "3 CA1831 [DS#] PEK-SZX 0005+1 1005+1 738 1 [ ] M E op= T=/ | 0:F2 1:YA 2:BA 3:MA 4:HA 5:KA 6:LA 7:QA "
    "8:GA "
    "9:SA",
    "3 ZH9812 [DS#] SZX-SHA 1200 1415+2 320 0 [ ] E op= T=/ | 0:YA 1:BA 2:MA 3:HA 4:KA 5:LA 6:QA 7:GA 8:SA "
    "9:XA",
};

}  // namespace

TEST(AvParser, OneLineLayoutWithTailsConnectionsAndSubClasses) {
    TFixedToday today(QDate(2025, 3, 14));
    std::unique_ptr<TAVRESULT> result;
    ASSERT_TRUE(TAvParser::ParseAV(Lines(kLayout1), false, result));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->DateText, "17JUN26");
    EXPECT_EQ(DateOf(result->Date), QDate(2026, 6, 17));
    EXPECT_EQ(result->FromCity, "PEK");
    EXPECT_EQ(result->ToCity, "SHA");
    EXPECT_EQ(DescribeAll(*result), kLayout1Items);
    for (const TAVRESULT_ITEM& item : result->Items) {
        EXPECT_EQ(item.ClassCodes.size(), TAvParser::kSlots);
        EXPECT_EQ(item.SubClassStates.size(), TAvParser::kSlots);
    }

    // Only an offset of exactly +1 moves a date.
    const QDate day(2026, 6, 17);
    EXPECT_EQ(DateOf(result->Items[0].ArrivalDate), day);
    EXPECT_EQ(DateOf(result->Items[1].DepartureDate), day);
    EXPECT_EQ(DateOf(result->Items[1].ArrivalDate), day.addDays(1));
    EXPECT_EQ(DateOf(result->Items[2].DepartureDate), day.addDays(1));
    EXPECT_EQ(DateOf(result->Items[3].ArrivalDate), day);
}

TEST(AvParser, OneLineLayoutReadsTheSameCutByWidth) {
    TFixedToday today(QDate(2025, 3, 14));
    std::unique_ptr<TAVRESULT> result;
    ASSERT_TRUE(TAvParser::ParseAV(Lines(kLayout1), true, result));
    EXPECT_EQ(DescribeAll(*result), kLayout1Items);

    // Only a CR right before ">" joins a tail line to its flight; behind CR LF the tail pairs are lost.
    for (bool cut : {false, true}) {
        std::unique_ptr<TAVRESULT> split;
        ASSERT_TRUE(TAvParser::ParseAV(Lines(kLayout1, "\r\n"), cut, split));
        ASSERT_EQ(split->Items.size(), 4);
        EXPECT_EQ(split->Items[1].Flight, "MU5102");
        EXPECT_TRUE(split->Items[0].ClassCodes[10].isEmpty());
        EXPECT_TRUE(split->Items[1].OperatingFlight.isEmpty());
        EXPECT_EQ(split->Items[1].SubClasses['M' - 'A'], "M1");
    }
}

TEST(AvParser, WidthCutSplitsAScreenWithoutLineBreaks) {
    TFixedToday today(QDate(2025, 3, 14));
    QByteArray screen;
    for (const char* line :
         {" 17JUN(WED)  PEKCAN",
          "1   CZ3102  DS# FA AS JA CA DA ZA RA GA EA YA  PEKCAN 0830   1150   33A 0^S  E ",
          "2   CA1301  DS# F2 YA BA MA HA KA LA QA GA SA  PEKCAN 1200   1520   738 0 M  E "})
        screen += QByteArray(line).leftJustified(80, ' ');
    std::unique_ptr<TAVRESULT> result;
    ASSERT_TRUE(TAvParser::ParseAV(screen, true, result));
    EXPECT_EQ(result->DateText, "17JUN");
    EXPECT_EQ(DateOf(result->Date), QDate(2025, 6, 17));
    ASSERT_EQ(result->Items.size(), 2);
    EXPECT_EQ(result->Items[1].Flight, "CA1301");
    EXPECT_EQ(result->Items[1].LineNo, 2);

    // Without the cut the whole screen is one line, which is no header followed by flights.
    std::unique_ptr<TAVRESULT> uncut;
    ASSERT_TRUE(TAvParser::ParseAV(screen, false, uncut));
    EXPECT_TRUE(uncut->Items.isEmpty());
}

TEST(AvParser, HeaderForms) {
    TFixedToday today(QDate(2025, 3, 14));
    struct Case {
        const char* header;
        const char* dateText;
        QDate date;
    } cases[] = {
        {"\x1c"
         "17JUN(WED)\x1d  PEKSHA",
         "17JUN", QDate(2025, 6, 17)},
        {"\x1c"
         "17JUN26(WED)\x1d PEKSHA",
         "17JUN26", QDate(2026, 6, 17)},
        {"  17jun(wed) peksha", "17jun", QDate(2025, 6, 17)},
        {" 30FEB(SUN)  PEKSHA", "30FEB", QDate(1899, 12, 30)},  // a date that does not exist
    };
    for (const Case& c : cases) {
        std::unique_ptr<TAVRESULT> result;
        ASSERT_TRUE(TAvParser::ParseAV(QByteArray(c.header) + "\r", false, result)) << c.header;
        EXPECT_EQ(result->DateText, c.dateText);
        EXPECT_EQ(DateOf(result->Date), c.date) << c.header;
        EXPECT_TRUE(result->Items.isEmpty());
    }
}

TEST(AvParser, ARepliesThatIsNoAvailabilityKeepsTheLastResult) {
    TFixedToday today(QDate(2025, 3, 14));
    std::unique_ptr<TAVRESULT> result;
    ASSERT_TRUE(TAvParser::ParseAV(Lines(kLayout1), false, result));
    const TAVRESULT* kept = result.get();
    for (const QByteArray& reply :
         {QByteArray(), QByteArray("NO ROUTING\r"),
          Lines({"1- *CA1501  DS# FA AS JA CA DA ZA RA GA EA YA  PEKSHA 0800   1010   33A 0^S  E "})}) {
        EXPECT_FALSE(TAvParser::ParseAV(reply, false, result));
        EXPECT_FALSE(TAvParser::ParseAV(reply, true, result));
        EXPECT_FALSE(TAvParser::ParseAV2(reply, result));
        EXPECT_EQ(result.get(), kept);
    }
    // Split at line ends, a leading line break makes an empty first line; the width cut skips it.
    EXPECT_FALSE(TAvParser::ParseAV("\r 17JUN(WED)  PEKSHA\r", false, result));
    EXPECT_EQ(result.get(), kept);
    EXPECT_EQ(result->Items.size(), 4);
}

TEST(AvParser, SubClassLinesNeedAFlightAndCapitalLetters) {
    TFixedToday today(QDate(2025, 3, 14));
    std::unique_ptr<TAVRESULT> result;
    ASSERT_TRUE(TAvParser::ParseAV(
        Lines({" 17JUN(WED)  PEKSHA", "               ** Y1S",
               "1   CA1501  DS# FA AS JA CA DA ZA RA GA EA YA  PEKSHA 0800   1010   33A X^S    ",
               "               ** m1s 1AB Q2A", "               ** Q3C",
               "  ** B1S",  // two blanks are not enough
               "               ** T1"}),
        false, result));
    ASSERT_EQ(result->Items.size(), 1);
    const TAVRESULT_ITEM& item = result->Items[0];
    EXPECT_EQ(item.SubClasses[16], "Q3");
    EXPECT_EQ(item.SubClassStates[16], "C");
    for (int letter : {'Y' - 'A', 'M' - 'A', 'B' - 'A', 'T' - 'A'})
        EXPECT_TRUE(item.SubClasses[letter].isEmpty());
    EXPECT_EQ(item.Stops, 0);  // a stop count that is no number
    EXPECT_FALSE(item.ETicket);
    EXPECT_FALSE(item.MealM);
}

// The terminals are recognised behind a run of blanks that no pair can take. Right behind the e-ticket mark,
// with no tail pairs, the pattern reads T2 and T3 as two further class/seat pairs instead.
TEST(AvParser, TerminalsFollowTheLinePattern) {
    TFixedToday today(QDate(2025, 3, 14));
    std::unique_ptr<TAVRESULT> result;
    ASSERT_TRUE(TAvParser::ParseAV(
        Lines({" 17JUN(WED)  PEKSHA",
               "1   CA1501  DS# FA AS JA CA DA ZA RA GA EA YA  PEKSHA 0800   1010   33A 0^S  E ",
               ">               BA MA                                  T2 T3",
               "2   CA1502  DS# FA AS JA CA DA ZA RA GA EA YA  PEKSHA 0900   1110   33A 0^S  E   T2 T3",
               "3   CA1503  DS# FA AS JA CA DA ZA RA GA EA YA  PEKSHA 1000   1210   33A 0^S  E   -- T3"}),
        false, result));
    ASSERT_EQ(result->Items.size(), 3);
    EXPECT_EQ(result->Items[0].DepartureTerminal, "T2");
    EXPECT_EQ(result->Items[0].ArrivalTerminal, "T3");
    EXPECT_TRUE(result->Items[0].ClassCodes[12].isEmpty());

    EXPECT_EQ(result->Items[1].DepartureTerminal, "");
    EXPECT_EQ(result->Items[1].ArrivalTerminal, "");
    EXPECT_EQ(result->Items[1].ClassCodes[10] + result->Items[1].SeatMarks[10], "T2");
    EXPECT_EQ(result->Items[1].ClassCodes[11] + result->Items[1].SeatMarks[11], "T3");

    EXPECT_EQ(result->Items[2].DepartureTerminal, "--");
    EXPECT_EQ(result->Items[2].ArrivalTerminal, "T3");
    EXPECT_TRUE(result->Items[2].ClassCodes[10].isEmpty());
}

namespace {

// Two-line layout: continuation lines with further pairs, one naming the operating flight.
const auto kLayout2 = {
    " 17JUN(WED)  PEKSHA",
    "1- *CA1501 PEKSHA 0800   1010   33A 0^S  E  DS# FA AS JA CA DA",
    "                     ZA RA GA EA YA BA MA HA KA LA QA",
    "2   MU5102 PEKSHA 2300   0115+1 773 0 M  E  AS! F8 A2 JL C4 D4<S1>",
    "    FM-MU5102            Y9 B9 M1",
    "               ** M1S Q2A",
    "3+  CA1831 PEKSZX 0700   1005   738 1 M  E  DS# F2 YA BA MA HA",
    "    ZH9812    SHA 1200   1415+2 320 0    E  DS# YA BA MA HA KA",
};

const std::vector<std::string> kLayout2Items = {
    "1 CA1501 [DS#] PEK-SHA 0800 1010 33A 0 [^] E op= T=/ | 0:FA 1:AS 2:JA 3:CA 4:DA 5:ZA 6:RA 7:GA 8:EA "
    "9:YA "
    "10:BA 11:MA 12:HA 13:KA 14:LA 15:QA",
    // The text in angle brackets fills slot 5 until a further pair overwrites it.
    "2 MU5102 [AS!] PEK-SHA 2300 0115+1 773 0 [ ] M E op=MU5102 T=/ | 0:F8 1:A2 2:JL 3:C4 4:D4 5:Y9 6:B9 "
    "7:M1 "
    "M=M1/S Q=Q2/A",
    "3 CA1831 [DS#] PEK-SZX 0700 1005 738 1 [ ] M E op= T=/ | 0:F2 1:YA 2:BA 3:MA 4:HA",
    "3 ZH9812 [DS#] SZX-SHA 1200 1415+2 320 0 [ ] E op= T=/ | 0:YA 1:BA 2:MA 3:HA 4:KA",
};

}  // namespace

TEST(AvParser, TwoLineLayout) {
    TFixedToday today(QDate(2025, 3, 14));
    for (const char* end : {"\r", "\r\n"}) {
        std::unique_ptr<TAVRESULT> result;
        ASSERT_TRUE(TAvParser::ParseAV2(Lines(kLayout2, end), result));
        EXPECT_EQ(result->DateText, "17JUN");
        EXPECT_EQ(DateOf(result->Date), QDate(2025, 6, 17));
        EXPECT_EQ(DescribeAll(*result), kLayout2Items);
        ASSERT_EQ(result->Items.size(), 4);
        EXPECT_EQ(result->Items[0].ClassCodes.size(), TAvParser::kSlots2);
        EXPECT_EQ(DateOf(result->Items[1].ArrivalDate), QDate(2025, 6, 18));
        EXPECT_EQ(DateOf(result->Items[3].ArrivalDate), QDate(2025, 6, 17));
    }
}

TEST(AvParser, TwoLineLayoutKeepsTheAngleTextWithoutFurtherPairs) {
    TFixedToday today(QDate(2025, 3, 14));
    std::unique_ptr<TAVRESULT> result;
    ASSERT_TRUE(TAvParser::ParseAV2(
        Lines({" 17JUN(WED)  PEKSHA", "1   MU5102 PEKSHA 2300   0115   773 0 M  E  AS! F8 A2 JL C4 D4<S1>"}),
        result));
    ASSERT_EQ(result->Items.size(), 1);
    EXPECT_EQ(result->Items[0].ClassCodes[5], "<");
    EXPECT_EQ(result->Items[0].SeatMarks[5], "S");
}

// Lines shaped like flight lines, with long runs of blanks, that fail late: they are given up at once. A
// flight behind such a start on the same line is found (before, the failing start ran into the match limit
// and took the whole line with it), and so is every flight after thousands of such lines.
TEST(AvParser, CraftedLinesAreGivenUpWithoutHidingFlights) {
    const QByteArray flight =
        "2  MU5102  AS! F8 A2 JL C4 D4 Z1 RQ G2 E2 Y9  PEKSHA 2300   0115+1 773 0 M  E ";
    const QByteArray blanks(30, ' ');
    const QByteArray crafted[] = {
        "1 CA1501" + blanks + "0800 1010 738 0#",
        "1 CA1501" + blanks + "PEK 0800 1010 738 0#",
        "1 CA1501  DS#" + blanks + "PEKSHA 0800 1010 738 0^ E" + blanks + "X",
        "1" + QByteArray(200, ' ') + "CA1501 PEKSHA 0800 1010 738 0#",
    };
    for (const QByteArray& line : crafted) {
        SCOPED_TRACE(line.toStdString());
        QByteArray display = " 17JUN26(WED)  PEKSHA\r";
        for (int i = 0; i < 2000; ++i) display += line + "\r";
        display += line + " " + flight + "\r" + flight + "\r";
        std::unique_ptr<TAVRESULT> result;
        ASSERT_TRUE(TAvParser::ParseAV(display, false, result));
        QStringList flights;
        for (const TAVRESULT_ITEM& item : result->Items) flights << QString::fromLatin1(item.Flight);
        EXPECT_EQ(flights.count("MU5102"), 2) << flights.join(' ').toStdString();
        EXPECT_EQ(flights.count("CA1501"), flights.size() - 2) << flights.join(' ').toStdString();
    }
}
