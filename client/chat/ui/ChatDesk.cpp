/*
 * Ties the messaging client to the desk's windows. The constructor builds the tree view, pages and
 * request list and leaves three hooks in SignInCompanions. CreateMessaging, run through one of
 * them, makes a client and gives it callbacks for everything it shows. From then on the client's
 * signals drive the button, icon, tab and reconnect timer, while actMsgExecute switches the
 * connection on or off. The client itself belongs to the desk, so each use first tests chatConn.
 */
#include "chat/ui/ChatDesk.h"

#include "chat/ChatClient.h"
#include "chat/FriendTree.h"
#include "chat/Presence.h"
#include "chat/ShownText.h"
#include "chat/ui/ChatImages.h"
#include "chat/ui/ChatMenus.h"
#include "chat/ui/ChatPages.h"
#include "chat/ui/FriendRequestList.h"
#include "chat/ui/FriendTreeView.h"
#include "chat/ui/IChatDesk.h"
#include "console/base/ClientFolder.h"
#include "console/base/Gbk.h"
#include "console/base/Log.h"
#include "console/base/MainImageIndex.h"
#include "console/session/ClientSession.h"
#include "console/settings/GlobalSetting.h"
#include "console/ui/console/ImageIndex.h"
#include "console/ui/console/MessageBoxes.h"
#include "console/ui/console/SoundPlayer.h"
#include "console/ui/console/TrayIcon.h"

#include <QTimer>

namespace {

// How long a tray balloon is asked to stay, in milliseconds: 10 seconds.
constexpr int kBalloonMs = 10000;

// Does nothing while there is no MainLog, so callers need no test of their own.
void WriteLog(const QByteArray& line) {
    if (MainLog) MainLog->WriteWhole(line);
}

}  // namespace

// chatConn is bound to the desk's own pointer, so it follows every change of client without being
// set again.
TChatDesk::TChatDesk(IChatDesk& desk)
    : desk(desk),
      chatConn(desk.ChatConn()),
      treeView(std::make_unique<TFriendTreeView>(desk.FriendList())),
      chatPages(new TChatPages(desk.MessagePages(), desk.ChatConn())),
      sounds(new TSoundPlayer(this)),
      friendRequests(new TFriendRequestList(desk.DeskWindow())) {
    // No pointer is kept: the menus are a child of the desk window, which deletes them. They hold
    // treeView's raw pointer, so the view must stay as long as they are used.
    new TChatMenus(desk, chatPages, treeView.get());
    friendRequests->Answer = [this](const QByteArray& asker, bool accept) {
        AnswerFriendRequest(asker, accept);
    };
    // The hooks capture this, so they may be called only while this object lives.
    TSignInCompanions& companions = desk.SignInCompanions();
    companions.CreateMessaging = [this] { CreateMessaging(); };
    companions.ToggleMessaging = [this] { actMsgExecute(); };
    companions.LogoutMessaging = [this] {
        if (chatConn) chatConn->Logout();
    };
    // The messaging tray icon shows the own presence from the messaging image list, offline at first.
    desk.ChatTrayIcon()->setProperty("iconIndex", Presence::Offline);
    FollowImageIndex(desk.ChatTrayIcon(), &ChatStatusIcon);
}

// The client stays with its owner, which frees it after the windows; it reports nothing once they go.
TChatDesk::~TChatDesk() = default;

