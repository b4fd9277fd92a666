#pragma once

#include <QObject>

#include <memory>

class TChatPages;
class TFriendTreeView;
class TfrmMain;

// Messaging on the main window's desk: makes the messaging client at each sign-in with the windows it
// reaches (friend tree, chat pages, messaging tray icon, message boxes), binds its events to the main
// window, and logs it out at sign-out. Owned by the main window.
class TChatDesk : public QObject {
    Q_OBJECT
public:
    static void BindToMain(TfrmMain& main);

    ~TChatDesk() override;

private:
    explicit TChatDesk(TfrmMain& main);
    void CreateMessaging();

    TfrmMain& main;
    std::unique_ptr<TFriendTreeView> treeView;
    TChatPages* chatPages;
};
