/*
 * Runs the handlers for locally handled terminal commands against a booking held in memory and
 * checks both what the booking holds and what is shown. Most tests are tables: RunCases builds a
 * fresh session for each row, runs the preparing commands, clears their output, runs the tested
 * command and compares State and Shown. The session picks the handler by pattern and shares its
 * booking, availability result and customer list with it, so the tests can read the changes
 * directly. The last three tests drive a session by hand to check the relay text, the display and
 * the handling of an error.
 */
#include "console/base/Gbk.h"
#include "console/base/Log.h"
#include "console/base/Regex.h"
#include "console/pnr/AvParser.h"
#include "console/pnr/SDList.h"
#include "console/terminal/LocalPnrCommands.h"
#include "support/TestDates.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

std::string Printable(const QByteArray& gbk) {
    return GbkToUtf8(gbk).toStdString();
}

QByteArray G(const char* utf8) {
    return Utf8ToGbk(utf8);
}

QByteArray Display(std::initializer_list<const char*> lines, const char* end) {
    QByteArray text;
    for (const char* line : lines) text += G(line) + end;
    return text;
}

// Line 1 a flight with further pairs, terminals and sub-classes; line 2 a connection whose second segment
// offers no F; line 3 leaving the next day; line 4 leaving the next day and arriving the day after.
const QByteArray kAvailability = Display(
    {" 17JUN26(WED)  PEKCAN",
     "1- *CA1501  DS# FA AS JA CA DA ZA RA GA EA YA  PEKSHA 0800   1010   33A 0^S  E ",
     ">               BA MA HA KA LA QA GA SA XA UA NA TA WS             -- T2", "               ** Y1S B2A",
     "2   MU5101  DS# F2 YA BA MA HA KA LA QA GA SA  PEKSHA 0900   1110   320 0 M  E ",
     "    MU5302  DS# YA BA MA HA KA LA QA GA SA XA     CAN 1300   1545   321 0    E ",
     "3+  CZ3102  DS# FA YA BA MA HA KA LA QA GA SA  PEKCAN 0005+1 0315+1 738 1 M  E ",
     "4   CZ3104  DS# FA YA BA MA HA KA LA QA GA SA  PEKCAN 2355+1 0315+2 738 1 M  E "},
    "\r");

// Two names and five further elements.
const QByteArray kRetrieved =
    Display({" **ELECTRONIC TICKET PNR**", " 1.ZHANG/SAN 2.LI/SI HX1234",
             " 3.  CA1501 Y   SA15MAR  PEKSHA HK2   0800 1010          E T3T2",
             " 4.  CA1502 Y   MO17MAR  SHAPEK HK2   2300 0110+1        E T2T3",
             " 5.BJS/T PEK/T 010-64001234/BEIJING TRAVEL/ZHANG ABCDEFG", " 6.TL/1200/14MAR/PEK123",
             " 7.SSR FOID CA HK1 NI110101199001011234/P1"},
            "\r\n");

const QByteArray kGroup =
    Display({" 0.10ABCTOUR NM0 HX5678", " 1.  CA1501 Y   SA15MAR  PEKSHA HK10  0800 1010          E",
             " 2.010-64001234"},
            "\r\n");

// A ULS reply: the third customer has no card and a name with link mark-up.
const QByteArray kCustomers =
    G("<u_num>3</u_num><u_name1>ZHANG/SAN</u_name1><u_card1>110101199001011234</u_card1>"
      "<u_name2>LI/SI</u_name2><u_card2>110101199202022345</u_card2>"
      "<u_name3>WANG/<tag>WU</tag></u_name3><u_card3></u_card3>");

// The element texts of the segments the table books.
const char* const kSD1Y = "SD:CA1501 Y   17JUN26  PEKSHA DK1   0800 1010 33A 0 -- T2  Y1";
const char* const kSD1Y2 = "SD:CA1501 Y   17JUN26  PEKSHA DK2   0800 1010 33A 0 -- T2  Y1";

// All but NoAvailability parse the availability text, so segments can be sold on a retrieved
// booking too. New and NoAvailability start with an empty booking.
enum class TBooking { New, NoAvailability, Retrieved, Group };

