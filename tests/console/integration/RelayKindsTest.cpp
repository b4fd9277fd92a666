/*
 * Checks how each kind of relay turns a command into a POST, with its path, framing text and extra
 * fields, and what the reply then does to the booking held by the session. A kind frames the
 * command with session state such as the record locator, the working PNR or the last paging
 * command, so the tests reset that state before a case that depends on it. Two outcomes are kept
 * apart throughout: a relay that fails or has no address empties the reply, while one stopped by
 * an unsendable working PNR leaves it as it was.
 */
#include "console/integration/RelayFixture.h"

#include <QJsonArray>

namespace {

constexpr char kIndex[] = "/qkair/index.php?ctl=client&act=";
// Notice that the airline sets the ticketing time limit itself and the PNR should be checked.
// Kinds 102 to 104 count it as a confirmation, kind 101 does not.
constexpr char kAutoTicketing[] = "航空公司使用自动出票时限, 请检查PNR";

// Gives the target with its leading slash; Act("av") is /qkair/index.php?ctl=client&act=av.
QByteArray Act(const char* act) {
    return kIndex + QByteArray(act);
}

}  // namespace

TEST_F(RelayFixture, EveryKindPostsItsFramedTextAndFieldsToItsPath) {
    // The pieces that kinds put around a command: R is the RT line with the record locator, D and
    // Dd are two forms of the working PNR's text, and ts is the time stamp field.
    const QByteArray R = "RT:HX9Y2\r\n";
    const QByteArray D = kPnrText;
    const QByteArray Dd = kPnrTextDetailed;
    const QByteArray ts = QByteArray("&ts=") + kTimeStamp;
    struct Case {
        int kind;
        QByteArray command;
        QByteArray target;
        QByteArray text;  // the command text the server gets
        QByteArray fields;
    };
    // The page is 3 in every case; the working PNR, PnrCode HX9Y2 and the last paging command "PAT:A" of
    // kind 9 are set anew for each.
    const Case cases[] = {
        {1, "PAT:A", Act("PAT"), "PAT:A", "&pg=3"},
        {2, "AV:PEKSHA/15MAR", Act("av"), "AV:PEKSHA/15MAR", "&pg=3&encode=1"},
        {3, "AV:H/PEKSHA", Act("av"), "AV:H/PEKSHA", "&pg=3&encode=1"},
        {4, "@", Act("ss"), Dd + "@", ""},
        {5, "ETDZ:1", Act("etdz"), R + D + "ETDZ:1", ""},
        {6, "ID:1001", Act("memberinfo"), "ID:1001", ""},
        {7, "RTN/HX9Y2", Act("rt"), "RTN/HX9Y2", "&pg=3"},
        {8, "XEPNR@", Act("xepnr"), R + "XEPNR@", ""},
        {9, "RT:HX9Y2\r\nPAT:A", Act("pat"), "RT:HX9Y2\r\nPAT:A", ts},
        {10, "QTE:/CA", Act("qte"), "QTE:/CA", ts},
        {11, "SFC:1", Act("SFC"), "PAT:A\r\nSFC:1\r\n@I", ""},
        {12, "ADD", Act("add"), R + "ADD", ""},
        {14, "RRT:V/CA1501/15MAR/PEKSHA", Act("rrt"), "RRT:V/CA1501/15MAR/PEKSHA", "&pg=3"},
        {15, "RRT:OK", Act("rrtok"), "PAT:A\r\nRRT:OK", ""},
        {16, "NFD:PEKSHA/CA", Act("nfd"), "NFD:PEKSHA/CA", "&pg=3"},
        {17, "PAT:A\r\nNFN:1", Act("nfnnfr"), "PAT:A\r\nNFN:1", "&pg=3"},
        {18, "TPR:A", Act("tprtsl"), "TPR:A", "&pg=3"},
        {19, "TKTV", Act("[cmdhead]"), R + D + "\r\nTKTV", ""},
        {21, "RT/HX9Y2\r\nRTR", Act("rtr"), "RT/HX9Y2\r\nRTR", "&pg=3"},
        {22, "@", Act("ssgroup"), D + "@", ""},
        {23, "RTKT:7812345678901", Act("[cmdhead]"), "RTKT:7812345678901", "&pg=3"},
        {24, "RT:HX9Y2\r\nADM:2", Act("[cmdhead]"), "RT:HX9Y2\r\nADM:2", ts},
        {25, "RT:HX9Y2\r\nASR:2/11A\r\n@", Act("[cmdhead]"), "RT:HX9Y2\r\nASR:2/11A\r\n@", ts},
        {26, "TRF:1 2", Act("trf"), "TRF:1 2", "&pg=0"},
        {100, "HELP:AV", Act("help"), "HELP:AV", "&pg=3"},
        {101, "@", Act("updatepnr"), R + D + "\r\n@", ""},
        {102, "@", Act("rr"), R + D + "\r\n@", ""},
        {103, "@", Act("tkt"), R + D + "\r\n@", ""},
        {104, "@", Act("updatepnrssrfoid"), R + D + "\r\n@", ""},
        {201, "TN/7812345678901", Act("getvoucher"), "TN/7812345678901", ""},
        {202, "TN/7812345678901", Act("printquery"), "TN/7812345678901", ""},
        {203, "TN/7812345678901", Act("voucherok"), "TN/7812345678901", ""},
        {204, "VOUCHERCREATE:7812345678901/1234567890", Act("vouchercreate"),
         "VOUCHERCREATE:7812345678901/1234567890", ""},
        {205, "VOUCHERDELETE:7812345678901/1234567890", Act("voucherdelete"),
         "VOUCHERDELETE:7812345678901/1234567890", ""},
        {301, "HX9Y2", Act("getdeliverycompany"), "HX9Y2", ""},
        {302, "HX9Y2", Act("getdelivery"), "HX9Y2", ""},
        {303, "HX9Y2", Act("getdelivery"), "HX9Y2", ""},
        {312, "1001", "/qkair/index.php?ctl=car&act=getcardelivery", "1001", ""},
        {313, "1001", "/qkair/index.php?ctl=car&act=getcardelivery", "1001", ""},
        {401, "USE:1", Act("useibeeterm"), "USE:1", "&pg=3"},
        {501, "SMS/13800138000/OK", Act("sms"), "SMS/13800138000/OK", ""},
        {502, "SMS:I/HX9Y2", Act("smseterm"), "SMS:I/HX9Y2", ""},
        {503, "LOCK", Act("lock"), "LOCK", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Needed for each case, since some kinds change the state: kind 8 clears the booking that
        // later kinds put into their text.
        ResetBookingState();
        // The route is the target without its slash. The reply carries the number of the kind, so
        // a request to a wrong path would not bring the expected text.
        testbed.SetReplies({ScriptedReply(c.target.mid(1), "REPLY " + QString::number(c.kind))});
        EXPECT_EQ(Relay(c.command, c.kind, 3), "REPLY " + QByteArray::number(c.kind));
        const TTestbedRequest request = testbed.LastRequest();
        EXPECT_EQ(request.Method, "POST");
        EXPECT_EQ(request.Target, c.target);
        EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
        // The raw body proves the encoding and the order of the fields; the decoded value below
        // proves that the server reads back the same text.
        EXPECT_EQ(request.Body, RelayBody(c.text, c.fields));
        EXPECT_EQ(request.FormValue("cmd"), c.text);
        EXPECT_EQ(request.AuthUser, "relay");
        EXPECT_TRUE(request.AuthOk);
    }
    // One request for each case, so no kind sends anything extra.
    EXPECT_EQ(testbed.Requests().size(), std::size(cases));
    EXPECT_TRUE(LogText().contains(Gbk("执行命令:VOUCHERCREATE:7812345678901/1234567890")));
    EXPECT_FALSE(LogText().contains("relay-demo"));
}

TEST_F(RelayFixture, EveryRelayRouteRefusesAWrongRelayPassword) {
    Setting.LOCAL_PASSWORD.Value = "guess";
    // The same kinds as in the table above; a kind added there belongs here too.
    const int kinds[] = {1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  14,  15,  16,
                         17,  18,  19,  21,  22,  23,  24,  25,  26,  100, 101, 102, 103, 104, 201,
                         202, 203, 204, 205, 301, 302, 303, 312, 313, 401, 501, 502, 503};
    for (int kind : kinds) {
        SCOPED_TRACE(kind);
        ResetBookingState();
        // Empty and not "previous": a refused post still overwrites the caller's reply.
        EXPECT_EQ(Relay("RT:HX9Y2", kind), "");
        EXPECT_EQ(testbed.LastRequest().AuthUser, "relay");
        EXPECT_FALSE(testbed.LastRequest().AuthOk);
    }
    EXPECT_EQ(testbed.Requests().size(), std::size(kinds));
    // Each refusal puts one message on the console, so the count equals the number of kinds.
    EXPECT_EQ(console.Text().count(Gbk("数据读取时间过长，错误信息:HTTP/1.1 401 Unauthorized)")),
              std::size(kinds));
}

TEST_F(RelayFixture, EachRelayPostOpensItsOwnConnection) {
    Answer("qkair/index.php?ctl=client&act=memberinfo", "OK");
    for (int i = 0; i < 3; ++i) Relay("ID:1001", 6);
    const QList<TTestbedRequest> requests = testbed.Requests();
    ASSERT_EQ(requests.size(), 3);
    // Requests on a kept connection would come from the same client port.
    EXPECT_NE(requests[0].RemotePort, requests[1].RemotePort);
    EXPECT_NE(requests[1].RemotePort, requests[2].RemotePort);
}

TEST_F(RelayFixture, CommandAndReplyFollowTheCharacterSetSettings) {
    struct Case {
        const char* out;
        const char* in;
        bool utf8Out;
        const char* replyCharset;
    };
    // The two directions are set independently, and UTF-8 is recognised with or without the hyphen
    // and in different letter cases. In the last row the command leaves in GBK while the reply
    // arrives in UTF-8.
    const Case cases[] = {
        {"GBK", "GBK", false, "gbk"},  {"UTF-8", "UTF-8", true, "utf-8"}, {"utf8", "Utf8", true, "utf-8"},
        {"UTF-8", "GBK", true, "gbk"}, {"GBK", "UTF8", false, "utf-8"},
    };
    const QByteArray command = Gbk("SID:张三");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.out) + "/" + c.in);
        Setting.ETERM_CODE_OUT = c.out;
        Setting.ETERM_CODE_IN = c.in;
        QJsonObject reply = ScriptedReply("qkair/index.php?ctl=client&act=memberinfo", "1 张三 1001");
        // Tells the testbed how to encode the reply, which has to agree with ETERM_CODE_IN for the
        // text to survive.
        reply["charset"] = c.replyCharset;
        testbed.SetReplies({reply});
        // Whatever the server sends, the caller gets GBK.
        EXPECT_EQ(Relay(command, 6), Gbk("1 张三 1001"));
        const QByteArray sent = c.utf8Out ? QByteArray("SID:张三") : command;
        EXPECT_EQ(testbed.LastRequest().Body, RelayBody(sent));
        // The public helper must give the same bytes as the relay puts into its cmd field.
        EXPECT_EQ(TQKClientCmd::EncodeCommand(command), URLEncode(sent));
    }
}

