#pragma once

#include "console/bridge/WebBridge.h"

#include <QByteArray>
#include <QObject>

#include <functional>

class IPhoneDesk;
class QTabWidget;
class QWidget;
class TBrowser;
class TClientServices;
class TConsoleEdit;
struct TBrowserNavigation;

// The desk's pages the web tabs work on: its page control, the console's tab and the ten web tabs.
struct TWebTabPages {
    QTabWidget* PageControl = nullptr;
    QWidget* Console = nullptr;
    QWidget *Main = nullptr, *Booking = nullptr, *Remitter = nullptr, *Delivery = nullptr, *Differ = nullptr,
            *B2C = nullptr, *Car = nullptr, *Travel = nullptr, *Temp = nullptr, *UserInfo = nullptr;
};

// The main window's web tabs: the ten tab browsers (kept by the owner as BrowserMain ... BrowserUserInfo),
// the first load of a tab when it is first shown, reloading by double click, the navigation handlers that
// sign-in binds, and the web-page bridge behind them.
class TWebTabs : public QObject {
    Q_OBJECT
public:
    // window: the desk, which owns the web tabs and holds their warnings; console: where the pages' console
    // commands are typed; phone: the seat's phone and dial pad the pages dial through.
    TWebTabs(QWidget& window, TClientServices& services, IPhoneDesk& phone, const TWebTabPages& pages,
             TConsoleEdit& console);
    ~TWebTabs() override;

    // One browser per web tab, in the fixed order, each of the engine kind EMBED_BROWSER names, handed to
    // the owner. No page is loaded yet.
    void CreateBrowsers();
    // The active page changed: sets the owner's ActiveBrowser, loads a tab's page the first time it is shown
    // in a session, and gives the browser the keyboard focus.
    void PageChanged();
    // Reloads the page of the active tab where that tab reloads on double click.
    void PageDoubleClicked();
    // The delayed first load of the main tab (its timer is the desk's).
    void PageInitTimer();
    // At sign-in: the bridge on all ten tab browsers; new windows of eight of them open in the
    // temporary tab (the temporary and user tabs leave new windows to the engine).
    void BindNavigationHandlers();
    // At sign-out: every tab loads its page again on its first showing after the next sign-in.
    void ClearAddresses();

    void BrowserBeforeNavigate2(TBrowser* sender, const TBrowserNavigation& navigation, bool& cancel);
    void BrowserNewWindow2(TBrowser* sender, TBrowser*& target, bool& cancel);

    // The bridge acts outside the browser engine's callbacks, through these targets. The window fills
    // what it owns itself; the later parts wire theirs (print windows, web shops, payment window, dial
    // pad) as they come.
    TWebBridge Bridge;
    // Runs a command that a page put into the console, through the console's interpreter.
    std::function<void(const QByteArray& command)> ExecCommand;

    // The airline web-shop tabs added at run time: the shop's browser for a tab page (null for other
    // pages), and the shop's signed-in home page for a double click on its tab.
    std::function<TBrowser*(QWidget* page)> AirlineTabBrowser;
    std::function<void(QWidget* page)> OpenAirlineHomePage;

private:
    QWidget& window;
    TClientServices& services;
    IPhoneDesk& phone;
    const TWebTabPages pages;
    TConsoleEdit& console;
};
