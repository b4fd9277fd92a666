#include "console/callerid/CallerUdpListener.h"

#include "console/base/Log.h"
#include "console/callerid/CallerNotice.h"

#include <QMetaObject>
#include <QNetworkDatagram>
#include <QPointer>
#include <QUdpSocket>

#include <exception>

namespace {

// Longer datagrams are cut to the record anyway; this only bounds what is read.
constexpr qint64 kMaxDatagram = 512;
constexpr int kMaxLoggedSenders = 64;
constexpr int kDatagramsPerTurn = 64;

// 127.0.0.1 (also as ::ffff:127.0.0.1) or ::1.
bool IsOwnLoopback(const QHostAddress& sender) {
    if (sender == QHostAddress(QHostAddress::LocalHostIPv6)) return true;
    bool v4 = false;
    const quint32 address = sender.toIPv4Address(&v4);
    return v4 && address == QHostAddress(QHostAddress::LocalHost).toIPv4Address();
}

}  // namespace

TCallerUdpListener::TCallerUdpListener(QObject* parent) : QObject(parent) {}

bool TCallerUdpListener::Start(int port, int type, const QHostAddress& host, QString& error) {
    Stop();
    recordType = type;
    callCentre = host;
    QAbstractSocket::SocketError failure = QAbstractSocket::UnknownSocketError;
    // A call centre elsewhere: every interface listens, and the sender decides.
    const bool loopbackOnly = host.isNull() || host.isLoopback();
    if (!Bind(loopbackOnly ? QHostAddress::LocalHost : QHostAddress::Any, port, error, failure)) {
        Stop();
        return false;
    }
    // ::1 on the same port, where the machine has it; a port taken there is taken.
    QString v6Error;
    if (loopbackOnly && !Bind(QHostAddress::LocalHostIPv6, Port(), v6Error, failure) &&
        failure == QAbstractSocket::AddressInUseError) {
        error = v6Error;
        Stop();
        return false;
    }
    return true;
}

bool TCallerUdpListener::Bind(const QHostAddress& address, int port, QString& error,
                              QAbstractSocket::SocketError& failure) {
    auto* socket = new QUdpSocket(this);
    // Not shared: a port that another program holds must fail here, not split the datagrams.
    if (!socket->bind(address, static_cast<quint16>(port), QAbstractSocket::DontShareAddress)) {
        error = socket->errorString();
        failure = socket->error();
        delete socket;
        return false;
    }
    connect(socket, &QUdpSocket::readyRead, this, [this, socket] { ReadDatagrams(socket); });
    sockets.append(socket);
    return true;
}

void TCallerUdpListener::Stop() {
    qDeleteAll(sockets);
    sockets.clear();
}

int TCallerUdpListener::Port() const {
    return sockets.isEmpty() ? 0 : sockets.first()->localPort();
}

bool TCallerUdpListener::Accepted(const QHostAddress& sender) {
    if (IsOwnLoopback(sender)) return true;
    if (!callCentre.isNull() && sender.isEqual(callCentre, QHostAddress::ConvertV4MappedToIPv4)) return true;
    const QString who = sender.toString();
    if (log && refusedLogged.size() < kMaxLoggedSenders && !refusedLogged.contains(who)) {
        refusedLogged.insert(who);
        log->WriteLine("caller-ID datagram from " + who.toLatin1() + " refused");
    }
    return false;
}

void TCallerUdpListener::ReadDatagrams(QUdpSocket* socket) {
    // A turn reads a bounded batch; the socket does not announce what is left, so the next turn is asked
    // for here, behind whatever else waits (a flood must not keep the window from its other work).
    for (int i = 0; i < kDatagramsPerTurn; ++i) {
        if (!sockets.contains(socket) || !socket->hasPendingDatagrams()) return;
        const QNetworkDatagram datagram = socket->receiveDatagram(kMaxDatagram);
        if (!datagram.isValid() || !Accepted(datagram.senderAddress())) continue;
        try {
            if (Number) Number(CallerNumberFromDatagram(datagram.data(), recordType));
        } catch (const std::exception&) {
            // A datagram that cannot be handled is dropped; the next one is read as usual.
        }
    }
    QMetaObject::invokeMethod(
        this,
        [this, next = QPointer<QUdpSocket>(socket)] {
            if (next) ReadDatagrams(next);
        },
        Qt::QueuedConnection);
}
