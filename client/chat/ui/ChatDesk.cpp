#include "ChatDesk.h"

#include "ChatClient.h"
#include "ChatImages.h"
#include "ChatMenus.h"
#include "ChatPages.h"
#include "ClientFolder.h"
#include "FriendRequestList.h"
#include "FriendTree.h"
#include "FriendTreeView.h"
#include "Gbk.h"
#include "GlobalSetting.h"
#include "ImageIndex.h"
#include "Log.h"
#include "Main.h"
#include "MessageBoxes.h"
#include "Presence.h"
#include "ShownText.h"
#include "SoundPlayer.h"
#include "TrayIcon.h"

#include <QAction>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int kBalloonMs = 10000;

void WriteLog(const QByteArray& line) {
    if (MainLog) MainLog->WriteWhole(line);
}

}  // namespace

void TChatDesk::BindToMain(TfrmMain& main) {
    auto* desk = new TChatDesk(main);
    main.Companions.CreateMessaging = [desk] { desk->CreateMessaging(); };
    main.Companions.ToggleMessaging = [&main] { main.actMsgExecute(); };
    main.Companions.LogoutMessaging = [] {
        if (ChatConn) ChatConn->Logout();
    };
    connect(main.btnMsg, &QToolButton::clicked, &main, &TfrmMain::actMsgExecute);
    connect(main.menuMsg, &QAction::triggered, &main, &TfrmMain::actMsgExecute);
    connect(main.TimerMsgReconnect, &QTimer::timeout, &main, &TfrmMain::TimerMsgReconnectTimer);
}

TChatDesk::TChatDesk(TfrmMain& main)
    : QObject(&main),
      main(main),
      treeView(std::make_unique<TFriendTreeView>(main.tvFriendList)),
      chatPages(new TChatPages(main.pgcMsg)),
      sounds(new TSoundPlayer(this)),
      friendRequests(new TFriendRequestList(&main)) {
    new TChatMenus(main, chatPages, treeView.get());
    friendRequests->Answer = [this](const QByteArray& asker, bool accept) {
        AnswerFriendRequest(asker, accept);
    };
    // The messaging tray icon shows the own presence from the messaging image list, offline at first.
    main.TrayIconChat->setProperty("iconIndex", Presence::Offline);
    FollowImageIndex(main.TrayIconChat, &ChatStatusIcon);
}

TChatDesk::~TChatDesk() {
    // The client's windows are going: it logs out without reporting to them.
    delete ChatConn;
    ChatConn = nullptr;
}

void TChatDesk::CreateMessaging() {
    // The previous sign-in's client is idle since its sign-out.
    delete ChatConn;
    ChatConn = nullptr;
    friendRequests->ShowRequests({});

    TChatWindows w;
    w.ShowMessage = [this](const TChatMessage& message) { chatPages->ShowMessage(message); };
    w.EnableChatSheets = [this](bool enabled) { chatPages->EnableChatSheets(enabled); };
    w.FriendTreeChanged = [this] {
        if (ChatConn) treeView->Show(ChatConn->FriendTree);
    };
    w.ShowNotice = [this](const QByteArray& markup) {
        const QByteArray shown = ShownText(markup, kShownMessageBytes);
        if (shown != markup) WriteLog("messaging: notice shown in part: " + markup);
        if (main.ShowSystemNotice) main.ShowSystemNotice(shown);
    };
    w.PlaySound = [this](const QByteArray& fileName) {
        sounds->Play(ClientPath(QString::fromLatin1(fileName)));
    };
    w.SetTrayIconIndex = [this](int index) { main.TrayIconChat->setProperty("iconIndex", index); };
    w.ShowTrayBalloon = [this](const QByteArray& title, const QByteArray& text) {
        main.TrayIconChat->ShowBalloonHint(
            GbkToQString(ShownText(title, kBalloonTextBytes, 1)),
            GbkToQString(ShownText(text, kBalloonTextBytes, kBalloonTextLines)), QSystemTrayIcon::Information,
            kBalloonMs);
    };
    w.ShowLoginError = [this](const QByteArray& reason) {
        WriteLog("messaging: sign-in refused: " + reason);
        ShowMessageBox(&main, QMessageBox::Critical, QString::fromUtf8("错误"),
                       GbkToQString(ShownText(reason, kBoxTextBytes, kBoxTextLines)));
    };
    w.FriendRequestsChanged = [this] {
        if (ChatConn) friendRequests->ShowRequests(ChatConn->FriendRequests().Waiting());
    };
    w.WriteLog = &WriteLog;
    ChatConn = new TChatClient(Setting.QKCHAT_HOST, Setting.QKCHAT_PORT, std::move(w));
    connect(ChatConn, &TChatClient::OnLogined, &main, &TfrmMain::chatLogined);
    connect(ChatConn, &TChatClient::OnLogouted, &main, &TfrmMain::chatLogouted);
    connect(ChatConn, &TChatClient::OnMsged, &main, &TfrmMain::chatMsged);
    connect(ChatConn, &TChatClient::OnMsgEntered, &main, &TfrmMain::chatMsgEntered);
}

void TChatDesk::AnswerFriendRequest(const QByteArray& asker, bool accept) {
    if (!ChatConn || ChatConn->AnswerFriendRequest(asker, accept)) return;
    // Nothing can go out without a connection: say so, and the request keeps waiting.
    ShowMessageBox(friendRequests, QMessageBox::Warning, QString::fromUtf8("注意"),
                   QString::fromUtf8("消息服务未连接，回答没有发出"), QMessageBox::Ok);
}
