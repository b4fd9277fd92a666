/*
 * Creates the client's windows in one fixed order and deletes them in reverse. The list that
 * CreateApplicationWindows returns starts with the main window, and DestroyApplicationWindows
 * relies on that place. The windows reach one another through global pointers and through
 * callbacks set on frmMain, which test the pointer at the moment of the call.
 */
#include "AppWindows.h"

#include "About.h"
#include "AddFriend.h"
#include "CarPrint.h"
#include "DeliveryPrint.h"
#include "Face.h"
#include "IDCardReader.h"
#include "KeySetting.h"
#include "Login.h"
#include "Main.h"
#include "PNRWinInfo.h"
#include "Phone.h"
#include "ShowChkCode.h"
#include "SysSetting.h"
#include "SystemMsg.h"
#include "VoucherPrint.h"
#include "VoucherPrint2.h"

QList<QWidget*> CreateApplicationWindows() {
    QList<QWidget*> windows;
    windows << new TfrmMain;
    windows << (frmPhone = new TfrmPhone);
    windows << (frmAbout = new TfrmAbout);
    windows << (frmVoucher = new TfrmVoucher);
    windows << (frmSysSetting = new TfrmSysSetting);
    windows << (frmLogin = new TfrmLogin);
    windows << (frmKeySetting = new TfrmKeySetting);
    windows << (frmCarDelivery = new TfrmCarDelivery);
    windows << (frmAddFriend = new TfrmAddFriend);
    windows << (frmFace = new TfrmFace);
    windows << (frmSystemMsg = new TfrmSystemMsg);
    windows << (frmDelivery = new TfrmDelivery);
    windows << (frmShowChkCode = new TfrmShowChkCode);
    windows << (frmVoucher2 = new TfrmVoucher2);
    windows << (frmPNRWin = new TfrmPNRWin);
    windows << (frmIDCard = new TfrmIDCard);
    // Nothing here assigns frmMain, so constructing TfrmMain above must already have set it.
    frmMain->HideDialPad = [] {
        if (frmPhone) frmPhone->hide();
    };
    frmPNRWin->BindToMain(*frmMain);
    frmMain->HideSystemMsg = [] {
        if (frmSystemMsg) frmSystemMsg->hide();
    };
    frmMain->ShowSystemNotice = [](const QByteArray& markup) {
        if (frmSystemMsg) frmSystemMsg->ShowNotice(markup);
    };
    return windows;
}

// Of the sixteen windows made above, the first loop deletes fifteen and leaves index 0; the
// caller's list ends empty.
void DestroyApplicationWindows(QList<QWidget*>& windows) {
    // The main window goes last: closing it may still reach the others, which must be known gone by then.
    while (windows.size() > 1) delete windows.takeLast();
    // Nulled before the main window is deleted, so that a callback it still makes, such as
    // HideDialPad, finds null and does nothing.
    frmPhone = nullptr, frmAbout = nullptr, frmVoucher = nullptr, frmSysSetting = nullptr, frmLogin = nullptr;
    frmKeySetting = nullptr, frmCarDelivery = nullptr, frmAddFriend = nullptr, frmFace = nullptr;
    frmSystemMsg = nullptr, frmDelivery = nullptr, frmShowChkCode = nullptr, frmVoucher2 = nullptr;
    frmPNRWin = nullptr, frmIDCard = nullptr;
    while (!windows.isEmpty()) delete windows.takeLast();
}
