/*
 * Runs typed commands through the session and checks what each one sends to the testbed, writes to
 * the console and leaves in the session. Most cases are table rows: a loop puts the session into a
 * known state, runs one command through the fixture's Run and compares the outcome with the row.
 * The first two tests cover commands that go to the server and how they change the booking. The
 * next two cover refused commands and commands that edit the working PNR locally, and both expect
 * no request at all. The last covers clearing the console.
 */
#include "console/integration/BookingState.h"
#include "console/integration/InterpreterFixture.h"

#include <string>

namespace {

// The values are compared with the int that StyleOf returns, so they must stay equal to the style
// numbers the console items carry. MessageText in the fixture likewise picks out items of style 2.
enum TStyle { kCommandStyle = 0, kReplyStyle = 1, kMessageStyle = 2 };

// One command of the table and what it leaves: the request (none when target is empty) and the paging
// context afterwards.
struct TRelayedRow {
    // Also serves as the trace label of the row, so a failure names the command that caused it.
    const char* command;
    QByteArray target;
    QByteArray text;  // the command text the server gets
    // The form fields after cmd, written as they stand in the body with their leading ampersand.
    // Empty means that the body ends with the command text.
    QByteArray fields;
    int style;
    bool wrapped;
    QByteArray pagingCommand;
    // Checked together with the command and the page, because a command can change one and keep
    // the others: RTR leaves PAT:A and 9 in place but moves the page from 3 to 1, while RTC leaves
    // all three.
    int pagingKind;
    int pageNo;
};

}  // namespace

// Supplies the two starting points of the tables, a booking in work and nothing in work. Commands
// change the session they run in, so a row has to set its state again before it runs; otherwise
// its result would depend on the rows above it.
class CommandTable : public InterpreterFixture {
protected:
    // The booking state of BookingState.h on page 3, the availability mode off, the booking's airline CA,
    // and every relay path answered with REPLY.
    void SetBookingState() {
        PutBookingState(*session);
        session->PageNo = 3;
        session->AvMode = 0;
        session->WorkingPnr->Airline = "CA";
        // A test that needs another reply has to script it after calling this method, since the
        // call installs its own.
        testbed.SetReplies({ScriptedReply("qkair/index.php", "REPLY")});
    }

    // Nothing in work: no record locator, no booking, no paging context, no availability.
    void SetEmptyState() {
        // The scripted replies are left alone here. The rows that start from this state are
        // refused before anything is sent, which their tests check through the empty request list.
        session->PnrCode.clear();
        session->LastPagingCommand.clear();
        session->LastPagingKind = 0;
        session->PageNo = 0;
        // The ULS row needs this: its message asks for an ID command first or for a number after
        // ULS, so an ID left in the session would change the case.
        session->MemberId.clear();
        session->AvResult.reset();
        session->WorkingPnr->Clear();
    }
};

