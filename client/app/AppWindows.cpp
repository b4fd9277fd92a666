/*
 * Creates the client's windows, connects them to the main window and to the shared services, and
 * takes them down again. The main window is built first because it owns the services that later
 * constructors and callbacks use. After the windows exist, commands, web page requests and notices
 * are wired as callbacks that mostly reach their window through a global pointer and test it
 * first. Teardown runs in reverse and nulls those pointers before the main window goes, so late
 * calls find nothing to act on.
 */
#include "app/AppWindows.h"

#include "app/About.h"
#include "app/AirlineTab.h"
#include "app/ClientServices.h"
#include "app/KeySetting.h"
#include "app/Login.h"
#include "app/Main.h"
#include "app/PNRWinInfo.h"
#include "app/ShowChkCode.h"
#include "app/SysSetting.h"
#include "app/WebTabs.h"
#include "calendar/ui/ChnCalendarPicker.h"
#include "chat/ui/AddFriend.h"
#include "chat/ui/Face.h"
#include "chat/ui/SystemMsg.h"
#include "console/airline/AirlineWeb.h"
#include "console/airline/AirlineWebs.h"
#include "console/base/Log.h"
#include "console/terminal/QKClientCmd.h"
#include "console/ui/browser/Browser.h"
#include "phone/SipEngineClient.h"
#include "phone/ui/IDCardReader.h"
#include "phone/ui/Phone.h"
#include "print/ui/CarPrint.h"
#include "print/ui/DeliveryPrint.h"
#include "print/ui/VoucherPrint.h"
#include "print/ui/VoucherPrint2.h"

#include <QFileInfo>
#include <QStatusBar>

namespace {

void ShowWindow(TSingleWindow* window) {
    window->ShowInFront();
}

// How long the main window's status bar tells where a print job went.
constexpr int kPrintNoticeMs = 20000;

// The print windows: the main window's print commands and the web pages' print requests.
void WirePrintWindows(TfrmMain& desk, TClientServices& services) {
    // These callbacks hold desk and services by reference, which works because the main window is
    // deleted after the print windows. The session is asked for at each call, so a window does not
    // keep an old one.
    for (TPrintWindow* window :
         std::initializer_list<TPrintWindow*>{frmVoucher, frmDelivery, frmCarDelivery, frmVoucher2}) {
        window->CurrentSession = [&services]() -> TClientSession* { return services.ClientCmd(); };
        window->ShowNotice = [&desk](const QString& text) {
            desk.statusBar()->showMessage(text, kPrintNoticeMs);
        };
    }
    // frmVoucher2 is left out here: it gets no tab reload and no way to open the settings.
    for (TPrintWindow* window :
         std::initializer_list<TPrintWindow*>{frmVoucher, frmDelivery, frmCarDelivery}) {
        window->ReloadActiveTab = [&services] {
            if (services.ActiveBrowser) services.ActiveBrowser->Refresh();
        };
        window->OpenSettings = [] {
            if (frmSysSetting) frmSysSetting->exec();
        };
    }
    const auto showVoucher = [] {
        if (frmVoucher) ShowWindow(frmVoucher);
    };
    const auto showDelivery = [] {
        if (frmDelivery) ShowWindow(frmDelivery);
    };
    // The command is given both its window and the action that shows it; the action tests the
    // global again because the window may be gone by the time it runs.
    desk.ConnectCommand(TfrmMain::TWindowCommand::Voucher, frmVoucher, showVoucher);
    desk.ConnectCommand(TfrmMain::TWindowCommand::Delivery, frmDelivery, showDelivery);
    desk.ConnectCommand(TfrmMain::TWindowCommand::CarDelivery, frmCarDelivery, [] {
        if (frmCarDelivery) ShowWindow(frmCarDelivery);
    });
    desk.ConnectCommand(TfrmMain::TWindowCommand::Voucher2, frmVoucher2, [] {
        if (frmVoucher2) ShowWindow(frmVoucher2);
    });
    // Handles a print request from a web page: the window is brought up first, then told to load
    // the order by its ID. A slip whose window is null fails its own test and the others, so it
    // ends in the log line, as does a slip kind not listed here.
    desk.WebTabs().Bridge.Targets.OpenPrintWindow = [](TPrintSlip slip, const QByteArray& orderId) {
        if (slip == TPrintSlip::Voucher && frmVoucher) {
            ShowWindow(frmVoucher);
            frmVoucher->GetData("ID", orderId, true);
        } else if (slip == TPrintSlip::Delivery && frmDelivery) {
            ShowWindow(frmDelivery);
            frmDelivery->GetData("ID", orderId, true);
        } else if (slip == TPrintSlip::CarDelivery && frmCarDelivery) {
            ShowWindow(frmCarDelivery);
            frmCarDelivery->GetData("ID", orderId, true);
        } else if (MainLog) {
            MainLog->WriteLine("web page bridge: printing is not available for order " + orderId);
        }
    };
}

}  // namespace

