/*
 * Drives Login against the testbed and checks both ends: the request that the server received, and
 * what the session, console and log hold afterwards. A test that needs a particular answer scripts
 * it with SetReplies before logging in; without a script the testbed's own login answers. The
 * cases separate three outcomes: an accepted login, a refusal or unreadable reply, and a request
 * that failed, each leaving different traces in the message, cookie and time stamp.
 */
#include "console/integration/SessionFixture.h"

#include "console/base/Cipher.h"
#include "console/base/TextUtil.h"
#include "console/screen/ConsoleRenderer.h"
#include "support/PeerProcess.h"

#include <QJsonArray>

namespace {

constexpr char kDemoDigest[] = "fe01ce2a7fbac8fafaed7c982a04e229";  // MD5 of "demo", lower case

QJsonObject LoginReply(const QString& body, const QString& setCookie = QString(), int status = 200) {
    QJsonObject reply = ScriptedReply(kLoginRoute, body, status);
    // The header is added only on request, so a case without a cookie expects an empty session id.
    if (!setCookie.isEmpty()) reply["headers"] = ReplyHeaders({{"Set-Cookie", setCookie}});
    return reply;
}

}  // namespace

TEST_F(SessionFixture, LoginSendsTheFormAndHeadersAndKeepsTheSessionCookie) {
    auto session = NewSession();
    QByteArray message;
    ASSERT_TRUE(session->Login("demo", "demo", message)) << message.toStdString();

    const TTestbedRequest login = testbed.LastRequest();
    EXPECT_EQ(login.Method, "POST");
    EXPECT_EQ(login.Target, "/qkair/index.php?ctl=client&act=login");
    // The whole body is compared, so the order of the fields counts too, and the password travels
    // only as its digest.
    EXPECT_EQ(login.Body, QByteArray("username=demo&password=") + kDemoDigest + "&version=" + kClientVersion);
    EXPECT_EQ(login.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(login.Header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)");
    EXPECT_EQ(login.Header("Accept-Language"), "zh-cn");
    EXPECT_EQ(login.Header("Accept-Encoding"), "deflate");
    EXPECT_EQ(login.Header("Accept"),
              "image/gif, image/jpeg, image/pjpeg, application/x-shockwave-flash, */*");
    EXPECT_EQ(login.Header("Host"), "localhost:" + QByteArray::number(testbed.Port()));
    EXPECT_EQ(login.Header("Authorization"), "");

    EXPECT_TRUE(message.contains(Gbk("<title>演示票务中心</title>")));
    EXPECT_EQ(session->UserName, "demo");
    EXPECT_EQ(session->Password, "demo");
    // The session was opened with the name "localhost"; this is the numeric address it was
    // connected to.
    EXPECT_EQ(session->HostAddress, "127.0.0.1");
    // Only the length is fixed here. The cookie check at the end compares the next request with
    // whatever id was kept.
    EXPECT_EQ(session->SessionId.size(), 26);
    EXPECT_EQ(session->TimeStamp.size(), 13);
    EXPECT_TRUE(IsDigits(session->TimeStamp));

    // The cookie engine sends the session back with the next request.
    session->GetPidOffices();
    EXPECT_EQ(testbed.LastRequest().Header("Cookie"), "PHPSESSID=" + session->SessionId);
}

TEST_F(SessionFixture, LoginRepliesGiveResultMessageAndSessionId) {
    struct Case {
        const char* name;
        QJsonObject reply;  // empty: the testbed's own login with a wrong password
        bool success;
        QByteArray message;
        QByteArray sessionId;
    };
    // The message runs to the last closing quote and "/>", not the first. In msg="<a x="1"/>b"/>
    // the first such ending follows x="1, which would cut the text short; the last one gives <a
    // x="1"/>b. The cookie cases show that the value ends at a semicolon or at the end of the
    // header, and that a cookie with another name is ignored.
    const Case cases[] = {
        {"refused by the server", {}, false, Gbk("用户名或密码错误！"), ""},
        {"value in capitals", LoginReply(R"(<login value="TRUE" msg="ok"/>)"), true, "ok", ""},
        {"message up to the last closing", LoginReply(R"(<login value="true" msg="<a x="1"/>b"/>)"), true,
         R"(<a x="1"/>b)", ""},
        {"malformed reply leaves the message", LoginReply("<html>Service unavailable</html>"), false,
         "previous", ""},
        {"cookie with attributes",
         LoginReply(R"(<login value="true" msg=""/>)", "PHPSESSID=abc123; path=/; HttpOnly"), true, "",
         "abc123"},
        {"cookie without attributes", LoginReply(R"(<login value="true" msg=""/>)", "PHPSESSID=xyz"), true,
         "", "xyz"},
        {"cookie of another name", LoginReply(R"(<login value="true" msg=""/>)", "lang=zh; path=/"), true, "",
         ""},
        {"refusal still takes the cookie",
         LoginReply(R"(<login value="false" msg="no"/>)", "PHPSESSID=r1; path=/"), false, "no", "r1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty array gives the login back to the testbed and drops the script of the case
        // before.
        testbed.SetReplies(c.reply.isEmpty() ? QJsonArray() : QJsonArray{c.reply});
        auto session = NewSession();
        // The starting text shows whether Login wrote to the message: the malformed reply leaves
        // it, while an empty msg replaces it with nothing.
        QByteArray message = "previous";
        EXPECT_EQ(session->Login("demo", c.reply.isEmpty() ? "wrong" : "demo", message), c.success);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(session->SessionId, c.sessionId);
        // The time stamp is set even when the login is refused or the reply cannot be read,
        // because an answer did arrive.
        EXPECT_EQ(session->TimeStamp.size(), 13);
    }
}

TEST_F(SessionFixture, LoginMessageInUtf8IsConvertedWhenTheSettingsSaySo) {
    QJsonObject reply = LoginReply(R"(<login value="true" msg="<title>票务</title>"/>)");
    reply["charset"] = "utf-8";
    testbed.SetReplies({reply});
    // The reply goes out in UTF-8, and with this setting the session turns it into GBK, the
    // encoding of the expected message.
    Setting.ETERM_CODE_IN = "utf8";
    auto session = NewSession();
    QByteArray message;
    EXPECT_TRUE(session->Login("demo", "demo", message));
    EXPECT_EQ(message, Gbk("<title>票务</title>"));
}

TEST_F(SessionFixture, LoginShowsTheServerNoticesInOrderThenThePrompt) {
    testbed.SetReplies({LoginReply(
        R"(<login value="true" msg="<sysMessage3>第三条</sysMessage3><sysMessage1>第一条</sysMessage1>"/>)")});
    auto session = NewSession();
    QByteArray message;
    ASSERT_TRUE(session->Login("demo", "demo", message));

    QList<TConsoleItem> links;
    for (const TConsoleItem& item : console.Items())
        if (item.LinkTag != 0) links.append(item);
    // The loop below indexes two links, so a wrong count has to stop the test here.
    ASSERT_EQ(links.size(), 2);
    // The two arrays run in opposite directions: the first link shows the text of sysMessage1 with
    // the hint numbered 3, and the second shows sysMessage3 with the hint numbered 1. The reply
    // itself names sysMessage3 first, so the display order does not come from the reply.
    const QByteArray labels[] = {Gbk("公告3"), Gbk("公告1")};
    const QByteArray texts[] = {Gbk("[公告]第一条"), Gbk("[公告]第三条")};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(links[i].Text, texts[i]);
        EXPECT_EQ(links[i].Style, 4);
        EXPECT_EQ(session->Renderer->LinkTagText(links[i].LinkTag), "qkair/index.php?ctl=admin");
        EXPECT_EQ(session->Renderer->LinkHint(links[i].LinkTag), labels[i]);
    }
    EXPECT_EQ(console.Items().last().Text, ">");
    EXPECT_EQ(console.Items().last().Style, 0);
    EXPECT_TRUE(LogText().contains(texts[0]));

    // Without notices only the prompt appears.
    console.Clear();
    testbed.SetReplies({LoginReply(R"(<login value="false" msg="no"/>)")});
    session->Login("demo", "demo", message);
    // The prompt is the only item left: style 0 with the text ">".
    EXPECT_EQ(console.Describe(), "0:>");
}

TEST_F(SessionFixture, UserNameIsPercentEncodedSoItCannotAddFields) {
    struct Case {
        QByteArray user;
        QByteArray encoded;
    };
    // In the first name "&" becomes %26, "=" becomes %3D and the space becomes "+". The second is
    // escaped from its GBK bytes, two for each character, giving four escapes.
    const Case cases[] = {
        {"de&mo=x y", "de%26mo%3Dx+y"},
        {Gbk("张三"), "%D5%C5%C8%FD"},
    };
    for (const Case& c : cases) {
        auto session = NewSession();
        QByteArray message;
        session->Login(c.user, "pw", message);
        const TTestbedRequest login = testbed.LastRequest();
        EXPECT_TRUE(login.Body.startsWith("username=" + c.encoded + "&password="))
            << login.Body.toStdString();
        // Left unescaped, "de&mo=x y" would split into username=de and an extra field mo, making
        // four fields instead of three.
        ASSERT_EQ(login.Form.size(), 3);
        EXPECT_EQ(login.FormValue("username"), c.user);
    }
}

TEST_F(SessionFixture, LoginNetworkFailuresReportTheSystemText) {
    struct Case {
        const char* name;
        QByteArray host;
        int port;
        QJsonObject reply;
    };
    QJsonObject silent = ScriptedReply(kLoginRoute, "");
    silent["never_answer"] = true;
    const Case cases[] = {
        {"closed port", "localhost", FreeLoopbackPort(), {}},
        {"unresolvable host", "no-such-host.invalid", testbed.Port(), {}},
        {"server never answers", "localhost", testbed.Port(), silent},
        {"error status", "localhost", testbed.Port(), ScriptedReply(kLoginRoute, "boom", 500)},
    };
    // Keeps the wait short in the case where the server accepts the request but never answers.
    Setting.HTTP_READ_TIMEOUT = 1;
    const QByteArray failureText = Gbk("错误:网络请求失败，请检查与服务器之间网络。");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testbed.SetReplies(c.reply.isEmpty() ? QJsonArray() : QJsonArray{c.reply});
        auto session = NewSession(c.host, c.port);
        QByteArray message = "previous";
        EXPECT_FALSE(session->Login("demo", "demo", message));
        EXPECT_EQ(message, failureText);
        EXPECT_EQ(session->SessionId, "");
        // A failed request leaves the time stamp empty, unlike a refused login, which still sets
        // it.
        EXPECT_EQ(session->TimeStamp, "");

        // The log entry is the message followed directly by the failure text; the session then recovers.
        const QByteArray logText = LogText();
        // The cases share one log, so the last match is the entry of the current case.
        const qsizetype at = logText.lastIndexOf(failureText);
        ASSERT_GE(at, 0);
        EXPECT_NE(logText.mid(at + failureText.size(), 1), "\r");
        // Only the cases aimed at the running testbed can recover; a closed port or an unknown
        // host would fail again. Dropping the script brings back the testbed's own login for the
        // same session.
        if (c.host == "localhost" && c.port == testbed.Port()) {
            testbed.SetReplies({});
            EXPECT_TRUE(session->Login("demo", "demo", message));
        }
    }
    EXPECT_TRUE(LogText().contains("HTTP/1.1 500"));
}

TEST_F(SessionFixture, SecretsNeverReachTheLog) {
    testbed.SetReplies({LoginReply(R"(<login value="true" msg="<sysMessage1>hi</sysMessage1>"/>)",
                                   "PHPSESSID=sess-value-123; path=/")});
    auto session = NewSession();
    QByteArray message;
    ASSERT_TRUE(session->Login("alice", "Secr3t!", message));
    // This request fails after the login stored its cookie, so an error entry is written while the
    // session holds an id. The unreachable login below adds a connection failure with the password
    // in its form.
    testbed.SetReplies({ScriptedReply("qkair/index.php?ctl=client&act=getpidoffice", "x", 500)});
    session->GetPidOffices();
    auto unreachable = NewSession("localhost", FreeLoopbackPort());
    unreachable->Login("alice", "Secr3t!", message);

    const QByteArray logText = LogText();
    // An empty log would pass every check below without proving anything.
    ASSERT_FALSE(logText.isEmpty());
    const QByteArray digest = MD5HexUpper("Secr3t!");
    for (const QByteArray& secret :
         {QByteArray("Secr3t!"), digest, digest.toLower(), QByteArray("sess-value-123")})
        EXPECT_FALSE(logText.contains(secret)) << secret.toStdString();
}
