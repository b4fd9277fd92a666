#include "console/integration/RelayFixture.h"

#include <QFile>
#include <QThread>

namespace {

// Open (established) TCP connections whose local port is port: the server's ends of its connections, read
// from the system's tables.
int OpenConnectionsOfServer(int port) {
    int open = 0;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(table);
        if (!file.open(QIODevice::ReadOnly)) continue;
        file.readLine();  // the heading
        for (QByteArray line = file.readLine(); !line.isEmpty(); line = file.readLine()) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() < 4) continue;
            const QByteArray local = fields[1];
            bool ok = false;
            const int localPort = local.mid(local.lastIndexOf(':') + 1).toInt(&ok, 16);
            constexpr char kEstablished[] = "01";
            if (ok && localPort == port && fields[3] == kEstablished) ++open;
        }
    }
    return open;
}

}  // namespace

// The server's end of a connection the client closed leaves the established state as the close arrives:
// waits a moment for it (far less than the server's own time-out for idle connections).
int OpenConnectionsSettled(int port, int expected) {
    int open = OpenConnectionsOfServer(port);
    for (int i = 0; i < 20 && open > expected; ++i) {
        QThread::msleep(5);
        open = OpenConnectionsOfServer(port);
    }
    return open;
}

// Each relay connects anew and closes its connection when it is done, so no idle connection stays at the
// server; a check code is still answered on the connection its request came on.
TEST_F(RelayFixture, EveryRelayClosesItsConnection) {
    ASSERT_GT(testbed.Port(), 0);
    QByteArray message;
    ASSERT_TRUE(session->Login("demo", "demo", message)) << message.toStdString();
    EXPECT_LE(OpenConnectionsOfServer(testbed.Port()), 1) << "the session's kept connection";
    for (int i = 0; i < 6; ++i) {
        EXPECT_FALSE(Relay("AV:PEKSHA/+", 2, 1, "").isEmpty());
        EXPECT_EQ(OpenConnectionsSettled(testbed.Port(), 0), 0) << "after relay " << i + 1;
    }
    // The session's other requests go on, on a new connection, with the cookies of the sign-in.
    EXPECT_FALSE(Relay("AV:PEKSHA/+", 2, 1, "").isEmpty());
    ASSERT_FALSE(session->SessionId.isEmpty());
    EXPECT_EQ(testbed.LastRequest().Header("Cookie"), "PHPSESSID=" + session->SessionId);
}
