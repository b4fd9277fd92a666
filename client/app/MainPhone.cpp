// The desk's side of the phone seat: the seat (TPhoneSeat) behind the seat button, and what the phone's
// windows reach on the desk.
#include "app/ClientServices.h"
#include "app/Main.h"
#include "app/SysSetting.h"
#include "console/base/MainImageIndex.h"
#include "console/terminal/QKClientCmd.h"
#include "console/ui/browser/Browser.h"
#include "console/ui/console/TrayIcon.h"
#include "phone/VoipPhone.h"
#include "phone/ui/PhoneSeat.h"

#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QToolButton>

void TfrmMain::CreatePhone() {
    // Connected only while no phone exists yet: once there is one, a further call must not connect
    // again, or each click would run the handler twice.
    if (!Phone()) connect(btnPhone, &QToolButton::clicked, this, &TfrmMain::btnPhoneClick);
    seat->CreatePhone();
}

void TfrmMain::btnPhoneClick() {
    seat->btnPhoneClick();
}

TVoipPhone* TfrmMain::Phone() {
    return services->CurPhone();
}

TVoipPhone& TfrmMain::NewPhone(TPhoneKind kind) {
    return services->NewPhone(kind, MakeSipAgent);
}

TClientSession* TfrmMain::SignedInSession() {
    // A session object can exist without being signed in, as after a refused login, so the flag
    // decides and not the pointer.
    return signedIn ? services->ClientCmd() : nullptr;
}

void TfrmMain::OpenCarOrders(const QByteArray& driverName) {
    // The tab comes to the front even without a session; the order page is then simply not opened.
    if (tabCar) pgcMain->setCurrentWidget(tabCar);
    if (TQKClientCmd* session = services->ClientCmd())
        session->OpenCarOrderPage(services->BrowserCar.get(), driverName);
}

void TfrmMain::SetPhoneImage(int imageIndex) {
    trayIconPhone->setProperty("imageIndex", imageIndex);
}

void TfrmMain::OfferSeat() {
    btnPhone->setEnabled(true);
    if (QSystemTrayIcon::isSystemTrayAvailable()) trayIconPhone->show();
}

bool TfrmMain::SeatOffered() {
    // The button's enabled state is itself the record of the offer, so enabling or disabling it
    // elsewhere changes this answer.
    return btnPhone->isEnabled();
}

void TfrmMain::ShowSeatSignedIn(bool signedIn) {
    // The parameter hides the member of the same name: this is the seat's state, not the desk's
    // sign-in.
    btnPhone->setProperty("imageIndex", signedIn ? ImageIndex::SeatSignedIn : ImageIndex::SeatSignedOut);
    btnPhone->setToolTip(QString::fromUtf8(signedIn ? "座席已登录" : "座席已退出"));
}

void TfrmMain::TypeIntoActivePage(const QByteArray& text) {
    // LoginDone sets ActiveBrowser to null; while it is null the text is dropped.
    if (TBrowser* browser = services->ActiveBrowser)
        browser->SetActiveInputValue(browser->GetActiveElement(), text);
}

void TfrmMain::ShowPhoneVolumes(int speakerVolume, int micVolume) {
    if (frmSysSetting) frmSysSetting->ShowPhoneVolumes(speakerVolume, micVolume);
}