// What the interpreter gives the handlers: the working PNR, the last availability result and customer list.
// Commands are routed the way the interpreter's table does for these rows; everything shown is recorded,
// the PNR as "PNR" and messages as their text.
class TLocalSession {
public:
    explicit TLocalSession(TBooking booking) {
        bool ready = true;
        if (booking != TBooking::NoAvailability) ready = TAvParser::ParseAV(kAvailability, false, Av);
        if (booking == TBooking::Retrieved) ready = ready && Pnr.ParseRT("HX1234", kRetrieved);
        if (booking == TBooking::Group) ready = ready && Pnr.ParseRT("HX5678", kGroup);
        // A constructor cannot use ASSERT, which returns, so a failed parse is reported here and
        // the test goes on with what there is.
        EXPECT_TRUE(ready);
        // Copied before any command runs, since State finds changed lines by comparing with it.
        // For a new booking it is empty, and State lists every line.
        Retrieved = Pnr.Lines().mid(0, Pnr.RetrievedCount);
        // Both callbacks capture this, so a session must stay where it was built and not be copied
        // or moved.
        Commands.ShowPnr = [this](const QByteArray& text) {
            Shown.push_back("PNR");
            LastDisplay = text;
        };
        Commands.ShowMessage = [this](const QByteArray& text) { Shown.push_back(Printable(text)); };
    }

    void Run(const char* command) {
        using THandler = void (TLocalPnrCommands::*)(const QByteArray&);
        static const struct {
            const char* Pattern;
            THandler Handler;
        } kRoutes[] = {
            {"(?i)^SD", &TLocalPnrCommands::CmdSD},
            {"(?i)^XE", &TLocalPnrCommands::CmdXE},
            {"(?i)^(\\d+)(/(\\d+))?\\s*(.*)", &TLocalPnrCommands::CmdLineChange},
            {"(?i)^NM:?\\s*(.*)", &TLocalPnrCommands::CmdNM},
            {"(?i)^UNM:?\\s*(.*)", &TLocalPnrCommands::CmdUNM},
            {"(?i)^SSR:?\\s*FOID\\s+(\\w{2})\\s+(.*)", &TLocalPnrCommands::CmdSsrFoid},
            {"(?i)^CT", &TLocalPnrCommands::CmdCT},
            {"(?i)^OSI:?\\s*(.*)", &TLocalPnrCommands::CmdOSI},
            {"(?i)^XN[:/]?\\s*(.*)", &TLocalPnrCommands::CmdXN},
            {"(?i)^SS", &TLocalPnrCommands::CmdSS},
        };
        const QByteArray text = G(command);
        // The first match wins, so the SSR row has to stand before the SS row: SSR FOID CA NI1101
        // matches both and would otherwise reach CmdSS.
        for (const auto& route : kRoutes) {
            if (RegexTest(route.Pattern, text)) {
                (Commands.*route.Handler)(text);
                return;
            }
        }
        ADD_FAILURE() << "no route for " << command;
    }

    // Passenger count and airline, then every element line of a new booking; of a retrieved one the
    // changed and added lines and the marks of its lines.
    std::vector<std::string> State() {
        std::vector<std::string> state{"pax=" + std::to_string(Pnr.PassengerCount) +
                                       " airline=" + Pnr.Airline.toStdString()};
        for (int i = 0; i < Pnr.Count(); ++i) {
            const QByteArray& line = Pnr.Strings(i);
            // Lines are compared by position, so a line inserted among the retrieved ones would
            // make those behind it show up as changed as well.
            if (i >= Retrieved.size() || line != Retrieved[i])
                state.push_back(Printable(TSDList::ElementName(line) + ":" + TSDList::ElementText(line)));
        }
        for (int n = 1; n <= Pnr.RetrievedCount; ++n) {
            // Marks are looked up under the plain decimal number, so the mark of XE05 must be
            // stored under 5 to be found. The value is a copy, as the replace below changes it.
            QByteArray mark = Pnr.Marks.GetValue(QByteArray::number(n));
            if (!mark.isEmpty())
                state.push_back("mark " + std::to_string(n) + "=" + Printable(mark.replace("\r\n", "|")));
        }
        return state;
    }

