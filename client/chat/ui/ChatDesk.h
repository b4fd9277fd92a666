#pragma once

#include <QObject>

#include <memory>

class TChatPages;
class TFriendRequestList;
class TFriendTreeView;
class TSoundPlayer;
class TfrmMain;

// Messaging on the main window's desk: makes the messaging client at each sign-in with the windows it
// reaches (friend tree, chat pages, messaging tray icon, friend requests, message boxes, the sound), binds
// its events to the main window, and logs it out at sign-out. What the server sends is shown within bounds
// (ShownText); the program's log keeps the whole of what was cut. Owned by the main window.
class TChatDesk : public QObject {
    Q_OBJECT
public:
    static void BindToMain(TfrmMain& main);

    ~TChatDesk() override;

private:
    explicit TChatDesk(TfrmMain& main);
    void CreateMessaging();
    void AnswerFriendRequest(const QByteArray& asker, bool accept);

    TfrmMain& main;
    std::unique_ptr<TFriendTreeView> treeView;
    TChatPages* chatPages;
    TSoundPlayer* sounds;
    TFriendRequestList* friendRequests;
};
