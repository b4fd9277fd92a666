#include "console/integration/SessionFixture.h"

#include "console/base/MultipartForm.h"
#include "console/session/HttpClient.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>

namespace {

constexpr char kPidOfficeRoute[] = "qkair/index.php?ctl=client&act=getpidoffice";
constexpr char kNewsRoute[] = "qkair/news.php";
constexpr char kUserInfoRoute[] = "qkair/index.php?ctl=client&act=userinfo";
constexpr char kNoticeRoute[] = "qkair/index.php?ctl=pay&act=pnrwinoperate";
constexpr char kVoucherRoute[] = "qkair/index.php?ctl=client&act=vouchercmd";
constexpr char kUploadRoute[] = "qkair/index.php?ctl=car&act=uploadidcard";

// A server that answers a request late, trickles it, or sends too much. Each reply ends on the client's
// side, whatever the server does.
class HostileServerTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        Setting.HTTP_READ_TIMEOUT = 1;
        Setting.HTTP_TOTAL_TIMEOUT = 3;
        folder.Write("idcard.jpg", "JPEG");
    }

    // Answers the route only after the client has given up (the server thread is free again soon after).
    static QJsonObject Stalled(const char* route) {
        QJsonObject reply = ScriptedReply(route, "late");
        reply["delay_ms"] = 2500;
        return reply;
    }

    struct TRequest {
        const char* Name;
        const char* Route;
        std::function<void(TQKClientCmd&)> Call;
    };

    std::vector<TRequest> Requests() {
        return {
            {"offices", kPidOfficeRoute, [](TQKClientCmd& s) { EXPECT_EQ(s.GetPidOffices(), std::nullopt); }},
            {"news", kNewsRoute,
             [](TQKClientCmd& s) {
                 QByteArray text = "untouched";
                 s.GetLoginNews(text);
                 EXPECT_EQ(text, "untouched");
             }},
            {"person lookup", kUserInfoRoute,
             [](TQKClientCmd& s) {
                 TPersonInfo info;
                 EXPECT_FALSE(s.GetPersonInfo("13800138000", info));
             }},
            {"payment notice", kNoticeRoute,
             [](TQKClientCmd& s) {
                 QByteArray reply = "untouched";
                 s.PnrWinOperate("A1", reply);
                 EXPECT_EQ(reply, "untouched");
             }},
            {"itinerary command", kVoucherRoute,
             [](TQKClientCmd& s) {
                 QByteArray reply = "untouched";
                 s.VoucherCommand(1, "7812345678901", "CN", reply);
                 EXPECT_EQ(reply, "untouched");
             }},
            {"identity-card upload", kUploadRoute,
             [this](TQKClientCmd& s) {
                 TMultipartForm form;
                 form.AddField("name", "x");
                 form.AddFile("upload_file", folder.File("idcard.jpg"), "image/jpeg");
                 QByteArray reply;
                 EXPECT_THROW(s.UploadIDCard(form, reply), THttpError);
             }},
        };
    }
};

}  // namespace

// Right after the login the client keeps its connection and sends the next request on it: a server that
// then stays silent is given up after the read time-out, as on a new connection.
TEST_F(HostileServerTest, SilenceOnAKeptConnectionEndsEveryRequest) {
    for (const TRequest& request : Requests()) {
        SCOPED_TRACE(request.Name);
        testbed.SetReplies({Stalled(request.Route)});
        auto session = SignedInSession();
        const int loginPort = testbed.LastRequest().RemotePort;
        request.Call(*session);
        // The request went out on the login's connection.
        EXPECT_EQ(testbed.LastRequest().RemotePort, loginPort);
        EXPECT_EQ(testbed.LastRequest().Path, "/" + QByteArray(request.Route).split('?').first());
    }
    EXPECT_TRUE(LogText().contains("Read timed out"));
}

// A server that sends a byte now and then is never silent for long, yet the request ends at the total
// time-out like a time-out.
TEST_F(HostileServerTest, TricklingReplyEndsAtTheTotalTimeOut) {
    QJsonObject trickle =
        ScriptedReply(kPidOfficeRoute, "<OfficeNumber>1</OfficeNumber><Office1>BJS</Office1>");
    trickle["trickle_ms"] = 400;
    testbed.SetReplies({trickle});
    auto session = NewSession();
    EXPECT_EQ(session->GetPidOffices(), std::nullopt);
    EXPECT_TRUE(console.Text().contains("Request timed out")) << console.Text().toStdString();
    EXPECT_TRUE(LogText().contains("Request timed out"));

    // A slow but short reply within the time-outs arrives whole.
    trickle["body"] = "<OfficeNumber>0</OfficeNumber>";
    trickle["trickle_ms"] = 50;
    testbed.SetReplies({trickle});
    EXPECT_EQ(session->GetPidOffices(), QList<QByteArray>{});
}

TEST_F(HostileServerTest, RepliesOverTheSizeLimitEndWithAMessage) {
    // The size limit ends these replies, not the clock: on a loaded machine the server may pause for more
    // than the fixture's one second while it makes megabytes.
    Setting.HTTP_READ_TIMEOUT = 60;
    Setting.HTTP_TOTAL_TIMEOUT = 600;
    const QByteArray tooLarge = "Reply too large: more than 8388608 bytes";
    struct Case {
        const char* name;
        QJsonObject reply;
    };
    QJsonObject endless = ScriptedReply(kNewsRoute, "");
    endless["endless"] = true;
    // 9 MB of digits that travel as a few kilobytes.
    QJsonObject inflating = ScriptedReply(kNewsRoute, "0123456789");
    inflating["body_repeat"] = 900000;
    inflating["content_encoding"] = "deflate";
    QJsonObject plain = inflating;
    plain.remove("content_encoding");
    for (const auto& [name, reply] :
         {std::pair{"endless", endless}, std::pair{"inflating", inflating}, std::pair{"plain", plain}}) {
        SCOPED_TRACE(name);
        testbed.SetReplies({reply});
        console.Clear();
        auto session = NewSession();
        QByteArray text = "untouched";
        session->GetLoginNews(text);
        EXPECT_EQ(text, "untouched");
        EXPECT_TRUE(console.Text().contains(tooLarge)) << console.Text().toStdString();
    }
    EXPECT_TRUE(LogText().contains(tooLarge));

    // Up to the limit a reply arrives whole; the limit is a setting.
    QJsonObject underLimit = inflating;
    underLimit["body_repeat"] = 800000;
    testbed.SetReplies({underLimit});
    QByteArray text;
    NewSession()->GetLoginNews(text);
    EXPECT_EQ(text.size(), 8000000);
    Setting.HTTP_MAX_REPLY_SIZE = 1000;
    text.clear();
    NewSession()->GetLoginNews(text);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_TRUE(console.Text().contains("Reply too large: more than 1000 bytes"));
}

TEST_F(HostileServerTest, RelayReplyOverTheLimitEndsTheCommandWithAMessage) {
    Setting.LOCAL_USER = "relay";
    Setting.LOCAL_PASSWORD.Value = "relay-demo";
    QJsonObject endless = ScriptedReply("qkair/index.php?ctl=client&act=memberinfo", "");
    endless["endless"] = true;
    testbed.SetReplies({endless});
    auto session = NewSession();
    QByteArray reply = "previous";
    session->RelayCommand("ID:1001", 6, 1, reply);
    const QByteArray message = Gbk("数据读取时间过长，错误信息:Reply too large: more than 8388608 bytes)");
    EXPECT_TRUE(console.Text().contains(message)) << GbkToUtf8(console.Text()).toStdString();
    EXPECT_TRUE(LogText().contains(message));
}
