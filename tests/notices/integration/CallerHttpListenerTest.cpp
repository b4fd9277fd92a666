/*
 * Sends HTTP requests to a TCallerHttpListener on loopback and checks the replies and the handler
 * calls. A request names a path and a number; the listener passes the number to UserInfo or
 * CallerId together with a done callback, and the reply goes out when done is called or the
 * listener stops. The fixture's handlers record the number and call done at once, while one test
 * keeps the callback back to hold the reply open. Plain requests go through curl, malformed ones
 * through a raw socket.
 */
#include "CallerHttpListener.h"
#include "CallerNotice.h"
#include "Gbk.h"
#include "ListenerWait.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>

namespace {

class CallerHttpListenerTest : public ::testing::Test {
protected:
    // Both handlers are in place before Start, so no request can meet an empty one. Port 0 lets
    // the system choose a free port, which Url then reads from the listener.
    void SetUp() override {
        listener.UserInfo = [this](const QByteArray& number, std::function<void()> done) {
            calls << "userinfo " + number;
            done();
        };
        listener.CallerId = [this](const QByteArray& number, std::function<void()> done) {
            calls << "callerid " + number;
            done();
        };
        QString error;
        ASSERT_TRUE(listener.Start("127.0.0.1", 0, error)) << error.toStdString();
    }
    QString Url(const QString& target) const {
        return QString("http://127.0.0.1:%1%2").arg(listener.Port()).arg(target);
    }

