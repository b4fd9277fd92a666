#include "console/integration/ReservationFixture.h"

#include "console/base/Regex.h"
#include "support/TestDates.h"

#include <QJsonObject>

#include <string>
#include <vector>

namespace {

// One item in one line: number, flight and mark, cities, times, aircraft, stops, service mark, meal and
// e-ticket marks, operating flight, then the class/seat pairs and "letter=sub/state" of each sub-class.
std::string Describe(const TAVRESULT_ITEM& item) {
    QByteArray text = QByteArray::number(item.LineNo) + " " + item.Flight + " [" + item.FlightMark + "] " +
                      item.FromCity + "-" + item.ToCity + " " + item.DepartureTime + item.DepartureDayOffset +
                      " " + item.ArrivalTime + item.ArrivalDayOffset + " " + item.Aircraft + " " +
                      QByteArray::number(item.Stops) + " [" + item.ServiceMark + "]" +
                      (item.MealM ? " M" : "") + (item.ETicket ? " E" : "") + " op=" + item.OperatingFlight +
                      " |";
    for (int i = 0; i < item.ClassCodes.size(); ++i)
        if (!item.ClassCodes[i].isEmpty()) text += " " + item.ClassCodes[i] + item.SeatMarks[i];
    for (int i = 0; i < item.SubClasses.size(); ++i)
        if (!item.SubClasses[i].isEmpty())
            text +=
                " " + QByteArray(1, char('A' + i)) + "=" + item.SubClasses[i] + "/" + item.SubClassStates[i];
    return text.toStdString();
}

std::vector<std::string> Flights(const TAVRESULT& result) {
    std::vector<std::string> flights;
    for (const TAVRESULT_ITEM& item : result.Items)
        flights.push_back(QByteArray::number(item.LineNo).toStdString() + " " + item.Flight.toStdString());
    return flights;
}

// The first page of PEK-SHA on Wednesday 17 June 2026 in data/reservation.json.
const std::vector<std::string> kFirstPage = {
    "1 CA1501 [DS#] PEK-SHA 0800 1010 33A 0 [^] E op= | FA AS JA CA DA ZA RA GA EA YA BA MA HA KA LA QA GS "
    "SA XA UA "
    "NA TA WS",
    "2 MU5102 [AS!] PEK-SHA 2300 0115+1 773 0 [ ] M E op=FM9102 | F8 A2 JL C4 D4 Z1 RQ G2 E2 Y9 BA M1 M=M1/S "
    "Q=Q2/A",
    "3 CA1831 [DS#] PEK-SZX 0005+1 1005+1 738 1 [ ] M E op= | F2 YA BA MA HA KA LA QA GA SA",
    "3 ZH9812 [DS#] SZX-SHA 1200+1 1415+1 320 0 [ ] E op= | YA BA MA HA KA LA QA GA SA XA",
    "4 HO1252 [DS#] PEK-SHA 1330 1545 321 0 [ ] op= | FA YA BL M3 HS",
};

}  // namespace

