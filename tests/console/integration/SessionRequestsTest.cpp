/*
 * Checks the requests a session makes besides login: office list, person lookup, news, payment
 * notices, itinerary commands and the identity-card upload. Each test compares the request the
 * testbed recorded with the one expected, and the parsed or raw result with the reply that was
 * scripted or built in. The failure tests fill the output beforehand to show that a failed request
 * leaves it alone. Most calls report a failure through the log, some also on the console, while
 * the upload throws to its caller.
 */
#include "console/integration/SessionFixture.h"

#include "console/base/MultipartForm.h"
#include "console/base/TextUtil.h"
#include "console/session/HttpClient.h"
#include "support/PeerProcess.h"

#include <QJsonArray>

#include <functional>
#include <optional>

namespace {

constexpr char kOfficeRoute[] = "qkair/index.php?ctl=client&act=getpidoffice";
constexpr char kPersonRoute[] = "qkair/index.php?ctl=client&act=userinfo";

}  // namespace

TEST_F(SessionFixture, OfficeListFromTheReply) {
    struct Case {
        const char* name;
        QString body;
        // No value means the count was missing or unreadable, or the request failed; an empty list
        // is a valid answer without offices.
        std::optional<QList<QByteArray>> offices;
    };
    // A count of 3 with tags 1 and 3 gives three entries, the second empty, so positions follow
    // the tag numbers. In the overlapping case the text of Office1 stops at the tag Office2, which
    // does not close it, and the text of Office2 stops at the closing tag of Office1, so both are
    // empty and only Office3 gives "C". A huge count must not size the list: 2147483647 with one
    // tag gives one entry.
    const Case cases[] = {
        {"missing element gives an empty line",
         "<OfficeNumber>3</OfficeNumber><Office1>BJS1</Office1><Office3>SHA3</Office3>",
         QList<QByteArray>{"BJS1", "", "SHA3"}},
        {"count zero", "<OfficeNumber>0</OfficeNumber><Office1>BJS1</Office1>", QList<QByteArray>{}},
        {"count not a number", "<OfficeNumber>three</OfficeNumber><Office1>BJS1</Office1>", std::nullopt},
        {"no count", "<Office1>BJS1</Office1>", std::nullopt},
        {"text in GBK", "<OfficeNumber>1</OfficeNumber><Office1>北京</Office1>",
         QList<QByteArray>{Gbk("北京")}},
        // A count beyond the tags ends at the last tag; tag names without case, the first of each number.
        {"count beyond the tags", "<OfficeNumber>2147483647</OfficeNumber><Office1>BJS1</Office1>",
         QList<QByteArray>{"BJS1"}},
        {"tags out of order and repeated",
         "<OfficeNumber>99</OfficeNumber><OFFICE2>SHA2</office2><Office1>BJS1</Office1><Office1>X</Office1>"
         "<Office3>unclosed<Office01>Z</Office01>",
         QList<QByteArray>{"BJS1", "SHA2"}},
        // Each office's text ends at the next office tag, which must close it: overlapping tags give none.
        {"overlapping tags",
         "<OfficeNumber>3</OfficeNumber><Office1>A<Office2>B</Office1></Office2><Office3>C</Office3>",
         QList<QByteArray>{"", "", "C"}},
        {"tag beyond any list",
         "<OfficeNumber>2147483647</OfficeNumber><Office2000000000>X</Office2000000000>",
         QList<QByteArray>{}},
    };
    auto session = NewSession();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The new script replaces the previous one, so one session can serve all the cases without
        // signing in.
        testbed.SetReplies({ScriptedReply(kOfficeRoute, c.body)});
        EXPECT_EQ(session->GetPidOffices(), c.offices);
    }
}

TEST_F(SessionFixture, OfficeListOfTheSignedInAgentAndItsFailure) {
    // This session never signed in, so the testbed answers 403. The error reaches both the log and
    // the console, where it is shown in style 2.
    auto stranger = NewSession();
    EXPECT_EQ(stranger->GetPidOffices(), std::nullopt);
    EXPECT_TRUE(LogText().contains(Gbk("错误:HTTP/1.1 403 Forbidden")));
    EXPECT_TRUE(console.Describe().contains(Gbk("2: 错误:HTTP/1.1 403 Forbidden ")));

    auto session = SignedInSession();
    EXPECT_EQ(session->GetPidOffices(), (QList<QByteArray>{"BJS123", "SHA456", "CAN789"}));
    EXPECT_EQ(testbed.LastRequest().Target, "/qkair/index.php?ctl=client&act=getpidoffice");
}

