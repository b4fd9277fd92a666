/*
 * Runs TCallerLookup against a testbed server with the cookie of a signed-in session. Lookups are
 * asked in a row and answered through callbacks while the test waits, so the tests check the order
 * of the answers, the failure text when no server listens, and that a destroyed lookup calls
 * nobody back. SetUp signs in first, because the lookup's client takes its options, cookie and
 * base address from that session.
 */
#include "CallerLookup.h"
#include "ClientVersion.h"
#include "Gbk.h"
#include "GlobalSetting.h"
#include "HttpClient.h"
#include "ListenerWait.h"
#include "QKClientCmd.h"
#include "Regex.h"
#include "TempFolder.h"
#include "Testbed.h"

#include <gtest/gtest.h>

#include <QTcpServer>

namespace {

class CallerLookupTest : public ::testing::Test {
protected:
    // The settings are loaded first: the sign-in and the lookup address built from
    // Setting.URL_PERSONINFO come after them.
    void SetUp() override {
        LoadSettings("QKClient.ini");
        ASSERT_TRUE(testbed.Start()) << testbed.Error().toStdString();
        session =
            std::make_unique<TQKClientCmd>("localhost", testbed.Port(), nullptr, nullptr, kClientVersion);
        QByteArray message;
        ASSERT_TRUE(session->Login("demo", "demo", message)) << message.toStdString();
    }
    // The lookup owns an HTTP client of its own, made with the session's options. Such a client
    // starts without the session's cookie, so PHPSESSID is copied into it. The address ends in
    // "&mobile=", ready for the number.
    std::unique_ptr<TCallerLookup> NewLookup(bool withSession = true) {
        auto client = std::make_unique<THttpClient>(session->Http->Options());
        if (withSession) EXPECT_TRUE(client->SetCookie("PHPSESSID", session->SessionId));
        return std::make_unique<TCallerLookup>(std::move(client),
                                               session->BaseUrl() + Setting.URL_PERSONINFO + "&mobile=");
    }

    TTempClientFolder folder;
    TTestbed testbed;
    std::unique_ptr<TQKClientCmd> session;
};

TEST_F(CallerLookupTest, LookupsAnswerInTheOrderAskedWithTheSessionsCustomerData) {
    auto lookup = NewLookup();
    QList<QByteArray> names;
    // The same number is asked twice with an unknown one in between. Three answers in this order
    // show that repeats are not merged and that an empty result does not upset the queue.
    for (const QByteArray number : {"13800138000", "10000000000", "13800138000"})
        lookup->Lookup(number, [&names, number](const TCallerLookup::TResult& result) {
            EXPECT_TRUE(result.Ok) << result.Error.toStdString();
            names << number + "=" + GetTagValue("Name", result.Body);
        });
    ASSERT_TRUE(WaitUntil([&] { return names.size() == 3; }));
    const QByteArray zhang = Utf8ToGbk("张三");
    EXPECT_EQ(names, (QList<QByteArray>{"13800138000=" + zhang, "10000000000=", "13800138000=" + zhang}));

    // The lookup went out with the signed-in session's cookie and the number encoded.
    const TTestbedRequest last = testbed.LastRequest();
    EXPECT_EQ(last.QueryValue("mobile"), "13800138000");
    EXPECT_TRUE(last.Header("Cookie").contains("PHPSESSID=" + session->SessionId));
}

TEST_F(CallerLookupTest, AServerThatIsGoneGivesAFailureText) {
    // Listening on port 0 and closing again yields a port number on which nothing listens, so the
    // connection is refused.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const int port = closed.serverPort();
    closed.close();
    // A copy, so pointing it at the dead port leaves the session's own client as it is.
    THttpClientOptions options = session->Http->Options();
    options.HostName = "127.0.0.1";
    options.Address = "127.0.0.1";
    options.Port = port;
    TCallerLookup lookup(std::make_unique<THttpClient>(options),
                         "http://127.0.0.1:" + QByteArray::number(port) + "/p?&mobile=");
    // Empty until the callback runs, which tells "no answer yet" from an answer that reports a
    // failure.
    std::optional<TCallerLookup::TResult> answer;
    lookup.Lookup("1", [&](const TCallerLookup::TResult& result) { answer = result; });
    ASSERT_TRUE(WaitUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(answer->Ok);
    EXPECT_FALSE(answer->Error.isEmpty());
}

TEST_F(CallerLookupTest, ALookupStillQueuedWhenItsOwnerGoesIsDropped) {
    auto lookup = NewLookup();
    int answers = 0;
    for (int i = 0; i < 5; ++i)
        lookup->Lookup("13800138000", [&answers](const TCallerLookup::TResult&) { ++answers; });
    // Destroyed before events are processed, with all five lookups still open. The callbacks hold
    // a reference to answers, so a late one would show in the count.
    lookup.reset();
    // Whatever was under way finishes on its own; nothing reaches the gone owner.
    QCoreApplication::processEvents();
    EXPECT_EQ(answers, 0);
}

}  // namespace
