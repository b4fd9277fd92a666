/*
 * Drives a real TCallerHttpListener on a loopback port with curl, Qt sockets and raw sockets, and
 * checks both the replies on the wire and the calls made to its two handlers. The fixture's
 * handlers append to a shared list and report success at once; a test that needs a late or a
 * refused answer puts its own UserInfo handler in place. The listener hands its work to the test's
 * thread, so a wait for a reply has to keep the event loop turning. The tests outside the fixture
 * start their own listeners to check port use and the bound address.
 */
#include "callerid/integration/ListenerWait.h"
#include "console/base/Gbk.h"
#include "console/callerid/CallerHttpListener.h"
#include "console/callerid/CallerNotice.h"
#include "support/PortSharer.h"
#include "support/SlowHttpClients.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class CallerHttpListenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both handlers are in place before Start, so no request can arrive while one is missing.
        listener.UserInfo = [this](const QByteArray& number, const TCallerHttpListener::TDone& done) {
            calls << "userinfo " + number;
            done(true);
        };
        listener.CallerId = [this](const QByteArray& number, const TCallerHttpListener::TDone& done) {
            calls << "callerid " + number;
            done(true);
        };
        QString error;
        // Port 0 lets the system choose a free port, which Port() then reports. A failure here is
        // fatal, so the test body does not run without a listener.
        ASSERT_TRUE(listener.Start("127.0.0.1", 0, error)) << error.toStdString();
    }
    // The target brings its own leading slash. It is filled in last, so a percent escape in it, as
    // in 139%7C1, is not taken for a place marker.
    QString Url(const QString& target) const {
        return QString("http://127.0.0.1:%1%2").arg(listener.Port()).arg(target);
    }

    TCallerHttpListener listener;
    // One entry for each handler call: the handler's word, a space, then the number as the handler
    // got it. An empty number leaves the trailing space.
    QList<QByteArray> calls;
};

// Each row fixes the reply and the exact handler calls. The escape in 139%7C1 is decoded to 139|1
// before the handler sees it, a missing tel gives a call with an empty number, and an unknown path
// gets an empty 200 without a call. A number one digit over kMaxCallerNumberLength is refused with
// 400 before any handler runs.
TEST_F(CallerHttpListenerTest, PathsAndParametersIgnoreCaseAndRepliesAreGbkText) {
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
        // The rows share one fixture, so the calls of the row before have to go first.
        calls.clear();
        const TCurlReply reply = CurlGet(Url(QString::fromLatin1(c.Target)));
        EXPECT_EQ(reply.Status, c.Status);
        EXPECT_EQ(reply.Body, c.Body);
        // This covers the unknown paths too: their body is empty, yet the reply still names the
        // GBK type.
        if (c.Status == 200) EXPECT_EQ(reply.ContentType, "text/plain; charset=GBK");
        EXPECT_EQ(calls, c.Calls);
    }
}

TEST_F(CallerHttpListenerTest, MalformedAndOversizedRequestsAreRefusedAndTheListenerGoesOn) {
    // In turn: no valid request line, a header line over 20000 bytes, and a request target over
    // 20000 bytes.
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
        // The bytes are read before the state is checked, so a reply that arrives together with
        // the close is still kept. The wait's result is not needed, because the status check below
        // fails on an empty reply.
        WaitUntil([&] {
            reply += socket.readAll();
            return reply.contains("\r\n\r\n") || socket.state() != QAbstractSocket::ConnectedState;
        });
        const QByteArray status = reply.left(reply.indexOf("\r\n"));
        // Any 4xx code will do; the test does not fix which one belongs to which request.
        EXPECT_TRUE(status.startsWith("HTTP/1.1 4")) << status.toStdString();
    }
    // The oversized requests do name /userinfo with a tel, so an empty list shows they were
    // refused before the handler.
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(CurlGet(Url("/userinfo?tel=5")).Body, "OK");
    EXPECT_EQ(calls, QList<QByteArray>{"userinfo 5"});
}

