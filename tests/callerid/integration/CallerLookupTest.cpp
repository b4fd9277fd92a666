/*
 * Runs TCallerLookup against a testbed server or a bare local port, and checks which requests go
 * out and which answers come back. The fixture signs a session in, and NewLookup gives each lookup
 * its own HTTP client with that session's options and cookie. The testbed's list of requests shows
 * how many lookups were really sent, whatever the number of answers. Answers arrive by callback
 * while the event loop turns, so the tests ask first and then wait.
 */
#include "callerid/integration/ListenerWait.h"
#include "console/base/Gbk.h"
#include "console/base/Regex.h"
#include "console/callerid/CallerLookup.h"
#include "console/session/HttpClient.h"
#include "console/settings/ClientVersion.h"
#include "console/settings/GlobalSetting.h"
#include "console/terminal/QKClientCmd.h"
#include "support/TempFolder.h"
#include "support/Testbed.h"

#include <gtest/gtest.h>

#include <QTcpServer>

namespace {

class CallerLookupTest : public ::testing::Test {
protected:
    // The order matters: NewLookup reads URL_PERSONINFO from the settings, and the session needs
    // the port of a testbed that is already running.
    void SetUp() override {
        LoadSettings("QKClient.ini");
        ASSERT_TRUE(testbed.Start()) << testbed.Error().toStdString();
        session =
            std::make_unique<TQKClientCmd>("localhost", testbed.Port(), nullptr, nullptr, kClientVersion);
        QByteArray message;
        ASSERT_TRUE(session->Login("demo", "demo", message)) << message.toStdString();
    }
    // The returned lookup owns the client. Its address ends in "&mobile=", and the number asked
    // about follows as the value.
    std::unique_ptr<TCallerLookup> NewLookup(int repeatWindowMs = TCallerLookup::kRepeatWindowMs) {
        auto client = std::make_unique<THttpClient>(session->Http->Options());
        EXPECT_TRUE(client->SetCookie("PHPSESSID", session->SessionId));
        return std::make_unique<TCallerLookup>(
            std::move(client), session->BaseUrl() + Setting.URL_PERSONINFO + "&mobile=", nullptr,
            repeatWindowMs);
    }
    // The numbers the testbed was asked about, in order.
    QList<QByteArray> LookedUp() const {
        // The testbed serves other requests as well, so only those with act=userinfo count.
        QList<QByteArray> numbers;
        for (const TTestbedRequest& request : testbed.Requests())
            if (request.Target.contains("act=userinfo")) numbers << request.QueryValue("mobile");
        return numbers;
    }

