#include "CallerUdpListener.h"

#include "CallerNotice.h"
#include "Log.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

#include <exception>

namespace {

// Longer datagrams are cut to the record anyway; this only bounds what is read.
constexpr qint64 kMaxDatagram = 512;
constexpr int kMaxLoggedSenders = 64;

}  // namespace

TCallerUdpListener::TCallerUdpListener(QObject* parent) : QObject(parent) {}

bool TCallerUdpListener::Start(int port, int type, const QHostAddress& host, QString& error) {
    Stop();
    recordType = type;
    callCentre = host;
    socket = new QUdpSocket(this);
    const QHostAddress bindTo = host.isNull() || host.isLoopback() ? QHostAddress(QHostAddress::LocalHost)
                                                                   : QHostAddress(QHostAddress::AnyIPv4);
    // Not shared: a port that another program holds must fail here, not split the datagrams.
    if (!socket->bind(bindTo, static_cast<quint16>(port), QAbstractSocket::DontShareAddress)) {
        error = socket->errorString();
        delete socket;
        socket = nullptr;
        return false;
    }
    connect(socket, &QUdpSocket::readyRead, this, &TCallerUdpListener::ReadDatagrams);
    return true;
}

void TCallerUdpListener::Stop() {
    delete socket;
    socket = nullptr;
}

int TCallerUdpListener::Port() const {
    return socket ? socket->localPort() : 0;
}

bool TCallerUdpListener::Accepted(const QHostAddress& sender) {
    if (sender.isLoopback()) return true;
    if (!callCentre.isNull() && sender.isEqual(callCentre, QHostAddress::ConvertV4MappedToIPv4)) return true;
    const QString who = sender.toString();
    if (log && refusedLogged.size() < kMaxLoggedSenders && !refusedLogged.contains(who)) {
        refusedLogged.insert(who);
        log->WriteLine("caller-ID datagram from " + who.toLatin1() + " refused");
    }
    return false;
}

void TCallerUdpListener::ReadDatagrams() {
    while (socket && socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket->receiveDatagram(kMaxDatagram);
        if (!datagram.isValid() || !Accepted(datagram.senderAddress())) continue;
        try {
            if (Number) Number(CallerNumberFromDatagram(datagram.data(), recordType));
        } catch (const std::exception&) {
            // A datagram that cannot be handled is dropped; the next one is read as usual.
        }
    }
}