// The console reads kind 2 ("AV:H/...") in the one-line layout in both modes, and kind 3 ("AV:/...") in the
// one-line layout with the mode off and in the two-line layout with it on; the displays are shown as the
// console shows them (wrapped with the mode on) before they are parsed.
TEST_F(ReservationFixture, AvailabilityInBothLayoutsParsesIntoTheTimetable) {
    enum TParser { OneLine, OneLineCut, TwoLine };
    const struct {
        const char* Command;
        uint16_t Kind;
        uint8_t AvMode;
        TParser Parser;
    } cases[] = {
        {"AV:H/PEKSHA/17JUN26", 2, 0, OneLine},
        {"AV:H/PEKSHA/17JUN26", 2, 1, OneLineCut},
        {"AV:/PEKSHA/17JUN26", 3, 0, OneLine},
        {"AV:/PEKSHA/17JUN26", 3, 1, TwoLine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Command) + " mode " + std::to_string(c.AvMode));
        session->AvMode = c.AvMode;
        const QByteArray reply = Relay(c.Command, c.Kind);
        EXPECT_EQ(testbed.LastRequest().FormValue("encode"), QByteArray::number(c.AvMode));
        for (const QByteArray& line : reply.split('\r')) EXPECT_LE(line.size(), 80) << line.constData();
        std::unique_ptr<TAVRESULT> result;
        const QByteArray plain = Shown(reply, c.AvMode == 1);
        ASSERT_TRUE(c.Parser == TwoLine ? TAvParser::ParseAV2(plain, result)
                                        : TAvParser::ParseAV(plain, c.Parser == OneLineCut, result));
        EXPECT_EQ(result->DateText, "17JUN26");
        EXPECT_EQ(result->FromCity, "PEK");
        EXPECT_EQ(result->ToCity, "SHA");
        std::vector<std::string> items;
        for (const TAVRESULT_ITEM& item : result->Items) items.push_back(Describe(item));
        EXPECT_EQ(items, kFirstPage);
        ASSERT_EQ(result->Items.size(), kFirstPage.size());

        // Only the one-line layout carries terminals, and only behind further pairs.
        const bool terminals = c.Parser != TwoLine;
        EXPECT_EQ(result->Items[0].DepartureTerminal, terminals ? "--" : "");
        EXPECT_EQ(result->Items[0].ArrivalTerminal, terminals ? "T2" : "");
        EXPECT_EQ(result->Items[1].DepartureTerminal, terminals ? "T3" : "");
        EXPECT_TRUE(result->Items[4].DepartureTerminal.isEmpty());
        // The connection departs after midnight: both legs on the next day.
        EXPECT_EQ(DateOf(result->Items[2].DepartureDate), QDate(2026, 6, 18));
        EXPECT_EQ(DateOf(result->Items[1].ArrivalDate), QDate(2026, 6, 18));
    }
}

TEST_F(ReservationFixture, AvailabilityPagesAndFilters) {
    const auto page = [this](const QByteArray& command, int pg) {
        std::unique_ptr<TAVRESULT> result;
        const QByteArray reply = Relay(command, 2, pg);
        EXPECT_TRUE(TAvParser::ParseAV(Shown(reply, false), false, result)) << reply.constData();
        return result ? Flights(*result) : std::vector<std::string>();
    };
    const std::vector<std::string> first = {"1 CA1501", "2 MU5102", "3 CA1831", "3 ZH9812", "4 HO1252"};
    const std::vector<std::string> second = {"1 CZ3908", "2 FM9108"};
    EXPECT_EQ(page("AV:H/PEKSHA/17JUN26", 1), first);
    EXPECT_EQ(page("AV:H/PEKSHA/17JUN26", 2), second);
    // A page past the end, and the last-page request (the command, CR LF, "PL"), show the last page.
    EXPECT_EQ(page("AV:H/PEKSHA/17JUN26", 7), second);
    EXPECT_EQ(page("AV:H/PEKSHA/17JUN26\r\nPL", 1), second);
    EXPECT_EQ(page("AV:H/PEKSHA/17JUN26", 0), first);
    // FM9108 flies on Mondays, Wednesdays and Fridays only; "/CA" keeps one airline.
    EXPECT_EQ(page("AV:H/PEKSHA/18JUN26", 2), (std::vector<std::string>{"1 CZ3908"}));
    EXPECT_EQ(page("AV:H/PEKSHA/17JUN26/CA", 1),
              (std::vector<std::string>{"1 CA1501", "2 CA1831", "2 ZH9812"}));
    EXPECT_EQ(page("AV:H/SHAPEK/17JUN26", 1), (std::vector<std::string>{"1 CA1502"}));

    // A relative date needs no year; the display follows the day it names.
    std::unique_ptr<TAVRESULT> tomorrow = Availability("AV:H/PEKSHA/+");
    ASSERT_TRUE(tomorrow);
    EXPECT_EQ(DateOf(tomorrow->Date), QDate::currentDate().addDays(1));
    EXPECT_EQ(tomorrow->DateText.size(), 5);
}

