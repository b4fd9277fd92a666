/*
 * Sends datagrams to a TCallerUdpListener and checks which numbers it reports and whose datagrams
 * it accepts. Start picks the record type and the call centre's address, and each accepted
 * datagram adds one entry to numbers through the Number callback. Send binds its socket to a
 * chosen local address, which decides the sender the listener sees. To change type or call centre,
 * a test stops the listener, clears numbers and starts it again.
 */
#include "CallerUdpListener.h"
#include "ListenerWait.h"
#include "Log.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <QNetworkInterface>
#include <QUdpSocket>

namespace {

// An IPv4 address of this machine that is not loopback (null when there is none).
QHostAddress OwnOutsideAddress() {
    for (const QHostAddress& address : QNetworkInterface::allAddresses())
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback()) return address;
    // A null address makes the sender test skip itself.
    return {};
}

class CallerUdpListenerTest : public ::testing::Test {
protected:
    // Number is set before the listener starts, so that no datagram is missed. Port 0 takes a free
    // port, which Send asks the listener for.
    void Start(int type, const QHostAddress& callCentre = {}) {
        listener.Number = [this](const QByteArray& number) { numbers << number; };
        QString error;
        ASSERT_TRUE(listener.Start(0, type, callCentre, error)) << error.toStdString();
    }
    // Sends from a socket bound to the given address, to the listener at the target address.
    void Send(const QByteArray& datagram, const QHostAddress& from = QHostAddress::LocalHost,
              const QHostAddress& to = QHostAddress::LocalHost) {
        QUdpSocket sender;
        // The bound address becomes the sender of the datagram; port 0 leaves the sending port to
        // the system.
        ASSERT_TRUE(sender.bind(from, 0));
        ASSERT_EQ(sender.writeDatagram(datagram, to, listener.Port()), datagram.size());
    }

    TCallerUdpListener listener;
    QList<QByteArray> numbers;
};

// Three leading bytes, the field, then "z" up to size. Record("13800138000", 127) is 3 + 11 bytes
// and 113 times "z". A field already longer than size is not cut.
QByteArray Record(const QByteArray& field, int size) {
    QByteArray data = "\x01\x02\x03" + field;
    if (data.size() < size) data.append(size - data.size(), 'z');
    return data;
}

TEST_F(CallerUdpListenerTest, RecordsOfEitherTypeGiveTheirNumbersInArrivalOrder) {
    Start(2);
    Send(Record("13912345678|abcdefgh", 200));
    Send(Record("13800138000", 127));
    // The literal is split after the third byte, otherwise the digits that follow would be read as
    // part of the hex escape.
    Send(
        "\x01\x02\x03"
        "021555|");
    Send("");
    ASSERT_TRUE(WaitUntil([&] { return numbers.size() == 4; }));
    // The number starts after three bytes and ends at "|", or after 20 characters when there is
    // none: 11 digits and 9 times "z". A short record gives what it has, and an empty datagram
    // still reports an empty number.
    EXPECT_EQ(numbers, (QList<QByteArray>{"13912345678", "13800138000zzzzzzzzz", "021555", ""}));

    listener.Stop();
    numbers.clear();
    Start(1);
    // 14 is the whole length, 3 leading bytes and 11 digits, so this record ends right after its
    // number without a "|".
    Send(
        QByteArray("\x01\x02\x03"
                   "13600000000",
                   14));
    Send(Record("13700000000|", 47));
    ASSERT_TRUE(WaitUntil([&] { return numbers.size() == 2; }));
    EXPECT_EQ(numbers, (QList<QByteArray>{"13600000000", "13700000000"}));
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
    // Sent last, so once it is heard the two refused datagrams have had their turn, and the list
    // shows that they added nothing.
    Send(Record("222|", 127), QHostAddress::LocalHost, QHostAddress::LocalHost);
    ASSERT_TRUE(WaitUntil([&] { return !numbers.isEmpty(); }));
    EXPECT_EQ(numbers, QList<QByteArray>{"222"});
    const QByteArray logged = folder.Read("session.log");
    // Two datagrams from the same sender were refused, but the log names that sender just once.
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

}  // namespace
