#include "callerid/integration/ListenerWait.h"
#include "console/base/Log.h"
#include "console/callerid/CallerUdpListener.h"
#include "support/PortSharer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <QNetworkInterface>
#include <QUdpSocket>

namespace {

// An IPv4 address of this machine that is not loopback (null when there is none).
QHostAddress OwnOutsideAddress() {
    for (const QHostAddress& address : QNetworkInterface::allAddresses())
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback()) return address;
    return {};
}

class CallerUdpListenerTest : public ::testing::Test {
protected:
    void Start(int type, const QHostAddress& callCentre = {}) {
        listener.Number = [this](const QByteArray& number) { numbers << number; };
        QString error;
        ASSERT_TRUE(listener.Start(0, type, callCentre, error)) << error.toStdString();
    }
    // Sends from a socket bound to the given address, to the listener at the target address.
    void Send(const QByteArray& datagram, const QHostAddress& from = QHostAddress::LocalHost,
              const QHostAddress& to = QHostAddress::LocalHost) {
        QUdpSocket sender;
        ASSERT_TRUE(sender.bind(from, 0));
        ASSERT_EQ(sender.writeDatagram(datagram, to, listener.Port()), datagram.size());
    }

    TCallerUdpListener listener;
    QList<QByteArray> numbers;
};

QByteArray Record(const QByteArray& field, int size) {
    QByteArray data = "\x01\x02\x03" + field;
    if (data.size() < size) data.append(size - data.size(), 'z');
    return data;
}

TEST_F(CallerUdpListenerTest, RecordsOfEitherTypeGiveTheirNumbersInArrivalOrder) {
    Start(2);
    Send(Record("13912345678|abcdefgh", 200));
    Send(Record("13800138000", 127));
    Send(
        "\x01\x02\x03"
        "021555|");
    Send("");
    ASSERT_TRUE(WaitUntil([&] { return numbers.size() == 4; }));
    EXPECT_EQ(numbers, (QList<QByteArray>{"13912345678", "13800138000zzzzzzzzz", "021555", ""}));

    listener.Stop();
    numbers.clear();
    Start(1);
    Send(
        QByteArray("\x01\x02\x03"
                   "13600000000",
                   14));
    Send(Record("13700000000|", 47));
    ASSERT_TRUE(WaitUntil([&] { return numbers.size() == 2; }));
    EXPECT_EQ(numbers, (QList<QByteArray>{"13600000000", "13700000000"}));
}

