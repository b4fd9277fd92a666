/*
 * Drives the seat's phone and mirrors its state on the desk. CreatePhone connects the phone's
 * signals to the handlers here, and btnPhoneClick only asks for sign-in or sign-out; the outcome
 * comes back as an event, and its handler updates the pad, the handsets, the seat button and the
 * tray icon. The seat keeps no call state of its own: handlers decide from the phone's flags at
 * the moment of the event. The links are fetched afresh and each hook is tested, so the seat also
 * runs with no pad or handsets attached.
 */
#include "phone/ui/PhoneSeat.h"

#include "console/base/Gbk.h"
#include "console/base/Log.h"
#include "console/base/MainImageIndex.h"
#include "console/base/Utf8Text.h"
#include "console/settings/GlobalSetting.h"
#include "console/ui/console/MessageBoxes.h"
#include "phone/VoipPhone.h"
#include "phone/ui/PhoneDesk.h"

#include <exception>

TPhoneSeat::TPhoneSeat(IPhoneDesk& desk) : desk(desk) {}

// The hooks and connections are made only together with a new phone. Connecting again on a later
// call would run every handler twice per event.
void TPhoneSeat::CreatePhone() {
    TVoipPhone* phone = desk.Phone();
    if (!phone) {
        // "SIP" in any letter case picks the SIP engine; any other value, an empty one included,
        // picks IAX.
        phone = &desk.NewPhone(Setting.PHONE_TYPE.compare("SIP", Qt::CaseInsensitive) == 0 ? TPhoneKind::SIP
                                                                                           : TPhoneKind::IAX);
        phone->WarningBox = [this](const QByteArray& caption, const QByteArray& text) {
            ShowMessageBox(desk.DeskWindow(), QMessageBox::Warning, GbkToQString(caption),
                           GbkToQString(text));
        };
        phone->LogLine = [](const QByteArray& text) {
            if (MainLog) MainLog->WriteLine(text);
        };
        connect(phone, &TVoipPhone::OnLogined, this, &TPhoneSeat::phoneLogined);
        connect(phone, &TVoipPhone::OnLogouted, this, &TPhoneSeat::phoneLogouted);
        connect(phone, &TVoipPhone::OnCallIn, this, &TPhoneSeat::phoneCallIn);
        connect(phone, &TVoipPhone::OnCallInStop, this, &TPhoneSeat::phoneCallInStop);
        connect(phone, &TVoipPhone::OnDTMFDigit, this, &TPhoneSeat::phoneDTMFDigit);
        connect(phone, &TVoipPhone::OnDTMFString, this, &TPhoneSeat::phoneDTMFString);
        connect(phone, &TVoipPhone::OnConnected, this, &TPhoneSeat::phoneConnected);
        connect(phone, &TVoipPhone::OnHangUped, this, &TPhoneSeat::phoneHangUped);
        connect(phone, &TVoipPhone::OnMsged, this, &TPhoneSeat::phoneMsged);
    }
    if (phone->Usable) desk.OfferSeat();
    // SeatOffered is asked again so that automatic sign-in follows the seat button: a phone that
    // is not usable does not get the seat offered here.
    if (desk.SeatOffered() && Setting.PHONE_IS_AUTO_CONNECT) btnPhoneClick();
}

// Acts as a toggle on Logined. If signing in throws, the rest of the block is skipped, so the pad
// is not shown, and the error goes to the log instead of leaving the handler.
void TPhoneSeat::btnPhoneClick() {
    TVoipPhone* phone = desk.Phone();
    if (!phone) return;
    try {
        if (phone->Logined) {
            phone->Logout();
            return;
        }
        phone->Login(Setting.PHONE_HOST, Setting.PHONE_PORT, "", 0, Setting.PHONE_NAME, Setting.PHONE_NUMBER,
                     Setting.PHONE_PASSWORD.Value, Setting.PHONE_AUTOREGISTERTIME);
        phone->SetCodec(Setting.PHONE_CODEC);
        TDialPadLink& pad = desk.DialPadLink();
        // Shown without waiting for the outcome; phoneLogined is what enables the pad's controls.
        if (pad.Show)
            pad.Show(Text("座席:") + GbkToQString(Setting.PHONE_NAME) + "/" +
                     GbkToQString(Setting.PHONE_NUMBER));
    } catch (const std::exception& e) {
        if (MainLog) MainLog->WriteLine(QByteArray("seat sign-in failed: ") + e.what());
    }
}

void TPhoneSeat::phoneLogined(TVoipPhone*) {
    TDialPadLink& pad = desk.DialPadLink();
    if (pad.SetSeatEnabled) pad.SetSeatEnabled(true);
    desk.SetPhoneImage(ImageIndex::SeatSignedIn);
    desk.ShowSeatSignedIn(true);
    // Each sign-in starts with an empty waiting list, so no entry from an earlier session can be
    // picked for answering.
    if (pad.ClearIncomingCalls) pad.ClearIncomingCalls();
    THandsetLink& handsets = desk.HandsetLink();
    if (handsets.Open) handsets.Open();
}

