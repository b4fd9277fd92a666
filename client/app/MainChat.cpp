// The desk's side of messaging: the messaging part of the desk (TChatDesk) behind the messaging button,
// menu item and reconnect timer, and what the messaging windows reach on the desk.
#include "app/ClientServices.h"
#include "app/Main.h"
#include "chat/ChatClient.h"
#include "chat/ChatWindows.h"
#include "chat/ui/ChatDesk.h"
#include "console/base/MainImageIndex.h"
#include "console/terminal/QKClientCmd.h"
#include "console/ui/browser/Browser.h"
#include "console/ui/console/ConsoleEdit.h"

#include <QAction>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace {

// One row of the link table. It holds pointers to members, not objects, so a static table can be
// applied to this window and its current browsers at each call.
struct TTabBrowser {
    const char* Name;
    QWidget* TfrmMain::*Tab;
    std::unique_ptr<TBrowser> TClientServices::*Browser;
};

}  // namespace

void TfrmMain::BuildChat() {
    // Created before the connections, because both handlers use chat without testing it.
    // BuildMenus must have made menuMsg by now.
    chat = std::make_unique<TChatDesk>(*this);
    connect(btnMsg, &QToolButton::clicked, this, &TfrmMain::actMsgExecute);
    connect(menuMsg, &QAction::triggered, this, &TfrmMain::actMsgExecute);
    connect(TimerMsgReconnect, &QTimer::timeout, this, &TfrmMain::TimerMsgReconnectTimer);
}

void TfrmMain::actMsgExecute() {
    chat->actMsgExecute();
}

void TfrmMain::TimerMsgReconnectTimer() {
    chat->TimerMsgReconnectTimer();
}

const std::unique_ptr<TChatClient>& TfrmMain::ChatConn() {
    return services->ChatConn();
}

TChatClient& TfrmMain::NewChatConn(const QByteArray& host, int port, TChatWindows windows) {
    return services->NewChatConn(host, port, std::move(windows));
}

// Hands out a reference, so the messaging code changes the flag kept in the services, not a copy.
bool& TfrmMain::MsgManualOff() {
    return services->MsgManualOff;
}

void TfrmMain::ShowMessagingConnected(bool connected) {
    btnMsg->setProperty("imageIndex", connected ? ImageIndex::MsgConnected : ImageIndex::MsgDisconnected);
    // The tip and the menu text name what the next click will do, not the present state: while
    // connected they offer to disconnect.
    btnMsg->setToolTip(QString::fromUtf8(connected ? "断开消息" : "连接消息"));
    menuMsg->setText(QString::fromUtf8(connected ? "断开消息服务" : "连接消息服务"));
}

void TfrmMain::SetChatTabImage(int imageIndex) {
    tabChat->setProperty("imageIndex", imageIndex);
}

void TfrmMain::ShowNotice(const QByteArray& markup) {
    if (ShowSystemNotice) ShowSystemNotice(markup);
}

void TfrmMain::RunConsoleCommand(const QByteArray& command) {
    TQKClientCmd* session = services->ClientCmd();
    // Without a signed-in, idle session the command is dropped before anything appears in the
    // console.
    if (!session || session->IsBusy() || !SignedIn()) return;
    pgcMain->setCurrentWidget(tabAir);
    // The caret must move first, or the command would be written into the middle of earlier text.
    // The line is shown as if typed, then sent without the line break.
    session->CaretToEnd();
    MemoAir->InsertAtCaret(command + "\r\n");
    session->ExecCommand(command);
}

void TfrmMain::OpenInTab(const QByteArray& tabName, const QByteArray& url) {
    // The tabs a notice link may name.
    static const TTabBrowser kLinkTabs[] = {
        {"REMITTER", &TfrmMain::tabRemitter, &TClientServices::BrowserRemitter},
        {"DELIVERY", &TfrmMain::tabDelivery, &TClientServices::BrowserDelivery},
        {"USERINFO", &TfrmMain::tabUserInfo, &TClientServices::BrowserUserInfo},
        {"MAIN", &TfrmMain::tabMain, &TClientServices::BrowserMain},
        {"TEMP", &TfrmMain::tabTemp, &TClientServices::BrowserTemp},
    };
    // Names must match exactly, including case; an unknown name changes nothing.
    for (const TTabBrowser& entry : kLinkTabs) {
        if (tabName != entry.Name) continue;
        pgcMain->setCurrentWidget(this->*entry.Tab);
        // The tab comes forward even when its browser does not exist; the address is then not
        // loaded.
        if (TBrowser* browser = ((*services).*entry.Browser).get()) browser->Navigate(url);
        return;
    }
}