TEST_F(CommandTable, RelayedRowsSendTheirKindAndKeepTheirPagingContext) {
    // The retrieval line put before commands that act on the booking in work. ADM:2, for example,
    // goes out as RT:HX9Y2, a line end and ADM:2, and for that row the whole text also becomes the
    // paging command.
    const QByteArray R = "RT:HX9Y2\r\n";
    const QByteArray D = kPnrText;
    const QByteArray ts = QByteArray("&ts=") + kTimeStamp;
    // The paging command the booking state starts with. A row that expects it says that the
    // command did not put its own text there.
    const QByteArray same = "PAT:A";
    const bool W = true;   // shown wrapped: the reply ends with a line break of its own
    const bool U = false;  // the paging context of the booking state
    // The booking state has page 3: rows that relay with the session's page send pg=3.
    const TRelayedRow rows[] = {
        {"AV PEKSHA", Target("av"), "AV:/PEKSHA", "&pg=1&encode=0", kReplyStyle, U, "AV:/PEKSHA", 3, 1},
        {"AVH/TSNCAN/+", Target("av"), "AV:H/TSNCAN/+", "&pg=1&encode=0", kReplyStyle, U, "AV:H/TSNCAN/+", 2,
         1},
        {"A H/PEKSHA/15MAR/CA", Target("av"), "AV:H/PEKSHA/15MAR/CA", "&pg=1&encode=0", kReplyStyle, U,
         "AV:H/PEKSHA/15MAR/CA", 2, 1},
        {"RTR", Target("rtr"), "RT/HX9Y2\r\nRTR", "&pg=1", kReplyStyle, W, same, 9, 1},
        {"RTKT:7812345678901", Target("[cmdhead]"), "RTKT:7812345678901", "&pg=1", kReplyStyle, W,
         "RTKT:7812345678901", 23, 1},
        {"RTC", Target("rt"), "RTC/HX9Y2", "&pg=3", kReplyStyle, W, same, 9, 3},
        {"RTN/ABC12", Target("rt"), "RTN/ABC12", "&pg=3", kReplyStyle, W, "RTN/ABC12", 7, 1},
        {"PAT:A", Target("pat"), "RT:HX9Y2\r\nPAT:A", ts, kCommandStyle, W, "RT:HX9Y2\r\nPAT:A", 9, 1},
        {"ADM:2", Target("[cmdhead]"), R + "ADM:2", ts, kCommandStyle, W, R + "ADM:2", 24, 1},
        {"ASR:2/11A", Target("[cmdhead]"), R + "ASR:2/11A\r\n@", ts, kCommandStyle, W, R + "ASR:2/11A\r\n@",
         25, 1},
        {"TRFD:1", Target("TRFD"), "TRFD:1", "&pg=3", kCommandStyle, W, same, 9, 3},
        {"TRFU:1", Target("TRFU"), "TRFU:1", "&pg=3", kReplyStyle, W, same, 9, 3},
        {"TRFX:1", Target("TRFX"), "TRFX:1", "&pg=3", kReplyStyle, W, same, 9, 3},
        {"QTE:/CA", Target("qte"), R + "QTE:/CA", ts, kCommandStyle, W, R + "QTE:/CA", 10, 1},
        {"XS FSQ 1", Target("qte"), R + "PAT:A\r\nXS FSQ 1", ts, kCommandStyle, W, same, 9, 1},
        {"XS FSPN", Target("pat"), "PAT:A\r\nXS FSPN", ts, kReplyStyle, W, "PAT:A\r\nXS FSPN", 9, 1},
        {"XS FSI", Target("XS"), "XS FSI", "&pg=1", kReplyStyle, W, "XS FSI", 1, 3},
        {"XEPNR", Target("xepnr"), R + "XEPNR@", "", kReplyStyle, W, same, 9, 3},
        {"XEPNR:1", Target("xepnr"), R + "XEPNR:1", "", kReplyStyle, W, same, 9, 3},
        {"ADD", Target("add"), R + "ADD", "", kReplyStyle, U, same, 9, 1},
        {"IG2", Target("IG"), "IG", "&pg=1", kReplyStyle, W, same, 9, 3},
        {"TKTV", Target("[cmdhead]"), R + D + "\r\nTKTV", "", kReplyStyle, W, same, 9, 3},
        {"SFC:1", Target("SFC"), "PAT:A\r\nSFC:1\r\n@I", "", kReplyStyle, W, same, 9, 1},
        {"HELP AV", Target("help"), "HELP:AV", "&pg=1", kReplyStyle, W, "HELP AV", 100, 1},
        {"PG", Target("pat"), "PAT:A", ts, kReplyStyle, W, same, 9, 3},
        {"ETDZ:1", Target("etdz"), R + D + "ETDZ:1", "", kReplyStyle, W, same, 9, 3},
        {"RRT:OK", Target("rrtok"), "PAT:A\r\nRRT:OK", "", kReplyStyle, W, same, 9, 3},
        {"RRT:V/CA1501/15MAR/PEKSHA", Target("rrt"), "RRT:V/CA1501/15MAR/PEKSHA", "&pg=1", kReplyStyle, W,
         "RRT:V/CA1501/15MAR/PEKSHA", 14, 1},
        {"NFD:PEKSHA/CA", Target("nfd"), "NFD:PEKSHA/CA", "&pg=1", kReplyStyle, U, "NFD:PEKSHA/CA", 16, 1},
        {"NFN:1", Target("nfnnfr"), "PAT:A\r\nNFN:1", "&pg=1", kReplyStyle, W, "PAT:A\r\nNFN:1", 17, 1},
        {"NFR 2", Target("nfnnfr"), "PAT:A\r\nNFR 2", "&pg=1", kReplyStyle, W, "PAT:A\r\nNFR 2", 17, 1},
        {"USE ETERM BJS123", Target("useibeeterm"), "USE ETERM BJS123", "&pg=1", kReplyStyle, W,
         "USE ETERM BJS123", 9, 3},
        {"TPRA:1", Target("tprtsl"), "TPR:1", "&pg=0", kReplyStyle, W, same, 9, 3},
        {"TSL:1", Target("tprtsl"), "TSL:1", "&pg=1", kReplyStyle, W, "TSL:1", 18, 1},
        {"VOUCHERCREATE:7812345678901/1234567890", Target("vouchercreate"),
         "VOUCHERCREATE:7812345678901/1234567890", "", kReplyStyle, W,
         "VOUCHERCREATE:7812345678901/1234567890", 9, 3},
        {"VOUCHERDELETE:781-2345678901/1234567890", Target("voucherdelete"),
         "VOUCHERDELETE:781-2345678901/1234567890", "", kReplyStyle, W,
         "VOUCHERDELETE:781-2345678901/1234567890", 9, 3},
        {"SMS:I/HX9Y2", Target("smseterm"), "SMS:I/HX9Y2", "", kReplyStyle, W, same, 9, 3},
        {"SMS/13800138000/OK/ORDER12345", Target("sms"), "SMS/13800138000/OK/ORDER12345", "", kReplyStyle, W,
         same, 9, 3},
        {"DETR:TN/7812345678901", Target("DETR"), "DETR:TN/7812345678901", "&pg=1", kReplyStyle, W,
         "DETR:TN/7812345678901", 1, 1},
    };
    for (const TRelayedRow& row : rows) {
        SCOPED_TRACE(row.command);
        // Needed for each row: XEPNR, for one, empties the booking and the record locator, and the
        // rows after it still expect HX9Y2 in their text.
        SetBookingState();
        const QList<TTestbedRequest> requests = Run(row.command);
        // An ASSERT leaves the test function, so the element access below is not reached with an
        // empty list. It also means that the rows after a failing one are not run.
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests[0].Target, row.target);
        // The raw body is compared, not decoded fields, so encoding, field order and missing or
        // extra fields all count. RTC must give cmd= with the encoded RTC/HX9Y2, followed by
        // &pg=3.
        EXPECT_EQ(requests[0].Body, "cmd=" + URLEncode(row.text) + row.fields);
        EXPECT_TRUE(requests[0].AuthOk);
        EXPECT_EQ(StyleOf("REPLY"), row.style);
        // Nothing but the reply and the prompt may be on the console, since Run cleared it first.
        // A wrapped reply has an empty line between the two.
        EXPECT_EQ(console.Text(), row.wrapped ? "REPLY\n\n>" : "REPLY\n>");
        EXPECT_EQ(session->LastPagingCommand, row.pagingCommand);
        EXPECT_EQ(session->LastPagingKind, row.pagingKind);
        EXPECT_EQ(session->PageNo, row.pageNo);
    }
}

