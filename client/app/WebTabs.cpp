/*
 * Ties the web tabs to their browsers, the signed-in session and the web page bridge. One table
 * pairs each tab page with its browser and its page openers, and the methods walk that table to
 * create browsers, load pages, bind handlers and clear addresses. CreateBrowsers has to run before
 * the other methods, which dereference the browsers without a check. Navigations go through the
 * bridge, whose actions come back later through the targets set in the constructor.
 */
#include "app/WebTabs.h"

#include "app/ClientServices.h"
#include "console/base/Gbk.h"
#include "console/base/Log.h"
#include "console/settings/GlobalSetting.h"
#include "console/terminal/QKClientCmd.h"
#include "console/ui/browser/Browser.h"
#include "console/ui/console/ConsoleEdit.h"
#include "console/ui/console/MessageBoxes.h"
#include "phone/VoipPhone.h"
#include "phone/ui/PhoneDesk.h"

#include <QTabWidget>
#include <QTimer>

namespace {

using TOpenPage = void (TQKClientCmd::*)(IBrowserNavigator*);

// A web tab: its page, its browser, the page it loads when first shown, the page a double click reloads.
struct TWebTab {
    // Page and browser are pointers to members, so the constant table needs no objects; each use
    // applies them to pages and services.
    QWidget* TWebTabPages::*Tab;
    std::unique_ptr<TBrowser> TClientServices::*Browser;
    // Null where showing the tab loads nothing: the main tab is loaded by PageInitTimer, the
    // temporary tab receives new windows.
    TOpenPage FirstShow;
    TOpenPage DoubleClick;
};

// In the order the browsers are created.
const TWebTab kWebTabs[] = {
    {&TWebTabPages::Main, &TClientServices::BrowserMain, nullptr, &TQKClientCmd::OpenMainPage},
    {&TWebTabPages::Booking, &TClientServices::BrowserBooking, &TQKClientCmd::OpenBookingPage,
     &TQKClientCmd::OpenBookingPage},
    {&TWebTabPages::Remitter, &TClientServices::BrowserRemitter, &TQKClientCmd::OpenRemitterPage,
     &TQKClientCmd::OpenRemitterPage},
    {&TWebTabPages::Delivery, &TClientServices::BrowserDelivery, &TQKClientCmd::OpenDeliveryPage,
     &TQKClientCmd::OpenDeliveryPage},
    {&TWebTabPages::Differ, &TClientServices::BrowserDiffer, &TQKClientCmd::OpenDifferPage,
     &TQKClientCmd::OpenDifferPage},
    {&TWebTabPages::Car, &TClientServices::BrowserCar, &TQKClientCmd::OpenCarPage,
     &TQKClientCmd::OpenCarPage},
    {&TWebTabPages::B2C, &TClientServices::BrowserB2C, &TQKClientCmd::OpenB2CPage, nullptr},
    {&TWebTabPages::Travel, &TClientServices::BrowserTravel, &TQKClientCmd::OpenTravelPage, nullptr},
    {&TWebTabPages::Temp, &TClientServices::BrowserTemp, nullptr, nullptr},
    {&TWebTabPages::UserInfo, &TClientServices::BrowserUserInfo, nullptr, nullptr},
};

}  // namespace

TWebTabs::TWebTabs(QWidget& window, TClientServices& services, IPhoneDesk& phone, const TWebTabPages& pages,
                   TConsoleEdit& console)
    : QObject(&window), window(window), services(services), phone(phone), pages(pages), console(console) {
    // The targets look up the session, phone and ExecCommand when called, not now, so these may be
    // set or replaced after construction. They capture this, and the constructor's parameters hide
    // the members of the same names, hence this-> in their bodies.
    TWebBridgeTargets& targets = Bridge.Targets;
    // Without a session the base address is empty.
    targets.SessionBaseUrl = [this] {
        const TQKClientCmd* session = this->services.ClientCmd();
        return session ? session->BaseUrl() : QByteArray();
    };
    // Tells whether the console's tab is hidden in the page control, not whether it is the current
    // page.
    targets.ConsoleShown = [this] {
        return this->pages.PageControl->isTabVisible(this->pages.PageControl->indexOf(this->pages.Console));
    };
    targets.ShowConsole = [this] { this->pages.PageControl->setCurrentWidget(this->pages.Console); };
    targets.RunConsoleCommand = [this](const QByteArray& command) {
        // The caret goes to the end first, so the command is not inserted into the middle of
        // existing console text.
        this->console.CaretToEnd();
        this->console.InsertAtCaret(command + "\r\n");
        if (ExecCommand)
            ExecCommand(command);
        else if (MainLog)
            MainLog->WriteLine("web page bridge: no console interpreter to run: " + command);
    };
    targets.PhoneSignedIn = [this] {
        TVoipPhone* current = this->phone.Phone();
        return current && current->Logined;
    };
    targets.Dial = [this](const QByteArray& number) {
        const TDialPadLink& dialPad = this->phone.DialPadLink();
        if (dialPad.DialNumber) dialPad.DialNumber(number);
    };
    targets.ShowWarning = [this](const QByteArray& text) {
        ShowMessageBox(&this->window, QMessageBox::Information, QString::fromUtf8("警告"),
                       GbkToQString(text));
    };
    targets.Log = [](const QByteArray& text) {
        if (MainLog) MainLog->WriteLine(text);
    };
}

