/*
 * Tests the browser tabs of the main window against a local testbed server: page links that run
 * console commands or open print windows, tabs that load when shown, and new windows sent to the
 * temporary tab. Set-up signs in and puts recorders in place of command execution and printing, so
 * the tests compare lists. Loads and clicks finish later in the event loop, so each step waits for
 * its effect, and the testbed's request list shows how often a page was really fetched.
 */
#include "app/AppWindows.h"
#include "app/Main.h"
#include "app/WebTabs.h"
#include "console/base/Log.h"
#include "console/gui/BrowserWait.h"
#include "console/settings/ClientVersion.h"
#include "console/terminal/QKClientCmd.h"
#include "console/ui/browser/Browser.h"
#include "console/ui/console/ConsoleEdit.h"
#include "support/MessageBoxRecorder.h"
#include "support/TempFolder.h"
#include "support/Testbed.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTabWidget>
#include <QTimer>

#include <memory>

namespace {

constexpr char kMainRoute[] = "/qkair/index.php?ctl=admin";

// The main window signed in to a running testbed as the demo agent, with the navigation handlers bound and
// the main page loaded, as sign-in leaves it. The interpreter and the print windows are recorders.
class WebTabsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The windows must exist first: the session is given the console widget of frmMain, and
        // the tabs are taken from it too.
        windows = CreateApplicationWindows();
        ASSERT_TRUE(testbed.Start()) << testbed.Error().toStdString();
        session = std::make_unique<TQKClientCmd>("localhost", testbed.Port(), frmMain->MemoAir, MainLog,
                                                 kClientVersion);
        QByteArray message;
        ASSERT_TRUE(session->Login("demo", "demo", message)) << message.toStdString();
        ClientCmd = session.get();

        frmMain->show();
        frmMain->pgcMain->show();
        frmMain->pgcMain->setCurrentWidget(frmMain->tabMain);
        tabs = frmMain->WebTabs;
        // Handlers and recorders are in place before the first page loads, so no link can reach
        // the real interpreter or a print window.
        tabs->BindNavigationHandlers();
        tabs->ExecCommand = [this](const QByteArray& command) { commands << command; };
        tabs->Bridge.Targets.OpenPrintWindow = [this](TPrintSlip slip, const QByteArray& orderId) {
            prints << QString("%1 %2").arg(static_cast<int>(slip)).arg(QString::fromLatin1(orderId));
        };
        // The browser gets the session before it asks for the main page, otherwise that page would
        // not come back as signed in.
        ClientCmd->SetBrowserSession(BrowserMain);
        ASSERT_TRUE(WaitForLoadAfter(*BrowserMain, [] { ClientCmd->OpenMainPage(BrowserMain); }));
    }
    void TearDown() override {
        // The global only borrows what the session member owns. It is cleared first, so the
        // windows go down without a current session, and it does not dangle once the members are
        // destroyed.
        ClientCmd = nullptr;
        DestroyApplicationWindows(windows);
    }

    void Click(TBrowser* browser, const char* id) {
        // The click only sets things going. Callers wait for a recorder, the log or a load to show
        // that it was handled.
        browser->RunScript(QStringLiteral("document.getElementById('%1').click()").arg(QLatin1String(id)));
    }
    // Flushes first, so that lines still held in memory are in the file when it is read. A log
    // that can't be opened counts as not having the text.
    bool LogHas(const QByteArray& text) {
        MainLog->Flush();
        QFile file(MainLog->Path());
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(text);
    }
    // Compares the whole target, query included, and counts from the start of the testbed.
    // Expected numbers are therefore running totals for the test, not counts since the last step.
    int RequestsFor(const QByteArray& target) {
        int count = 0;
        for (const TTestbedRequest& request : testbed.Requests()) count += request.Target == target;
        return count;
    }
    // Shows a tab and waits for the page its browser loads for it.
    bool ShowAndWaitForLoad(QWidget* tab, TBrowser* browser) {
        // The tab is switched inside the wait, so a load that starts at once is not missed.
        return WaitForLoadAfter(*browser, [&] { frmMain->pgcMain->setCurrentWidget(tab); });
    }

    TTempClientFolder folder;
    TTestbed testbed;
    QList<QWidget*> windows;
    // Declared after the testbed and so destroyed before it: the session never outlives its
    // server.
    std::unique_ptr<TQKClientCmd> session;
    TWebTabs* tabs = nullptr;
    QList<QByteArray> commands;
    QStringList prints;
    TMessageBoxRecorder boxes;
};

}  // namespace