TEST_F(CallerHttpListenerTest, TheReplyWaitsForTheHandlerAndStoppingAnswersWaitingRequests) {
    TCallerHttpListener::TDone pending;
    // Stores the callback instead of calling it, which leaves the request open until the test
    // decides.
    listener.UserInfo = [&](const QByteArray&, const TCallerHttpListener::TDone& done) { pending = done; };
    QProcess curl;
    // The time limit makes curl end by itself if no reply ever comes.
    curl.start("curl", {"-s", "--max-time", "60", Url("/userinfo?tel=7")});
    ASSERT_TRUE(WaitUntil([&] { return bool(pending); }));
    // Handed over but not done: no reply yet.
    EXPECT_EQ(curl.state(), QProcess::Running);
    pending(true);
    ASSERT_TRUE(WaitUntil([&] { return curl.state() == QProcess::NotRunning; }));
    EXPECT_EQ(curl.readAllStandardOutput(), "OK");

    // Without this the next wait would pass at once on the first request's callback.
    pending = nullptr;
    curl.start("curl", {"-s", "--max-time", "60", Url("/userinfo?tel=8")});
    ASSERT_TRUE(WaitUntil([&] { return bool(pending); }));
    // The second callback is never called, so the OK that curl prints can only come from Stop.
    listener.Stop();
    ASSERT_TRUE(WaitUntil([&] { return curl.state() == QProcess::NotRunning; }));
    EXPECT_EQ(curl.readAllStandardOutput(), "OK");
}

// A handler that reports false turns the reply into a 503 with an empty body. The single entry in
// calls shows that the request was handed over once and not tried again.
TEST_F(CallerHttpListenerTest, ARequestTheDeskCannotTakeIsAnsweredServiceUnavailable) {
    listener.UserInfo = [this](const QByteArray& number, const TCallerHttpListener::TDone& done) {
        calls << "refused " + number;
        done(false);
    };
    const TCurlReply reply = CurlGet(Url("/userinfo?tel=9"));
    EXPECT_EQ(reply.Status, 503);
    EXPECT_EQ(reply.Body, "");
    EXPECT_EQ(calls, QList<QByteArray>{"refused 9"});
}

TEST_F(CallerHttpListenerTest, AClientThatEndsItsSendingSideAfterTheRequestStillGetsTheReply) {
    // A plain socket is used so that the sending side can be shut down alone. The blocking connect
    // does not hang this thread, since the kernel completes the handshake for a listening socket
    // before the program accepts it.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(listener.Port()));
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const QByteArray request = "GET /userinfo?tel=6 HTTP/1.0\r\n\r\n";
    ASSERT_EQ(::send(fd, request.constData(), request.size(), MSG_NOSIGNAL), request.size());
    ::shutdown(fd, SHUT_WR);
    QByteArray reply;
    bool ended = false;
    WaitUntil([&] {
        pollfd readable{fd, POLLIN, 0};
        char chunk[1024];
        // A zero timeout only looks whether data is there. Blocking here would stop the event loop
        // that the reply depends on.
        if (::poll(&readable, 1, 0) > 0) {
            const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
            if (got > 0) reply.append(chunk, got);
            // Zero means the listener closed the connection and a negative value means an error;
            // either ends the wait. The reply is therefore collected up to the close, which lets
            // the check below compare its very end.
            ended = got <= 0;
        }
        return ended;
    });
    ::close(fd);
    EXPECT_TRUE(reply.startsWith("HTTP/1.1 200 OK\r\n")) << reply.toStdString();
    EXPECT_TRUE(reply.endsWith("\r\n\r\nOK")) << reply.toStdString();
    EXPECT_EQ(calls, QList<QByteArray>{"userinfo 6"});
}