// Any local account can send from any 127.x address, but only a program of the agent's own setting sends
// from 127.0.0.1 or ::1.
TEST_F(CallerUdpListenerTest, OfTheLoopbackSendersOnly127001AndColonColon1AreHeard) {
    TTempClientFolder folder;
    TLog log(folder.File("session.log"));
    listener.SetLog(&log);
    Start(2);
    const bool ipv6 = QUdpSocket().bind(QHostAddress::LocalHostIPv6, 0);
    const struct {
        const char* From;
        const char* To;
        bool Heard;
    } cases[] = {
        {"127.0.0.1", "127.0.0.1", true},        {"::1", "::1", true},
        {"127.0.0.2", "127.0.0.1", false},       {"127.1.2.3", "127.0.0.1", false},
        {"127.255.255.254", "127.0.0.1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.From);
        if (QHostAddress(c.From).protocol() == QAbstractSocket::IPv6Protocol && !ipv6) continue;
        numbers.clear();
        const QByteArray number = QByteArray(c.From).replace('.', "").replace(':', "9");
        Send(Record(number + "|", 127), QHostAddress(c.From), QHostAddress(c.To));
        // A datagram from 127.0.0.1 after it: once that is heard, the one before has been read too.
        Send(Record("end|", 127));
        ASSERT_TRUE(WaitUntil([&] { return numbers.contains("end"); }));
        EXPECT_EQ(numbers.contains(number), c.Heard);
        log.Flush();
        EXPECT_EQ(folder.Read("session.log").contains(QByteArray(c.From) + " refused"), !c.Heard);
    }
}

TEST_F(CallerUdpListenerTest, ABurstIsReadWholeTurnByTurn) {
    Start(2);
    QUdpSocket sender;
    ASSERT_TRUE(sender.bind(QHostAddress::LocalHost, 0));
    // Fewer than the socket buffer holds (the system drops the rest), more than two turns read.
    for (int i = 0; i < 150; ++i) {
        const QByteArray datagram = Record(QByteArray::number(i) + "|", 127);
        ASSERT_EQ(sender.writeDatagram(datagram, QHostAddress::LocalHost, listener.Port()), datagram.size());
    }
    ASSERT_TRUE(WaitUntil([&] { return numbers.size() == 150; })) << numbers.size();
    EXPECT_EQ(numbers.first(), "0");
    EXPECT_EQ(numbers.last(), "149");
}

TEST_F(CallerUdpListenerTest, OnlyLoopbackAndTheCallCentreAreHeard) {
    const QHostAddress outside = OwnOutsideAddress();
    if (outside.isNull()) GTEST_SKIP() << "this machine has no address besides loopback";
    TTempClientFolder folder;
    TLog log(folder.File("session.log"));
    listener.SetLog(&log);

    // A call centre elsewhere: the listener takes datagrams from every interface but keeps only its own.
    Start(2, QHostAddress("192.0.2.7"));
    Send(Record("111|", 127), outside, outside);
    Send(Record("112|", 127), outside, outside);
    Send(Record("222|", 127), QHostAddress::LocalHost, QHostAddress::LocalHost);
    ASSERT_TRUE(WaitUntil([&] { return !numbers.isEmpty(); }));
    EXPECT_EQ(numbers, QList<QByteArray>{"222"});
    log.Flush();
    const QByteArray logged = folder.Read("session.log");
    EXPECT_EQ(logged.count("refused"), 1) << logged.toStdString();
    EXPECT_TRUE(logged.contains(outside.toString().toLatin1()));

    // The same sender as the configured call centre is heard.
    listener.Stop();
    numbers.clear();
    Start(2, outside);
    Send(Record("333|", 127), outside, outside);
    ASSERT_TRUE(WaitUntil([&] { return !numbers.isEmpty(); }));
    EXPECT_EQ(numbers, QList<QByteArray>{"333"});
}

TEST(CallerUdpListenerPortTest, APortInUseFailsToStart) {
    QUdpSocket holder;
    ASSERT_TRUE(holder.bind(QHostAddress::LocalHost, 0));
    TCallerUdpListener listener;
    QString error;
    EXPECT_FALSE(listener.Start(holder.localPort(), 2, {}, error));
    EXPECT_FALSE(error.isEmpty());
}

// No port sharing either way, on either loopback address: datagrams would reach only one of the sharers.
TEST(CallerUdpListenerPortTest, ThePortIsNeverShared) {
    const bool ipv6 = QUdpSocket().bind(QHostAddress::LocalHostIPv6, 0);
    for (const char* address : {"127.0.0.1", "0.0.0.0", "::1"}) {
        if (QByteArray(address) == "::1" && !ipv6) continue;
        SCOPED_TRACE(address);
        TPortSharer sharer(TPortSharer::Udp, address, 0);
        ASSERT_TRUE(sharer.Bound());
        TCallerUdpListener listener;
        QString error;
        EXPECT_FALSE(listener.Start(sharer.Port(), 2, {}, error));
        EXPECT_EQ(listener.Port(), 0);
    }

    TCallerUdpListener listener;
    QString error;
    ASSERT_TRUE(listener.Start(0, 2, {}, error)) << error.toStdString();
    EXPECT_FALSE(TPortSharer(TPortSharer::Udp, "127.0.0.1", listener.Port()).Bound());
    if (ipv6) EXPECT_FALSE(TPortSharer(TPortSharer::Udp, "::1", listener.Port()).Bound());
}

}  // namespace
