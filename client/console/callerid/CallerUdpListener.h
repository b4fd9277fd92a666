#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QSet>

#include <functional>

class QUdpSocket;
class TLog;

// The call-centre program's UDP listener: each datagram is a fixed record with the caller number. Only
// datagrams from loopback or the configured call-centre host are taken; others are dropped and logged
// once per sender.
class TCallerUdpListener : public QObject {
    Q_OBJECT
public:
    explicit TCallerUdpListener(QObject* parent = nullptr);

    // callCentre: the call-centre host's address (empty: loopback only, and the socket binds loopback).
    // False with the reason in error when the port cannot be taken.
    bool Start(int port, int recordType, const QHostAddress& callCentre, QString& error);
    void Stop();
    int Port() const;
    void SetLog(TLog* log) { this->log = log; }

    // The number of each accepted datagram, on the owning thread.
    std::function<void(const QByteArray& number)> Number;

private:
    void ReadDatagrams();
    bool Accepted(const QHostAddress& sender);

    QUdpSocket* socket = nullptr;
    int recordType = 2;
    QHostAddress callCentre;
    QSet<QString> refusedLogged;
    TLog* log = nullptr;
};