    TSDList Pnr;
    std::unique_ptr<TAVRESULT> Av;
    QByteArray Customers = kCustomers;
    // Built before the constructor body fills Av and Pnr, so it has to work on these very objects
    // and not on copies. They are declared above it because members are set up in order of
    // declaration.
    TLocalPnrCommands Commands{Pnr, Av, Customers, nullptr};
    QList<QByteArray> Retrieved;  // the lines as the retrieval left them
    std::vector<std::string> Shown;
    QByteArray LastDisplay;
};

struct TCase {
    TBooking Booking;
    std::vector<const char*> Before;  // commands run first
    const char* Command;
    std::vector<std::string> State;  // after the command
    std::vector<std::string> Shown;  // by the command
};

const std::string kPnr = "PNR";
const std::string kBadCommand = "系统提示：命令输入有误！";
const std::string kBadClass = "系统提示：请输入有效的舱位代码！";
const std::string kNoPnr = "NO PNR";
const std::string kIncomplete = "系统提示：姓名组输入不全。";
const std::string kNone0 = "pax=0 airline=";
const std::string kPax1 = "pax=1 airline=CA";
const std::string kPax2 = "pax=2 airline=CA";

void RunCases(const std::vector<TCase>& cases) {
    // Today is fixed for all rows, so results do not depend on the day the tests run.
    const TFixedToday today(QDate(2026, 3, 14));
    for (const TCase& c : cases) {
        TLocalSession session(c.Booking);
        for (const char* command : c.Before) session.Run(command);
        session.Shown.clear();
        session.Run(c.Command);
        EXPECT_EQ(session.State(), c.State) << c.Command;
        EXPECT_EQ(session.Shown, c.Shown) << c.Command;
    }
}

}  // namespace

TEST(LocalPnrCommands, SegmentsFromTheAvailabilityResult) {
    RunCases({
        {TBooking::New, {}, "SD1Y", {kPax1, kSD1Y}, {kPnr}},
        {TBooking::New, {}, "SD1Y2", {kPax2, kSD1Y2}, {kPnr}},
        {TBooking::New,
         {},
         "SD1Y12",
         {"pax=12 airline=CA", "SD:CA1501 Y   17JUN26  PEKSHA DK12   0800 1010 33A 0 -- T2  Y1"},
         {kPnr}},
        {TBooking::New,
         {},
         "SD:1B/LL2",
         {kPax2, "SD:CA1501 B   17JUN26  PEKSHA DW2   0800 1010 33A 0 -- T2  B2"},
         {kPnr}},
        {TBooking::New,
         {},
         "SD 1W/LL",
         {kPax1, "SD:CA1501 W   17JUN26  PEKSHA DW1   0800 1010 33A 0 -- T2  "},
         {kPnr}},
        // A connection: one class for every segment, or one per segment in order.
        {TBooking::New,
         {},
         "SD2YB",
         {"pax=1 airline=MU", "SD:MU5101 Y   17JUN26  PEKSHA DK1   0900 1110 320 0    ",
          "SD:MU5302 B   17JUN26  SHACAN DK1   1300 1545 321 0    "},
         {kPnr}},
        {TBooking::New,
         {},
         "SD2Y",
         {"pax=1 airline=MU", "SD:MU5101 Y   17JUN26  PEKSHA DK1   0900 1110 320 0    ",
          "SD:MU5302 Y   17JUN26  SHACAN DK1   1300 1545 321 0    "},
         {kPnr}},
        // A segment that does not offer the class is left out and keeps the letter for the next one.
        {TBooking::New,
         {},
         "SD2F",
         {"pax=1 airline=MU", "SD:MU5101 F   17JUN26  PEKSHA DK1   0900 1110 320 0    "},
         {kPnr}},
        // Leaving the next day: dated on that day, times without the day offsets they no longer need.
        {TBooking::New,
         {},
         "SD3Y",
         {"pax=1 airline=CZ", "SD:CZ3102 Y   18JUN  PEKCAN DK1   0005 0315 738 1    "},
         {kPnr}},
        {TBooking::New,
         {},
         "SD4Y",
         {"pax=1 airline=CZ", "SD:CZ3104 Y   18JUN  PEKCAN DK1   2355 0315+1 738 1    "},
         {kPnr}},
        // A rejected booking leaves the passenger count as it was.
        {TBooking::New, {"SD1Y2"}, "SD1P", {kPax2, kSD1Y2}, {kBadClass}},
        {TBooking::New, {}, "SD9Y", {kNone0}, {kBadClass}},
        {TBooking::NoAvailability, {}, "SD1Y", {kNone0}, {kBadClass}},
        {TBooking::New, {}, "SD", {kNone0}, {kBadCommand}},
        {TBooking::New, {}, "SDY1", {kNone0}, {kBadCommand}},
        {TBooking::New, {}, "SD1", {kNone0}, {kBadCommand}},
        {TBooking::New, {}, "SD1Y/L", {kNone0}, {kBadCommand}},
        {TBooking::New, {}, "SD1Y2X", {kNone0}, {kBadCommand}},
        {TBooking::New, {}, "SD1Y/2X", {kNone0}, {kBadCommand}},
        // More class letters than the line has segments: a status typed without the slash.
        {TBooking::New, {}, "SD1YLL", {kNone0}, {kBadCommand}},
        {TBooking::New, {}, "SD1YB", {kNone0}, {kBadCommand}},
        {TBooking::New, {}, "SD2YBL", {kNone0}, {kBadCommand}},
        {TBooking::New, {}, "SD99999999999Y", {kNone0}, {kBadCommand}},
        {TBooking::Retrieved, {}, "SD1Y", {"pax=1 airline=CA", kSD1Y}, {kPnr}},
    });
}

