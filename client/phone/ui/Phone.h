#pragma once

#include "console/ui/console/SingleWindow.h"

#include <QByteArray>

#include <array>
#include <functional>
#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class IPhoneDesk;
class TVoipPhone;

// The seat's call window: keypad, number field, dial, hang up, answer, reject, grab a line, transfer, a
// status line and the waiting incoming calls. Its buttons act on the desk's phone (CurPhone); the seat's
// phone events fill it through the link BindToDesk sets up.
class TfrmPhone : public TSingleWindow {
    Q_OBJECT
public:
    explicit TfrmPhone(QWidget* parent = nullptr);

    // Lets the desk's phone handlers and the web page's dial request reach this window.
    void BindToDesk(IPhoneDesk& desk);

    QGroupBox* grpPhone = nullptr;
    QLabel* lCallIn = nullptr;
    QLineEdit* edPhoneNo = nullptr;
    // "1" ... "9", "0", "*", "#".
    std::array<QPushButton*, 12> DialKeys{};
    QPushButton *BtnDial = nullptr, *BtnHangUp = nullptr, *btnAcceptCall = nullptr, *btnRejectCall = nullptr,
                *btnGetPhone = nullptr, *btnTransfer = nullptr;
    // One entry per waiting call: the caller's number shown, the phone's call id carried by the same entry.
    QListWidget* lbIncomingCall = nullptr;

    // The USB handset's ringer; unset while no handset support is built in.
    std::function<void(bool on)> SetUSBHandsetRing;

    void AddIncomingCall(const QByteArray& number, const QByteArray& callId);
    // Removes the waiting call with the id; its number, or nothing when no such call waits.
    std::optional<QByteArray> RemoveIncomingCall(const QByteArray& callId);
    QByteArray IncomingCallId(int index) const;
    // Shows the pad, puts the number into the number field and dials it, every time it is asked (the web
    // page's dial request), whatever state the dial button is in.
    void DialNumber(const QByteArray& number);
    // Moves a window that covers the shown pad to beside it, on the same screen, so the pad's buttons stay
    // in reach; a window clear of the pad, or a hidden pad, moves nothing.
    void PlaceBeside(QWidget* window) const;

    void BtnDial1Click(QPushButton* key);
    void edPhoneNoChange();
    void BtnDialClick();
    void BtnHangUpClick();
    void btnAcceptCallClick();
    void btnRejectCallClick();
    void btnGetPhoneClick();
    void btnTransferClick();

private:
    void RemoveIncomingCallAt(int index);
    void SetStatus(const QString& text);
    void ShowPhoneImage(int imageIndex);
    // The desk's phone; null while unbound or before the phone is made.
    TVoipPhone* Phone() const;

    IPhoneDesk* desk = nullptr;
};

extern TfrmPhone* frmPhone;