TEST_F(WebTabsTest, AgencyPageLinksRunInTheConsoleAndOpenPrintWindowsWhileThePageStays) {
    EXPECT_TRUE(BrowserMain->GetPageSource().contains("Signed in as demo"));  // the session cookie arrived
    // Kept to show at the end that none of the links moved the page away.
    const QByteArray mainPage = BrowserMain->GetLocationURL();

    Click(BrowserMain, "rt");
    ASSERT_TRUE(WaitUntil([&] { return !commands.isEmpty(); }));
    EXPECT_EQ(commands, QList<QByteArray>{"RT HX1234"});
    // Running a command also brings the console tab to the front and echoes the command there.
    EXPECT_EQ(frmMain->pgcMain->currentWidget(), frmMain->tabAir);
    EXPECT_TRUE(frmMain->MemoAir->toPlainText().endsWith("RT HX1234\n"))
        << frmMain->MemoAir->toPlainText().toStdString();

    Click(BrowserMain, "rtgroup");
    ASSERT_TRUE(WaitUntil([&] { return commands.size() == 2; }));
    EXPECT_EQ(commands[1], "RT HX5678");

    Click(BrowserMain, "voucher");
    Click(BrowserMain, "cardelivery");
    ASSERT_TRUE(WaitUntil([&] { return prints.size() == 2; }));
    // Each entry is the slip's enum value and the order id, so "2 20001" is slip 2 for order
    // 20001.
    EXPECT_EQ(prints, (QStringList{"0 10001", "2 20001"}));

    Click(BrowserMain, "phone");  // no phone seat is signed in
    ASSERT_TRUE(WaitUntil([&] { return !boxes.Shown.isEmpty(); }));
    EXPECT_EQ(boxes.Shown, QStringList{QString::fromUtf8("警告: 座席未登录!")});

    EXPECT_EQ(BrowserMain->GetLocationURL(), mainPage);
    // The one request is from set-up; the pseudo-address links caused no reload.
    EXPECT_EQ(RequestsFor(kMainRoute), 1);
}

TEST_F(WebTabsTest, TheSameLinksFromAnotherOriginOrWithTheConsoleHiddenRunNothing) {
    // The testbed under its address instead of the session's host name is another origin.
    const QString elsewhere = QStringLiteral("http://127.0.0.1:%1%2").arg(testbed.Port()).arg(kMainRoute);
    ASSERT_TRUE(NavigateAndWait(*BrowserMain, elsewhere));
    Click(BrowserMain, "rt");
    Click(BrowserMain, "voucher");
    // Nothing visible happens here, so the log is the only sign to wait for. The voucher was
    // clicked second, which gives the first click time to be handled before the lists are checked
    // for being empty.
    ASSERT_TRUE(WaitUntil([&] { return LogHas("PRINTVOUCHER:10001"); }));
    EXPECT_TRUE(LogHas("ignored a pseudo-address from a page outside the agency server (http://127.0.0.1:"));
    EXPECT_TRUE(commands.isEmpty());
    EXPECT_TRUE(prints.isEmpty());
    EXPECT_EQ(frmMain->pgcMain->currentWidget(), frmMain->tabMain);
    EXPECT_EQ(BrowserMain->GetLocationURL(), elsewhere.toLatin1());

    // Back on the session's own origin, so that the hidden console tab is the only reason left for
    // the command not to run.
    ASSERT_TRUE(WaitForLoadAfter(*BrowserMain, [] { ClientCmd->OpenMainPage(BrowserMain); }));
    frmMain->pgcMain->setTabVisible(frmMain->pgcMain->indexOf(frmMain->tabAir), false);
    Click(BrowserMain, "av");
    ASSERT_TRUE(WaitUntil([&] { return LogHas("the console is not shown, command not run: AV PEKSHA"); }));
    EXPECT_TRUE(commands.isEmpty());
    EXPECT_EQ(frmMain->pgcMain->currentWidget(), frmMain->tabMain);
}