TEST(LocalPnrCommands, DeletionsOnANewBooking) {
    // Leaves four lines: the names as 1 and 2, the segment as 3 and the contact as 4. Names go
    // ahead of the segment although they were typed after it.
    const std::vector<const char*> booked = {"SD1Y2", "NM1A1B", "CT 13900000000"};
    // XE2/3 first deletes B, which moves the contact from 4 to 3, so the contact goes next and the
    // segment stays. Deleting a name leaves the passenger count at 2. Numbers outside the list and
    // parts that are no number are skipped without a message.
    RunCases({
        {TBooking::New, booked, "XE3", {kPax2, "NM1:A", "NM2:B", "CT:13900000000"}, {kPnr}},
        // The second number counts in the list the first deletion left.
        {TBooking::New, booked, "XE2/3", {kPax2, "NM1:A", kSD1Y2}, {kPnr}},
        {TBooking::New, booked, "XE0/5/X/-1", {kPax2, "NM1:A", "NM2:B", kSD1Y2, "CT:13900000000"}, {kPnr}},
        {TBooking::New, booked, "XEP", {kPax2, "NM1:A", "NM2:B", kSD1Y2, "CT:13900000000"}, {kNoPnr}},
        {TBooking::New, {"SD1Y2"}, "XEG2", {kPax2, kSD1Y2, "XEG:XEG2"}, {kPnr}},
    });
}

