#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSet>

#include <functional>

class QUdpSocket;
class TLog;

// The call-centre program's UDP listener: each datagram is a fixed record with the caller number. Only
// datagrams from 127.0.0.1, ::1 or the configured call-centre host are taken (not from other 127.x
// addresses, which any local account can send from); others are dropped and logged once per sender. The
// port is bound exclusively.
class TCallerUdpListener : public QObject {
    Q_OBJECT
public:
    explicit TCallerUdpListener(QObject* parent = nullptr);

    // callCentre: the call-centre host's address (empty: loopback only, and the sockets bind 127.0.0.1 and
    // ::1). False with the reason in error when the port cannot be taken.
    bool Start(int port, int recordType, const QHostAddress& callCentre, QString& error);
    void Stop();
    int Port() const;
    void SetLog(TLog* log) { this->log = log; }

    // The number of each accepted datagram, on the owning thread.
    std::function<void(const QByteArray& number)> Number;

private:
    // False with the reason in error and its kind in failure.
    bool Bind(const QHostAddress& address, int port, QString& error, QAbstractSocket::SocketError& failure);
    void ReadDatagrams(QUdpSocket* socket);
    bool Accepted(const QHostAddress& sender);

    QList<QUdpSocket*> sockets;
    int recordType = 2;
    QHostAddress callCentre;
    QSet<QString> refusedLogged;
    TLog* log = nullptr;
};