TEST_F(SessionFixture, PersonLookupBindsEachValueByItsTag) {
    auto session = SignedInSession();
    TPersonInfo info;
    ASSERT_TRUE(session->GetPersonInfo("13800138000", info));
    EXPECT_EQ(info.UserID, "1001");
    EXPECT_EQ(info.Name, Gbk("张三"));
    EXPECT_EQ(info.Gender, Gbk("男"));
    EXPECT_EQ(info.Company, Gbk("演示公司"));
    // Several phone numbers arrive as one text joined by an asterisk, and the lookup passes them
    // on unsplit.
    EXPECT_EQ(info.PhoneList, "13800138000*010-12345678");
    EXPECT_EQ(info.Address, Gbk("北京市朝阳区"));
    EXPECT_EQ(info.Points, "1200");
    EXPECT_EQ(testbed.LastRequest().Target, "/qkair/index.php?ctl=client&act=userinfo&mobile=13800138000");

    // Missing tags give empty values; the number cannot add query parameters.
    testbed.SetReplies({ScriptedReply(kPersonRoute, "<Name>李四</Name><Points>7</Points>")});
    TPersonInfo partial;
    // The scripted reply has no Company tag, so a successful lookup must replace this old value
    // with an empty one.
    partial.Company = "stale";
    ASSERT_TRUE(session->GetPersonInfo("138&act=logout", partial));
    EXPECT_EQ(partial.Name, Gbk("李四"));
    EXPECT_EQ(partial.Points, "7");
    EXPECT_EQ(partial.UserID, "");
    EXPECT_EQ(partial.Company, "");
    const TTestbedRequest lookup = testbed.LastRequest();
    // Unescaped, the "&" would end the mobile value at "138" and add a second act parameter. Here
    // the whole text comes back as one value and act is still userinfo.
    EXPECT_EQ(lookup.QueryValue("mobile"), "138&act=logout");
    EXPECT_EQ(lookup.QueryValue("act"), "userinfo");
}

TEST_F(SessionFixture, PersonLookupFailureLeavesTheValues) {
    testbed.SetReplies({ScriptedReply(kPersonRoute, "", 500)});
    auto session = NewSession();
    TPersonInfo info;
    // A failed lookup keeps the old values, whereas a successful one empties those without a tag.
    info.Name = "kept";
    EXPECT_FALSE(session->GetPersonInfo("13800138000", info));
    EXPECT_EQ(info.Name, "kept");
    EXPECT_TRUE(LogText().contains(Gbk("错误:HTTP/1.1 500 Internal Server Error")));
    EXPECT_TRUE(console.Describe().contains(Gbk("2: 错误:HTTP/1.1 500 Internal Server Error ")));
}

TEST_F(SessionFixture, LoginNewsArrivesAsSentWhateverTheContentEncoding) {
    const QByteArray news = QByteArray("演示公告：测试服务器运行正常。");  // UTF-8, passed on unconverted
    auto session = NewSession();
    for (const char* encoding : {"", "deflate", "gzip"}) {
        SCOPED_TRACE(encoding);
        QJsonObject reply = ScriptedReply("qkair/news.php", QString::fromUtf8(news));
        reply["charset"] = "utf-8";
        reply["content_encoding"] = encoding;
        testbed.SetReplies({reply});
        // Declared inside the loop, so the text of one encoding cannot satisfy the check for the
        // next.
        QByteArray text;
        session->GetLoginNews(text);
        EXPECT_EQ(text, news);
    }

    testbed.SetReplies({ScriptedReply("qkair/news.php", "", 404)});
    QByteArray text = "previous";
    session->GetLoginNews(text);
    EXPECT_EQ(text, "previous");
    EXPECT_TRUE(LogText().contains(Gbk("错误:HTTP/1.1 404 Not Found")));
    // A failed news request is written to the log alone; the office and person lookups also show
    // their errors on the console.
    EXPECT_EQ(console.ItemCount(), 0);
}