TEST_F(RelayFixture, KindsWithoutAnAddressSendNothingAndReplyEmpty) {
    struct Case {
        int kind;
        QByteArray command;
    };
    // The first four kinds have no address at all. Kind 1 takes its path from the first word, and
    // a text that is empty or starts with a space, a slash or Chinese characters yields none.
    const Case cases[] = {
        {13, "RT"}, {20, "RT"}, {0, "RT"}, {999, "RT"}, {1, " PAT:A"}, {1, ""}, {1, "/PAT"}, {1, Gbk("张三")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The reply is emptied although nothing was sent, and the command is still logged.
        EXPECT_EQ(Relay(c.command, c.kind), "");
        EXPECT_TRUE(LogText().contains(Gbk("执行命令:") + c.command));
    }
    EXPECT_TRUE(testbed.Requests().isEmpty());
    // No step that follows a reply has touched the booking.
    EXPECT_EQ(session->PnrCode, kPnrCode);
    EXPECT_EQ(console.ItemCount(), 0);
}

TEST_F(RelayFixture, GeneralKindTakesThePathFromTheFirstWord) {
    struct Case {
        QByteArray other;
        QByteArray command;
        QByteArray target;
    };
    // The word ends at a colon or a space and keeps its letter case, so ig gives act=ig and SK
    // PEKSHA gives act=SK. The last row shows that the placeholder is found in any mix of capitals
    // and replaced at each place it occurs.
    const Case cases[] = {
        {"qkair/index.php?ctl=client&act=[cmdhead]", "DETR:TN/7812345678901", Act("DETR")},
        {"qkair/index.php?ctl=client&act=[cmdhead]", "ig", Act("ig")},
        {"qkair/index.php?ctl=client&act=[cmdhead]", "SK PEKSHA", Act("SK")},
        {"qkair/x.php?a=[CmdHead]&b=[cmdhead]", "FF:CA1501", "/qkair/x.php?a=FF&b=FF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command.toStdString());
        Setting.URL_CMD_OTHER = c.other;
        Relay(c.command, 1);
        EXPECT_EQ(testbed.LastRequest().Target, c.target);
        // The first word is copied into the path, not moved: the command text goes out whole.
        EXPECT_EQ(testbed.LastRequest().Body, RelayBody(c.command, "&pg=1"));
    }
}

TEST_F(RelayFixture, LocalRelayTakesAvailabilityAndRetrievalWhenSet) {
    // A second testbed plays the local service, so the request counts of the two servers show
    // where each command went.
    TTestbed local;
    ASSERT_TRUE(local.Start()) << local.Error().toStdString();
    Setting.LOCAL_HOST = "127.0.0.1";
    Setting.LOCAL_PORT = local.Port();
    // These texts differ from the local service's echo, so the reply alone tells which server
    // answered.
    testbed.SetReplies({ScriptedReply("qkair/index.php?ctl=client&act=av", "SERVER AV"),
                        ScriptedReply("qkair/index.php?ctl=client&act=rt", "SERVER RT"),
                        ScriptedReply("qkair/index.php?ctl=client&act=memberinfo", "SERVER ID")});
    const QByteArray localEcho = Gbk("本地共享终端：");

    Setting.IS_LOCAL = true;
    // With IS_LOCAL set, kinds 2, 3 and 7 go to the local service with the same body fields as for
    // the server, while kind 6 still goes to the server.
    EXPECT_EQ(Relay("AV:PEKSHA/15MAR", 2, 2), localEcho + "AV:PEKSHA/15MAR");
    TTestbedRequest request = local.LastRequest();
    EXPECT_EQ(request.Target, "/pidshare/etermcmd");
    EXPECT_EQ(request.Body, RelayBody("AV:PEKSHA/15MAR", "&pg=2&encode=1"));
    EXPECT_TRUE(request.AuthOk);
    EXPECT_EQ(Relay("AV:H/PEKSHA", 3), localEcho + "AV:H/PEKSHA");
    EXPECT_EQ(Relay("RTN/HX9Y2", 7, 0), localEcho + "RTN/HX9Y2");
    EXPECT_EQ(local.LastRequest().Body, RelayBody("RTN/HX9Y2", "&pg=0"));
    EXPECT_EQ(Relay("ID:1001", 6), "SERVER ID");
    EXPECT_EQ(local.Requests().size(), 3);
    EXPECT_EQ(testbed.Requests().size(), 1);

    Setting.IS_LOCAL = false;
    EXPECT_EQ(Relay("AV:PEKSHA/15MAR", 2), "SERVER AV");
    EXPECT_EQ(Relay("RTN/HX9Y2", 7), "SERVER RT");
    // Still three: switched off, the same kinds go to the server again although the local host and
    // port remain set.
    EXPECT_EQ(local.Requests().size(), 3);

    // The local service needs the relay's credentials like the server.
    Setting.IS_LOCAL = true;
    Setting.LOCAL_PASSWORD.Value = "guess";
    EXPECT_EQ(Relay("AV:PEKSHA", 2), "");
    EXPECT_FALSE(local.LastRequest().AuthOk);
    EXPECT_TRUE(console.Text().contains(Gbk("数据读取时间过长，错误信息:HTTP/1.1 401 Unauthorized)")));
    // Closes the kept connection, so the local service stops at once.
    session.reset();
}

TEST_F(RelayFixture, SellingClearsTheWorkingPnrOnceTheBookingIsStored) {
    struct Case {
        const char* name;
        QString reply;
        bool stored;
    };
    // A booking counts as stored when the reply holds both a segment line and a record locator, in
    // either order. A refusal or an empty reply keeps the working PNR, so the agent can try again.
    const Case cases[] = {
        {"segment line then the record locator", " CA1501 Y   SA15MAR  PEKSHA DK2   0800 1010\r\nJX8K2P -",
         true},
        {"record locator then a segment line",
         "HX9Y2 -\r\n 1.ZHANG/SAN 2.LI/SI\r\n 3.  CA1501 Y   SA15MAR  PEKSHA DK2   0800 1010", true},
        {"refusal", "UNABLE TO SELL.PLEASE CHECK THE AVAILABILITY", false},
        {"empty", "", false},
    };
    for (int kind : {4, 22}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(kind) + " " + c.name);
            ResetBookingState();
            Answer(kind == 4 ? "qkair/index.php?ctl=client&act=ss" : "qkair/index.php?ctl=client&act=ssgroup",
                   c.reply);
            Relay("@", kind);
            EXPECT_EQ(PnrCleared(), c.stored);
            // Checked apart from PnrCleared, which is also false when just one of the two parts
            // was cleared.
            EXPECT_EQ(session->WorkingPnr->Count() == 0, c.stored);
        }
    }
}