TEST_F(CommandTable, RelayedRowsChangeTheBookingStateAsTheySay) {
    SetBookingState();
    // Sent as RTN/ABC12, the same text as the RTN command below, yet RT takes the booking over
    // while RTN leaves the three elements in work. The scripted REPLY holds no booking, so the
    // working PNR ends up empty and the former one moves to SavedPnr.
    Run("RT ABC12");
    EXPECT_EQ(session->PnrCode, "ABC12");
    EXPECT_EQ(testbed.LastRequest().FormValue("cmd"), "RTN/ABC12");
    EXPECT_EQ(session->WorkingPnr->Count(), 0) << "an unreadable display replaces the booking in work";
    ASSERT_TRUE(session->SavedPnr);
    EXPECT_EQ(session->SavedPnr->Count(), 3);
    EXPECT_EQ(StyleOf("REPLY"), kReplyStyle);

    SetBookingState();
    Run("RTN/ABC12");
    EXPECT_EQ(session->WorkingPnr->Count(), 3) << "a retrieval with options is only shown";

    for (const char* command : {"XEPNR", "ADD", "SFC:1", "I", "IG"}) {
        SCOPED_TRACE(command);
        SetBookingState();
        Run(command);
        EXPECT_EQ(session->PnrCode, "");
        EXPECT_EQ(session->WorkingPnr->Count(), 0);
    }
    SetBookingState();
    EXPECT_TRUE(Run("I").isEmpty());
    EXPECT_EQ(console.Text(), "NO PNR\n\n>");
    EXPECT_EQ(StyleOf("NO PNR"), kReplyStyle);

    // USE has to stay last in this list, because the check after the loop reads the record locator
    // it left behind. There the locator is empty although the three elements are still in work.
    for (const char* command : {"IG2", "USE ETERM BJS123"}) {
        SCOPED_TRACE(command);
        SetBookingState();
        Run(command);
        EXPECT_EQ(session->WorkingPnr->Count(), 3);
    }
    EXPECT_EQ(session->PnrCode, "") << "USE leaves the record locator";

    SetBookingState();
    // Comes after SetBookingState, which scripts the general REPLY. The customer list is expected
    // to be this body unchanged, tags included.
    testbed.SetReplies({ScriptedReply(Route("memberinfo"), "<u_num>1</u_num><u_name1>WANG/WU</u_name1>")});
    Run("ID:1001");
    EXPECT_EQ(session->MemberId, "1001");
    Run("CID:88");
    EXPECT_EQ(session->CompanyId, "88");
    Run("SID:WANG");
    EXPECT_EQ(session->LastCustomerList, "<u_num>1</u_num><u_name1>WANG/WU</u_name1>");
    Run("ID:1002");
    EXPECT_EQ(session->LastCustomerList, "") << "an ID ends the customer list";
}

