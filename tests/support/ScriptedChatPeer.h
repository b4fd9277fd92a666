#pragma once

#include <QByteArray>
#include <QList>

#include <memory>

class QTcpServer;
class QTcpSocket;

// A messaging server played by the test itself, for what the stand-in server cannot be made to do: it
// listens on a free loopback port and writes exactly the bytes the test gives, with the pauses the test
// asks for, so a client can be shown split packets, long silences inside a packet, stray bytes and a
// connection that ends in the middle of a packet. Runs on the test's thread.
class TScriptedChatPeer {
public:
    TScriptedChatPeer();
    ~TScriptedChatPeer();

    int Port() const;
    // Waits for the client's next connection; it becomes the one written to.
    bool WaitForConnection();
    // Waits until the current connection has sent text (anywhere in all it sent).
    bool WaitForReceived(const QByteArray& text);
    QByteArray Received() const;
    // Writes the bytes and hands them to the system before returning.
    void Write(const QByteArray& bytes);
    // Writes the pieces one after the other with a silence of pauseMs between them, while the client's
    // events run.
    void WriteWithPauses(const QList<QByteArray>& pieces, int pauseMs);
    // Waits until the client has closed the current connection.
    bool WaitForClose();
    // Closes the current connection from the server's side.
    void Close();
    int Connections() const { return connections; }

private:
    std::unique_ptr<QTcpServer> server;
    QList<QTcpSocket*> pending;
    QTcpSocket* socket = nullptr;
    QByteArray received;
    bool closed = false;
    int connections = 0;
};

// Runs the event loop for ms: a silence on the wire that a scripted peer keeps.
void KeepSilence(int ms);
