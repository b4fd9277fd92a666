/*
 * Supplies the phone that has no engine: commands do nothing and answer false or 0, so callers can
 * use it like a working one. The Fire methods let a derived engine raise the signals with itself
 * as the sender. They change no field, so Logined, InCall and the like are for the engine to keep.
 */
#include "phone/VoipPhone.h"

TVoipPhone::TVoipPhone(QObject* parent) : QObject(parent) {}

bool TVoipPhone::Login(const QByteArray&, int, const QByteArray&, int, const QByteArray&, const QByteArray&,
                       const QByteArray&, int) {
    return false;
}

bool TVoipPhone::Logout() {
    return false;
}

bool TVoipPhone::Dial(const QByteArray&) {
    return false;
}

void TVoipPhone::HangUp() {}
void TVoipPhone::Answer() {}
void TVoipPhone::Reject() {}
void TVoipPhone::Transfer(const QByteArray&) {}
void TVoipPhone::SendDTMF(const QByteArray&) {}
void TVoipPhone::SetSpeakerVolume(int) {}
void TVoipPhone::SetMicVolume(int) {}

int TVoipPhone::GetSpeakerVolume() {
    return 0;
}

int TVoipPhone::GetMicVolume() {
    return 0;
}

void TVoipPhone::SetCodec(const QByteArray&) {}
void TVoipPhone::Reregister() {}

void TVoipPhone::FireLogined() {
    emit OnLogined(this);
}

void TVoipPhone::FireLogouted() {
    emit OnLogouted(this);
}

// A directly connected listener runs inside the emit and sees the phone's fields as they are now,
// so an engine sets them before firing.
void TVoipPhone::FireCallIn(const QByteArray& callId, const QByteArray& callerName,
                            const QByteArray& callerNumber) {
    emit OnCallIn(this, callId, callerName, callerNumber);
}

void TVoipPhone::FireHangUped(int line) {
    emit OnHangUped(this, line);
}

void TVoipPhone::FireDTMFDigit(const QByteArray& digit) {
    emit OnDTMFDigit(this, digit);
}

void TVoipPhone::FireDTMFString(const QByteArray& digits) {
    emit OnDTMFString(this, digits);
}

void TVoipPhone::FireConnected() {
    emit OnConnected(this);
}

void TVoipPhone::FireCallInStop(const QByteArray& callId) {
    emit OnCallInStop(this, callId);
}

void TVoipPhone::FireMsged(const QByteArray& text) {
    emit OnMsged(this, text);
}

void TVoipPhone::ShowWarning(const QByteArray& caption, const QByteArray& text) {
    // Calling an empty std::function throws, hence the test.
    if (WarningBox) WarningBox(caption, text);
}

void TVoipPhone::WriteLog(const QByteArray& text) {
    if (LogLine) LogLine(text);
}
