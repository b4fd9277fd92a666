#pragma once

#include "console/ui/console/SignInCompanions.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class QWidget;
class TClientSession;
class TVoipPhone;
enum class TPhoneKind;

// The dial pad as the phone handlers of the main window reach it. Each hook is checked before it is called.
struct TDialPadLink {
    // Sets the caption and shows the pad.
    std::function<void(const QString& caption)> Show;
    std::function<void()> Hide;
    // The status line.
    std::function<void(const QString& text)> SetStatus;
    // The pad's phone controls follow the seat's sign-in.
    std::function<void(bool signedIn)> SetSeatEnabled;
    // The waiting incoming calls: number and call id kept together.
    std::function<void(const QByteArray& number, const QByteArray& callId)> AddIncomingCall;
    // Removes the waiting call with the id; its number, or nothing when no such call waits.
    std::function<std::optional<QByteArray>(const QByteArray& callId)> RemoveIncomingCall;
    std::function<void()> ClearIncomingCalls;
    std::function<int()> WaitingCallCount;
    // Answer and reject on or off.
    std::function<void(bool enabled)> SetAnswerEnabled;
    // A call is connected or over: answer, reject and dial are off.
    std::function<void()> CallBusy;
    // Puts the number into the pad and dials it (GBK).
    std::function<void(const QByteArray& number)> DialNumber;
};

// The USB handsets beside the soft phone, as the phone handlers reach them. Each hook is checked before it
// is called.
struct THandsetLink {
    // At seat sign-in and sign-out.
    std::function<void()> Open;
    std::function<void()> Close;
    // The ringers for an incoming call (with the caller's number, GBK) or off.
    std::function<void(bool on, const QByteArray& number)> Ring;
};

// What the phone's windows need from the desk around them; the main window implements it.
class IPhoneDesk {
public:
    virtual ~IPhoneDesk() = default;
    // The desk's window: while it exists, the desk does.
    virtual QWidget* DeskWindow() = 0;
    // The seat's phone (CurPhone), or null before it is made.
    virtual TVoipPhone* Phone() = 0;
    // Has the owner make the seat's phone with this engine, and returns it.
    virtual TVoipPhone& NewPhone(TPhoneKind kind) = 0;
    // The seat button comes on, and the seat's tray icon shows where there is a tray.
    virtual void OfferSeat() = 0;
    virtual bool SeatOffered() = 0;
    // The seat button shows whether the seat is signed in.
    virtual void ShowSeatSignedIn(bool signedIn) = 0;
    // Puts text (GBK) into the focused field of the active web page, when there is one.
    virtual void TypeIntoActivePage(const QByteArray& text) = 0;
    // The settings dialog's volume bars follow the phone's volumes.
    virtual void ShowPhoneVolumes(int speakerVolume, int micVolume) = 0;
    // The agent's session while signed in, else null.
    virtual TClientSession* SignedInSession() = 0;
    // Brings the car tab forward and opens the driver's car-rental orders in it.
    virtual void OpenCarOrders(const QByteArray& driverName) = 0;
    // The seat's tray icon shows this picture of the main image list.
    virtual void SetPhoneImage(int imageIndex) = 0;
    // Incoming-call notice with the number alone; any thread may call it.
    virtual void ShowIncomingCall(const QByteArray& number) = 0;
    // The links through which the desk's sign-in and phone handlers reach the phone's windows.
    virtual TSignInCompanions& SignInCompanions() = 0;
    virtual TDialPadLink& DialPadLink() = 0;
    virtual THandsetLink& HandsetLink() = 0;
};
