#include "app/WebTabs.h"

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
    TBrowser** Browser;
    TOpenPage FirstShow;
    TOpenPage DoubleClick;
};

// In the order the browsers are created.
const TWebTab kWebTabs[] = {
    {&TfrmMain::tabMain, &BrowserMain, nullptr, &TQKClientCmd::OpenMainPage},
    {&TfrmMain::tabBooking, &BrowserBooking, &TQKClientCmd::OpenBookingPage, &TQKClientCmd::OpenBookingPage},
    {&TfrmMain::tabRemitter, &BrowserRemitter, &TQKClientCmd::OpenRemitterPage,
     &TQKClientCmd::OpenRemitterPage},
    {&TfrmMain::tabDelivery, &BrowserDelivery, &TQKClientCmd::OpenDeliveryPage,
     &TQKClientCmd::OpenDeliveryPage},
    {&TfrmMain::tabDiffer, &BrowserDiffer, &TQKClientCmd::OpenDifferPage, &TQKClientCmd::OpenDifferPage},
    {&TfrmMain::tabCar, &BrowserCar, &TQKClientCmd::OpenCarPage, &TQKClientCmd::OpenCarPage},
    {&TfrmMain::tabB2C, &BrowserB2C, &TQKClientCmd::OpenB2CPage, nullptr},
    {&TfrmMain::tabTravel, &BrowserTravel, &TQKClientCmd::OpenTravelPage, nullptr},
    {&TfrmMain::tabTemp, &BrowserTemp, nullptr, nullptr},
    {&TfrmMain::tabUserInfo, &BrowserUserInfo, nullptr, nullptr},
};

}  // namespace

TWebTabs::TWebTabs(TfrmMain& form) : QObject(&form), form(form) {
    TWebBridgeTargets& targets = Bridge.Targets;
    targets.SessionBaseUrl = [] { return ClientCmd ? ClientCmd->BaseUrl() : QByteArray(); };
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

TWebTabs::~TWebTabs() {
    for (const TWebTab& tab : kWebTabs) {
        delete *tab.Browser;
        *tab.Browser = nullptr;
    }
    ActiveBrowser = nullptr;
}

void TWebTabs::CreateBrowsers() {
    for (const TWebTab& tab : kWebTabs) *tab.Browser = new TBrowser(Setting.EMBED_BROWSER, form.*tab.Tab);
}

void TWebTabs::PageChanged() {
    QWidget* page = form.pgcMain->currentWidget();
    ActiveBrowser = nullptr;
    for (const TWebTab& tab : kWebTabs) {
        if (form.*tab.Tab != page) continue;
        ActiveBrowser = *tab.Browser;
        if (tab.FirstShow && ClientCmd && ActiveBrowser->URL.isEmpty())
            (ClientCmd->*tab.FirstShow)(ActiveBrowser);
        break;
    }
    if (!ActiveBrowser && AirlineTabBrowser) ActiveBrowser = AirlineTabBrowser(page);
    if (ActiveBrowser) ActiveBrowser->SetFocus();
}

void TWebTabs::PageDoubleClicked() {
    QWidget* page = form.pgcMain->currentWidget();
    for (const TWebTab& tab : kWebTabs) {
        if (form.*tab.Tab != page) continue;
        if (tab.DoubleClick && ClientCmd) (ClientCmd->*tab.DoubleClick)(*tab.Browser);
        return;
    }
    if (OpenAirlineHomePage) OpenAirlineHomePage(page);
}

void TWebTabs::PageInitTimer() {
    if (ClientCmd) ClientCmd->OpenMainPage(BrowserMain);
    form.TimerPageInit->stop();
}

void TWebTabs::BindNavigationHandlers() {
    for (const TWebTab& tab : kWebTabs) {
        TBrowser* browser = *tab.Browser;
        browser->SetBeforeNavigate2(
            [this](TBrowser* sender, const TBrowserNavigation& navigation, bool& cancel) {
                BrowserBeforeNavigate2(sender, navigation, cancel);
            });
        if (browser == BrowserTemp || browser == BrowserUserInfo) continue;
        browser->SetNewWindow2([this](TBrowser* sender, TBrowser*& target, bool& cancel) {
            BrowserNewWindow2(sender, target, cancel);
        });
    }
}

void TWebTabs::ClearAddresses() {
    for (const TWebTab& tab : kWebTabs) (*tab.Browser)->URL.clear();
}

void TWebTabs::BrowserBeforeNavigate2(TBrowser*, const TBrowserNavigation& navigation, bool& cancel) {
    const TBridgeStep step = Bridge.Navigate(navigation.Url, navigation.Origin);
    if (step.Cancel) cancel = true;
    // Console commands, print windows and modal windows must not run inside the engine's callback.
    if (step.Action) QTimer::singleShot(0, this, step.Action);
}

void TWebTabs::BrowserNewWindow2(TBrowser*, TBrowser*& target, bool&) {
    target = BrowserTemp;
    QTimer::singleShot(0, this, [this] { form.pgcMain->setCurrentWidget(form.tabTemp); });
}