TEST_F(ReservationFixture, UnknownCityPairsAndMalformedRequestsKeepTheLastAvailability) {
    std::unique_ptr<TAVRESULT> result = Availability("AV:H/PEKSHA/17JUN26");
    ASSERT_TRUE(result);
    const TAVRESULT* kept = result.get();
    const struct {
        const char* Command;
        const char* Reply;
    } cases[] = {
        {"AV:H/PEKXYZ/17JUN26", "NO ROUTING\r"},
        {"AV:H/PEK", "FORMAT: AV:H/PEK\r"},
        {"AV:H/PEKSHA/31FEB26", "FORMAT: AV:H/PEKSHA/31FEB26\r"},
    };
    session->AvMode = 1;
    for (const auto& c : cases) {
        const QByteArray reply = Relay(c.Command, 3);
        EXPECT_EQ(reply, c.Reply);
        EXPECT_FALSE(TAvParser::ParseAV(Shown(reply, true), true, result));
        EXPECT_FALSE(TAvParser::ParseAV2(Shown(reply, true), result));
        EXPECT_EQ(result.get(), kept);
    }
}

TEST_F(ReservationFixture, ScriptedRepliesStillComeFirst) {
    QJsonObject reply = ScriptedReply("qkair/index.php?ctl=client&act=av", "SCRIPTED");
    reply["cmd"] = "^AV:H/PEKSHA";
    testbed.SetReplies({reply});
    EXPECT_EQ(Relay("AV:H/PEKSHA/17JUN26", 2), "SCRIPTED");
    EXPECT_TRUE(Relay("AV:/PEKSHA/17JUN26", 3).startsWith(" 17JUN26(WED)  PEKSHA\r"));
}

namespace {

// The demo's own data folder, as scripts/run.sh serves it.
class DemoReservationFixture : public ReservationFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        NewRelaySession();
    }
};

}  // namespace

TEST_F(DemoReservationFixture, DemoDataIsAlive) {
    for (const QByteArray pair : {"PEKSHA", "SHAPEK", "PEKCAN", "CANPEK"}) {
        SCOPED_TRACE(pair.constData());
        std::unique_ptr<TAVRESULT> oneLine;
        std::unique_ptr<TAVRESULT> twoLine;
        session->AvMode = 0;
        ASSERT_TRUE(TAvParser::ParseAV(Shown(Relay("AV:H/" + pair + "/+", 2), false), false, oneLine));
        session->AvMode = 1;
        ASSERT_TRUE(TAvParser::ParseAV2(Shown(Relay("AV:/" + pair + "/+", 3), true), twoLine));
        EXPECT_FALSE(oneLine->Items.isEmpty());
        EXPECT_EQ(Flights(*oneLine), Flights(*twoLine));
    }
    std::unique_ptr<TAVRESULT> av = Availability("AV:H/PEKSHA/+");
    ASSERT_TRUE(av);
    TSDList& pnr = *session->WorkingPnr;
    pnr.AddElement("SD", SdElement(*av, av->Items[0], 'Y', 1));
    pnr.SetElement("NM1", Gbk("王五"));
    pnr.AddElement("CT", "13800138000");
    pnr.SetElement("TK", "TL/1200/" + av->DateText + "/BJS123");
    const QByteArray code = CreatedCode(Relay("\\", 4));
    EXPECT_TRUE(WorkingPnrCleared());
    for (const QByteArray& booking : {code, QByteArray("HX1234"), QByteArray("HX5678")})
        EXPECT_TRUE(RetrieveInto(booking, pnr)) << booking.constData();
    EXPECT_EQ(pnr.NameList.size(), 3);
    EXPECT_FALSE(Relay("HELP:", 100).startsWith("NO HELP"));
    // The seeded bookings fly a fixed number of days after today, so the demo never goes stale.
    const QDate flies = QDate::currentDate().addDays(90);
    const QByteArray day = QByteArray::number(flies.day()).rightJustified(2, '0') +
                           QByteArray("JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC").mid((flies.month() - 1) * 3, 3);
    EXPECT_TRUE(Retrieve("HX1234").contains(day)) << Retrieve("HX1234").toStdString();
}
