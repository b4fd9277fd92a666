/*
 * Lets two kinds of USB handset work the dial pad. Their key and hook events are translated into
 * clicks on the pad's own buttons, so they run through the same handlers as the mouse and respect
 * disabled buttons. InstallUSBHandsets puts the opening, closing and ringing of both kinds into
 * the desk's handset link, which the seat's phone events then call.
 */
#include "phone/ui/UsbHandsets.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "console/base/Log.h"
#include "phone/USBPhone.h"
#include "phone/YearLinkLibrary.h"
#include "phone/YearLinkUSBPhone.h"
#include "phone/ui/Phone.h"
#include "phone/ui/PhoneDesk.h"

namespace {

constexpr int kCodeHangUpKey = 30, kCodeAnswerKey = 40, kCodeDialKey = 50, kCodePutDown = 70,
              kCodeLifted = 80;

// A disabled button stays still, as it would under the mouse.
void Click(QPushButton* button) {
    if (button && button->isEnabled()) button->click();
}

// The pad's key for a digit 0-9.
QPushButton* DigitKey(TfrmPhone& pad, int digit) {
    // The keys start at "1", so digit 1 is index 0, 9 is index 8 and 0 comes after them at index
    // 9. The digit must be 0 to 9.
    return pad.DialKeys[digit == 0 ? 9 : digit - 1];
}

// With no call to answer the button is disabled and the click does nothing; the pad still appears
// with an empty number field, ready for dialling.
void AnswerFromHandset(TfrmPhone& pad) {
    pad.edPhoneNo->clear();
    Click(pad.btnAcceptCall);
    pad.show();
}

void HangUpFromHandset(TfrmPhone& pad) {
    Click(pad.BtnHangUp);
    pad.hide();
}

void WriteLog(const QString& text) {
    if (MainLog) MainLog->WriteLine(text.toLocal8Bit());
}

}  // namespace

// The hang-up key leaves the pad open and clears the number, while putting the handset down hides
// the pad and keeps the number. Codes not listed are ignored.
void USBHandsetKeyAction(TfrmPhone& pad, int code) {
    if (code >= 0 && code <= 9) {
        Click(DigitKey(pad, code));
    } else if (code == 20) {
        Click(pad.DialKeys[10]);
    } else if (code == 21) {
        Click(pad.DialKeys[11]);
    } else if (code == kCodeHangUpKey) {
        Click(pad.BtnHangUp);
        pad.edPhoneNo->clear();
    } else if (code == kCodeAnswerKey || code == kCodeLifted) {
        // Stops the ring even when no waiting call is selected, a case in which btnAcceptCallClick
        // returns before reaching its own ring-off.
        SetUSBHandsetRing(false);
        AnswerFromHandset(pad);
    } else if (code == kCodeDialKey) {
        Click(pad.BtnDial);
    } else if (code == kCodePutDown) {
        HangUpFromHandset(pad);
    }
}

// Digit keys arrive offset by 0x80: 0x85 gives 5 and clicks DialKeys[4]. Other events and keys do
// nothing.
void YearLinkHandsetAction(TfrmPhone& pad, int event, int key) {
    if (event == kYearLinkLifted) {
        AnswerFromHandset(pad);
    } else if (event == kYearLinkPutDown) {
        SetYearLinkHandsetRing(false, {});
        HangUpFromHandset(pad);
    } else if (event == kYearLinkKey) {
        if (key >= 0x80 && key <= 0x89)
            Click(DigitKey(pad, key - 0x80));
        else if (key == 0x8B)
            Click(pad.DialKeys[10]);
        else if (key == 0x8C)
            Click(pad.DialKeys[11]);
        else if (key == 0x91)
            Click(pad.BtnDial);
    }
}

void InstallUSBHandsets(IPhoneDesk& desk, TfrmPhone& pad) {
    // QPointer turns null when the pad is destroyed, so a handset event arriving later is dropped.
    QPointer<TfrmPhone> window(&pad);
    THandsetLink& link = desk.HandsetLink();
    link.Open = [window] {
        OpenUSBHandset([window](int code) {
            if (window) USBHandsetKeyAction(*window, code);
        });
        // The two kinds are opened independently: a failure is logged and does not keep the other
        // from being tried.
        if (!USBHandsetOpened()) WriteLog(USBHandsetError());
        const bool vendor = OpenYearLinkHandset([window](int event, int key) {
            if (window) YearLinkHandsetAction(*window, event, key);
        });
        if (!vendor) WriteLog(YearLinkHandsetError());
    };
    link.Close = [] {
        CloseUSBHandset();
        CloseYearLinkHandset();
    };
    link.Ring = [](bool on, const QByteArray& number) {
        SetUSBHandsetRing(on);
        SetYearLinkHandsetRing(on, number);
    };
    pad.SetUSBHandsetRing = [](bool on) { SetUSBHandsetRing(on); };
}
