#include "ChatDesk.h"

#include "ChatClient.h"
#include "ChatImages.h"
#include "ChatMenus.h"
#include "ChatPages.h"
#include "ClientFolder.h"
#include "FriendTree.h"
#include "FriendTreeView.h"
#include "Gbk.h"
#include "GlobalSetting.h"
#include "Log.h"
#include "Main.h"
#include "MainImages.h"
#include "MessageBoxes.h"
#include "TrayIcon.h"

#include <QAction>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int kBalloonMs = 10000;

// Plays a sound file of the client folder without waiting; nothing when the file or a player is missing.
void PlaySoundFile(const QByteArray& fileName) {
    const QString path = ClientPath(QString::fromLatin1(fileName));
    if (!QFileInfo::exists(path)) return;
    const QString player = QStandardPaths::findExecutable("aplay");
    if (!player.isEmpty()) QProcess::startDetached(player, {"-q", path});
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
      chatPages(new TChatPages(main.pgcMsg)) {
    new TChatMenus(main, chatPages, treeView.get());
    // The messaging tray icon shows the own presence from the messaging image list, offline at first.
    main.TrayIconChat->setProperty("iconIndex", TFriendTree::kOffline);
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

    TChatWindows w;
    w.ShowMessage = [this](const TChatMessage& message) { chatPages->ShowMessage(message); };
    w.EnableChatSheets = [this](bool enabled) { chatPages->EnableChatSheets(enabled); };
    w.FriendTreeChanged = [this] {
        if (ChatConn) treeView->Show(ChatConn->FriendTree);
    };
    w.ShowNotice = [this](const QByteArray& markup) {
        if (main.ShowSystemNotice) main.ShowSystemNotice(markup);
    };
    w.PlaySound = &PlaySoundFile;
    w.SetTrayIconIndex = [this](int index) { main.TrayIconChat->setProperty("iconIndex", index); };
    w.ShowTrayBalloon = [this](const QByteArray& title, const QByteArray& text) {
        main.TrayIconChat->ShowBalloonHint(GbkToQString(title), GbkToQString(text),
                                           QSystemTrayIcon::Information, kBalloonMs);
    };
    w.ShowLoginError = [this](const QByteArray& reason) {
        ShowMessageBox(&main, QMessageBox::Critical, QString::fromUtf8("错误"), GbkToQString(reason));
    };
    w.Confirm = [this](const QByteArray& question) {
        return ShowMessageBox(&main, QMessageBox::Question, QString::fromUtf8("确认"), GbkToQString(question),
                              QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    w.WriteLog = [](const QByteArray& line) {
        if (MainLog) MainLog->WriteLine(line);
    };
    ChatConn = new TChatClient(Setting.QKCHAT_HOST, Setting.QKCHAT_PORT, std::move(w));
    ChatConn->OnLogined = [this](TChatClient* sender) { main.chatLogined(sender); };
    ChatConn->OnLogouted = [this](TChatClient* sender) { main.chatLogouted(sender); };
    ChatConn->OnMsged = [this](TChatClient* sender) { main.chatMsged(sender); };
    ChatConn->OnMsgEntered = [this](TChatClient* sender) { main.chatMsgEntered(sender); };
}