// Empties the request list, gathers the callbacks, then makes the client and connects its signals.
// The signals are connected anew each time because every call brings a new client object.
void TChatDesk::CreateMessaging() {
    // The previous sign-in's client is idle since its sign-out; the owner frees it for the new one.
    friendRequests->ShowRequests({});

    TChatWindows w;
    w.ShowMessage = [this](const TChatMessage& message) { chatPages->ShowMessage(message); };
    w.EnableChatSheets = [this](bool enabled) { chatPages->EnableChatSheets(enabled); };
    // The callback looks at chatConn when it runs, not when it is made, so it shows the tree of
    // the client then in place.
    w.FriendTreeChanged = [this] {
        if (chatConn) treeView->Show(chatConn->FriendTree);
    };
    w.ShowNotice = [this](const QByteArray& markup) {
        // The text comes back unchanged when it fits, so a difference means it was cut, and only
        // then is the whole of it logged.
        const QByteArray shown = ShownText(markup, kShownMessageBytes);
        if (shown != markup) WriteLog("messaging: notice shown in part: " + markup);
        desk.ShowNotice(shown);
    };
    w.PlaySound = [this](const QByteArray& fileName) {
        sounds->Play(ClientPath(QString::fromLatin1(fileName)));
    };
    w.SetTrayIconIndex = [this](int index) { desk.ChatTrayIcon()->setProperty("iconIndex", index); };
    // The title is held to one line; title and text each have their own byte bound.
    w.ShowTrayBalloon = [this](const QByteArray& title, const QByteArray& text) {
        desk.ChatTrayIcon()->ShowBalloonHint(
            GbkToQString(ShownText(title, kBalloonTextBytes, 1)),
            GbkToQString(ShownText(text, kBalloonTextBytes, kBalloonTextLines)), QSystemTrayIcon::Information,
            kBalloonMs);
    };
    w.ShowLoginError = [this](const QByteArray& reason) {
        WriteLog("messaging: sign-in refused: " + reason);
        ShowMessageBox(desk.DeskWindow(), QMessageBox::Critical, QString::fromUtf8("错误"),
                       GbkToQString(ShownText(reason, kBoxTextBytes, kBoxTextLines)));
    };
    w.FriendRequestsChanged = [this] {
        if (chatConn) friendRequests->ShowRequests(chatConn->FriendRequests().Waiting());
    };
    w.WriteLog = &WriteLog;
    // w is moved into the call, so it must be filled completely before this line and not used
    // after it.
    TChatClient& client = desk.NewChatConn(Setting.QKCHAT_HOST, Setting.QKCHAT_PORT, std::move(w));
    connect(&client, &TChatClient::OnLogined, this, &TChatDesk::chatLogined);
    connect(&client, &TChatClient::OnLogouted, this, &TChatDesk::chatLogouted);
    connect(&client, &TChatClient::OnMsged, this, &TChatDesk::chatMsged);
    connect(&client, &TChatClient::OnMsgEntered, this, &TChatDesk::chatMsgEntered);
}

void TChatDesk::AnswerFriendRequest(const QByteArray& asker, bool accept) {
    // Without any client the answer is passed over silently; the message below is for a client
    // that returned false.
    if (!chatConn || chatConn->AnswerFriendRequest(asker, accept)) return;
    // Nothing can go out without a connection: say so, and the request keeps waiting.
    ShowMessageBox(friendRequests, QMessageBox::Warning, QString::fromUtf8("注意"),
                   QString::fromUtf8("消息服务未连接，回答没有发出"), QMessageBox::Ok);
}

// A toggle: signed out it connects with the session's account, signed in it logs out. MsgManualOff
// is set before either call, so chatLogouted already finds the agent's wish there if the call
// leads to it.
void TChatDesk::actMsgExecute() {
    TClientSession* session = desk.Session();
    if (!chatConn || !session) return;
    if (!chatConn->Logined) {
        desk.MsgManualOff() = false;
        chatConn->Connect(session->UserName, session->Password, Setting.QKCHAT_ACCEPT_NOTICE);
    } else {
        desk.MsgManualOff() = true;
        chatConn->Logout();
    }
}

// The Logined test matters because actMsgExecute is a toggle: without it each tick would log out a
// working connection.
void TChatDesk::TimerMsgReconnectTimer() {
    if (chatConn && desk.Session() && !chatConn->Logined) actMsgExecute();
}

void TChatDesk::chatLogined(TChatClient*) {
    desk.ShowMessagingConnected(true);
    desk.MsgReconnectTimer()->stop();
}

// The timer starts only if the setting asks for it and the agent did not switch messaging off.
// When neither branch applies it is left as it was.
void TChatDesk::chatLogouted(TChatClient* sender) {
    desk.ShowMessagingConnected(false);
    // A refused sign-in waits for the agent: retrying the same account every minute would only be
    // refused again.
    if (sender && sender->LoginRefused)
        desk.MsgReconnectTimer()->stop();
    else if (Setting.QKCHAT_IS_AUTO_CONNECT && !desk.MsgManualOff())
        desk.MsgReconnectTimer()->start();
}

// The icon and the tab change together and stay so until chatMsgEntered puts both back.
void TChatDesk::chatMsged(TChatClient*) {
    desk.ChatTrayIcon()->setProperty("iconIndex", Presence::kUnreadImage);
    desk.SetChatTabImage(ImageIndex::ChatTabUnread);
}

void TChatDesk::chatMsgEntered(TChatClient* sender) {
    // Brings back the client's own presence, which the unread picture had replaced.
    desk.ChatTrayIcon()->setProperty("iconIndex", sender ? sender->Status : Presence::Offline);
    desk.SetChatTabImage(ImageIndex::ChatTabNormal);
}