TWebTabs::~TWebTabs() = default;

void TWebTabs::CreateBrowsers() {
    for (const TWebTab& tab : kWebTabs)
        services.*tab.Browser = std::make_unique<TBrowser>(Setting.EMBED_BROWSER, pages.*tab.Tab);
}

void TWebTabs::PageChanged() {
    QWidget* page = pages.PageControl->currentWidget();
    TQKClientCmd* session = services.ClientCmd();
    // A reference to the owner's pointer, so each assignment below is seen outside at once. It is
    // cleared first, so a page without a browser leaves it null.
    TBrowser*& active = services.ActiveBrowser;
    active = nullptr;
    for (const TWebTab& tab : kWebTabs) {
        if (pages.*tab.Tab != page) continue;
        active = (services.*tab.Browser).get();
        // An empty URL means not yet loaded, and ClearAddresses brings that state back. Without a
        // session nothing is loaded and the URL is left alone, so a later showing can still load
        // the page.
        if (tab.FirstShow && session && active->URL.isEmpty()) (session->*tab.FirstShow)(active);
        break;
    }
    // Asked only when no table row matched; it returns null for pages that are not web shops.
    if (!active && AirlineTabBrowser) active = AirlineTabBrowser(page);
    if (active) active->SetFocus();
}

void TWebTabs::PageDoubleClicked() {
    QWidget* page = pages.PageControl->currentWidget();
    for (const TWebTab& tab : kWebTabs) {
        if (pages.*tab.Tab != page) continue;
        TQKClientCmd* session = services.ClientCmd();
        if (tab.DoubleClick && session) (session->*tab.DoubleClick)((services.*tab.Browser).get());
        // A tab from the table ends the search even when it has no reload page or there is no
        // session, so the airline handler sees only other pages.
        return;
    }
    if (OpenAirlineHomePage) OpenAirlineHomePage(page);
}

void TWebTabs::PageInitTimer() {
    // Loads without testing the URL, unlike PageChanged, so each call opens the main page again.
    if (TQKClientCmd* session = services.ClientCmd()) session->OpenMainPage(services.BrowserMain.get());
}

void TWebTabs::BindNavigationHandlers() {
    for (const TWebTab& tab : kWebTabs) {
        TBrowser* browser = (services.*tab.Browser).get();
        browser->SetBeforeNavigate2(
            [this](TBrowser* sender, const TBrowserNavigation& navigation, bool& cancel) {
                BrowserBeforeNavigate2(sender, navigation, cancel);
            });
        // New windows are sent to the temporary tab, so that browser must not redirect its own
        // there; the user tab is left out as well.
        if (browser == services.BrowserTemp.get() || browser == services.BrowserUserInfo.get()) continue;
        browser->SetNewWindow2([this](TBrowser* sender, TBrowser*& target, bool& cancel) {
            BrowserNewWindow2(sender, target, cancel);
        });
    }
}

void TWebTabs::ClearAddresses() {
    // Only the stored addresses are emptied; no browser is told to navigate.
    for (const TWebTab& tab : kWebTabs) (services.*tab.Browser)->URL.clear();
}

void TWebTabs::BrowserBeforeNavigate2(TBrowser*, const TBrowserNavigation& navigation, bool& cancel) {
    const TBridgeStep step = Bridge.Navigate(navigation.Url, navigation.Origin);
    // The timer is bound to this object, so a pending action is dropped if the web tabs are
    // destroyed first.
    if (step.Cancel) cancel = true;
    // Console commands, print windows and modal windows must not run inside the engine's callback.
    if (step.Action) QTimer::singleShot(0, this, step.Action);
}

void TWebTabs::BrowserNewWindow2(TBrowser*, TBrowser*& target, bool&) {
    // The target must be set before the callback returns, while the switch to its tab can wait for
    // the event loop. The temporary tab has no first page, so showing it does not load anything
    // over the new window.
    target = services.BrowserTemp.get();
    QTimer::singleShot(0, this, [this] { pages.PageControl->setCurrentWidget(pages.Temp); });
}
