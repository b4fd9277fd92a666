/*
 * Checks a client session without a server: the state it has right after construction, the log it
 * leaves untouched, and what it asks of a browser. The fixture loads settings first, then each
 * test builds its own session from a host and a port. Browser requests go to a recorder instead of
 * a real page, so cookies and addresses are compared as exact text.
 */
#include "console/base/CmdHistory.h"
#include "console/base/Gbk.h"
#include "console/base/Log.h"
#include "console/pnr/SDList.h"
#include "console/screen/LinkHints.h"
#include "console/session/BrowserNavigator.h"
#include "console/settings/GlobalSetting.h"
#include "console/terminal/QKClientCmd.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <QList>

#include <functional>

namespace {

// Turns each call into one line of text in the order it came, so comparing the whole list also
// catches an extra or missing call.
class TRecordingBrowser : public IBrowserNavigator {
public:
    void Navigate(const QByteArray& url) override { Calls.append("navigate " + url); }
    void SetCookie(const QByteArray& url, const QByteArray& name, const QByteArray& value) override {
        Calls.append("cookie " + url + " " + name + "=" + value);
    }
    QList<QByteArray> Calls;
};

class QKClientCmdTest : public ::testing::Test {
protected:
    // The folder member is constructed before SetUp runs, so the temporary client folder is in
    // place when the settings load.
    void SetUp() override { LoadSettings("QKClient.ini"); }

    TTempClientFolder folder;
};

}  // namespace

TEST_F(QKClientCmdTest, FreshSessionState) {
    // Set before the session is built, because the history is expected to have this capacity
    // straight after construction.
    Setting.MAX_CMDHISTORY = 7;
    TQKClientCmd session("localhost", 8080, nullptr, nullptr, "1.0.1.33");
    EXPECT_EQ(session.Scheme, "http://");
    EXPECT_EQ(session.HostAddress, "127.0.0.1");
    EXPECT_EQ(session.Port, 8080);
    EXPECT_EQ(session.ClientVersion, "1.0.1.33");
    EXPECT_EQ(session.PidLockId, -1);
    EXPECT_EQ(session.AvMode, 0);
    EXPECT_EQ(session.PidLock, 0);
    EXPECT_EQ(session.PnrCode, "");
    EXPECT_EQ(session.SessionId, "");
    EXPECT_EQ(session.CommandHistory->Capacity(), 7);
    EXPECT_EQ(session.LinkHints->Count(), 0);
    ASSERT_TRUE(session.WorkingPnr);
    EXPECT_EQ(session.WorkingPnr->Count(), 0);
    EXPECT_FALSE(session.SavedPnr);
    EXPECT_FALSE(session.AvResult);

    // A host that can't be resolved doesn't stop construction: the address is left empty, while
    // the scheme still follows from port 443.
    TQKClientCmd unresolved("no-such-host.invalid", 443, nullptr, nullptr, "1");
    EXPECT_EQ(unresolved.HostAddress, "");
    EXPECT_EQ(unresolved.Scheme, "https://");
}

TEST_F(QKClientCmdTest, ASessionThatNeverWorkedLeavesTheLogAlone) {
    {
        // Declared before the session, so it is destroyed after it and the session's log pointer
        // stays valid to the end. The closing brace ends both before the file is read.
        TLog log(folder.File("session.log"));
        TQKClientCmd session("localhost", 8080, nullptr, &log, "1");
    }
    EXPECT_EQ(folder.Read("session.log"), "");
}

TEST_F(QKClientCmdTest, SessionCookieGoesIntoTheBrowserStoreNeverIntoAnAddress) {
    TQKClientCmd session("localhost", 8443, nullptr, nullptr, "1");
    // The id must be there before the browser is attached, since the cookie is expected as soon as
    // SetBrowserSession returns.
    session.SessionId = "abc123";
    TRecordingBrowser browser;
    session.SetBrowserSession(&browser);
    EXPECT_EQ(browser.Calls, QList<QByteArray>{"cookie https://localhost:8443/ PHPSESSID=abc123"});
    session.SetBrowserSession(nullptr);
}

TEST_F(QKClientCmdTest, PageNavigations) {
    TQKClientCmd session("localhost", 80, nullptr, nullptr, "1");
    // The port is written out even when it is 80, the default for http.
    const QByteArray base = "http://localhost:80/qkair/index.php?";
    struct Case {
        std::function<void(IBrowserNavigator*)> open;
        QByteArray url;
    };
    const Case cases[] = {
        {[&](IBrowserNavigator* b) { session.OpenMainPage(b); }, base + "ctl=admin"},
        {[&](IBrowserNavigator* b) { session.OpenBookingPage(b); }, base + "ctl=dispatcher&act=booking"},
        {[&](IBrowserNavigator* b) { session.OpenRemitterPage(b); }, base + "ctl=dispatcher&act=remitter"},
        {[&](IBrowserNavigator* b) { session.OpenDeliveryPage(b); }, base + "ctl=dispatcher&act=delivery"},
        {[&](IBrowserNavigator* b) { session.OpenDifferPage(b); }, base + "ctl=dispatcher&act=differbook"},
        {[&](IBrowserNavigator* b) { session.OpenCarPage(b); },
         base + "ctl=car&act=carorder&subact=allcarcomid"},
        {[&](IBrowserNavigator* b) { session.OpenB2CPage(b); }, base + "ctl=dispatcher&act=b2c"},
        {[&](IBrowserNavigator* b) { session.OpenTravelPage(b); }, base + "ctl=travel&act=travelorder"},
        // The driver's name goes out as UTF-8, percent-encoded so it cannot add parameters.
        {[&](IBrowserNavigator* b) { session.OpenCarOrderPage(b, Utf8ToGbk("张三&x=1")); },
         base + "ctl=car&act=carorder&subact=search&drivername_q=%E5%BC%A0%E4%B8%89%26x%3D1"},
    };
    // A new recorder for each case keeps calls from adding up. The second call passes null, which
    // each page method has to accept.
    for (const Case& c : cases) {
        TRecordingBrowser browser;
        c.open(&browser);
        EXPECT_EQ(browser.Calls, QList<QByteArray>{"navigate " + c.url});
        c.open(nullptr);
    }
}