TEST_F(RelayFixture, RetrievalClearsTheRecordLocatorOnNoPnrAndAlwaysTheCustomer) {
    struct Case {
        QString reply;
        bool noPnr;
    };
    // The notice is recognised in any letter case, with several spaces or none between the words,
    // and with other characters around it. A word in between, as in NO SUCH PNR, makes it a
    // different reply.
    const Case cases[] = {
        {"NO PNR", true},     {"no   pnr", true},           {"NOPNR", true},
        {"  *NO Pnr*", true}, {"1.ZHANG/SAN HX9Y2", false}, {"NO SUCH PNR", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        ResetBookingState();
        // Filled again for each case, because the retrieval before has cleared them.
        session->MemberId = "1001";
        session->CompanyId = "C7";
        session->DeliveryAddress = "ADDR";
        session->BzNote = "NOTE";
        Answer("qkair/index.php?ctl=client&act=rt", c.reply);
        Relay("RTN/HX9Y2", 7);
        EXPECT_EQ(session->PnrCode, c.noPnr ? "" : kPnrCode);
        EXPECT_EQ(session->MemberId, "");
        EXPECT_EQ(session->CompanyId, "");
        EXPECT_EQ(session->DeliveryAddress, "");
        EXPECT_EQ(session->BzNote, "");
        // A retrieval leaves the working PNR's three elements in place, even when the record
        // locator is dropped.
        EXPECT_EQ(session->WorkingPnr->Count(), 3);
    }
}

TEST_F(RelayFixture, CancellationClearsTheBookingBeforeSendingEvenWhenThePostFails) {
    Answer("qkair/index.php?ctl=client&act=xepnr", "server error", 500);
    EXPECT_EQ(Relay("XEPNR@", 8), "");
    // The text still names HX9Y2, so it is put together before the booking is cleared. Clearing
    // first would send a cancellation without its record locator.
    EXPECT_EQ(testbed.LastRequest().Body, RelayBody("RT:HX9Y2\r\nXEPNR@"));
    EXPECT_TRUE(PnrCleared());
}

TEST_F(RelayFixture, UpdatesClearTheWorkingPnrWhenTheServerConfirms) {
    struct Case {
        int kind;
        QByteArray pnrCode;
        QString reply;
        bool cleared;
    };
    // Kind 101 is confirmed by a reply that contains the record locator. An empty locator must not
    // count, as an empty text is found in any reply. Kinds 102 to 104 look for the ticketing
    // notice instead, also behind other text, and the locator alone does not confirm kind 102.
    const Case cases[] = {
        {101, kPnrCode, "HX9Y2 UPDATED", true},
        {101, kPnrCode, "CHECK BOOKING", false},
        {101, "", "ANY REPLY", false},
        {101, kPnrCode, kAutoTicketing, false},
        {102, kPnrCode, QString("OK ") + kAutoTicketing, true},
        {103, kPnrCode, kAutoTicketing, true},
        {104, kPnrCode, kAutoTicketing, true},
        {102, kPnrCode, "HX9Y2 UPDATED", false},
    };
    // Indexed by kind minus 101, so the order must follow the kinds: 103 picks tkt.
    const char* const routes[] = {"updatepnr", "rr", "tkt", "updatepnrssrfoid"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.reply.toStdString());
        ResetBookingState();
        session->PnrCode = c.pnrCode;
        Answer("qkair/index.php?ctl=client&act=" + QByteArray(routes[c.kind - 101]), c.reply);
        Relay("@", c.kind);
        EXPECT_EQ(session->WorkingPnr->Count() == 0, c.cleared);
        // The locator is also empty afterwards when the case began without one, which is not a
        // clearing.
        EXPECT_EQ(session->PnrCode.isEmpty(), c.cleared || c.pnrCode.isEmpty());
    }
}

