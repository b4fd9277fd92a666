// The main window's incoming-call notices: the notice in the system-notice window and the customer page in
// the user tab.
#include "app/ClientServices.h"
#include "app/Main.h"
#include "console/base/ClientFolder.h"
#include "console/callerid/CallerNotice.h"
#include "console/settings/GlobalSetting.h"
#include "console/terminal/QKClientCmd.h"
#include "console/ui/browser/Browser.h"
#include "console/ui/console/SoundPlayer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMetaObject>
#include <QTabWidget>
#include <QThread>
#include <QTimer>

namespace {

// The customer pages live on the agency server, reached with the session's scheme.
QByteArray ServerBase(const TQKClientCmd* session) {
    const QByteArray scheme = session ? session->Scheme : QByteArray("http://");
    return scheme + Setting.DEFAULT_HOST + ":" + QByteArray::number(Setting.DEFAULT_PORT) + "/";
}

}  // namespace

TClientSession* TfrmMain::Session() {
    return services->ClientCmd();
}

void TfrmMain::ShowIncomingCall(const QByteArray& number) {
    // Widgets may be touched only on the window's own thread, so a call from another thread is
    // queued there. The number is captured by value because the caller's reference may be gone by
    // then.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, number] { ShowCallerNotice(number, nullptr); }, Qt::QueuedConnection);
        return;
    }
    ShowCallerNotice(number, nullptr);
}

// person may be null, as it is in both calls from ShowIncomingCall.
void TfrmMain::ShowCallerNotice(const QByteArray& number, const TPersonInfo* person) {
    const QByteArray address =
        CallerPageAddress(ServerBase(services->ClientCmd()), Setting.URL_USERINFO_CALLIN, number);
    const QByteArray notice = CallerNoticeText(number, person, address, QDateTime::currentDateTime());
    // The sound plays even when no notice function is set.
    PlaySoundFile(ClientPath("msg.wav"));
    if (ShowSystemNotice) ShowSystemNotice(notice);
}

void TfrmMain::OpenCallerPage(const QByteArray& number) {
    if (services->BrowserUserInfo)
        services->BrowserUserInfo->Navigate(
            CallerPageAddress(ServerBase(services->ClientCmd()), Setting.URL_USERINFO_CALLIN, number));
    // The page loads now, but its tab comes forward only when TimerPhoneInTimer runs. A further
    // call restarts the wait.
    TimerPhoneIn->start();
}

void TfrmMain::TimerPhoneInTimer() {
    pgcMain->setCurrentWidget(tabUserInfo);
    // Stopping here makes the timer fire once per start.
    TimerPhoneIn->stop();
}