TEST_F(WebTabsTest, TabsLoadOnTheirFirstShowingOncePerSessionAndDoubleClickReloadsSome) {
    const QByteArray booking = "/qkair/index.php?ctl=dispatcher&act=booking";
    const QByteArray remitter = "/qkair/index.php?ctl=dispatcher&act=remitter";
    const QByteArray b2c = "/qkair/index.php?ctl=dispatcher&act=b2c";
    QTabWidget* pages = frmMain->pgcMain;

    ASSERT_TRUE(ShowAndWaitForLoad(frmMain->tabBooking, BrowserBooking));
    EXPECT_EQ(ActiveBrowser, BrowserBooking);
    EXPECT_TRUE(BrowserBooking->GetPageSource().contains("Signed in as demo"));  // one cookie store for all
    pages->setCurrentWidget(frmMain->tabAir);
    EXPECT_EQ(ActiveBrowser, nullptr);
    pages->setCurrentWidget(frmMain->tabBooking);  // already loaded: stays as it is
    ASSERT_TRUE(ShowAndWaitForLoad(frmMain->tabRemitter, BrowserRemitter));
    // Booking was shown twice but fetched once. A needless second load would make this 2.
    EXPECT_EQ(RequestsFor(booking), 1);
    EXPECT_EQ(RequestsFor(remitter), 1);

    // A double click reloads booking-like tabs always, B2C never.
    ASSERT_TRUE(ShowAndWaitForLoad(frmMain->tabB2C, BrowserB2C));
    // Acts on the current tab, here B2C. There is no load to wait for, so the request count taken
    // after the booking reload has to prove that nothing was fetched.
    frmMain->pgcMainDblClick();
    pages->setCurrentWidget(frmMain->tabBooking);
    ASSERT_TRUE(WaitForLoadAfter(*BrowserBooking, [] { frmMain->pgcMainDblClick(); }));
    // One request for the first showing and one for the double click.
    EXPECT_EQ(RequestsFor(booking), 2);
    EXPECT_EQ(RequestsFor(b2c), 1);

    // After sign-out every tab loads again on its first showing.
    tabs->ClearAddresses();
    for (TBrowser* b : {BrowserMain, BrowserBooking, BrowserRemitter, BrowserDelivery, BrowserDiffer,
                        BrowserCar, BrowserB2C, BrowserTravel, BrowserTemp, BrowserUserInfo})
        EXPECT_TRUE(b->URL.isEmpty());
    // Booking is the current tab at this point. Selecting it again would change nothing and start
    // no load, so another tab is shown in between.
    pages->setCurrentWidget(frmMain->tabAir);
    ASSERT_TRUE(ShowAndWaitForLoad(frmMain->tabBooking, BrowserBooking));
    EXPECT_EQ(RequestsFor(booking), 3);

    // The temporary and user tabs load nothing by themselves.
    pages->setCurrentWidget(frmMain->tabTemp);
    EXPECT_EQ(ActiveBrowser, BrowserTemp);
    EXPECT_TRUE(BrowserTemp->URL.isEmpty());
}

TEST_F(WebTabsTest, NewWindowsOpenInTheTemporaryTabAndTheDelayedFirstLoadLoadsTheMainPage) {
    // The click happens in the main browser but the page arrives in the temporary one, so the wait
    // is on BrowserTemp.
    ASSERT_TRUE(WaitForLoadAfter(*BrowserTemp, [&] { Click(BrowserMain, "newwindow"); }));
    EXPECT_TRUE(BrowserTemp->GetLocationURL().endsWith("/qkair/index.php?ctl=user&act=info2"));
    // The tab change is waited for by itself, since the end of the load doesn't say that the tab
    // is already in front.
    ASSERT_TRUE(WaitUntil([&] { return frmMain->pgcMain->currentWidget() == frmMain->tabTemp; }));
    EXPECT_EQ(ActiveBrowser, BrowserTemp);

    frmMain->TimerPageInit->start();
    // The action is empty because the timer started above sets off the load.
    ASSERT_TRUE(WaitForLoadAfter(*BrowserMain, [] {}));
    // The timer must not fire again, or the main page would keep reloading. Set-up's request and
    // this one make the 2 below.
    EXPECT_FALSE(frmMain->TimerPageInit->isActive());
    EXPECT_EQ(RequestsFor(kMainRoute), 2);
}

// A pseudo-address asked for as a new window (a link with a target, window.open) goes to the temporary tab,
// whose handler runs it as the page's own link would.
TEST_F(WebTabsTest, PseudoAddressesOfNewWindowsRunAsTheTemporaryTabsFirstNavigation) {
    BrowserMain->RunScript(R"JS(
        var link = document.createElement('a');
        link.id = 'newrt'; link.target = '_blank'; link.href = 'cmd://RT NEWWIN';
        document.body.appendChild(link);
        var button = document.createElement('button');
        button.id = 'openrt';
        button.setAttribute('onclick', "window.open('cmd://RT OPENED')");
        document.body.appendChild(button);
    )JS");
    Click(BrowserMain, "newrt");
    // Waiting for the first command before the second click fixes the order in which the two are
    // recorded.
    ASSERT_TRUE(WaitUntil([&] { return commands.size() == 1; }));
    Click(BrowserMain, "openrt");
    ASSERT_TRUE(WaitUntil([&] { return commands.size() == 2; }));
    EXPECT_EQ(commands, (QList<QByteArray>{"RT NEWWIN", "RT OPENED"}));
    EXPECT_EQ(RequestsFor(kMainRoute), 1);
}