TEST_F(RelayFixture, PriceCheckAndCustomerLinesFrameOnThePreviousCommand) {
    struct Case {
        const char* name;
        int kind;
        QByteArray command;
        uint16_t lastKind;
        QByteArray member, company, address, note;
        QByteArray text;
    };
    // SFC follows the last paging command; the RT line is added in front unless that command was
    // of kind 9. ADD follows the RT line, or the last paging command after kind 14. The customer
    // lines come last in the order ID, CID, ADDR, BZ, and an empty field gets no line, so member
    // and note alone give ID and BZ.
    const Case cases[] = {
        {"SFC after PAT", 11, "SFC:1", 9, "", "", "", "", "PAT:A\r\nSFC:1\r\n@I"},
        {"SFC otherwise", 11, "SFC:1", 14, "", "", "", "", "RT:HX9Y2\r\nPAT:A\r\nSFC:1\r\n@I"},
        {"ADD after RRT", 12, "ADD", 14, "", "", "", "", "PAT:A\r\nADD"},
        {"ADD, member and note", 12, "ADD", 9, "1001", "", "", "NOTE",
         "RT:HX9Y2\r\nADD\r\nID:1001\r\nBZ:NOTE"},
        {"ADD, all four", 12, "ADD", 1, "1001", "C7", Gbk("北京"), "NOTE",
         "RT:HX9Y2\r\nADD\r\nID:1001\r\nCID:C7\r\nADDR:" + Gbk("北京") + "\r\nBZ:NOTE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetBookingState();
        // Set after the reset, which would otherwise put the usual kind back.
        session->LastPagingKind = c.lastKind;
        session->MemberId = c.member;
        session->CompanyId = c.company;
        session->DeliveryAddress = c.address;
        session->BzNote = c.note;
        Relay(c.command, c.kind);
        EXPECT_EQ(testbed.LastRequest().FormValue("cmd"), c.text);
    }
}

TEST_F(RelayFixture, WorkingPnrThatCannotBeSentEndsTheRelayWithItsMessage) {
    // A retrieved booking with changes on two later pages cannot go out in one request.
    TSDList& pnr = *session->WorkingPnr;
    pnr.Clear();
    const QList<QByteArray> elements = {"NAME1", "NAME2", "E3", "E4 +", "E5", "E6", "E7", "E8 -"};
    for (int i = 0; i < elements.size(); ++i) pnr.AddElement("RT" + QByteArray::number(i + 1), elements[i]);
    // Counts all eight elements as already retrieved, so the marks set next are changes to a
    // stored booking.
    pnr.RetrievedCount = static_cast<int>(elements.size());
    pnr.SetMark("8", "M8");
    pnr.SetMark("6", "M6");

    // Includes kinds such as 14 and 16, whose text in the table above shows nothing of the working
    // PNR; they stop as well.
    for (int kind : {4, 5, 14, 15, 16, 17, 18, 19, 22, 101, 102, 103, 104}) {
        SCOPED_TRACE(kind);
        // The relay ends before sending, so the caller's reply is not emptied as it is after a
        // failed post.
        EXPECT_EQ(Relay("@", kind), "previous");
    }
    EXPECT_TRUE(testbed.Requests().isEmpty());
    EXPECT_EQ(pnr.Count(), 8);
    EXPECT_EQ(session->PnrCode, kPnrCode);
    EXPECT_TRUE(console.Text().contains(TSDList::PageSpanError()));
    EXPECT_TRUE(LogText().contains(TSDList::PageSpanError()));
}

TEST_F(RelayFixture, FailedPostShowsTheFailureAndRepliesEmpty) {
    Setting.HTTP_READ_TIMEOUT = 1;
    // Created after the time-out is changed so that it takes effect. The new session then needs
    // its booking state put in again.
    session = NewSession();
    ResetBookingState();
    QJsonObject silent = ScriptedReply("qkair/index.php?ctl=client&act=rt", "");
    silent["never_answer"] = true;
    testbed.SetReplies({silent, ScriptedReply("qkair/index.php?ctl=client&act=memberinfo", "", 502)});

    EXPECT_EQ(Relay("RTN/HX9Y2", 7), "");
    const QByteArray timeout = Gbk("数据读取时间过长，错误信息:Read timed out)");
    EXPECT_TRUE(console.Describe().contains("2: " + timeout + " ")) << console.Describe().toStdString();
    EXPECT_TRUE(LogText().contains(timeout));
    // The after-reply step ran on the empty reply.
    EXPECT_EQ(session->PnrCode, kPnrCode);

    EXPECT_EQ(Relay("ID:1001", 6), "");
    EXPECT_TRUE(LogText().contains(Gbk("数据读取时间过长，错误信息:HTTP/1.1 502 Bad Gateway)")));

    // Uses a free port, so the connection itself fails and no request is sent; the reply is
    // emptied here too.
    auto unreachable = NewSession("localhost", FreeLoopbackPort());
    QByteArray reply = "previous";
    unreachable->RelayCommand("ID:1001", 6, 1, reply);
    EXPECT_EQ(reply, "");
    EXPECT_TRUE(LogText().contains(Gbk("数据读取时间过长，错误信息:Failed to connect")));
    EXPECT_FALSE(LogText().contains("relay-demo"));
}

TEST_F(RelayFixture, RelayCredentialsStayWithTheirServerOnRedirects) {
    // Status 307 repeats the request with the same method and body, so the command must arrive
    // complete at the new path.
    QJsonObject sameHost = ScriptedReply("qkair/index.php?ctl=client&act=memberinfo", "", 307);
    sameHost["headers"] = ReplyHeaders({{"Location", "/qkair/index.php?ctl=client&act=moved"}});
    QJsonObject otherHost = ScriptedReply("qkair/index.php?ctl=client&act=rt", "", 307);
    // Names this same testbed by another host, so a redirect that was followed would show up in
    // its request count.
    otherHost["headers"] = ReplyHeaders({{"Location", "http://127.0.0.1:" + QString::number(testbed.Port()) +
                                                          "/qkair/index.php?ctl=client&act=moved"}});
    testbed.SetReplies({sameHost, otherHost, ScriptedReply("qkair/index.php?ctl=client&act=moved", "MOVED")});

    EXPECT_EQ(Relay("ID:1001", 6), "MOVED");
    EXPECT_TRUE(testbed.LastRequest().AuthOk);
    EXPECT_EQ(testbed.LastRequest().Body, RelayBody("ID:1001"));

    // A redirect to another host is refused: nothing goes there, with credentials or without.
    const qsizetype before = testbed.Requests().size();
    EXPECT_EQ(Relay("RTN/HX9Y2", 7), "");
    // Just the first post arrived; the redirect target got nothing.
    EXPECT_EQ(testbed.Requests().size() - before, 1);
    EXPECT_EQ(testbed.LastRequest().Target, "/qkair/index.php?ctl=client&act=rt");
    EXPECT_TRUE(console.Text().contains("Redirect to another server refused"));
    EXPECT_FALSE(LogText().contains("relay-demo"));
    EXPECT_FALSE(LogText().contains("cmVsYXk6cmVsYXktZGVtbw=="));
}