TEST(LocalPnrCommands, DeletionsAndChangesOnARetrievedBooking) {
    const std::string pax2 = "pax=2 airline=";
    RunCases({
        {TBooking::Retrieved, {}, "XE5", {pax2, "mark 5=XE5"}, {kPnr}},
        {TBooking::Retrieved, {}, "XE5/6", {pax2, "mark 5=XE5", "mark 6=XE6"}, {kPnr}},
        // Marks are kept under the line's number however it was typed.
        {TBooking::Retrieved, {}, "XE05", {pax2, "mark 5=XE05"}, {kPnr}},
        // Names and line 0 change nothing; a number beyond every line deletes a line of a later page.
        {TBooking::Retrieved, {}, "XE1/0/9", {pax2, "XE:XE9"}, {kPnr}},
        {TBooking::Retrieved, {}, "XE12/15", {pax2, "XE:XE12", "XE:XE15"}, {kPnr}},
        {TBooking::Retrieved, {"CT 13900000000"}, "XE8", {pax2}, {kPnr}},
        {TBooking::Retrieved, {"CT 13900000000", "CT 13800000000"}, "XE8/8", {pax2}, {kPnr}},
        {TBooking::Retrieved, {"CT 13900000000"}, "XE9", {pax2, "CT:13900000000", "XE:XE9"}, {kPnr}},
        {TBooking::Retrieved, {}, "XEP", {pax2, "XEP:XEP"}, {kPnr}},
        {TBooking::Retrieved,
         {},
         "5 PEK/T 010-12345678",
         {pax2, "RT5:PEK/T 010-12345678", "mark 5=5 PEK/T 010-12345678"},
         {kPnr}},
        {TBooking::Retrieved, {}, "1/1 WANG/WU", {pax2, "RT1:WANG/WU", "mark 1=1/1 WANG/WU"}, {kPnr}},
        {TBooking::Retrieved, {}, "1/2 WANG/WU", {pax2, "RT2:WANG/WU", "mark 2=1/2 WANG/WU"}, {kPnr}},
        {TBooking::Retrieved, {}, "9 X", {pax2}, {kPnr}},
        {TBooking::Retrieved, {}, "0 X", {pax2}, {kPnr}},
        {TBooking::Retrieved, {}, "99999999999 X", {pax2}, {kPnr}},
        {TBooking::New, {"SD1Y"}, "1 X", {kPax1, kSD1Y}, {kNoPnr}},
        // A changed line deleted afterwards keeps its change before the deletion.
        {TBooking::Retrieved,
         {"5 NEW CONTACT"},
         "XE5",
         {pax2, "RT5:5 NEW CONTACT[XE]", "mark 5=5 NEW CONTACT|XE5"},
         {kPnr}},
        // A line already marked for deletion stays as it is.
        {TBooking::Retrieved, {"XE5"}, "XE5", {pax2, "mark 5=XE5"}, {kPnr}},
        {TBooking::Retrieved,
         {"5 NEW CONTACT", "XE5"},
         "XE5",
         {pax2, "RT5:5 NEW CONTACT[XE]", "mark 5=5 NEW CONTACT|XE5"},
         {kPnr}},
    });
}

TEST(LocalPnrCommands, Names) {
    // A digit 1 starts each name, except inside parentheses, where the 1 of 05MAR15 belongs to the
    // name. On a new booking the number of names has to equal the passenger count: for two
    // passengers, one or three names add none at all. The count is 0 before a segment is sold,
    // which gives NO PNR.
    RunCases({
        {TBooking::New, {}, "NM1A", {kNone0}, {kNoPnr}},
        {TBooking::New,
         {"SD1Y2"},
         "NM1ZHANG/SAN1LI/SI",
         {kPax2, "NM1:ZHANG/SAN", "NM2:LI/SI", kSD1Y2},
         {kPnr}},
        {TBooking::New, {"SD1Y2"}, "NM:1A1B", {kPax2, "NM1:A", "NM2:B", kSD1Y2}, {kPnr}},
        {TBooking::New, {"SD1Y2"}, "NM1张三1李四", {kPax2, "NM1:张三", "NM2:李四", kSD1Y2}, {kPnr}},
        {TBooking::New,
         {"SD1Y2"},
         "NM1WANG/XIAO(UM8)1LI/SI(05MAR15)",
         {kPax2, "NM1:WANG/XIAO(UM8)", "NM2:LI/SI(05MAR15)", kSD1Y2},
         {kPnr}},
        {TBooking::New, {"SD1Y2"}, "NM1A", {kPax2, kSD1Y2}, {kIncomplete}},
        {TBooking::New, {"SD1Y2"}, "NM1A1B1C", {kPax2, kSD1Y2}, {kIncomplete}},
        {TBooking::Group, {}, "NM1WANG/WU", {kNone0, "NM1:WANG/WU"}, {kPnr}},
        {TBooking::Group, {}, "NM", {kNone0}, {}},
        {TBooking::Retrieved,
         {},
         "NM1WANG/WU",
         {"pax=2 airline="},
         {"系统提示：修改姓名指令格式如下：1/1姓名"}},
    });
}