// RegistrationLost and InCall are weighed separately. Signing out during a call hides the pad but
// leaves its controls and the handsets on; phoneHangUped then finishes the work skipped here,
// because it finds Logined false.
void TPhoneSeat::phoneLogouted(TVoipPhone* sender) {
    TDialPadLink& pad = desk.DialPadLink();
    THandsetLink& handsets = desk.HandsetLink();
    // A lapsed registration leaves the pad in sight with its status; a call that goes on keeps the pad's
    // controls and the handsets until it ends.
    if (pad.Hide && !sender->RegistrationLost) pad.Hide();
    if (pad.SetSeatEnabled && !sender->InCall) pad.SetSeatEnabled(false);
    desk.SetPhoneImage(ImageIndex::SeatSignedOut);
    desk.ShowSeatSignedIn(false);
    if (handsets.Close && !sender->InCall) handsets.Close();
}

void TPhoneSeat::phoneCallIn(TVoipPhone*, const QByteArray& callId, const QByteArray& callerName,
                             const QByteArray& callerNumber) {
    TDialPadLink& pad = desk.DialPadLink();
    // The entry is added before answer is enabled, so the button has a selected call to act on as
    // soon as it can be pressed.
    if (pad.AddIncomingCall) pad.AddIncomingCall(callerNumber, callId);
    // Avoids showing the same text twice: name "8012" with number "8012" gives "来电：8012", while
    // name "Front" gives "来电：Front/8012".
    const bool sameText = callerName.compare(callerNumber, Qt::CaseInsensitive) == 0;
    if (pad.SetStatus)
        pad.SetStatus(Text("来电：") + GbkToQString(sameText ? callerName : callerName + "/" + callerNumber));
    desk.ShowIncomingCall(callerNumber);
    desk.SetPhoneImage(ImageIndex::SeatRinging);
    if (pad.SetAnswerEnabled) pad.SetAnswerEnabled(true);
    THandsetLink& handsets = desk.HandsetLink();
    if (handsets.Ring) handsets.Ring(true, callerNumber);
}

// Handles a waiting call that ended without being taken here. When the entry is already gone,
// because answer or reject removed it, no number comes back and the status line keeps its text.
void TPhoneSeat::phoneCallInStop(TVoipPhone*, const QByteArray& callId) {
    TDialPadLink& pad = desk.DialPadLink();
    if (pad.RemoveIncomingCall) {
        if (const auto number = pad.RemoveIncomingCall(callId); number && pad.SetStatus)
            pad.SetStatus(GbkToQString(*number) + Text("-未接"));
    }
    // Another call still waiting keeps answer, reject and the rings.
    const bool othersWait = pad.WaitingCallCount && pad.WaitingCallCount() > 0;
    if (pad.SetAnswerEnabled) pad.SetAnswerEnabled(othersWait);
    if (othersWait) return;
    desk.SetPhoneImage(ImageIndex::SeatSignedIn);
    THandsetLink& handsets = desk.HandsetLink();
    if (handsets.Ring) handsets.Ring(false, {});
}

void TPhoneSeat::phoneDTMFDigit(TVoipPhone*, const QByteArray& digit) {
    TDialPadLink& pad = desk.DialPadLink();
    if (pad.SetStatus) pad.SetStatus(Text("按键:") + GbkToQString(digit));
}

void TPhoneSeat::phoneDTMFString(TVoipPhone*, const QByteArray& digits) {
    TDialPadLink& pad = desk.DialPadLink();
    if (pad.SetStatus) pad.SetStatus(Text("按键:") + GbkToQString(digits));
    // Unlike a single digit, which is only shown, the complete string is also typed into the
    // active web page.
    desk.TypeIntoActivePage(digits);
}

void TPhoneSeat::phoneConnected(TVoipPhone* sender) {
    // The volumes are read from the phone at connection, so the bars show the values in force for
    // this call.
    desk.ShowPhoneVolumes(sender->GetSpeakerVolume(), sender->GetMicVolume());
    TDialPadLink& pad = desk.DialPadLink();
    if (pad.SetStatus) pad.SetStatus(GbkToQString(sender->RemoteNumber) + Text("-通话中"));
    desk.SetPhoneImage(ImageIndex::SeatInCall);
    if (pad.CallBusy) pad.CallBusy();
}

// Runs for calls that connected and for those that failed, and InCall tells them apart for the
// status text. The icon follows Logined, since the registration may have ended while the call went
// on.
void TPhoneSeat::phoneHangUped(TVoipPhone* sender, int) {
    TDialPadLink& pad = desk.DialPadLink();
    // A hang-up from here has already said so on the pad; a call that never connected keeps the reason it
    // failed with.
    if (sender->InCall && !sender->LocalHangUp && pad.SetStatus)
        pad.SetStatus(GbkToQString(sender->RemoteNumber) + Text("-对方挂断"));
    desk.SetPhoneImage(sender->Logined ? ImageIndex::SeatSignedIn : ImageIndex::SeatSignedOut);
    // Must come before the return below: the call buttons go off after every call, whether or not
    // the seat is still signed in.
    if (pad.CallBusy) pad.CallBusy();
    // A seat signed out during the call keeps its pad and handsets only until the call is over.
    if (sender->Logined) return;
    if (pad.SetSeatEnabled) pad.SetSeatEnabled(false);
    THandsetLink& handsets = desk.HandsetLink();
    if (handsets.Close) handsets.Close();
}

void TPhoneSeat::phoneMsged(TVoipPhone*, const QByteArray& text) {
    TDialPadLink& pad = desk.DialPadLink();
    if (pad.SetStatus) pad.SetStatus(GbkToQString(text));
}
