/*
 * Runs the main window's browser tabs against a local testbed server and checks what links, tab
 * changes and new windows lead to. SetUp signs in, puts recorders in place of the command
 * interpreter and the print windows, and loads the main page, so each test starts with one request
 * for it already counted. Tests click elements by script, wait until the engine has delivered the
 * effect, and then compare the recorded commands, slips and message boxes, the log, or the
 * requests the testbed received. Tests that expect nothing to happen first wait for some other
 * visible event, because an immediate check would pass too early.
 */
#include "app/AppWindows.h"
#include "app/ClientServices.h"
#include "app/WebTabs.h"
#include "console/base/Log.h"
#include "console/settings/ClientVersion.h"
#include "console/terminal/QKClientCmd.h"
#include "console/ui/browser/Browser.h"
#include "console/ui/console/ConsoleEdit.h"
#include "support/MessageBoxRecorder.h"
#include "support/TempFolder.h"
#include "support/Testbed.h"
#include "support/gui/BrowserWait.h"
#include "support/gui/Desk.h"
#include "support/gui/DeskParts.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTabWidget>
#include <QTimer>

#include <memory>

namespace {

// Compared with whole request targets, so path and query must match exactly. It is also reused to
// reach the same page under another host.
constexpr char kMainRoute[] = "/qkair/index.php?ctl=admin";

// The main window signed in to a running testbed as the demo agent, with the navigation handlers bound and
// the main page loaded, as sign-in leaves it. The interpreter and the print windows are recorders.
class WebTabsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The windows come first, because the console handed to the session and the tabs used
        // below are parts of them.
        windows = CreateApplicationWindows();
        // A fatal failure in SetUp makes GoogleTest skip the test body but still run TearDown.
        ASSERT_TRUE(testbed.Start()) << testbed.Error().toStdString();
        session =
            &Services().NewClientCmd("localhost", testbed.Port(), DeskPart<TConsoleEdit>("MemoAir"), MainLog);
        QByteArray message;
        ASSERT_TRUE(session->Login("demo", "demo", message)) << message.toStdString();

        Desk()->show();
        DeskPart<QTabWidget>("pgcMain")->show();
        DeskPart<QTabWidget>("pgcMain")->setCurrentWidget(DeskPart<QWidget>("tabMain"));
        tabs = &Desk()->WebTabs();
        tabs->BindNavigationHandlers();
        // The recorders are set before the first page loads, so no link can reach the real
        // interpreter or open a print window.
        tabs->ExecCommand = [this](const QByteArray& command) { commands << command; };
        tabs->Bridge.Targets.OpenPrintWindow = [this](TPrintSlip slip, const QByteArray& orderId) {
            prints << QString("%1 %2").arg(static_cast<int>(slip)).arg(QString::fromLatin1(orderId));
        };
        // Done before the page is opened, so that its first request already carries the signed-in
        // session; the page then greets the agent by name.
        Services().ClientCmd()->SetBrowserSession(Services().BrowserMain.get());
        ASSERT_TRUE(WaitForLoadAfter(*Services().BrowserMain.get(), [] {
            Services().ClientCmd()->OpenMainPage(Services().BrowserMain.get());
        }));
    }
    void TearDown() override {
        // The session was given a console that belongs to the windows, so it is released before
        // they are destroyed.
        Services().FreeClientCmd();
        DestroyApplicationWindows(windows);
    }

    void Click(TBrowser* browser, const char* id) {
        // The id is pasted into a quoted script string, so it must not contain a single quote. The
        // effect of the click arrives later, and callers have to wait for it.
        browser->RunScript(QStringLiteral("document.getElementById('%1').click()").arg(QLatin1String(id)));
    }
    bool LogHas(const QByteArray& text) {
        // Writes out buffered lines first, because the search reads the file on disk.
        MainLog->Flush();
        QFile file(MainLog->Path());
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(text);
    }
    int RequestsFor(const QByteArray& target) {
        int count = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const TTestbedRequest& request : testbed.Requests()) count += request.Target == target;
        return count;
    }
    // Shows a tab and waits for the page its browser loads for it.
    bool ShowAndWaitForLoad(QWidget* tab, TBrowser* browser) {
        // The tab is switched inside the callback, so that the wait covers a load the switch sets
        // off at once.
        return WaitForLoadAfter(*browser, [&] { DeskPart<QTabWidget>("pgcMain")->setCurrentWidget(tab); });
    }

    TTempClientFolder folder;
    TTestbed testbed;
    QList<QWidget*> windows;
    TQKClientCmd* session = nullptr;
    TWebTabs* tabs = nullptr;
    QList<QByteArray> commands;
    // Each entry is the slip's numeric value, a space and the order id, such as "0 10001".
    QStringList prints;
    TMessageBoxRecorder boxes;
};

}  // namespace

