#pragma once

#include <QObject>

#include <memory>

class IChatDesk;
class TChatClient;
class TChatPages;
class TFriendRequestList;
class TFriendTreeView;
class TSoundPlayer;

// Messaging on the desk: makes the messaging client at each sign-in with the windows it reaches (friend
// tree, chat pages, messaging tray icon, friend requests, message boxes, the sound), shows its state on the
// desk's messaging button, menu item, tray icon and tab, keeps it connected when the settings ask, and logs
// it out at sign-out. What the server sends is shown within bounds (ShownText); the program's log keeps the
// whole of what was cut. The desk owns one and forwards its messaging button, menu item and timer to it.
class TChatDesk : public QObject {
    Q_OBJECT
public:
    explicit TChatDesk(IChatDesk& desk);
    ~TChatDesk() override;

    // Messaging on (with the session's account) or off at the agent's wish.
    void actMsgExecute();
    // The reconnect check: messaging that is off comes on again.
    void TimerMsgReconnectTimer();
    // The messaging client's four events.
    void chatLogined(TChatClient* sender);
    void chatLogouted(TChatClient* sender);
    void chatMsged(TChatClient* sender);
    void chatMsgEntered(TChatClient* sender);

private:
    void CreateMessaging();
    void AnswerFriendRequest(const QByteArray& asker, bool accept);

    IChatDesk& desk;
    const std::unique_ptr<TChatClient>& chatConn;
    std::unique_ptr<TFriendTreeView> treeView;
    TChatPages* chatPages;
    TSoundPlayer* sounds;
    TFriendRequestList* friendRequests;
};