// The commands are either badly formed or come without the booking they need. Several appear in
// both ways to fix which check wins: with nothing in work PAT A still gets the format message, and
// the well-formed PAT:A gets NO PNR. ADM, ASR and QTE follow the same pattern.
TEST_F(CommandTable, MalformedAndUntimelyFormsShowTheirMessageAndSendNothing) {
    struct Row {
        const char* command;
        const char* message;
    };
    const Row rows[] = {
        {"AV 12345", "系统提示：AV格式不正确\r\n例 AVH/TSNCAN/+"},
        {"A 12", "系统提示：AV格式不正确\r\n例 AVH/TSNCAN/+"},
        {"RTR", "NO PNR"},
        {"RT", "NO PNR"},
        {"RTC", "NO PNR"},
        {"PAT", "系统提示：指令格式错误，例 PAT:XX"},
        {"PAT A", "系统提示：指令格式错误，例 PAT:XX"},
        {"PAT:A", "NO PNR"},
        {"ADM2", "系统提示：指令格式错误，例 ADM:2"},
        {"ADM:2", "请先RT"},
        {"ASR 2", "系统提示：指令格式错误，例 ASR:2/座位号"},
        {"ASR:2/11A", "请先RT"},
        {"QTE", "系统提示：指令格式错误，例 QTE:/CA"},
        {"QTE:/CA", "NO PNR"},
        {"XS FSQ 1", "NO PNR"},
        {"\\", "NO PNR"},
        {"@", "NO PNR"},
        {"XEPNR", "系统提示：请先执行RT命令提取订座记录！"},
        {"ADD", "系统提示：请先执行RT命令提取订座记录！"},
        {"TKTV", "系统提示：请先执行RT命令提取订座记录！"},
        {"SD1Y", "系统提示：请输入有效的舱位代码！"},
        {"SDY", "系统提示：命令输入有误！"},
        {"SS:CA1501/Y", "系统提示：命令输入有误！"},
        {"XEP", "NO PNR"},
        {"3 NEW TEXT", "NO PNR"},
        {"NM:1ZHANG/SAN", "NO PNR"},
        {"UNM:1", "NO PNR"},
        {"ADDR/1800", "格式错误：ADDR/送票时间/送票日期/送票地址  如: ADDR/1800/./王顶堤"},
        {"BZ/", "格式错误：BZ/保险方式、份数/付款方式/出票方式/备注说明  如:BZ/Y2/C/S"},
        {"SP", "NO PNR"},
        {"SFC:1", "NO PNR"},
        {"ULS", "系统提示：ID指令后执行ULS 或者ULS后接ID编号"},
        {"PB", "系统提示：已经到达首页"},
        {"FD1", "系统提示：请检查数字"},
        {"VOUCHERCREATE:7812345678901/12345", "系统提示：指令格式错误，例VOUCHERCREATE:客票号/行程单号"},
        {"VOUCHERDELETE:78123/1234567890", "系统提示：指令格式错误，例VOUCHERDELETE:客票号/行程单号"},
        {"SMS/1380013800/OK",
         "系统提示：指令格式错误，例SMS/手机号/内容  或者SMS/手机号/内容/订单号, 或者 SMS:I/PNR编号 "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        SetEmptyState();
        EXPECT_TRUE(Run(row.command).isEmpty());
        // The expected text is converted to GBK because the console holds GBK bytes, and loses its
        // line ends because MessageText returns the message without them. Removing them after the
        // conversion is harmless, as no GBK double-byte character contains a CR or LF byte. The
        // surrounding spaces belong to the shown message.
        EXPECT_EQ(MessageText(), " " + Gbk(row.message).replace("\r\n", "") + " ");
    }
    // A short record locator cannot be the one SFC works on.
    SetEmptyState();
    // Four characters, where the booking state's HX9Y2 has five and lets the same SFC:1 go out to
    // the server.
    session->PnrCode = "HX9Y";
    EXPECT_TRUE(Run("SFC:1").isEmpty());
    EXPECT_EQ(MessageText(), " NO PNR ");
}

// The commands edit the list without a request. The expected lines are the stored ones with their
// prefix, so an element filed under the wrong prefix fails even if its text is right: SSR VGML
// belongs under 22000RMK like a remark. Text may be rewritten on the way, as when
// SS:CA1502/Y/17MAR/SHAPEK/NN2 becomes a column-aligned flight line with DK2.
TEST_F(CommandTable, ElementRowsWriteTheWorkingPnr) {
    struct Row {
        const char* command;
        QList<QByteArray> added;  // lines the command adds to the booking state
    };
    const Row rows[] = {
        {"GN:TOUR GROUP", {"12000GN:TOUR GROUP"}},
        {"SSR FOID CA NI110101199001011234/P2", {"16002SSR FOID2:SSR FOID CA NI110101199001011234/P2"}},
        {"CT 13912345678 010-64001234", {"15000CT:13912345678/010-64001234"}},
        {"TKT/7812345678901", {"27000TKT:T/7812345678901"}},
        {"TK:TL/1200/14MAR/PEK123", {"17000TK:TL/1200/14MAR/PEK123"}},
        {"OSI CA CTCT13912345678/P1", {"20001OSI1:OSI CA CTCT13912345678/P1"}},
        {"XN:IN/ZHANG/XIAO INF(MAR25)/P1", {"99000XN1:XN/IN/ZHANG/XIAO INF(MAR25)/P1"}},
        {"TC:1", {"21000TC:TC:1"}},
        {"ADDR/1800/./WANGDINGDI", {"18000ADDR:ADDR/1800/./WANGDINGDI"}},
        {"BZ/Y2/C/S", {"28000BZ:BZ/Y2/C/S"}},
        {"RMK:CALL BEFORE", {"22000RMK:RMK:CALL BEFORE"}},
        {"SSR VGML CA NN1/P1", {"22000RMK:SSR VGML CA NN1/P1"}},
        {"SA:PEKSHA", {"14000SA:SA:PEKSHA"}},
        {"SN:SHAPEK", {"14000SN:SN:SHAPEK"}},
        {"FC:PEK CA SHA 1130.00", {"23000FC:FC:PEK CA SHA 1130.00"}},
        {"FN/FCNY1130.00", {"24000FN:FN:FCNY1130.00"}},
        {"FP:CASH,CNY", {"25000FP:FP:CASH,CNY"}},
        {"EI:NONREF", {"26000EI:EI:NONREF"}},
        {"SS:CA1502/Y/17MAR/SHAPEK/NN2", {"13002SD:CA1502 Y   17MAR  SHAPEK DK2   "}},
        {"XEG2", {"35000XEG:XEG2"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        SetBookingState();
        const QList<QByteArray> before = Lines();
        EXPECT_TRUE(Run(row.command).isEmpty());
        QList<QByteArray> added = Lines();
        // Takes away one occurrence for each old line, so a second copy of an existing line would
        // still show up as added. A line that the command removed goes unnoticed here, which is
        // why the total is compared as well: three lines before and one added must make four.
        for (const QByteArray& line : before) added.removeOne(line);
        EXPECT_EQ(added, row.added);
        EXPECT_EQ(Lines().size(), before.size() + row.added.size());
        EXPECT_EQ(StyleOf(TSDList::ElementText(row.added.first())), kReplyStyle) << "the PNR is shown";
    }
    // The loop has already run ADDR and BZ with these same texts. Without clearing, the checks
    // below could pass on values left from there. Both fields keep the text after the command word
    // and its slash.
    session->DeliveryAddress.clear();
    session->BzNote.clear();
    SetBookingState();
    Run("ADDR/1800/./WANGDINGDI");
    Run("BZ/Y2/C/S");
    EXPECT_EQ(session->DeliveryAddress, "1800/./WANGDINGDI");
    EXPECT_EQ(session->BzNote, "Y2/C/S");

    // Names replace the booking's, XE takes lines of a new booking away, an empty element writes nothing.
    SetBookingState();
    // The digit before each name separates the names. Both old names go, while the flight stays.
    Run("NM:1WANG/WU1ZHAO/LIU");
    EXPECT_EQ(Elements(), (QList<QByteArray>{"WANG/WU", "ZHAO/LIU",
                                             "CA1501 Y   15MAR  PEKSHA DK2   0800 1010 773 0 T3 T2  "}));
    // Here a dot separates the names, and the part after the dash becomes an identity element for
    // the name it follows, hence P2 for the second one.
    Run("UNM:LI/SI.ZHOU/QI-NI12345");
    EXPECT_EQ(Elements().mid(0, 2), (QList<QByteArray>{"LI/SI", "ZHOU/QI"}));
    EXPECT_TRUE(Elements().contains("SSR FOID CA HK/NI12345/P2"));
    // Two names, the flight and the identity element make four before this, so one line goes and
    // three stay.
    Run("XE3");
    EXPECT_EQ(Elements().size(), 3);
    for (const char* command : {"GN", "TK", "TKT/"}) {
        SCOPED_TRACE(command);
        SetBookingState();
        Run(command);
        EXPECT_EQ(Lines().size(), 3);
        EXPECT_EQ(StyleOf("ZHANG/SAN"), kReplyStyle);
    }
    // ES without a retrieval before it has nothing to bring back.
    SetBookingState();
    // Relies on no RT having run in this test, since a retrieval fills SavedPnr. Even the prompt
    // is absent from the console afterwards.
    Run("ES");
    EXPECT_EQ(Lines().size(), 3);
    EXPECT_EQ(console.Text(), "");
}

TEST_F(CommandTable, CpClearsTheConsoleInAnyCase) {
    SetBookingState();
    for (const char* command : {"CP", "cp", "Cp"}) {
        SCOPED_TRACE(command);
        console.AppendText("OLD TEXT", 1);
        // Called directly instead of through Run, which clears the console itself and would hide a
        // CP that does nothing.
        session->ExecCommand(command);
        EXPECT_EQ(console.Text(), ">");
    }
    EXPECT_TRUE(testbed.Requests().isEmpty());
}