    TCallerHttpListener listener;
    QList<QByteArray> calls;
};

TEST_F(CallerHttpListenerTest, PathsAndParametersIgnoreCaseAndRepliesAreGbkText) {
    // A known path without a number still reaches its handler, with an empty one, while an unknown
    // path gets an empty 200 and no call. %7C arrives decoded as "|". A number one character over
    // kMaxCallerNumberLength is refused with 400 before a handler sees it.
    const struct {
        QByteArray Target;
        int Status;
        QByteArray Body;
        QList<QByteArray> Calls;
    } cases[] = {
        {"/userinfo?tel=13800138000", 200, "OK", {"userinfo 13800138000"}},
        {"/USERINFO?TEL=13800138000", 200, "OK", {"userinfo 13800138000"}},
        {"/userinfo?x=1&Tel=139%7C1", 200, "OK", {"userinfo 139|1"}},
        {"/userinfo", 200, "OK", {"userinfo "}},
        {"/CALLERID?TeleCode=13912345678", 200, Utf8ToGbk("来电号码：13912345678"), {"callerid 13912345678"}},
        {"/callerid?telecode=021-555", 200, Utf8ToGbk("来电号码：021-555"), {"callerid 021-555"}},
        {"/other?tel=1", 200, "", {}},
        {"/", 200, "", {}},
        {"/userinfo?tel=" + QByteArray(kMaxCallerNumberLength + 1, '1'), 400, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Target.toStdString());
        // Calls add up over the requests, so the list is emptied to compare each case with its own
        // calls only.
        calls.clear();
        const TCurlReply reply = CurlGet(Url(QString::fromLatin1(c.Target)));
        EXPECT_EQ(reply.Status, c.Status);
        EXPECT_EQ(reply.Body, c.Body);
        if (c.Status == 200) EXPECT_EQ(reply.ContentType, "text/plain; charset=GBK");
        EXPECT_EQ(calls, c.Calls);
    }
}

TEST_F(CallerHttpListenerTest, MalformedAndOversizedRequestsAreRefusedAndTheListenerGoesOn) {
    // One request without a valid request line, one with an oversized header and one with an
    // oversized target. They are written to the socket by hand so that they arrive exactly as
    // spelled here.
    const QByteArray requests[] = {
        "NONSENSE\r\n\r\n",
        "GET /userinfo?tel=1 HTTP/1.1\r\nHost: x\r\nX-Long: " + QByteArray(20000, 'a') + "\r\n\r\n",
        "GET /userinfo?tel=" + QByteArray(20000, '1') + " HTTP/1.1\r\nHost: x\r\n\r\n",
    };
    for (const QByteArray& request : requests) {
        SCOPED_TRACE(request.left(40).toStdString());
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, listener.Port());
        ASSERT_TRUE(WaitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
        socket.write(request);
        QByteArray reply;
        // The reply can come in pieces, so it is gathered until the blank line after the headers
        // or until the connection ends. If nothing came, the status check below fails.
        WaitUntil([&] {
            reply += socket.readAll();
            return reply.contains("\r\n\r\n") || socket.state() != QAbstractSocket::ConnectedState;
        });
        const QByteArray status = reply.left(reply.indexOf("\r\n"));
        // Any 4xx status will do, as the three requests are wrong in different ways.
        EXPECT_TRUE(status.startsWith("HTTP/1.1 4")) << status.toStdString();
    }
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(CurlGet(Url("/userinfo?tel=5")).Body, "OK");
    EXPECT_EQ(calls, QList<QByteArray>{"userinfo 5"});
}

TEST_F(CallerHttpListenerTest, TheReplyWaitsForTheHandlerAndStoppingAnswersWaitingRequests) {
    std::function<void()> pending;
    // Keeps done instead of calling it, which leaves the request waiting for its reply.
    listener.UserInfo = [&](const QByteArray&, std::function<void()> done) { pending = std::move(done); };
    QProcess curl;
    curl.start("curl", {"-s", "--max-time", "60", Url("/userinfo?tel=7")});
    // pending is filled only once the handler has run, so from here on a missing reply is due to
    // done alone.
    ASSERT_TRUE(WaitUntil([&] { return bool(pending); }));
    // Handed over but not done: no reply yet.
    EXPECT_EQ(curl.state(), QProcess::Running);
    pending();
    ASSERT_TRUE(WaitUntil([&] { return curl.state() == QProcess::NotRunning; }));
    EXPECT_EQ(curl.readAllStandardOutput(), "OK");

    // Cleared so that the next wait sees the callback of the second request and not the one left
    // from the first.
    pending = nullptr;
    curl.start("curl", {"-s", "--max-time", "60", Url("/userinfo?tel=8")});
    ASSERT_TRUE(WaitUntil([&] { return bool(pending); }));
    // done is not called for this request: Stop itself must send the "OK", or curl would hang
    // until its time limit.
    listener.Stop();
    ASSERT_TRUE(WaitUntil([&] { return curl.state() == QProcess::NotRunning; }));
    EXPECT_EQ(curl.readAllStandardOutput(), "OK");
}

TEST(CallerHttpListenerPortTest, APortInUseFailsToStartAndALaterStartWorks) {
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    TCallerHttpListener listener;
    QString error;
    EXPECT_FALSE(listener.Start("127.0.0.1", holder.serverPort(), error));
    EXPECT_FALSE(error.isEmpty());
    // Read before close, since a closed QTcpServer reports port 0.
    const int port = holder.serverPort();
    holder.close();
    // The same object is used again, so a failed Start must leave it able to start.
    EXPECT_TRUE(listener.Start("127.0.0.1", port, error)) << error.toStdString();
    EXPECT_EQ(CurlGet(QString("http://127.0.0.1:%1/other").arg(port)).Status, 200);
}

TEST(CallerHttpListenerPortTest, ListensOnLoopbackOnlyByDefaultAddress) {
    TCallerHttpListener listener;
    QString error;
    ASSERT_TRUE(listener.Start("127.0.0.1", 0, error));
    // Another loopback address is a different address: nothing listens there.
    const TCurlReply reply = CurlGet(QString("http://127.0.0.2:%1/userinfo?tel=1").arg(listener.Port()));
    // Status 0 means that no HTTP response came at all.
    EXPECT_EQ(reply.Status, 0);
}

}  // namespace