    // Members are destroyed in reverse order: the session goes first, then the testbed it talks
    // to, then the folder.
    TTempClientFolder folder;
    TTestbed testbed;
    std::unique_ptr<TQKClientCmd> session;
};

TEST_F(CallerLookupTest, LookupsAnswerInTheOrderAskedWithTheSessionsCustomerData) {
    auto lookup = NewLookup();
    QList<QByteArray> names;
    // Both numbers are asked before any wait, so the second is queued behind the first. The
    // callback copies number, because the loop variable is gone by the time the answer comes.
    for (const QByteArray number : {"13800138000", "10000000000"})
        EXPECT_TRUE(lookup->Lookup(number, [&names, number](const TCallerLookup::TResult& result) {
            EXPECT_TRUE(result.Ok) << result.Error.toStdString();
            EXPECT_FALSE(result.Repeat);
            names << number + "=" + GetTagValue("Name", result.Body);
        }));
    ASSERT_TRUE(WaitUntil([&] { return names.size() == 2; }));
    // A number without a customer is still an Ok answer, only with an empty Name.
    EXPECT_EQ(names, (QList<QByteArray>{"13800138000=" + Utf8ToGbk("张三"), "10000000000="}));

    // The lookup went out with the signed-in session's cookie and the number encoded.
    const TTestbedRequest last = testbed.LastRequest();
    EXPECT_EQ(last.QueryValue("mobile"), "10000000000");
    EXPECT_TRUE(last.Header("Cookie").contains("PHPSESSID=" + session->SessionId));
}

// A burst of the same number costs one lookup: asks while it waits or runs, and for a while after its
// answer, get that answer as a repeat.
TEST_F(CallerLookupTest, RepeatsOfANumberAreLookedUpOnce) {
    // 600000 ms is ten minutes, far longer than the test runs, so the answer stays valid
    // throughout. With 0 it serves only those who asked before it came.
    for (const int window : {600000, 0}) {
        SCOPED_TRACE(window);
        // Both rows use the same testbed, so the requests made so far are left out of the counts.
        const qsizetype before = LookedUp().size();
        auto lookup = NewLookup(window);
        QList<QByteArray> answers;
        const auto ask = [&](const QByteArray& number) {
            EXPECT_TRUE(lookup->Lookup(number, [&answers, number](const TCallerLookup::TResult& result) {
                EXPECT_TRUE(result.Ok);
                answers << number + (result.Repeat ? " repeat " : " ") + GetTagValue("Name", result.Body);
            }));
        };
        for (const QByteArray number : {"13800138000", "13800138000", "10000000000", "13800138000"})
            ask(number);
        ASSERT_TRUE(WaitUntil([&] { return answers.size() == 4; }));
        const QByteArray zhang = Utf8ToGbk("张三");
        // Repeats are answered together with the first ask of their number. The fourth ask, for
        // 13800138000, is therefore answered before the third, for 10000000000.
        EXPECT_EQ(answers, (QList<QByteArray>{"13800138000 " + zhang, "13800138000 repeat " + zhang,
                                              "13800138000 repeat " + zhang, "10000000000 "}));
        EXPECT_EQ(LookedUp().mid(before), (QList<QByteArray>{"13800138000", "10000000000"}));

        // Asked again after the answer: within the window the answer serves, without one it is asked anew.
        ask("13800138000");
        ASSERT_TRUE(WaitUntil([&] { return answers.size() == 5; }));
        EXPECT_EQ(answers.last(), window > 0 ? "13800138000 repeat " + zhang : "13800138000 " + zhang);
        // The burst cost two lookups. The fifth ask adds a third only when there is no window.
        EXPECT_EQ(LookedUp().size() - before, window > 0 ? 2 : 3);
    }
}

// A server that does not answer holds the lookups; numbers beyond the bound are refused at once instead
// of piling up, while repeats of those waiting still join them.
TEST_F(CallerLookupTest, OnlyABoundedNumberOfNumbersWait) {
    // The kernel accepts connections for this server, but nothing ever reads or replies, so a
    // lookup stays under way.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    THttpClientOptions options = session->Http->Options();
    options.HostName = "127.0.0.1";
    options.Address = "127.0.0.1";
    options.Port = silent.serverPort();
    TCallerLookup lookup(std::make_unique<THttpClient>(options),
                         "http://127.0.0.1:" + QByteArray::number(silent.serverPort()) + "/p?&mobile=");
    int answers = 0;
    const auto count = [&answers](const TCallerLookup::TResult&) { ++answers; };
    // Each i gives a different number, so every one takes a place of its own until the bound is
    // reached.
    for (int i = 0; i < TCallerLookup::kMaxPending; ++i)
        EXPECT_TRUE(lookup.Lookup("1380000" + QByteArray::number(i), count)) << i;
    EXPECT_FALSE(lookup.Lookup("13900000000", count));
    // This is the number from i = 0, so it joins a lookup already waiting and needs no new place.
    EXPECT_TRUE(lookup.Lookup("13800000", count));
    QCoreApplication::processEvents();
    EXPECT_EQ(answers, 0);
}

TEST_F(CallerLookupTest, AServerThatIsGoneGivesAFailureText) {
    // Listening and closing again yields a port where nothing answers, so the connection fails.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const int port = closed.serverPort();
    closed.close();
    THttpClientOptions options = session->Http->Options();
    options.HostName = "127.0.0.1";
    options.Address = "127.0.0.1";
    options.Port = port;
    TCallerLookup lookup(std::make_unique<THttpClient>(options),
                         "http://127.0.0.1:" + QByteArray::number(port) + "/p?&mobile=");
    // Stays empty until the callback runs, which tells a failed answer from none at all.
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
        lookup->Lookup("1380013800" + QByteArray::number(i),
                       [&answers](const TCallerLookup::TResult&) { ++answers; });
    // No event loop turn has been awaited since the asks, so their callbacks are still outstanding
    // when the lookup is destroyed.
    lookup.reset();
    // Whatever was under way finishes on its own; nothing reaches the gone owner.
    QCoreApplication::processEvents();
    EXPECT_EQ(answers, 0);
}

}  // namespace