TEST_F(WebTabsTest, AgencyPageLinksRunInTheConsoleAndOpenPrintWindowsWhileThePageStays) {
    EXPECT_TRUE(
        Services().BrowserMain->GetPageSource().contains("Signed in as demo"));  // the session cookie arrived
    const QByteArray mainPage = Services().BrowserMain->GetLocationURL();

    Click(Services().BrowserMain.get(), "rt");
    ASSERT_TRUE(WaitForEngine([&] { return !commands.isEmpty(); }));
    EXPECT_EQ(commands, QList<QByteArray>{"RT HX1234"});
    EXPECT_EQ(DeskPart<QTabWidget>("pgcMain")->currentWidget(), DeskPart<QWidget>("tabAir"));
    // The recorder prints nothing, so this line in the console was written by the link handling
    // before or around the call to the interpreter.
    EXPECT_TRUE(DeskPart<TConsoleEdit>("MemoAir")->PlainText().endsWith("RT HX1234\n"))
        << DeskPart<TConsoleEdit>("MemoAir")->PlainText().toStdString();

    Click(Services().BrowserMain.get(), "rtgroup");
    ASSERT_TRUE(WaitForEngine([&] { return commands.size() == 2; }));
    EXPECT_EQ(commands[1], "RT HX5678");

    Click(Services().BrowserMain.get(), "voucher");
    Click(Services().BrowserMain.get(), "cardelivery");
    ASSERT_TRUE(WaitForEngine([&] { return prints.size() == 2; }));
    EXPECT_EQ(prints, (QStringList{"0 10001", "2 20001"}));

    Click(Services().BrowserMain.get(), "phone");  // no phone seat is signed in
    ASSERT_TRUE(WaitForEngine([&] { return !boxes.Shown.isEmpty(); }));
    EXPECT_EQ(boxes.Shown, QStringList{QString::fromUtf8("警告: 座席未登录!")});

    // The address alone would not reveal a reload, so the request count is checked too: the single
    // request is the one from SetUp.
    EXPECT_EQ(Services().BrowserMain->GetLocationURL(), mainPage);
    EXPECT_EQ(RequestsFor(kMainRoute), 1);
}

