#include "Browser.h"
#include "ClientFolder.h"
#include "Gbk.h"
#include "GlobalSetting.h"
#include "IAXPhone.h"
#include "Log.h"
#include "Main.h"
#include "MainImageIndex.h"
#include "MessageBoxes.h"
#include "QKClientCmd.h"
#include "SIPPhone.h"
#include "SipUserAgent.h"
#include "SysSetting.h"
#include "TrayIcon.h"
#include "VoipPhone.h"

#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QToolButton>

#include <exception>

namespace {

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

}  // namespace

void TfrmMain::CreatePhone() {
    if (!CurPhone) {
        if (Setting.PHONE_TYPE.compare("SIP", Qt::CaseInsensitive) == 0) {
            auto* phone = new TSIPPhone(MakeSipAgent, this);
            phone->RingFile = ClientPath("ring.wav");
            CurPhone = phone;
        } else {
            CurPhone = new TIAXPhone(
                [](const QByteArray& text) {
                    if (MainLog) MainLog->WriteLine(text);
                },
                TIAXPhone::DefaultLibraryFolders(), this);
        }
        CurPhone->WarningBox = [this](const QByteArray& caption, const QByteArray& text) {
            ShowMessageBox(this, QMessageBox::Warning, GbkToQString(caption), GbkToQString(text));
        };
        CurPhone->LogLine = [](const QByteArray& text) {
            if (MainLog) MainLog->WriteLine(text);
        };
        connect(CurPhone, &TVoipPhone::OnLogined, this, &TfrmMain::phoneLogined);
        connect(CurPhone, &TVoipPhone::OnLogouted, this, &TfrmMain::phoneLogouted);
        connect(CurPhone, &TVoipPhone::OnCallIn, this, &TfrmMain::phoneCallIn);
        connect(CurPhone, &TVoipPhone::OnCallInStop, this, &TfrmMain::phoneCallInStop);
        connect(CurPhone, &TVoipPhone::OnDTMFDigit, this, &TfrmMain::phoneDTMFDigit);
        connect(CurPhone, &TVoipPhone::OnDTMFString, this, &TfrmMain::phoneDTMFString);
        connect(CurPhone, &TVoipPhone::OnConnected, this, &TfrmMain::phoneConnected);
        connect(CurPhone, &TVoipPhone::OnHangUped, this, &TfrmMain::phoneHangUped);
        connect(CurPhone, &TVoipPhone::OnMsged, this, &TfrmMain::phoneMsged);
        connect(btnPhone, &QToolButton::clicked, this, &TfrmMain::btnPhoneClick);
    }
    if (CurPhone->Usable) {
        btnPhone->setEnabled(true);
        if (QSystemTrayIcon::isSystemTrayAvailable()) trayIconPhone->show();
    }
    if (btnPhone->isEnabled() && Setting.PHONE_IS_AUTO_CONNECT) btnPhoneClick();
}

void TfrmMain::btnPhoneClick() {
    if (!CurPhone) return;
    try {
        if (CurPhone->Logined) {
            CurPhone->Logout();
            return;
        }
        CurPhone->Login(Setting.PHONE_HOST, Setting.PHONE_PORT, "", 0, Setting.PHONE_NAME,
                        Setting.PHONE_NUMBER, Setting.PHONE_PASSWORD.Value, Setting.PHONE_AUTOREGISTERTIME);
        CurPhone->SetCodec(Setting.PHONE_CODEC);
        if (DialPad.Show)
            DialPad.Show(Text("座席:") + GbkToQString(Setting.PHONE_NAME) + "/" +
                         GbkToQString(Setting.PHONE_NUMBER));
    } catch (const std::exception& e) {
        if (MainLog) MainLog->WriteLine(QByteArray("seat sign-in failed: ") + e.what());
    }
}

TVoipPhone* TfrmMain::Phone() {
    return CurPhone;
}

TClientSession* TfrmMain::SignedInSession() {
    return signedIn ? ClientCmd : nullptr;
}

void TfrmMain::OpenCarOrders(const QByteArray& driverName) {
    if (tabCar) pgcMain->setCurrentWidget(tabCar);
    if (ClientCmd) ClientCmd->OpenCarOrderPage(BrowserCar, driverName);
}

void TfrmMain::SetPhoneImage(int imageIndex) {
    trayIconPhone->setProperty("imageIndex", imageIndex);
}