// Slow and idle clients of any local account hold no worker: a request is answered while they stay, and
// the listener closes each of them, once its request is overdue or to make room when there are more than
// it keeps.
TEST_F(CallerHttpListenerTest, SlowAndIdleClientsNeitherStarveARequestNorKeepTheirConnections) {
    const struct {
        int Trickling;
        int Idle;
    } cases[] = {{50, 100}, {50, 250}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Trickling) + " trickling, " + std::to_string(c.Idle) + " idle");
        calls.clear();
        TSlowHttpClients attack(listener.Port(), c.Trickling, c.Idle);
        // The listener may close some clients before all have connected, so waiting for the full
        // number open could fail. One closed client is enough to show that its limit has been
        // reached.
        ASSERT_TRUE(WaitUntil([&] { return attack.Open() >= c.Idle || attack.ClosedByListener() > 0; }));
        const TCurlReply reply = CurlGet(Url("/userinfo?tel=13800138000"));
        // A reply that came only after the clients had ended would prove nothing, so they must
        // still be running here.
        EXPECT_TRUE(attack.Running()) << "answered only after the slow clients gave up";
        EXPECT_EQ(reply.Body, "OK");
        EXPECT_EQ(calls, QList<QByteArray>{"userinfo 13800138000"});
        // Trickling and idle clients both count: 50 + 100 makes 150 closed in the first row, 50 +
        // 250 makes 300 in the second.
        ASSERT_TRUE(WaitUntil([&] { return attack.ClosedByListener() >= c.Trickling + c.Idle; }));
        EXPECT_TRUE(attack.Running());
    }
}

TEST_F(CallerHttpListenerTest, StoppingWaitsOnNoClient) {
    TSlowHttpClients attack(listener.Port(), 8, 8);
    ASSERT_TRUE(WaitUntil([&] { return attack.Open() == 16; }));
    // Kept from before Stop, because the check at the end must bind the very port the listener
    // held.
    const int port = listener.Port();
    listener.Stop();
    EXPECT_TRUE(attack.Running()) << "stopped only after the slow clients gave up";
    attack.Stop();
    QTcpServer again;
    EXPECT_TRUE(again.listen(QHostAddress::LocalHost, port));
}

TEST(CallerHttpListenerPortTest, APortInUseFailsToStartAndALaterStartWorks) {
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    TCallerHttpListener listener;
    QString error;
    EXPECT_FALSE(listener.Start("127.0.0.1", holder.serverPort(), error));
    // The error text has to name the port, so the user can tell which one is taken.
    EXPECT_TRUE(error.contains(QString::number(holder.serverPort()))) << error.toStdString();
    const int port = holder.serverPort();
    holder.close();
    // The same object is started again, so a failed Start must leave nothing behind that blocks
    // the next one.
    EXPECT_TRUE(listener.Start("127.0.0.1", port, error)) << error.toStdString();
    EXPECT_EQ(CurlGet(QString("http://127.0.0.1:%1/other").arg(port)).Status, 200);
}

// No port sharing either way: a program that shares its port keeps the listener out, and a running
// listener keeps such a program out (or a second desk: a request would reach either).
TEST(CallerHttpListenerPortTest, ThePortIsNeverShared) {
    for (const char* address : {"127.0.0.1", "0.0.0.0"}) {
        SCOPED_TRACE(address);
        TPortSharer sharer(TPortSharer::Tcp, address, 0);
        ASSERT_TRUE(sharer.Bound());
        TCallerHttpListener listener;
        QString error;
        EXPECT_FALSE(listener.Start("127.0.0.1", sharer.Port(), error));
    }

    TCallerHttpListener listener;
    QString error;
    ASSERT_TRUE(listener.Start("127.0.0.1", 0, error)) << error.toStdString();
    EXPECT_FALSE(TPortSharer(TPortSharer::Tcp, "127.0.0.1", listener.Port()).Bound());
    TCallerHttpListener second;
    EXPECT_FALSE(second.Start("127.0.0.1", listener.Port(), error));
    // The first listener must still answer after both attempts on its port.
    EXPECT_EQ(CurlGet(QString("http://127.0.0.1:%1/other").arg(listener.Port())).Status, 200);
}

TEST(CallerHttpListenerPortTest, ListensOnLoopbackOnlyByDefaultAddress) {
    TCallerHttpListener listener;
    QString error;
    ASSERT_TRUE(listener.Start("127.0.0.1", 0, error));
    // Another loopback address is a different address: nothing listens there.
    const TCurlReply reply = CurlGet(QString("http://127.0.0.2:%1/userinfo?tel=1").arg(listener.Port()));
    // curl prints 000 as the code when it gets no HTTP reply, and CurlGet turns that into 0.
    EXPECT_EQ(reply.Status, 0);
}

}  // namespace