TEST_F(SessionFixture, PaymentOrderNoticesEncodeEveryValue) {
    auto session = NewSession();
    struct Case {
        const char* name;
        // Each case wraps a different session method behind the same signature, so one loop can
        // run them all. The lambdas hold the session by reference, which is why it is created
        // before the table.
        std::function<void(QByteArray&)> call;
        QByteArray target;
    };
    // Every value is escaped, even the dot of an amount: "123.50" is sent as 123%2E50. In "A1&x=1"
    // the "&" and "=" become %26 and %3D, so the order id cannot start another parameter.
    const Case cases[] = {
        {"operate", [&](QByteArray& r) { session->PnrWinOperate("A1&x=1", r); },
         "/qkair/index.php?ctl=pay&act=pnrwinoperate&orderid=A1%26x%3D1"},
        {"set amount", [&](QByteArray& r) { session->PnrWinSetAmount("A1", "HX9Y2", "123.50", r); },
         "/qkair/index.php?ctl=pay&act=pnrwinoperatesetamt&orderid=A1&pnr=HX9Y2&amt=123%2E50"},
        {"set remit", [&](QByteArray& r) { session->PnrWinSetRemit("A1", "HX9Y2", "1", "two words", r); },
         "/qkair/"
         "index.php?ctl=pay&act=pnrwinoperatesetremit&orderid=A1&pnr=HX9Y2&drawresult=1&des=two+words"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray reply;
        c.call(reply);
        EXPECT_EQ(reply, "OK");
        EXPECT_EQ(testbed.LastRequest().Method, "GET");
        EXPECT_EQ(testbed.LastRequest().Target, c.target);
    }
    // The last case run was the remit notice, and its "two+words" decodes back to the text with a
    // space.
    EXPECT_EQ(testbed.LastRequest().QueryValue("des"), "two words");

    auto unreachable = NewSession("localhost", FreeLoopbackPort());
    QByteArray reply = "previous";
    unreachable->PnrWinOperate("A1", reply);
    EXPECT_EQ(reply, "previous");
    EXPECT_TRUE(LogText().contains(Gbk("错误:Failed to connect")));
}

TEST_F(SessionFixture, ItineraryCommandByForm) {
    struct Case {
        int form;
        QByteArray value;
        QByteArray command;
        QByteArray reply;  // UTF-8, as the server sends it
    };
    // Forms 1 and 2 both look up a ticket number and differ only in ET=Y or ET=N, while form 3
    // opens a PNR instead. Form 4 yields an empty command, yet the request is still sent and its
    // reply handed back.
    const Case cases[] = {
        {1, "7812345678901", "VOUCHERCMD:ITIN:TN/7812345678901,{system=tipB;language=CN;ET=Y}",
         "<Error><ErrorReason>票号不存在</ErrorReason></Error>"},
        {2, "7812345678901", "VOUCHERCMD:ITIN:TN/7812345678901,{system=tipB;language=CN;ET=N}",
         "<Error><ErrorReason>票号不存在</ErrorReason></Error>"},
        {3, "HX9Y2", "VOUCHERCMD:OPENPNR:HX9Y2,{system=tipB}",
         "<Error><ErrorReason>PNR不存在</ErrorReason></Error>"},
        {4, "HX9Y2", "", "<voucher></voucher>"},
    };
    auto session = NewSession();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        QByteArray reply;
        session->VoucherCommand(c.form, c.value, "CN", reply);
        const TTestbedRequest request = testbed.LastRequest();
        EXPECT_EQ(request.Target, "/qkair/index.php?ctl=client&act=vouchercmd");
        EXPECT_EQ(request.Body, "cmd=" + URLEncode(c.command) + "&version=" + QByteArray(kClientVersion));
        EXPECT_EQ(request.FormValue("cmd"), c.command);
        // The command contains "=" and ";", so exactly two fields show that it stayed whole beside
        // the version.
        EXPECT_EQ(request.Form.size(), 2);
        EXPECT_EQ(reply, c.reply);
    }

    auto unreachable = NewSession("localhost", FreeLoopbackPort());
    QByteArray reply = "previous";
    unreachable->VoucherCommand(1, "7812345678901", "CN", reply);
    EXPECT_EQ(reply, "previous");
    // The general failure text and the connection error stand in one entry with nothing between
    // them.
    EXPECT_TRUE(LogText().contains(Gbk("错误:网络请求失败，请检查与服务器之间网络。Failed to connect")));
}

