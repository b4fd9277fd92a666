/*
 * Types commands into the interpreter and follows a booking from search to cancellation. Run
 * returns the requests its command sent to the testbed, so an empty list means the command was
 * handled locally. The tests then compare the request's route and cmd value, the working PNR and
 * the console text. Server answers must be scripted before the command that needs them. State
 * carries over between commands: SD and FD need an earlier search, and XE or a change by line
 * number works on the lines of the last retrieval.
 */
#include "console/integration/InterpreterFixture.h"

#include "console/base/CmdHistory.h"
#include "console/screen/ConsoleRenderer.h"

namespace {

// Line 1 a flight with further pairs, terminals and sub-classes; line 2 a connection through SHA.
const QByteArray kAvailability = DisplayText(
    {" 17JUN26(WED)  PEKCAN",
     "1- *CA1501  DS# FA AS JA CA DA ZA RA GA EA YA  PEKSHA 0800   1010   33A 0^S  E ",
     ">               BA MA HA KA LA QA GA SA XA UA NA TA WS             -- T2", "               ** Y1S B2A",
     "2   MU5101  DS# F2 YA BA MA HA KA LA QA GA SA  PEKSHA 0900   1110   320 0 M  E ",
     "    MU5302  DS# YA BA MA HA KA LA QA GA SA XA     CAN 1300   1545   321 0    E "});

// The booking as the server displays it once retrieved: two names, two segments and four elements.
const QByteArray kRetrieved =
    DisplayText({" **ELECTRONIC TICKET PNR**", " 1.ZHANG/SAN 2.LI/SI HX9Y2",
                 " 3.  CA1501 Y   WE17JUN  PEKSHA HK2   0800 1010          E --T2",
                 " 4.  CA1502 Y   FR19JUN  SHAPEK HK2   1200 1410          E T2T3",
                 " 5.BJS/T PEK/T 010-64001234/BEIJING TRAVEL/ZHANG ABCDEFG", " 6.TL/1200/16JUN/PEK123",
                 " 7.SSR FOID CA HK1 NI110101199001011234/P1", " 8.PEK123"},
                "\r\n");

// The reply to a booking: its segment, then the record locator.
const char kBooked[] = "  CA1501 Y   WE17JUN  PEKSHA DK2   0800 1010  \rHX9Y2 -EOT SUCCESSFUL";

}  // namespace

class CommandFlow : public InterpreterFixture {
protected:
    // Puts the scripted booking in work: 2 names, 2 segments and 4 elements give 8 retrieved
    // lines, the title not counted. A failed ASSERT here leaves only this helper, and the calling
    // test goes on.
    void Retrieve() {
        testbed.SetReplies({ScriptedReply(Route("rt"), QString::fromLatin1(kRetrieved))});
        Run("RT HX9Y2");
        ASSERT_EQ(session->WorkingPnr->RetrievedCount, 8);
    }
};