TEST(LocalPnrCommands, NamesFromTheCustomerList) {
    // Parts are separated by dots and numbered as typed: UNM2.1 makes customer 2 passenger 1 and
    // customer 1 passenger 2, and the identity numbers follow with P1 and P2. The count check
    // looks at parts, not at names found: UNM followed by a lone dot has two empty parts and
    // passes for two passengers without adding a name, while UNM1 is refused.
    RunCases({
        {TBooking::New,
         {"SD1Y"},
         "UNM1",
         {kPax1, "NM1:ZHANG/SAN", kSD1Y, "SSR FOID1:SSR FOID CA HK/110101199001011234/P1"},
         {kPnr}},
        {TBooking::New,
         {"SD1Y2"},
         "UNM2.1",
         {kPax2, "NM1:LI/SI", "NM2:ZHANG/SAN", kSD1Y2, "SSR FOID1:SSR FOID CA HK/110101199202022345/P1",
          "SSR FOID2:SSR FOID CA HK/110101199001011234/P2"},
         {kPnr}},
        {TBooking::New,
         {"SD1Y"},
         "UNM WANG/WU - 110101199203034567",
         {kPax1, "NM1:WANG/WU", kSD1Y, "SSR FOID1:SSR FOID CA HK/110101199203034567/P1"},
         {kPnr}},
        {TBooking::New, {"SD1Y"}, "UNM WANG/WU", {kPax1, "NM1:WANG/WU", kSD1Y}, {kPnr}},
        // A customer missing from the list adds nothing.
        {TBooking::New, {"SD1Y"}, "UNM9", {kPax1, kSD1Y}, {kPnr}},
        // No card: the name only, an identity number typed before stays; mark-up is not taken over.
        {TBooking::New,
         {"SD1Y", "SSR FOID CA NI999/P1"},
         "UNM3",
         {kPax1, "NM1:WANG/WU", kSD1Y, "SSR FOID1:SSR FOID CA NI999/P1"},
         {kPnr}},
        // Empty parts are no names.
        {TBooking::New, {"SD1Y2"}, "UNM .", {kPax2, kSD1Y2}, {kPnr}},
        {TBooking::New, {"SD1Y2"}, "UNM1", {kPax2, kSD1Y2}, {kIncomplete}},
        {TBooking::New, {}, "UNM1", {kNone0}, {kNoPnr}},
        {TBooking::Retrieved, {}, "UNM1", {"pax=2 airline="}, {"系统提示：请用1/1等指令修改姓名"}},
    });
}

TEST(LocalPnrCommands, IdentityNumbersServiceInformationAndInfants) {
    const std::vector<const char*> booked = {"SD1Y2"};
    // Without a passenger number the element goes to passenger 1; SSR FOID and XN get /P1 added to
    // their text, OSI does not. P0 and P3 lie outside 1 to 2, so nothing is added, yet the booking
    // is shown and no message comes. A number for MU is dropped on a CA booking but kept on the
    // retrieved one, whose airline is empty. In GBK the opening full-width parenthesis is A3 A8;
    // 埃ā is B0 A3 A8 A1 and holds these bytes across two characters, so the replacement must
    // respect character borders.
    RunCases({
        {TBooking::New,
         booked,
         "SSR FOID CA NI110101199001011234/P2",
         {kPax2, kSD1Y2, "SSR FOID2:SSR FOID CA NI110101199001011234/P2"},
         {kPnr}},
        {TBooking::New,
         booked,
         "SSR FOID CA NI1101",
         {kPax2, kSD1Y2, "SSR FOID1:SSR FOID CA NI1101/P1"},
         {kPnr}},
        {TBooking::New,
         booked,
         "SSR FOID CA NI1101/P01",
         {kPax2, kSD1Y2, "SSR FOID1:SSR FOID CA NI1101/P1"},
         {kPnr}},
        {TBooking::New,
         booked,
         "SSR FOID CA NI（1101）/P1",
         {kPax2, kSD1Y2, "SSR FOID1:SSR FOID CA NI(1101)/P1"},
         {kPnr}},
        // The bytes of a full-width parenthesis that span two other characters are no parenthesis.
        {TBooking::New,
         booked,
         "SSR FOID CA PP埃ā/P1",
         {kPax2, kSD1Y2, "SSR FOID1:SSR FOID CA PP埃ā/P1"},
         {kPnr}},
        {TBooking::New, booked, "SSR FOID CA NI1101/P3", {kPax2, kSD1Y2}, {kPnr}},
        {TBooking::New, booked, "SSR FOID CA NI1101/P0", {kPax2, kSD1Y2}, {kPnr}},
        {TBooking::New, booked, "SSR FOID MU NI1101/P1", {kPax2, kSD1Y2}, {kPnr}},
        {TBooking::Retrieved,
         {},
         "SSR FOID MU NI1101/P2",
         {"pax=2 airline=", "SSR FOID2:SSR FOID MU NI1101/P2"},
         {kPnr}},

        {TBooking::New,
         booked,
         "OSI CA CTCT13912345678/P2",
         {kPax2, kSD1Y2, "OSI2:OSI CA CTCT13912345678/P2"},
         {kPnr}},
        {TBooking::New, booked, "OSI CA VIP", {kPax2, kSD1Y2, "OSI1:OSI CA VIP"}, {kPnr}},
        {TBooking::New, booked, "OSI CA X/P3", {kPax2, kSD1Y2}, {kPnr}},
        {TBooking::New, booked, "OSI CA X/P0", {kPax2, kSD1Y2}, {kPnr}},

        {TBooking::New,
         booked,
         "XN/IN/ZHANG/XIAO(JAN24)/P2",
         {kPax2, kSD1Y2, "XN2:XN/IN/ZHANG/XIAO(JAN24)/P2"},
         {kPnr}},
        {TBooking::New,
         booked,
         "XN:IN/LI/XIAO(FEB24)",
         {kPax2, kSD1Y2, "XN1:XN/IN/LI/XIAO(FEB24)/P1"},
         {kPnr}},
        {TBooking::New, booked, "XN/IN/X/P3", {kPax2, kSD1Y2}, {kPnr}},
    });
}

