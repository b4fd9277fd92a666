#pragma once

#include "chat/ChatUser.h"
#include "chat/ChatWindows.h"
#include "chat/FriendRequests.h"
#include "chat/FriendTree.h"
#include "chat/ImStreamReader.h"
#include "chat/Presence.h"

#include <QByteArray>
#include <QObject>

#include <deque>
#include <functional>
#include <memory>

class QTcpSocket;
class QTimer;

// The agent's side of the messaging server: one TCP connection that signs the agent in, keeps presence,
// sends and receives the protocol's packets and hands what arrives to the windows. Main thread only; the
// socket never blocks.
// What arrives is handled in short runs that give the window its turn between them, and no more is read
// from the connection while packets wait, so a flood from the server neither freezes the window nor fills
// memory: the server is held back by the connection instead. Within a run the message sound rings and the
// tray balloon shows once.
class TChatClient : public QObject {
    Q_OBJECT
public:
    static constexpr int kFriendListIntervalMs = 15000;
    // How long connecting and the server's answer to LOGIN may take together.
    static constexpr int kLoginTimeoutMs = 30000;
    // One run handles at most this many packets, for at most about kRunMs.
    static constexpr int kPacketsPerRun = 200;
    static constexpr int kRunMs = 20;
    // How much is read from the connection at a time, and held unread at most.
    static constexpr int kReadChunkBytes = 64 * 1024;

    TChatClient(const QByteArray& host, int port, TChatWindows windows = {});
    ~TChatClient();

    bool Logined = false;
    quint8 Status = Presence::Offline;
    std::unique_ptr<TChatUser> User;
    TFriendTree FriendTree;
    TChatWindows Windows;
    // The server refused the last sign-in; cleared when the agent connects again. Automatic reconnecting
    // waits for the agent while it is set.
    bool LoginRefused = false;

    // How long this client waits for the sign-in (kLoginTimeoutMs unless changed) before it gives up and
    // closes the connection, which leaves reconnecting to the main window's rule.
    int LoginTimeoutMs = kLoginTimeoutMs;

    // Opens the connection with a new own-user record; LOGIN follows as soon as it is up. A connection that
    // is open or being opened is closed first, so connecting always starts a new sign-in.
    void Connect(const QByteArray& userName, const QByteArray& password, bool acceptNotice);
    // Sends LOGOUT while signed in, and closes a connecting or connected socket.
    void Logout();
    // Closes the connection and forgets the friends, disables the chat tabs, shows offline.
    void ResetOffline();
    // True while a connection is being opened or is open.
    bool IsConnecting() const;

    void RequestFriendList();
    void AddFriend(const QByteArray& group, const QByteArray& friendId);
    void DelFriend(const QByteArray& friendId);
    void MoveFriend(const QByteArray& friendId, const QByteArray& group);
    void SetStatus(quint8 status);
    void SendMsg(const QByteArray& target, const QByteArray& text, const QByteArray& face);

    // The friend requests waiting for the agent's answer.
    const TFriendRequests& FriendRequests() const { return friendRequests; }
    // The agent's answer to a waiting request: accepting sends ADDFRIENDOK with the request's content,
    // declining sends nothing. False, and the request keeps waiting, when an acceptance cannot go out.
    bool AnswerFriendRequest(const QByteArray& asker, bool accept);

    // Handles one whole incoming packet; a packet cut short is logged and dropped.
    void HandleMessage(const QByteArray& packet);
    void LoadFriendList(const QByteArray& body);
    QByteArray FindFriendName(const QByteArray& id) const { return FriendTree.FindFriendName(id); }
    void FriendListTimer();
    // The agent clicked into a chat tab's input.
    void MsgEntered();

signals:
    // The client's events; each gets the client. Any number of windows and tests may listen.
    void OnLogined(TChatClient* sender);
    void OnLogouted(TChatClient* sender);
    // A message arrived for the agent.
    void OnMsged(TChatClient* sender);
    // The agent clicked into a chat tab's input.
    void OnMsgEntered(TChatClient* sender);

private:
    void SocketConnect();
    void SocketRead();
    void SocketDisconnect();
    void SocketError();
    void LoginTimedOut();
    // Handles waiting packets, reading more as they run out, until a run's share is used.
    void Run();
    void ScheduleRun();
    void Queue(const QList<QByteArray>& packets);
    void Read(qint64 maxBytes);
    void EndOfStream();
    // What was received but not yet handled once the connection is gone: texts for the agent are still
    // shown, the rest belonged to the connection.
    void KeepTextsOnly();
    void RingAndBalloon(const QByteArray& title, const QByteArray& text);
    void WriteLog(const QByteArray& line);
    void Send(const QByteArray& packet);
    void CloseConnection();
    void ShowOffline();
    void SetTrayIcon(int index);
    void HandleLoginReply(const QByteArray& reply);
    void HandleMsg(const QByteArray& user, const QByteArray& target, const QByteArray& text, int face);
    void AddFriendRequest(const QByteArray& asker, const QByteArray& content);
    // Runs the step after the current handler has returned, unless the client is gone by then.
    void Later(std::function<void()> step);

    QByteArray host;
    int port;
    std::unique_ptr<QObject> context;  // receiver of the socket's and timers' signals
    QTcpSocket* socket;
    QTimer* refreshTimer;
    QTimer* loginTimer;
    TImStreamReader reader;
    bool connectionOpen = false;
    std::deque<QByteArray> waiting;  // received whole, not yet handled
    bool runScheduled = false;
    int runDepth = 0;  // inside a run, sound and balloon wait for its end
    bool ringDue = false;
    QByteArray balloonTitle, balloonText;
    bool balloonDue = false;
    TFriendRequests friendRequests;
};