TEST_F(CommandFlow, AnAgentSearchesSellsNamesSealsRetrievesChangesAndCancels) {
    Answer(Route("av"), QString::fromLatin1(kAvailability));
    QList<TTestbedRequest> sent = Run("AV PEKCAN/17JUN26");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].FormValue("cmd"), "AV:/PEKCAN/17JUN26");
    ASSERT_TRUE(session->AvResult);
    EXPECT_EQ(session->AvResult->Items.size(), 3);
    EXPECT_TRUE(console.Text().contains("MU5302")) << "the display is shown as it came";

    // Takes item 1 of the search result in class Y for 2 passengers. The flight data are already
    // held, so no request is needed.
    EXPECT_TRUE(Run("SD1Y2").isEmpty());
    EXPECT_EQ(session->WorkingPnr->PassengerCount, 2);
    EXPECT_EQ(session->WorkingPnr->Airline, "CA");
    EXPECT_TRUE(Run("NM:1ZHANG/SAN1LI/SI").isEmpty());
    EXPECT_TRUE(Run("CT:13912345678").isEmpty());
    EXPECT_TRUE(Run("TK:TL/1200/16JUN/PEK123").isEmpty());
    EXPECT_EQ(console.Text(),
              " 1.ZHANG/SAN  2.LI/SI \n"
              " 3.CA1501 Y   17JUN26  PEKSHA DK2   0800 1010 33A 0 -- T2  Y1\n"
              " 4.13912345678\n"
              " 5.TL/1200/16JUN/PEK123\n"
              "\n>")
        << console.Text().toStdString();

    Answer(Route("ss"), kBooked);
    sent = Run("@");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].Target, Target("ss"));
    // The elements go out in display order, each ended by \r, with the typed @ last. The segment
    // shown as DK2 is sent as NN2.
    EXPECT_EQ(sent[0].FormValue("cmd"),
              "NM:1ZHANG/SAN 1LI/SI \rSS:CA1501/Y/17JUN26/PEKSHA/NN2/ 0800 1010 33A 0 -- T2  Y1\r"
              "CT:13912345678\rTK:TL/1200/16JUN/PEK123\r@");
    EXPECT_EQ(session->WorkingPnr->Count(), 0) << "the server has the booking now";
    EXPECT_EQ(StyleOf("HX9Y2 -EOT SUCCESSFUL"), 1);

    Retrieve();
    EXPECT_EQ(session->PnrCode, "HX9Y2");
    // The typed RT HX9Y2 reaches the server as RTN/HX9Y2.
    EXPECT_EQ(testbed.LastRequest().FormValue("cmd"), "RTN/HX9Y2");
    EXPECT_TRUE(console.Text().startsWith("**ELECTRONIC TICKET PNR**\n 1.ZHANG/SAN  2.LI/SI HX9Y2\n"));

    // A contact line goes, the time limit changes, a remark is added; then the changes are sent.
    EXPECT_TRUE(Run("XE5").isEmpty());
    // XE5 only marked its line, so the numbers have not moved and 6 is still the time limit.
    EXPECT_TRUE(Run("6 TL/1300/16JUN/PEK123").isEmpty());
    EXPECT_TRUE(Run("RMK:CALL BEFORE").isEmpty());
    EXPECT_TRUE(console.Text().contains("TL/1300/16JUN/PEK123 [REPLACE]")) << console.Text().toStdString();
    Answer(Route("updatepnr"), "HX9Y2 UPDATED");
    sent = Run("@");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].Target, Target("updatepnr"));
    // The changes are not sent in the order typed: the replaced line comes first, then the
    // deletion, then the addition. The RT line in front names the booking they belong to.
    EXPECT_EQ(sent[0].FormValue("cmd"), "RT:HX9Y2\r\n6 TL/1300/16JUN/PEK123\r\nXE5\r\nRMK:CALL BEFORE\r\r\n@")
        << sent[0].FormValue("cmd").toStdString();
    EXPECT_EQ(session->WorkingPnr->Count(), 0);
    // Sealing lets go of the record locator as well as the lines, so the booking must be retrieved
    // again before it can be cancelled.
    EXPECT_EQ(session->PnrCode, "");

    Retrieve();
    Answer(Route("xepnr"), "CANCELLED HX9Y2");
    sent = Run("XEPNR");
    ASSERT_EQ(sent.size(), 1);
    // The cancellation also names its booking with RT, and the closing @ is added without being
    // typed.
    EXPECT_EQ(sent[0].FormValue("cmd"), "RT:HX9Y2\r\nXEPNR@");
    EXPECT_EQ(session->PnrCode, "");
    EXPECT_EQ(session->WorkingPnr->Count(), 0);
    EXPECT_EQ(console.Text(), "CANCELLED HX9Y2\n\n>");
}