TEST_F(WebTabsTest, TheSameLinksFromAnotherOriginOrWithTheConsoleHiddenRunNothing) {
    // The testbed under its address instead of the session's host name is another origin.
    const QString elsewhere = QStringLiteral("http://127.0.0.1:%1%2").arg(testbed.Port()).arg(kMainRoute);
    ASSERT_TRUE(NavigateAndWait(*Services().BrowserMain.get(), elsewhere));
    Click(Services().BrowserMain.get(), "rt");
    Click(Services().BrowserMain.get(), "voucher");
    // The log entry for the second click is the signal to go on: the first click has had its turn
    // by then, so the empty lists below mean something.
    ASSERT_TRUE(WaitForEngine([&] { return LogHas("PRINTVOUCHER:10001"); }));
    EXPECT_TRUE(LogHas("ignored a pseudo-address from a page outside the agency server (http://127.0.0.1:"));
    EXPECT_TRUE(commands.isEmpty());
    EXPECT_TRUE(prints.isEmpty());
    EXPECT_EQ(DeskPart<QTabWidget>("pgcMain")->currentWidget(), DeskPart<QWidget>("tabMain"));
    EXPECT_EQ(Services().BrowserMain->GetLocationURL(), elsewhere.toLatin1());

    // Returns to the agency server's own origin, so that the next refusal can only come from the
    // hidden console tab.
    ASSERT_TRUE(WaitForLoadAfter(*Services().BrowserMain.get(),
                                 [] { Services().ClientCmd()->OpenMainPage(Services().BrowserMain.get()); }));
    DeskPart<QTabWidget>("pgcMain")->setTabVisible(
        DeskPart<QTabWidget>("pgcMain")->indexOf(DeskPart<QWidget>("tabAir")), false);
    Click(Services().BrowserMain.get(), "av");
    ASSERT_TRUE(
        WaitForEngine([&] { return LogHas("the console is not shown, command not run: AV PEKSHA"); }));
    EXPECT_TRUE(commands.isEmpty());
    EXPECT_EQ(DeskPart<QTabWidget>("pgcMain")->currentWidget(), DeskPart<QWidget>("tabMain"));
}

TEST_F(WebTabsTest, TabsLoadOnTheirFirstShowingOncePerSessionAndDoubleClickReloadsSome) {
    const QByteArray booking = "/qkair/index.php?ctl=dispatcher&act=booking";
    const QByteArray remitter = "/qkair/index.php?ctl=dispatcher&act=remitter";
    const QByteArray b2c = "/qkair/index.php?ctl=dispatcher&act=b2c";
    QTabWidget* pages = DeskPart<QTabWidget>("pgcMain");

    ASSERT_TRUE(ShowAndWaitForLoad(DeskPart<QWidget>("tabBooking"), Services().BrowserBooking.get()));
    EXPECT_EQ(Services().ActiveBrowser, Services().BrowserBooking.get());
    EXPECT_TRUE(Services().BrowserBooking->GetPageSource().contains(
        "Signed in as demo"));  // one cookie store for all
    pages->setCurrentWidget(DeskPart<QWidget>("tabAir"));
    // The console tab holds no browser, so none is active while it is shown.
    EXPECT_EQ(Services().ActiveBrowser, nullptr);
    pages->setCurrentWidget(DeskPart<QWidget>("tabBooking"));  // already loaded: stays as it is
    // Waiting for another tab's load also gives an unwanted second booking request time to arrive
    // before the counts are read.
    ASSERT_TRUE(ShowAndWaitForLoad(DeskPart<QWidget>("tabRemitter"), Services().BrowserRemitter.get()));
    EXPECT_EQ(RequestsFor(booking), 1);
    EXPECT_EQ(RequestsFor(remitter), 1);

    // A double click reloads booking-like tabs always, B2C never.
    ASSERT_TRUE(ShowAndWaitForLoad(DeskPart<QWidget>("tabB2C"), Services().BrowserB2C.get()));
    // Nothing is awaited here, as no load is expected; the B2C count is read after the booking
    // reload below.
    Desk()->pgcMainDblClick();
    pages->setCurrentWidget(DeskPart<QWidget>("tabBooking"));
    ASSERT_TRUE(WaitForLoadAfter(*Services().BrowserBooking.get(), [] { Desk()->pgcMainDblClick(); }));
    // One request from the first showing and one from the double click; coming back to the tab
    // twice added none.
    EXPECT_EQ(RequestsFor(booking), 2);
    EXPECT_EQ(RequestsFor(b2c), 1);

    // After sign-out every tab loads again on its first showing.
    tabs->ClearAddresses();
    for (TBrowser* b :
         {Services().BrowserMain.get(), Services().BrowserBooking.get(), Services().BrowserRemitter.get(),
          Services().BrowserDelivery.get(), Services().BrowserDiffer.get(), Services().BrowserCar.get(),
          Services().BrowserB2C.get(), Services().BrowserTravel.get(), Services().BrowserTemp.get(),
          Services().BrowserUserInfo.get()})
        EXPECT_TRUE(b->URL.isEmpty());
    // Booking is still the current tab, and selecting the current tab again signals no change, so
    // another tab has to come between.
    pages->setCurrentWidget(DeskPart<QWidget>("tabAir"));
    ASSERT_TRUE(ShowAndWaitForLoad(DeskPart<QWidget>("tabBooking"), Services().BrowserBooking.get()));
    EXPECT_EQ(RequestsFor(booking), 3);

    // The temporary and user tabs load nothing by themselves.
    pages->setCurrentWidget(DeskPart<QWidget>("tabTemp"));
    EXPECT_EQ(Services().ActiveBrowser, Services().BrowserTemp.get());
    EXPECT_TRUE(Services().BrowserTemp->URL.isEmpty());
}

