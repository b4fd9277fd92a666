#include "app/WebTabs.h"

#include "app/ClientServices.h"
#include "app/Main.h"
#include "console/base/Gbk.h"
#include "console/base/Log.h"
#include "console/settings/GlobalSetting.h"
#include "console/terminal/QKClientCmd.h"
#include "console/ui/browser/Browser.h"
#include "console/ui/console/ConsoleEdit.h"
#include "console/ui/console/MessageBoxes.h"
#include "phone/VoipPhone.h"

#include <QTabWidget>
#include <QTimer>

namespace {

using TOpenPage = void (TQKClientCmd::*)(IBrowserNavigator*);

// A web tab: its page, its browser, the page it loads when first shown, the page a double click reloads.
struct TWebTab {
    QWidget* TfrmMain::*Tab;
    std::unique_ptr<TBrowser> TClientServices::*Browser;
    TOpenPage FirstShow;
    TOpenPage DoubleClick;
};

// In the order the browsers are created.
const TWebTab kWebTabs[] = {
    {&TfrmMain::tabMain, &TClientServices::BrowserMain, nullptr, &TQKClientCmd::OpenMainPage},
    {&TfrmMain::tabBooking, &TClientServices::BrowserBooking, &TQKClientCmd::OpenBookingPage,
     &TQKClientCmd::OpenBookingPage},
    {&TfrmMain::tabRemitter, &TClientServices::BrowserRemitter, &TQKClientCmd::OpenRemitterPage,
     &TQKClientCmd::OpenRemitterPage},
    {&TfrmMain::tabDelivery, &TClientServices::BrowserDelivery, &TQKClientCmd::OpenDeliveryPage,
     &TQKClientCmd::OpenDeliveryPage},
    {&TfrmMain::tabDiffer, &TClientServices::BrowserDiffer, &TQKClientCmd::OpenDifferPage,
     &TQKClientCmd::OpenDifferPage},
    {&TfrmMain::tabCar, &TClientServices::BrowserCar, &TQKClientCmd::OpenCarPage, &TQKClientCmd::OpenCarPage},
    {&TfrmMain::tabB2C, &TClientServices::BrowserB2C, &TQKClientCmd::OpenB2CPage, nullptr},
    {&TfrmMain::tabTravel, &TClientServices::BrowserTravel, &TQKClientCmd::OpenTravelPage, nullptr},
    {&TfrmMain::tabTemp, &TClientServices::BrowserTemp, nullptr, nullptr},
    {&TfrmMain::tabUserInfo, &TClientServices::BrowserUserInfo, nullptr, nullptr},
};

}  // namespace

TWebTabs::TWebTabs(TfrmMain& form) : QObject(&form), form(form), services(form.Services()) {
    TWebBridgeTargets& targets = Bridge.Targets;
    targets.SessionBaseUrl = [this] {
        const TQKClientCmd* session = services.ClientCmd();
        return session ? session->BaseUrl() : QByteArray();
    };
    targets.ConsoleShown = [this] {
        return this->form.pgcMain->isTabVisible(this->form.pgcMain->indexOf(this->form.tabAir));
    };
    targets.ShowConsole = [this] { this->form.pgcMain->setCurrentWidget(this->form.tabAir); };
    targets.RunConsoleCommand = [this](const QByteArray& command) {
        this->form.MemoAir->CaretToEnd();
        this->form.MemoAir->InsertAtCaret(command + "\r\n");
        if (ExecCommand)
            ExecCommand(command);
        else if (MainLog)
            MainLog->WriteLine("web page bridge: no console interpreter to run: " + command);
    };
    targets.PhoneSignedIn = [this] {
        TVoipPhone* phone = this->form.Phone();
        return phone && phone->Logined;
    };
    targets.Dial = [this](const QByteArray& number) {
        if (this->form.DialPad.DialNumber) this->form.DialPad.DialNumber(number);
    };
    targets.ShowWarning = [this](const QByteArray& text) {
        ShowMessageBox(&this->form, QMessageBox::Information, QString::fromUtf8("警告"), GbkToQString(text));
    };
    targets.Log = [](const QByteArray& text) {
        if (MainLog) MainLog->WriteLine(text);
    };
}

TWebTabs::~TWebTabs() = default;

void TWebTabs::CreateBrowsers() {
    for (const TWebTab& tab : kWebTabs)
        services.*tab.Browser = std::make_unique<TBrowser>(Setting.EMBED_BROWSER, form.*tab.Tab);
}

void TWebTabs::PageChanged() {
    QWidget* page = form.pgcMain->currentWidget();
    TQKClientCmd* session = services.ClientCmd();
    TBrowser*& active = services.ActiveBrowser;
    active = nullptr;
    for (const TWebTab& tab : kWebTabs) {
        if (form.*tab.Tab != page) continue;
        active = (services.*tab.Browser).get();
        if (tab.FirstShow && session && active->URL.isEmpty()) (session->*tab.FirstShow)(active);
        break;
    }
    if (!active && AirlineTabBrowser) active = AirlineTabBrowser(page);
    if (active) active->SetFocus();
}

void TWebTabs::PageDoubleClicked() {
    QWidget* page = form.pgcMain->currentWidget();
    for (const TWebTab& tab : kWebTabs) {
        if (form.*tab.Tab != page) continue;
        TQKClientCmd* session = services.ClientCmd();
        if (tab.DoubleClick && session) (session->*tab.DoubleClick)((services.*tab.Browser).get());
        return;
    }
    if (OpenAirlineHomePage) OpenAirlineHomePage(page);
}

void TWebTabs::PageInitTimer() {
    if (TQKClientCmd* session = services.ClientCmd()) session->OpenMainPage(services.BrowserMain.get());
    form.TimerPageInit->stop();
}

void TWebTabs::BindNavigationHandlers() {
    for (const TWebTab& tab : kWebTabs) {
        TBrowser* browser = (services.*tab.Browser).get();
        browser->SetBeforeNavigate2(
            [this](TBrowser* sender, const TBrowserNavigation& navigation, bool& cancel) {
                BrowserBeforeNavigate2(sender, navigation, cancel);
            });
        if (browser == services.BrowserTemp.get() || browser == services.BrowserUserInfo.get()) continue;
        browser->SetNewWindow2([this](TBrowser* sender, TBrowser*& target, bool& cancel) {
            BrowserNewWindow2(sender, target, cancel);
        });
    }
}

void TWebTabs::ClearAddresses() {
    for (const TWebTab& tab : kWebTabs) (services.*tab.Browser)->URL.clear();
}

void TWebTabs::BrowserBeforeNavigate2(TBrowser*, const TBrowserNavigation& navigation, bool& cancel) {
    const TBridgeStep step = Bridge.Navigate(navigation.Url, navigation.Origin);
    if (step.Cancel) cancel = true;
    // Console commands, print windows and modal windows must not run inside the engine's callback.
    if (step.Action) QTimer::singleShot(0, this, step.Action);
}

void TWebTabs::BrowserNewWindow2(TBrowser*, TBrowser*& target, bool&) {
    target = services.BrowserTemp.get();
    QTimer::singleShot(0, this, [this] { form.pgcMain->setCurrentWidget(form.tabTemp); });
}