TEST_F(CommandFlow, RetrievalOnlyShowsWhatIsInWorkAndKeepsTheBookingItReplaced) {
    // This reference is read again after Retrieve, ES and CY, so the test relies on those changing
    // the list in place.
    TSDList& pnr = *session->WorkingPnr;
    pnr.PassengerCount = 1;
    pnr.AddElement("SD", "CA1831 Y   20JUN  PEKSZX DK1   ");
    EXPECT_TRUE(Run("RT").isEmpty());
    EXPECT_TRUE(console.Text().contains("CA1831")) << "RT alone shows the booking in work";

    Retrieve();
    ASSERT_TRUE(session->SavedPnr);
    // The single CA1831 segment that was in work before the retrieval.
    EXPECT_EQ(session->SavedPnr->Count(), 1);
    EXPECT_TRUE(Run("RT").isEmpty()) << "the retrieved booking is in work";
    testbed.SetReplies({ScriptedReply(Route("rt"), "PNR HISTORY")});
    QList<TTestbedRequest> sent = Run("RTC");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(console.Text(), "PNR HISTORY\n\n>") << console.Text().toStdString();
    EXPECT_EQ(session->WorkingPnr->RetrievedCount, 8) << "options only show";

    // ES brings the segments of the booking that was in work; CY copies the retrieved one into a new one.
    Run("ES");
    // The 8 retrieved lines plus the saved segment, which is added at the end.
    EXPECT_EQ(pnr.Count(), 9);
    EXPECT_EQ(TSDList::ElementText(pnr.Lines().last()), "CA1831 Y   20JUN  PEKSZX DK1   ");
    Run("CY A");
    // Nothing counts as retrieved any more, so the copy is a new booking.
    EXPECT_EQ(pnr.RetrievedCount, 0);
    // The copy keeps names, retrieved segments, the FOID and the time limit. The HK2 of the
    // segments becomes DK2, the FOID's HK1 loses its number, and the weekday is left out of the
    // dates. The contact, the office line PEK123 and the segment brought by ES are not copied.
    EXPECT_EQ(Elements(),
              (QList<QByteArray>{"ZHANG/SAN", "LI/SI", "CA1501 Y 17JUN PEKSHA DK2 0800 1010",
                                 "CA1502 Y 19JUN SHAPEK DK2 1200 1410",
                                 "SSR FOID CA HK/NI110101199001011234/P1", "TL/1200/16JUN/PEK123"}));
    Run("CY S");
    // Two elements are left of the six, CA1502 among them.
    EXPECT_EQ(pnr.Count(), 2);
    Run("CY Q");
    EXPECT_EQ(pnr.Count(), 2) << "an unknown copy letter changes nothing";
    EXPECT_TRUE(console.Text().contains("CA1502"));
}

TEST_F(CommandFlow, LocalCommandsOnARetrievedBookingMarkOrAddLines) {
    struct Case {
        const char* command;
        QList<QByteArray> added;  // element lines after the eight retrieved ones
        const char* changed;      // the display line that shows the change, or the message
    };
    // An added line reads as a number with the element's name, a colon, then the text. For
    // passenger 2 both number and name end in 2, as in 16002SSR FOID2.
    const Case cases[] = {
        {"XE7", {}, "SSR FOID CA HK1 NI110101199001011234/P1 [DELETE]"},
        {"XE2", {}, ""},  // names are changed, not deleted
        {"5 BJS/T 010-88888888", {}, "BJS/T 010-88888888 [REPLACE]"},
        {"1/2 WANG/WU", {}, "WANG/WU [REPLACE]"},
        {"SP2", {"32000SP:SP2"}, "SP2 [ADD]"},
        {"XEP", {"33000XEP:XEP"}, "XEP [ADD]"},
        {"SSR FOID MU NI220202199202022222/P2", {"16002SSR FOID2:SSR FOID MU NI220202199202022222/P2"}, ""},
        {"OSI CA VIP/P2", {"20002OSI2:OSI CA VIP/P2"}, ""},
        {"CT 13700000000", {"15000CT:13700000000"}, ""},
        {"NM:1WANG/WU", {}, "系统提示：修改姓名指令格式如下：1/1姓名"},
        {"UNM:1", {}, "系统提示：请用1/1等指令修改姓名"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Retrieved afresh for each case, so that marks and added lines of the case before don't
        // show up in this one.
        Retrieve();
        EXPECT_TRUE(Run(c.command).isEmpty());
        // Skips the 8 retrieved lines. Deleted and replaced lines keep their place with a mark, so
        // whatever follows was added by the command.
        EXPECT_EQ(Lines().mid(8), c.added);
        // The console and its messages are compared as GBK bytes, so the expected text is
        // converted before the prefix is looked at.
        const QByteArray changed = Gbk(c.changed);
        if (changed.startsWith(Gbk("系统提示")))
            EXPECT_EQ(MessageText(), " " + changed + " ");
        else
            EXPECT_TRUE(console.Text().contains(changed)) << console.Text().toStdString();
    }
}

TEST_F(CommandFlow, SealingChoosesTheKindByTheBookingItSends) {
    struct Case {
        const char* name;
        QList<QByteArray> commands;  // after the retrieval when retrieved
        bool retrieved;
        const char* act;
    };
    // GN in place of NM turns ss into ssgroup. On a retrieved booking a plain remark gives
    // updatepnr, while a line changed to RR gives rr and a TKT element gives tkt.
    const Case cases[] = {
        {"new booking with names, contact and time limit",
         {"SS:CA1501/Y/17JUN/PEKSHA/NN1", "NM:1ZHANG/SAN", "CT:139", "TK:TL/1200/16JUN/PEK123"},
         false,
         "ss"},
        {"new group booking",
         {"SS:CA1501/Y/17JUN/PEKSHA/NN9", "GN:TOUR", "CT:139", "TK:TL/1200"},
         false,
         "ssgroup"},
        {"retrieved booking", {"RMK:X"}, true, "updatepnr"},
        {"retrieved booking with a line changed to RR", {"8 RR"}, true, "rr"},
        {"retrieved booking with a ticket number", {"TKT/7812345678901"}, true, "tkt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Elements left from the case before would be sent along and could change the kind that is
        // chosen.
        session->WorkingPnr->Clear();
        if (c.retrieved) Retrieve();
        for (const QByteArray& command : c.commands) EXPECT_TRUE(Run(command).isEmpty());
        // Scripted only now, because Retrieve sets its own replies.
        testbed.SetReplies({ScriptedReply(Route(c.act), "SENT")});
        // A backslash seals just as @ does, and the request ends with the one that was typed.
        const QList<TTestbedRequest> sent = Run("\\");
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].Target, Target(c.act));
        EXPECT_TRUE(sent[0].FormValue("cmd").endsWith("\\"));
        EXPECT_EQ(console.Text(), c.retrieved ? "SENT\n\n>" : "SENT\n>");
    }

    // A new booking without contact cannot go.
    session->WorkingPnr->Clear();
    Run("SS:CA1501/Y/17JUN/PEKSHA/NN1");
    Run("NM:1ZHANG/SAN");
    // Neither contact nor time limit was entered. Nothing is sent, and the message asks to check
    // names, contact and ticketing.
    EXPECT_TRUE(Run("@").isEmpty());
    EXPECT_EQ(MessageText(), " " + Gbk("系统提示：请检查姓名组、联系组、出票组是否完全输入！") + " ");
}