TEST(LocalPnrCommands, Contacts) {
    // Only the number is kept, up to the blank after it, so ZHANG is dropped. A new contact goes
    // ahead of an earlier one. Text without a number adds nothing and shows nothing, neither
    // booking nor message.
    RunCases({
        {TBooking::New, {"SD1Y"}, "CT 13912345678", {kPax1, kSD1Y, "CT:13912345678"}, {kPnr}},
        {TBooking::New,
         {"SD1Y"},
         "CT010-64001234/13900000000 ZHANG",
         {kPax1, kSD1Y, "CT:010-64001234/13900000000"},
         {kPnr}},
        {TBooking::New,
         {"SD1Y", "CT 13912345678"},
         "CT13800000000",
         {kPax1, kSD1Y, "CT:13800000000", "CT:13912345678"},
         {kPnr}},
        {TBooking::New, {"SD1Y"}, "CT ZHANG", {kPax1, kSD1Y}, {}},
    });
}

TEST(LocalPnrCommands, SegmentsSoldDirectly) {
    // The five parts are flight, class, date, city pair and status with count, and a command
    // without the last one is refused. NN2 books DK2 and LL1 books DW1, the number also becoming
    // the passenger count. The date is kept as typed, with or without a year, and a single dot
    // leaves it blank.
    RunCases({
        {TBooking::New,
         {},
         "SS:CA1501/Y/17JUN/PEKSHA/NN2",
         {kPax2, "SD:CA1501 Y   17JUN  PEKSHA DK2   "},
         {kPnr}},
        {TBooking::New,
         {},
         "SS:CA1501/Y/17JUN26/PEKSHA/NN1",
         {kPax1, "SD:CA1501 Y   17JUN26  PEKSHA DK1   "},
         {kPnr}},
        {TBooking::New,
         {},
         "SS: MU5101 / B / . / PEKSHA / LL1",
         {"pax=1 airline=MU", "SD:MU5101 B     PEKSHA DW1   "},
         {kPnr}},
        {TBooking::New, {}, "SS CA1501", {kNone0}, {kBadCommand}},
        {TBooking::New, {}, "SS:CA1501/Y/17JUN/PEKSHA", {kNone0}, {kBadCommand}},
    });
}

