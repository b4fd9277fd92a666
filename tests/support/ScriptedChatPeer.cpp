/*
 * Plays the server end of a connection on the test's own thread, running Qt events while it waits.
 * The listener queues accepted sockets in pending, and WaitForConnection makes the oldest one
 * current; Write and Close do nothing before that.
 */
#include "support/ScriptedChatPeer.h"

#include "support/Chatbed.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

void KeepSilence(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TScriptedChatPeer::TScriptedChatPeer() : server(std::make_unique<QTcpServer>()) {
    server->listen(QHostAddress::LocalHost, 0);
    QObject::connect(server.get(), &QTcpServer::newConnection, server.get(), [this] {
        while (QTcpSocket* next = server->nextPendingConnection()) pending.append(next);
    });
}

TScriptedChatPeer::~TScriptedChatPeer() {
    if (socket) socket->abort();
}

int TScriptedChatPeer::Port() const {
    return server->serverPort();
}

bool TScriptedChatPeer::WaitForConnection() {
    if (!WaitUntil([this] { return !pending.isEmpty(); })) return false;
    if (socket) socket->abort();
    socket = pending.takeFirst();
    received.clear();
    // Reset after the abort above, whose disconnected signal still matches the old socket and sets
    // closed.
    closed = false;
    ++connections;
    // Each handler remembers its own socket, so late signals of a replaced connection leave
    // received and closed alone.
    QTcpSocket* current = socket;
    QObject::connect(socket, &QTcpSocket::readyRead, server.get(), [this, current] {
        if (current == socket) received += socket->readAll();
    });
    QObject::connect(socket, &QTcpSocket::disconnected, server.get(), [this, current] {
        if (current == socket) closed = true;
    });
    // Fetches bytes that came before readyRead was connected and might raise no further signal.
    received += socket->readAll();
    return true;
}

bool TScriptedChatPeer::WaitForReceived(const QByteArray& text) {
    return WaitUntil([&] { return received.contains(text); });
}

QByteArray TScriptedChatPeer::Received() const {
    return received;
}

void TScriptedChatPeer::Write(const QByteArray& bytes) {
    if (!socket) return;
    socket->write(bytes);
    while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(5000)) {
    }
}

void TScriptedChatPeer::WriteWithPauses(const QList<QByteArray>& pieces, int pauseMs) {
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        // Pauses lie between pieces: three pieces give two.
        if (i > 0) KeepSilence(pauseMs);
        Write(pieces[i]);
    }
}

bool TScriptedChatPeer::WaitForClose() {
    return WaitUntil([this] { return closed; });
}

void TScriptedChatPeer::Close() {
    if (socket) socket->disconnectFromHost();
}
