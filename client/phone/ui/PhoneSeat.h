#pragma once

#include <QByteArray>
#include <QObject>

class IPhoneDesk;
class TVoipPhone;

// The seat on the desk: has the desk's owner make the seat's phone once, by PHONE_TYPE, signs the seat in
// and out from the desk's seat button, and shows the phone's events on the dial pad, the seat's button and
// tray icon, the handsets and the incoming-call notice. The desk owns one and forwards its seat button to it.
class TPhoneSeat : public QObject {
    Q_OBJECT
public:
    explicit TPhoneSeat(IPhoneDesk& desk);

    // Has the desk's phone made once and binds its events; offers the seat when the phone is usable and signs
    // it in when set to.
    void CreatePhone();
    // The seat button: signs the seat in (and shows the dial pad) or out.
    void btnPhoneClick();

    // The phone's events.
    void phoneLogined(TVoipPhone* sender);
    void phoneLogouted(TVoipPhone* sender);
    void phoneCallIn(TVoipPhone* sender, const QByteArray& callId, const QByteArray& callerName,
                     const QByteArray& callerNumber);
    void phoneCallInStop(TVoipPhone* sender, const QByteArray& callId);
    void phoneDTMFDigit(TVoipPhone* sender, const QByteArray& digit);
    void phoneDTMFString(TVoipPhone* sender, const QByteArray& digits);
    void phoneConnected(TVoipPhone* sender);
    void phoneHangUped(TVoipPhone* sender, int line);
    void phoneMsged(TVoipPhone* sender, const QByteArray& text);

private:
    IPhoneDesk& desk;
};