TEST_F(WebTabsTest, NewWindowsOpenInTheTemporaryTabAndTheDelayedFirstLoadLoadsTheMainPage) {
    ASSERT_TRUE(WaitForLoadAfter(*Services().BrowserTemp.get(),
                                 [&] { Click(Services().BrowserMain.get(), "newwindow"); }));
    EXPECT_TRUE(Services().BrowserTemp->GetLocationURL().endsWith("/qkair/index.php?ctl=user&act=info2"));
    // The page load and the switch to the tab need not finish together, so the switch gets its own
    // wait.
    ASSERT_TRUE(WaitForEngine(
        [&] { return DeskPart<QTabWidget>("pgcMain")->currentWidget() == DeskPart<QWidget>("tabTemp"); }));
    EXPECT_EQ(Services().ActiveBrowser, Services().BrowserTemp.get());

    DeskPart<QTimer>("TimerPageInit")->start();
    // The callback is empty because the timer is already running; it can only fire once the wait
    // runs the event loop, so the load is not missed.
    ASSERT_TRUE(WaitForLoadAfter(*Services().BrowserMain.get(), [] {}));
    EXPECT_FALSE(DeskPart<QTimer>("TimerPageInit")->isActive());
    // One request from SetUp and one from the timer.
    EXPECT_EQ(RequestsFor(kMainRoute), 2);
}

// A pseudo-address asked for as a new window (a link with a target, window.open) goes to the temporary tab,
// whose handler runs it as the page's own link would.
TEST_F(WebTabsTest, PseudoAddressesOfNewWindowsRunAsTheTemporaryTabsFirstNavigation) {
    // Both elements exist only in the page now loaded, so the clicks below work only as long as
    // that page is not replaced.
    Services().BrowserMain->RunScript(R"JS(
        var link = document.createElement('a');
        link.id = 'newrt'; link.target = '_blank'; link.href = 'cmd://RT NEWWIN';
        document.body.appendChild(link);
        var button = document.createElement('button');
        button.id = 'openrt';
        button.setAttribute('onclick', "window.open('cmd://RT OPENED')");
        document.body.appendChild(button);
    )JS");
    Click(Services().BrowserMain.get(), "newrt");
    // Waiting for the first command before the second click fixes the order in which the two are
    // recorded.
    ASSERT_TRUE(WaitForEngine([&] { return commands.size() == 1; }));
    Click(Services().BrowserMain.get(), "openrt");
    ASSERT_TRUE(WaitForEngine([&] { return commands.size() == 2; }));
    EXPECT_EQ(commands, (QList<QByteArray>{"RT NEWWIN", "RT OPENED"}));
    EXPECT_EQ(RequestsFor(kMainRoute), 1);
}