TEST_F(CommandFlow, PricingWithoutRecordLocatorSendsTheSegmentsFirst) {
    Run("SS:CA1501/Y/17JUN/PEKSHA/NN1");
    Run("SS:CA1502/Y/19JUN/SHAPEK/NN1");
    // The path names no command, so this one reply can serve the three pricing requests below.
    testbed.SetReplies({ScriptedReply("qkair/index.php", "FARES")});
    const QByteArray segments = "SS:CA1501/Y/17JUN/PEKSHA/NN1\r\nSS:CA1502/Y/19JUN/SHAPEK/NN1\r\n";
    QList<TTestbedRequest> sent = Run("PAT:A");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].Target, Target("pat"));
    EXPECT_EQ(sent[0].FormValue("cmd"), segments + "PAT:A");
    EXPECT_EQ(StyleOf("FARES"), 0);
    // The command is remembered together with the segments put in front of it, which matters for
    // the next request.
    EXPECT_EQ(session->LastPagingCommand, segments + "PAT:A");

    sent = Run("XS FSQ 2");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].Target, Target("qte"));
    // The segments appear twice: once put in front for this request, and once inside the
    // remembered PAT command that XS FSQ repeats before itself.
    EXPECT_EQ(sent[0].FormValue("cmd"), segments + segments + "PAT:A\r\nXS FSQ 2");

    sent = Run("QTE /CA");
    ASSERT_EQ(sent.size(), 1);
    // QTE starts afresh with the segments and does not carry the PAT along.
    EXPECT_EQ(sent[0].FormValue("cmd"), segments + "QTE /CA");
    EXPECT_EQ(session->LastPagingKind, 10);
}

TEST_F(CommandFlow, FlightDetailsTakeTheItemOfTheResultNotTheDisplayLine) {
    Answer(Route("av"), QString::fromLatin1(kAvailability));
    Run("AVH/PEKCAN/17JUN26");
    Answer(Route("FD"), "FLIGHT DETAILS");
    struct Case {
        const char* command;
        const char* sent;
    };
    // Numbers count the items of the result, so 3 is the connecting leg although the display
    // numbers only 1 and 2. That leg shows just CAN, and its origin comes from the end of the leg
    // before: PEKSHA, then CAN, gives SHACAN.
    const Case cases[] = {
        {"FD1", "FD:PEKSHA/17JUN26/CA"},
        {"FD:2", "FD:PEKSHA/17JUN26/MU"},
        {"FD/3", "FD:SHACAN/17JUN26/MU"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const QList<TTestbedRequest> sent = Run(c.command);
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].Target, Target("FD"));
        // The raw body is compared here, so the encoding of the command and the page number are
        // checked too.
        EXPECT_EQ(sent[0].Body, "cmd=" + URLEncode(c.sent) + "&pg=1");
        EXPECT_EQ(console.Text(), "FLIGHT DETAILS\n>");
    }
    // The result has 3 items, so 0 and 4 lie just outside it. 99999999999 doesn't fit in 32 bits
    // and must give the same message rather than wrap round to some item.
    for (const char* command : {"FD0", "FD4", "FD99999999999"}) {
        SCOPED_TRACE(command);
        EXPECT_TRUE(Run(command).isEmpty());
        EXPECT_EQ(MessageText(), " " + Gbk("系统提示：请检查数字") + " ");
    }
}