void TfrmMain::phoneLogined(TVoipPhone*) {
    if (DialPad.SetSeatEnabled) DialPad.SetSeatEnabled(true);
    SetPhoneImage(ImageIndex::SeatSignedIn);
    btnPhone->setProperty("imageIndex", ImageIndex::SeatSignedIn);
    btnPhone->setToolTip(Text("座席已登录"));
    if (DialPad.ClearIncomingCalls) DialPad.ClearIncomingCalls();
    if (Handsets.Open) Handsets.Open();
}

void TfrmMain::phoneLogouted(TVoipPhone* sender) {
    // A lapsed registration leaves the pad in sight with its status; a call that goes on keeps the pad's
    // controls and the handsets until it ends.
    if (HideDialPad && !sender->RegistrationLost) HideDialPad();
    if (DialPad.SetSeatEnabled && !sender->InCall) DialPad.SetSeatEnabled(false);
    SetPhoneImage(ImageIndex::SeatSignedOut);
    btnPhone->setProperty("imageIndex", ImageIndex::SeatSignedOut);
    btnPhone->setToolTip(Text("座席已退出"));
    if (Handsets.Close && !sender->InCall) Handsets.Close();
}

void TfrmMain::phoneCallIn(TVoipPhone*, const QByteArray& callId, const QByteArray& callerName,
                           const QByteArray& callerNumber) {
    if (DialPad.AddIncomingCall) DialPad.AddIncomingCall(callerNumber, callId);
    const bool sameText = callerName.compare(callerNumber, Qt::CaseInsensitive) == 0;
    if (DialPad.SetStatus)
        DialPad.SetStatus(Text("来电：") +
                          GbkToQString(sameText ? callerName : callerName + "/" + callerNumber));
    ShowIncomingCall(callerNumber);
    SetPhoneImage(ImageIndex::SeatRinging);
    if (DialPad.SetAnswerEnabled) DialPad.SetAnswerEnabled(true);
    if (Handsets.Ring) Handsets.Ring(true, callerNumber);
}

void TfrmMain::phoneCallInStop(TVoipPhone*, const QByteArray& callId) {
    if (DialPad.RemoveIncomingCall) {
        if (const auto number = DialPad.RemoveIncomingCall(callId); number && DialPad.SetStatus)
            DialPad.SetStatus(GbkToQString(*number) + Text("-未接"));
    }
    // Another call still waiting keeps answer, reject and the rings.
    const bool othersWait = DialPad.WaitingCallCount && DialPad.WaitingCallCount() > 0;
    if (DialPad.SetAnswerEnabled) DialPad.SetAnswerEnabled(othersWait);
    if (othersWait) return;
    SetPhoneImage(ImageIndex::SeatSignedIn);
    if (Handsets.Ring) Handsets.Ring(false, {});
}

void TfrmMain::phoneDTMFDigit(TVoipPhone*, const QByteArray& digit) {
    if (DialPad.SetStatus) DialPad.SetStatus(Text("按键:") + GbkToQString(digit));
}

void TfrmMain::phoneDTMFString(TVoipPhone*, const QByteArray& digits) {
    if (DialPad.SetStatus) DialPad.SetStatus(Text("按键:") + GbkToQString(digits));
    if (ActiveBrowser) ActiveBrowser->SetActiveInputValue(ActiveBrowser->GetActiveElement(), digits);
}

void TfrmMain::phoneConnected(TVoipPhone* sender) {
    if (frmSysSetting) frmSysSetting->ShowPhoneVolumes(sender->GetSpeakerVolume(), sender->GetMicVolume());
    if (DialPad.SetStatus) DialPad.SetStatus(GbkToQString(sender->RemoteNumber) + Text("-通话中"));
    SetPhoneImage(ImageIndex::SeatInCall);
    if (DialPad.CallBusy) DialPad.CallBusy();
}

void TfrmMain::phoneHangUped(TVoipPhone* sender, int) {
    // A hang-up from here has already said so on the pad; a call that never connected keeps the reason it
    // failed with.
    if (sender->InCall && !sender->LocalHangUp && DialPad.SetStatus)
        DialPad.SetStatus(GbkToQString(sender->RemoteNumber) + Text("-对方挂断"));
    SetPhoneImage(sender->Logined ? ImageIndex::SeatSignedIn : ImageIndex::SeatSignedOut);
    if (DialPad.CallBusy) DialPad.CallBusy();
    // A seat signed out during the call keeps its pad and handsets only until the call is over.
    if (sender->Logined) return;
    if (DialPad.SetSeatEnabled) DialPad.SetSeatEnabled(false);
    if (Handsets.Close) Handsets.Close();
}

void TfrmMain::phoneMsged(TVoipPhone*, const QByteArray& text) {
    if (DialPad.SetStatus) DialPad.SetStatus(GbkToQString(text));
}