TEST_F(SessionFixture, IdentityCardUploadSendsFieldsInOrderWithTheirBytes) {
    // The length is given because these bytes are not text. The zero bytes that follow would cut
    // the photo short if it were handled as a C string, and the line break with two dashes
    // resembles the start of a multipart boundary. Together they make 3114 bytes that must arrive
    // unchanged.
    QByteArray photo("\xFF\xD8\xFF\xE0", 4);
    photo += QByteArray(3000, '\0') + "JFIF" + QByteArray("\r\n--\r\n", 6) + QByteArray(100, '\x7F');
    folder.Write("idcard.jpg", photo);

    // The identity-card window sends the texts marked UTF-8 in UTF-8 and the rest in the local code page.
    const QList<QPair<QByteArray, QByteArray>> fields = {
        {"name", "张三"},
        {"sex", "男"},
        {"nation", "汉"},
        {"birthday", "19800101"},
        {"idtype", "NI"},
        {"idcardno", "11010119800101001X"},
        {"idcardaddress", "北京市东城区"},
        {"idcarddepartment", "北京市公安局"},
        {"idcardstartdate", "20100101"},
        {"idcardenddate", Gbk("长期")},
    };
    TMultipartForm form;
    for (const auto& [name, value] : fields) form.AddField(name, value);
    // The file is added after the ten text fields, so it must be the last part received.
    form.AddFile("upload_file", folder.File("idcard.jpg"), "image/jpeg");

    auto session = SignedInSession();
    QByteArray reply;
    session->UploadIDCard(form, reply);
    EXPECT_EQ(reply, Gbk("上传成功"));

    const TTestbedRequest upload = testbed.LastRequest();
    EXPECT_EQ(upload.Target, "/qkair/index.php?ctl=car&act=uploadidcard");
    EXPECT_TRUE(upload.Header("Content-Type").startsWith("multipart/form-data; boundary="));
    // Ten fields and the file make eleven parts. A different count stops the test before the loop
    // indexes them.
    ASSERT_EQ(upload.Parts.size(), fields.size() + 1);
    for (int i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(upload.Parts[i].Name, fields[i].first);
        EXPECT_EQ(upload.Parts[i].Data, fields[i].second);
        // An empty file name marks a plain field; only the photo carries one.
        EXPECT_EQ(upload.Parts[i].FileName, "");
    }
    const TTestbedPart& file = upload.Parts.last();
    EXPECT_EQ(file.Name, "upload_file");
    // Only the name is sent, without the folder it was read from.
    EXPECT_EQ(file.FileName, "idcard.jpg");
    EXPECT_EQ(file.ContentType, "image/jpeg");
    EXPECT_EQ(file.Data, photo);
}

TEST_F(SessionFixture, IdentityCardUploadFailureReachesTheCaller) {
    TMultipartForm form;
    form.AddField("name", "x");
    auto unreachable = NewSession("localhost", FreeLoopbackPort());
    QByteArray reply = "previous";
    // The upload does not just log the failure as the other requests do: the caller has to catch
    // THttpError, and the reply keeps its text.
    EXPECT_THROW(unreachable->UploadIDCard(form, reply), THttpError);
    EXPECT_EQ(reply, "previous");

    TMultipartForm missingPhoto;
    // Adding a file that does not exist raises nothing yet; the error comes when the form is
    // uploaded.
    missingPhoto.AddFile("upload_file", folder.File("absent.jpg"), "image/jpeg");
    auto session = SignedInSession();
    EXPECT_THROW(session->UploadIDCard(missingPhoto, reply), THttpError);

    // The server can be reached here, but the session is not signed in, and this refusal is thrown
    // as the same type. The last check covers the reply after all three failures.
    auto stranger = NewSession();
    EXPECT_THROW(stranger->UploadIDCard(form, reply), THttpError);
    EXPECT_EQ(reply, "previous");
}
