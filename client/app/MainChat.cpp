// The main window's side of messaging: the messaging button and the reconnect check, and what the window
// shows when the messaging client signs in, goes offline or receives a message.
#include "ChatClient.h"
#include "ClientServices.h"
#include "GlobalSetting.h"
#include "Main.h"
#include "MainImageIndex.h"
#include "Presence.h"
#include "QKClientCmd.h"
#include "TrayIcon.h"

#include <QAction>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

void TfrmMain::actMsgExecute() {
    if (!ChatConn || !ClientCmd) return;
    if (!ChatConn->Logined) {
        services->MsgManualOff = false;
        ChatConn->Connect(ClientCmd->UserName, ClientCmd->Password, Setting.QKCHAT_ACCEPT_NOTICE);
    } else {
        services->MsgManualOff = true;
        ChatConn->Logout();
    }
}

void TfrmMain::TimerMsgReconnectTimer() {
    if (ChatConn && ClientCmd && !ChatConn->Logined) actMsgExecute();
}

void TfrmMain::chatLogined(TChatClient*) {
    btnMsg->setProperty("imageIndex", ImageIndex::MsgConnected);
    btnMsg->setToolTip(QString::fromUtf8("断开消息"));
    menuMsg->setText(QString::fromUtf8("断开消息服务"));
    TimerMsgReconnect->stop();
}

void TfrmMain::chatLogouted(TChatClient* sender) {
    btnMsg->setProperty("imageIndex", ImageIndex::MsgDisconnected);
    btnMsg->setToolTip(QString::fromUtf8("连接消息"));
    menuMsg->setText(QString::fromUtf8("连接消息服务"));
    // A refused sign-in waits for the agent: retrying the same account every minute would only be
    // refused again.
    if (sender && sender->LoginRefused)
        TimerMsgReconnect->stop();
    else if (Setting.QKCHAT_IS_AUTO_CONNECT && !services->MsgManualOff)
        TimerMsgReconnect->start();
}

void TfrmMain::chatMsged(TChatClient*) {
    TrayIconChat->setProperty("iconIndex", Presence::kUnreadImage);
    tabChat->setProperty("imageIndex", ImageIndex::ChatTabUnread);
}

void TfrmMain::chatMsgEntered(TChatClient* sender) {
    TrayIconChat->setProperty("iconIndex", sender ? sender->Status : Presence::Offline);
    tabChat->setProperty("imageIndex", ImageIndex::ChatTabNormal);
}