// Order matters in three places: the desk precedes the windows that take it or its services, the
// windows precede the wiring that dereferences their pointers, and the desk stays at index 0 for
// DestroyApplicationWindows.
QList<QWidget*> CreateApplicationWindows() {
    QList<QWidget*> windows;
    // The owner of the service objects comes first, before any window; the main window frees it last.
    auto* desk = new TfrmMain(std::make_unique<TClientServices>());
    windows << desk;
    // A reference into the desk, captured by many callbacks below; it must not be used once the
    // desk is deleted.
    TClientServices& services = desk->Services();
    desk->PlaceCalendar(new TChnCalendarPicker);
    windows << (frmPhone = new TfrmPhone);
    windows << (frmAbout = new TfrmAbout);
    windows << (frmVoucher = new TfrmVoucher);
    windows << (frmSysSetting = new TfrmSysSetting);
    windows << (frmLogin = new TfrmLogin(services, *desk));
    windows << (frmKeySetting = new TfrmKeySetting);
    windows << (frmCarDelivery = new TfrmCarDelivery);
    windows << (frmAddFriend = new TfrmAddFriend(desk->ChatConn()));
    windows << (frmFace = new TfrmFace);
    windows << (frmSystemMsg = new TfrmSystemMsg);
    windows << (frmDelivery = new TfrmDelivery);
    windows << (frmShowChkCode = new TfrmShowChkCode);
    windows << (frmVoucher2 = new TfrmVoucher2);
    windows << (frmPNRWin = new TfrmPNRWin);
    windows << (frmIDCard = new TfrmIDCard);
    // A factory, so the engine's program is looked up when an agent is wanted and not at start-up.
    // A null result means that no agent can be made, and the caller has to accept it.
    desk->MakeSipAgent = []() -> std::unique_ptr<SipUserAgent> {
        SipEngineClient::Options options;
        options.Program = SipEngineClient::DefaultProgram();
        // Without the engine's program the seat stays unavailable.
        if (!QFileInfo(options.Program).isExecutable()) return nullptr;
        return std::make_unique<SipEngineClient>(options);
    };
    frmPhone->BindToDesk(*desk);
    frmIDCard->BindToDesk(*desk);
    // The focus is set after showing, so that key presses go to the pad.
    desk->ShowDialPad = [] {
        if (!frmPhone) return;
        ShowWindow(frmPhone);
        frmPhone->setFocus();
    };
    frmPNRWin->BindToDesk(services, desk->Companions, desk->WebTabs().Bridge);
    frmSystemMsg->BindToDesk(*desk);
    desk->HideSystemMsg = [] {
        if (frmSystemMsg) frmSystemMsg->hide();
    };
    desk->ConnectCommand(TfrmMain::TWindowCommand::SystemNotices, frmSystemMsg, [] {
        if (frmSystemMsg) ShowWindow(frmSystemMsg);
    });
    // Visibility is read before ShowNotice, since afterwards a window that has just opened could
    // not be told from one that was already open. Only a newly opened one is placed beside the
    // phone; one already on screen stays where it is.
    desk->ShowSystemNotice = [](const QByteArray& markup) {
        if (!frmSystemMsg) return;
        const bool wasShown = frmSystemMsg->isVisible();
        frmSystemMsg->ShowNotice(markup);
        // A notice of an incoming call must not open over the pad's answer button.
        if (!wasShown && frmPhone) frmPhone->PlaceBeside(frmSystemMsg);
    };
    WirePrintWindows(*desk, services);
    // The dialog gets its services here and not through its constructor, so it must not need them
    // before this point.
    frmSysSetting->Services = &services;
    desk->ConnectCommand(TfrmMain::TWindowCommand::Settings, frmSysSetting, [] {
        if (frmSysSetting) frmSysSetting->exec();
    });
    // These three capture the desk pointer without a test: the dialog is deleted before the desk,
    // so the pointer outlives its users. The phone is fetched at each call and not stored.
    frmSysSetting->CurrentPhone = [desk] { return desk->Phone(); };
    frmSysSetting->ShowAVMode = [desk] { desk->ShowAVMode(); };
    frmSysSetting->HideOnMinimize = [desk](bool hide) { desk->SetTrayIconsHideOnMinimize(hide); };
    // The settings dialog's test buttons try a shop with placeholder record locators that only exercise its
    // pages: the PNR page when signed in, else the sign-in.
    frmSysSetting->OpenAirlineTest = [](const QByteArray& code) {
        // A code "XX" looks up section "AIRLINE_XX"; a code without a shop does nothing. LoggedIn
        // is read at the click, so the same button takes either path.
        if (TAirlineWeb* shop = AirlineWebForSection("AIRLINE_" + code))
            OpenAirlineShop(*shop, shop->LoggedIn ? "45678" : "abcde");
    };
    desk->ConnectCommand(TfrmMain::TWindowCommand::KeyMap, frmKeySetting, [] {
        if (frmKeySetting) frmKeySetting->exec();
    });
    desk->ConnectCommand(TfrmMain::TWindowCommand::IDCard, frmIDCard, [] {
        if (frmIDCard) ShowWindow(frmIDCard);
    });
    return windows;
}

// Deletes from the end, so frmIDCard goes first and the desk, with the services it owns, is still
// there while the others are destroyed. Of sixteen windows the first loop removes fifteen. An
// empty list is accepted.
void DestroyApplicationWindows(QList<QWidget*>& windows) {
    // The main window goes last: closing it may still reach the others, which must be known gone by then.
    while (windows.size() > 1) delete windows.takeLast();
    // Must stay between the two loops: the desk's callbacks test these pointers, and a stale
    // address would pass the test.
    frmPhone = nullptr, frmAbout = nullptr, frmVoucher = nullptr, frmSysSetting = nullptr, frmLogin = nullptr;
    frmKeySetting = nullptr, frmCarDelivery = nullptr, frmAddFriend = nullptr, frmFace = nullptr;
    frmSystemMsg = nullptr, frmDelivery = nullptr, frmShowChkCode = nullptr, frmVoucher2 = nullptr;
    frmPNRWin = nullptr, frmIDCard = nullptr;
    while (!windows.isEmpty()) delete windows.takeLast();
}