TEST_F(CommandFlow, CustomerRecordsAndListsFillTheBooking) {
    Run("SS:CA1501/Y/17JUN/PEKSHA/NN1");
    // ID, ULS and SID share one route, so the pattern on the command decides which reply is given.
    Answer(Route("memberinfo"),
           "<u_id>1001</u_id><u_name1>ZHANG/SAN</u_name1><u_card1>NI1101</u_card1><u_mobile>139</u_mobile>",
           "^ID:1001$");
    Answer(Route("memberinfo"),
           "<u_num>2</u_num><u_name1>WANG/WU</u_name1><u_card1>NI2202</u_card1><u_tel1>010</u_tel1>"
           "<u_name2>ZHAO/LIU</u_name2><u_card2>NI3303</u_card2><u_tel2>021</u_tel2>",
           "^ULS:1001$");
    Run("ID:1001");
    // Remembered for the ULS below, which is typed without a number and sent as ULS:1001.
    EXPECT_EQ(session->MemberId, "1001");
    EXPECT_TRUE(Elements().contains("ZHANG/SAN"));
    EXPECT_TRUE(Elements().contains("SSR FOID CA HK/NI1101/P1"));
    EXPECT_TRUE(console.Text().contains("ZHANG/SAN"));

    // ULS without a number lists the customers of the last ID, with links that run UNM.
    const QList<TTestbedRequest> sent = Run("ULS");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].FormValue("cmd"), "ULS:1001");
    const QByteArray shown = console.Text();
    EXPECT_TRUE(shown.contains("WANG/WU")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("ZHAO/LIU"));
    EXPECT_EQ(MessageText(),
              " " +
                  Gbk("系统提示：使用UNM快速导入常旅客，格式：UNM 编号.编号 \r支持 姓名和身份证号同时录入,"
                      "如: UNM 编号.编号.姓名-身份证号")
                      .replace("\r", "") +
                  " ");
    bool linked = false;
    // The address of a link is not part of the console text. An item carries only a tag, 0 for no
    // link, and the renderer turns the tag into the address.
    for (const TConsoleItem& item : console.Items())
        if (item.LinkTag != 0 && session->Renderer->LinkTagText(item.LinkTag) == "cmd://UNM2") linked = true;
    EXPECT_TRUE(linked);

    Answer(Route("memberinfo"),
           "<u_num>1</u_num><u_id1>1002</u_id1><u_name1>LI/SI</u_name1><c_id1>88</c_id1>", "^SID:LI$");
    Run("SID:LI");
    bool sidLinks = false;
    // The link is built from u_id1, so choosing the customer found by SID runs ID 1002.
    for (const TConsoleItem& item : console.Items())
        if (item.LinkTag != 0 && session->Renderer->LinkTagText(item.LinkTag) == "cmd://ID 1002")
            sidLinks = true;
    EXPECT_TRUE(sidLinks) << console.Describe().toStdString();
    Run("ULS");  // the list UNM reads again
    // Picks the second customer of the list, ZHAO/LIU, whose card NI3303 goes into the FOID for
    // passenger 1.
    Run("UNM 2");
    EXPECT_TRUE(Elements().contains("ZHAO/LIU"));
    EXPECT_TRUE(Elements().contains("SSR FOID CA HK/NI3303/P1"));
}

TEST_F(CommandFlow, EveryCommandIsLoggedAndRemembered) {
    Run("CP");
    Run("NM:1ZHANG/SAN");
    EXPECT_TRUE(LogText().contains(Gbk("处理命令:CP")));
    EXPECT_TRUE(LogText().contains(Gbk("处理命令:NM:1ZHANG/SAN")));
    // Each call steps one command further back, starting from the newest, so the order of these
    // two checks matters.
    EXPECT_EQ(session->CommandHistory->Previous(), "NM:1ZHANG/SAN");
    EXPECT_EQ(session->CommandHistory->Previous(), "CP");
}
