#pragma once

#include "chat/Wire.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>

#include <memory>

class QTcpServer;
class QTcpSocket;
class QTimer;

// An agent account of the stand-in messaging server. Texts are GBK.
struct TChatAgent {
    QByteArray Id, Password, Prefix, Name;
    QList<QPair<QByteArray, QByteArray>> Friends;  // group, friend id
    int Status = 9;
    bool AcceptNotice = false;
    // A bot is on line without a client: it answers every message and may greet agents who sign in.
    bool Bot = false;
    QByteArray Greeting;
};

// The stand-in messaging server: checks sign-ins, keeps presence and friend lists, relays messages, and
// on command sends notices, friend requests and raw text, refuses a sign-in, drops a connection, and
// splits packets over several writes with a silence between them or holds them to write them joined.
class TChatServer : public QObject {
    Q_OBJECT
public:
    explicit TChatServer(QList<TChatAgent> agents);
    ~TChatServer() override;

    bool Listen(const QByteArray& address, int port);
    int Port() const;
    // One control line (UTF-8); the answer is "ok" or "error <why>".
    QByteArray Command(const QByteArray& line);

private:
    struct TConnection {
        QTcpSocket* Socket = nullptr;
        Wire::TPacketCutter Cutter;
        QByteArray UserKey;  // the signed-in agent, lower case
        QList<QByteArray> Held;
        QList<QByteArray> Pieces;
        QTimer* PieceTimer = nullptr;
    };

    void Accept();
    void Read(TConnection* c);
    void Closed(TConnection* c);
    void Handle(TConnection* c, const QByteArray& packet);
    void Login(TConnection* c, const QByteArray& packet);
    void Relay(TChatAgent& from, const QByteArray& target, const QByteArray& text, const QByteArray& face);
    void SendTo(TConnection* c, const QByteArray& packet);
    void Write(TConnection* c, const QByteArray& bytes);
    void SendToAgent(const QByteArray& id, const QByteArray& packet);
    void BotAnswer(TChatAgent& bot, const QByteArray& to, const QByteArray& text);
    QByteArray FriendList(const TChatAgent& agent) const;
    TChatAgent* Agent(const QByteArray& id);
    TConnection* Online(const QByteArray& id);
    static QByteArray Msg(const QByteArray& from, const QByteArray& to, const QByteArray& text,
                          const QByteArray& face);

    QTcpServer* server;
    QMap<QByteArray, TChatAgent> agents;  // by lower-case id
    QList<TConnection*> connections;
    QMap<QByteArray, QByteArray> refusals;  // lower-case id -> reason for its next sign-in
    int splitBytes = 0;
    int pieceGapMs = 30;  // the silence between the pieces of a split packet
    bool hold = false;
};