TEST(LocalPnrCommands, BookedSegmentsAreSoldByTheRelayText) {
    const TFixedToday today(QDate(2026, 3, 14));
    TLocalSession session(TBooking::New);
    for (const char* command : {"SD1Y/LL2", "SD3Y2", "SD4Y2", "SS:MU5101/B/./PEKSHA/NN2", "NM1A1B"})
        session.Run(command);
    EXPECT_EQ(session.Shown, std::vector<std::string>(5, kPnr));
    EXPECT_EQ(session.LastDisplay, session.Pnr.GetDisplayText());

    QByteArray text;
    QByteArray error;
    // The statuses are turned back for selling, DW2 into LL2 and DK2 into NN2, and the names come
    // first although NM1A1B was typed last.
    ASSERT_TRUE(session.Pnr.BuildRelayText("\r", true, text, error));
    // The segment sold with "." has no date and gives no sell command.
    EXPECT_EQ(Printable(text),
              "NM:1A 1B \r"
              "SS:CA1501/Y/17JUN26/PEKSHA/LL2/ 0800 1010 33A 0 -- T2  Y1\r"
              "SS:CZ3102/Y/18JUN/PEKCAN/NN2/ 0005 0315 738 1   \r"
              "SS:CZ3104/Y/18JUN/PEKCAN/NN2/ 2355 0315+1 738 1   \r");
}

TEST(LocalPnrCommands, RetrievedDisplayShowsDeletionsAndChanges) {
    TLocalSession session(TBooking::Retrieved);
    for (const char* command : {"XE6", "4 CA1502 Y 18MAR SHAPEK", "XE4", "CT 13900000000"})
        session.Run(command);
    // "{" and "}" stand for the bytes that start and end a highlight.
    const QByteArray expected = QByteArray(
                                    "**ELECTRONIC TICKET PNR**\r\n"
                                    " 1.ZHANG/SAN  2.LI/SI HX1234\r\n"
                                    " 3.  CA1501 Y   SA15MAR  PEKSHA HK2   0800 1010          E T3T2\r\n"
                                    " 4.{4 CA1502 Y 18MAR SHAPEK[XE] [REPLACE]}\r\n"
                                    " 5.BJS/T PEK/T 010-64001234/BEIJING TRAVEL/ZHANG ABCDEFG\r\n"
                                    " 6.{TL/1200/14MAR/PEK123 [DELETE]}\r\n"
                                    " 7.SSR FOID CA HK1 NI110101199001011234/P1\r\n"
                                    " 8.{13900000000 [ADD]}\r\n")
                                    .replace('{', '\x1C')
                                    .replace('}', '\x1D');
    EXPECT_EQ(Printable(session.LastDisplay), Printable(expected));

    QByteArray text;
    QByteArray error;
    ASSERT_TRUE(session.Pnr.BuildRelayText("\r", false, text, error));
    EXPECT_EQ(Printable(text), "XE6\r\n4 CA1502 Y 18MAR SHAPEK\r\nXE4\r\nCT:13900000000\r");
}

TEST(LocalPnrCommands, AnErrorIsShownAndLoggedAndChangesNothing) {
    const TFixedToday today(QDate(2026, 3, 14));
    QTemporaryDir folder;
    const QString path = folder.filePath("qk.log");
    TLog log(path);
    TLocalSession session(TBooking::New);
    TLocalPnrCommands commands(session.Pnr, session.Av, session.Customers, &log);
    commands.ShowMessage = [&](const QByteArray& text) { session.Shown.push_back(Printable(text)); };
    session.Run("SD1Y2");
    session.Shown.clear();

    // A day offset that leads beyond the calendar, with the first segment of the line still bookable.
    ASSERT_EQ(session.Av->Items[1].LineNo, 2);
    session.Av->Items[2].DepartureDayOffset = "+3000000";
    const auto before = session.State();
    commands.CmdSD("SD2Y");
    EXPECT_EQ(session.State(), before);
    EXPECT_EQ(session.Shown, std::vector<std::string>{"系统提示：Invalid date"});
    // Written out before the file is read, as the entry may still be buffered.
    log.Flush();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(Printable(file.readAll()).find("错误:Invalid date") != std::string::npos);

    // Without output callbacks the handlers still run.
    TLocalPnrCommands silent(session.Pnr, session.Av, session.Customers, nullptr);
    silent.CmdSD("SD1Y");
    silent.CmdSD("SD2Y");
    // One segment is from SD1Y2 above and one from SD1Y; SD2Y still fails on the changed offset
    // and adds none.
    EXPECT_EQ(session.Pnr.CountElement("SD"), 2);
}
