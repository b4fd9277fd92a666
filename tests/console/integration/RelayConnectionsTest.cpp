#include "RelayFixture.h"

#include <QFile>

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

// Each relay connects anew, which closes the connection kept before, so relays never pile up idle
// connections at the server.
TEST_F(RelayFixture, EveryRelayClosesTheConnectionKeptBefore) {
    ASSERT_GT(testbed.Port(), 0);
    QByteArray message;
    ASSERT_TRUE(session->Login("demo", "demo", message)) << message.toStdString();
    EXPECT_LE(OpenConnectionsOfServer(testbed.Port()), 1) << "the session's kept connection";
    for (int i = 0; i < 6; ++i) {
        EXPECT_FALSE(Relay("AV:PEKSHA/+", 2, 1, "").isEmpty());
        EXPECT_LE(OpenConnectionsOfServer(testbed.Port()), 1) << "after relay " << i + 1;
    }
}
