/*
 * Drives one airline shop's tab in the client's real windows, with a real browser engine, against
 * a shop server started for each test on this machine. A test points the shop's settings at pages
 * of that server, makes a request, and polls until the shop is idle or the expected page is there.
 * Results are read back from the page by script, from the tab's icon and from the log. The
 * settings and the log are globals shared by the tests and the program, so changes to the settings
 * must come before the request that uses them.
 */
#include "app/AirlineTab.h"
#include "app/AppWindows.h"
#include "app/ClientServices.h"
#include "app/MainImages.h"
#include "app/WebTabs.h"
#include "console/airline/AirlineWeb.h"
#include "console/airline/AirlineWebs.h"
#include "console/base/Gbk.h"
#include "console/base/Log.h"
#include "console/settings/GlobalSetting.h"
#include "console/ui/browser/Browser.h"
#include "support/MessageBoxRecorder.h"
#include "support/PeerProcess.h"
#include "support/TempFolder.h"
#include "support/WaitUntil.h"
#include "support/gui/Desk.h"
#include "support/gui/DeskParts.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTabWidget>
#include <QTest>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

#include <iostream>

namespace {

// The browser engine works in its own processes; the limit only ends a test that would otherwise hang.
constexpr int kEngineWaitMs = 60000;
constexpr int kShopSC = 7;  // AIRLINE_SC in the settings order

// The program's windows in a fresh client folder and the stand-in shops (qk-airshop) on a free port; the
// SC shop's settings point at the GBK stand-in with the test account.
class AirlineTabTest : public ::testing::Test {
protected:
    // The server starts first because the port it prints is needed for every shop address. The
    // shop is looked up only after the windows are created.
    void SetUp() override {
        QByteArray port;
        ASSERT_TRUE(peer.StartAndWaitForLine(QStringLiteral(QK_PEERS_DIR "/qk-airshop"),
                                             {"--port", "0", "--user", "agent7", "--password", "s3cret"},
                                             "listening on ", port))
            << peer.Error().toStdString();
        base = "http://127.0.0.1:" + port.trimmed();
        windows = CreateApplicationWindows();
        // The browser profile may still hold the session of an earlier test, which would let the
        // shop skip the login page.
        BrowserProfile()->cookieStore()->deleteAllCookies();
        Desk()->show();
        DeskPart<QTabWidget>("pgcMain")->show();
        shop = AirlineWebAt(kShopSC);
        ASSERT_NE(shop, nullptr);
        PointAt("/gbk");
        s().AIRLINE_AUTOLOGIN = true;
        s().AIRLINE_LOGIN_ID = "agent7";
        s().AIRLINE_LOGIN_PASSWD.Value = "s3cret";
    }
    void TearDown() override {
        // The log is printed only for a failed test, and flushed first so that its last lines are
        // in the file.
        if (HasFailure()) {
            MainLog->Flush();
            QFile file(MainLog->Path());
            if (file.open(QIODevice::ReadOnly)) std::cerr << file.readAll().toStdString();
        }
        DestroyApplicationWindows(windows);
    }

    // A reference into the global settings: a test can change single fields after SetUp, and the
    // shop's next request works with them.
    TAirlineWebSettings& s() { return Setting.Airlines[kShopSC]; }
    void PointAt(const QByteArray& shopPath) {
        s().AIRLINE_LOGINURL = base + shopPath + "/login.jsp";
        s().AIRLINE_LOGINED_URL = base + shopPath + "/main.jsp";
        s().AIRLINE_PNRURL = base + shopPath + "/pnrdb/input.jsp";
    }
    // Null while the shop has no tab, so it may be used without a check only after a request has
    // created one.
    TAirlineTab* Tab() { return dynamic_cast<TAirlineTab*>(shop->View()); }
    void ShowTab() { DeskPart<QTabWidget>("pgcMain")->setCurrentWidget(Tab()->Sheet); }
    QString Eval(const QString& script) { return Tab()->Browser->RunScript(script).toString(); }
    // A field the page lacks reads as an empty string, just like a field that is there but empty.
    QString Field(const char* name) {
        return Eval(QStringLiteral("(document.getElementsByName('%1')[0] || {}).value || ''")
                        .arg(QLatin1String(name)));
    }
    bool LogHas(const QByteArray& text) {
        MainLog->Flush();
        QFile file(MainLog->Path());
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(text);
    }
    // The engine's pages may take long to come under load.
    static bool WaitUntil(const std::function<bool()>& condition) {
        // The leading :: reaches the support function of the same name, which this member hides.
        return ::WaitUntil(condition, kEngineWaitMs);
    }
    bool AtPnrPageFilled(const QString& pnr) {
        // The address can already match while the form is still being filled, so the sign-in, the
        // idle state, the address and the field value must all hold at once.
        return WaitUntil([&] {
            return shop->LoggedIn && !shop->Busy() && SameAddressHere(s().AIRLINE_PNRURL) &&
                   Field("pnr") == pnr;
        });
    }
    bool SameAddressHere(const QByteArray& url) { return Tab() && Tab()->LocationURL() == url; }

    // Members are destroyed in reverse order, so the client folder, declared first, is still there
    // while the server and the message recorder go away.
    TTempClientFolder folder;
    TPeerProcess peer;
    QByteArray base;
    QList<QWidget*> windows;
    TAirlineWeb* shop = nullptr;
    TMessageBoxRecorder boxes;
};

}  // namespace

TEST_F(AirlineTabTest, PageRequestSignsInByFormAndOpensThePnrPage) {
    // The request names the shop by its settings section, which must lead to the same shop that
    // SetUp found by index.
    Desk()->WebTabs().Bridge.Targets.OpenAirlineWeb("AIRLINE_SC", "HX1234");
    ASSERT_TRUE(shop->Created);
    EXPECT_EQ(DeskPart<QTabWidget>("pgcMain")->currentWidget(), Tab()->Sheet);
    EXPECT_EQ(
        DeskPart<QTabWidget>("pgcMain")->tabText(DeskPart<QTabWidget>("pgcMain")->indexOf(Tab()->Sheet)),
        QStringLiteral("山东"));
    // Image 56 stands for signed out and 55 for signed in; the same property is checked again
    // after the sign-in.
    EXPECT_EQ(Tab()->Sheet->property("imageIndex").toInt(), 56);
    // Icons have no comparison of their own, so their pixels are compared. This shows that the tab
    // really displays the image which the property only names.
    const auto tabShows = [this](int index) {
        const QIcon icon =
            DeskPart<QTabWidget>("pgcMain")->tabIcon(DeskPart<QTabWidget>("pgcMain")->indexOf(Tab()->Sheet));
        return icon.pixmap(16, 16).toImage() == MainImage(index).pixmap(16, 16).toImage();
    };
    EXPECT_TRUE(tabShows(56));

    // The marker of the default settings is in a frame of the signed-in frame set.
    ASSERT_TRUE(AtPnrPageFilled(QStringLiteral("HX1234"))) << Tab()->LocationURL().constData();
    EXPECT_EQ(Tab()->Sheet->property("imageIndex").toInt(), 55);
    EXPECT_TRUE(tabShows(55));
    EXPECT_EQ(Desk()->WebTabs().AirlineTabBrowser(Tab()->Sheet), Tab()->Browser);
    EXPECT_TRUE(boxes.Shown.isEmpty()) << boxes.Shown.join("\n").toStdString();

    // Signed in, a second request goes straight to the PNR page.
    ASSERT_TRUE(OpenAirlineShop(*shop, "JK5678"));
    ASSERT_TRUE(AtPnrPageFilled(QStringLiteral("JK5678")));

    // A double click on the tab opens the signed-in home page.
    Desk()->WebTabs().PageDoubleClicked();
    ASSERT_TRUE(WaitUntil([&] { return SameAddressHere(s().AIRLINE_LOGINED_URL); }));
}

TEST_F(AirlineTabTest, Utf8ShopWithoutAutoLoginWaitsForTheAgent) {
    PointAt("/utf8");
    s().AIRLINE_AUTOLOGIN = false;
    s().AIRLINE_LOGIN_OTHER = "0";
    s().AIRLINE_LOGIN_OTHER_ELEMENT = "routine";
    s().AIRLINE_LOGINED_DATA = QByteArray("PNR入库");  // kept in UTF-8, as for a shop of UTF-8 pages
    s().AIRLINE_LOGOUTED_DATA = QByteArray("验证码");
    ASSERT_TRUE(OpenAirlineShop(*shop, "HX1234"));
    ASSERT_TRUE(WaitUntil([&] { return !shop->Busy(); }));
    EXPECT_EQ(Field("textuser"), QStringLiteral("agent7"));
    EXPECT_EQ(Field("textpass"), QStringLiteral("s3cret"));
    // The extra login field is a group of radio buttons, so filling it with "0" must check the
    // button of that value.
    EXPECT_EQ(Eval("document.querySelector('input[name=routine][value=\"0\"]').checked ? 'yes' : 'no'"),
              QStringLiteral("yes"));
    // Nothing should happen here, so there is no condition to wait for; the pause gives an
    // unwanted submit time to show itself.
    QTest::qWait(500);
    EXPECT_FALSE(shop->LoggedIn);
    EXPECT_TRUE(SameAddressHere(s().AIRLINE_LOGINURL));
    EXPECT_EQ(Tab()->Sheet->property("imageIndex").toInt(), 56);

    // The agent sends the form: the shop signs in and the pending PNR opens.
    Eval("document.getElementsByName('btnLogin')[0].click(), ''");
    ASSERT_TRUE(AtPnrPageFilled(QStringLiteral("HX1234")));
}

TEST_F(AirlineTabTest, LoginPageThatMovesToAnotherHostGetsNoPassword) {
    s().AIRLINE_LOGINURL = base + "/gbk/away.jsp";
    shop->SettleMs = 3000;  // the page moves on well before the shop fills it
    ASSERT_TRUE(OpenAirlineShop(*shop, "HX1234"));
    ASSERT_TRUE(WaitUntil([&] { return !shop->Busy(); }));
    ASSERT_TRUE(WaitUntil([&] { return Tab()->LocationURL().startsWith("http://localhost:"); }));
    EXPECT_EQ(Field("textuser"), QString());
    EXPECT_EQ(Field("textpass"), QString());
    EXPECT_TRUE(LogHas("nothing was filled"));
    EXPECT_FALSE(shop->LoggedIn);
}

TEST_F(AirlineTabTest, PageThatNeverLoadsIsGivenUpAndTwoRequestsAtOnceAreRefused) {
    // Shortened so that the hanging page is given up soon; 3000 ms is also the "3 s" expected in
    // the log.
    shop->PageWaitMs = 3000;
    s().AIRLINE_LOGINURL = base + "/gbk/hang.jsp";
    ASSERT_TRUE(OpenAirlineShop(*shop, "HX1234"));
    // The first request is still waiting for its page, so this one is refused at once with a
    // message box.
    EXPECT_FALSE(OpenAirlineShop(*shop, "JK5678"));
    ASSERT_EQ(boxes.Shown.size(), 1);
    EXPECT_TRUE(boxes.Shown[0].contains(QStringLiteral("正在处理上一个请求")))
        << boxes.Shown[0].toStdString();
    ASSERT_TRUE(WaitUntil([&] { return !shop->Busy(); }));
    EXPECT_TRUE(LogHas("hang.jsp did not finish loading within 3 s; gave up"));

    // The shop takes requests again.
    shop->PageWaitMs = 60000;
    PointAt("/gbk");
    ASSERT_TRUE(OpenAirlineShop(*shop, "HX1234"));
    ASSERT_TRUE(AtPnrPageFilled(QStringLiteral("HX1234")));
}

TEST_F(AirlineTabTest, NewWindowsOpenInTheTemporaryTabExceptFromTheHomePage) {
    ASSERT_TRUE(OpenAirlineShop(*shop, "HX1234"));
    ASSERT_TRUE(AtPnrPageFilled(QStringLiteral("HX1234")));
    Eval("document.getElementById('help').click(), ''");
    ASSERT_TRUE(WaitUntil([&] {
        // The temporary tab can come to the front before its page has an address, so both are
        // awaited.
        return DeskPart<QTabWidget>("pgcMain")->currentWidget() == DeskPart<QWidget>("tabTemp") &&
               Desk()->Services().BrowserTemp->GetLocationURL() == base + "/gbk/welcome.jsp";
    }));

    // From the signed-in home page the shop's new windows are suppressed.
    ShowTab();
    // The temporary browser still shows the help page from the first half; unless it is cleared,
    // the last check could not tell an old page from a new one.
    Desk()->Services().BrowserTemp->Navigate("about:blank");
    shop->OpenHomePage();
    ASSERT_TRUE(WaitUntil([&] { return SameAddressHere(s().AIRLINE_LOGINED_URL); }));
    // The home page is a frame set, and its address is known before the frame with the help link
    // has loaded.
    ASSERT_TRUE(WaitUntil([&] {
        return Eval("(window.frames[0] && window.frames[0].document.getElementById('help')) ? 'yes' : ''") ==
               QStringLiteral("yes");
    }));
    Eval("window.frames[0].document.getElementById('help').click(), ''");
    // A suppressed window leaves no event to wait for, so a fixed pause gives one that is wrongly
    // opened time to appear.
    QTest::qWait(1500);
    EXPECT_EQ(DeskPart<QTabWidget>("pgcMain")->currentWidget(), Tab()->Sheet);
    EXPECT_NE(Desk()->Services().BrowserTemp->GetLocationURL(), base + "/gbk/welcome.jsp");
}

TEST_F(AirlineTabTest, TheOtherEngineKindFillsNothingAndGoesByAddressMarkers) {
    // Set before the request, because the tab's browser takes its kind when it is created.
    Setting.EMBED_BROWSER = "firefox";
    s().AIRLINE_LOGINED_DATA = base + "/gbk/menu.jsp";
    s().AIRLINE_LOGOUTED_DATA = base + "/gbk/login.jsp";
    ASSERT_TRUE(OpenAirlineShop(*shop, "HX1234"));
    EXPECT_EQ(Tab()->Browser->Kind, "FIREFOX");
    ASSERT_TRUE(WaitUntil([&] { return !shop->Busy(); }));
    EXPECT_EQ(Field("textuser"), QString());
    EXPECT_EQ(Field("textpass"), QString());

    // Signed in by hand, the address of the menu frame tells the state; the PNR page opens unfilled.
    Eval(
        "document.getElementsByName('textuser')[0].value = 'agent7';"
        "document.getElementsByName('textpass')[0].value = 's3cret';"
        "document.getElementsByName('btnLogin')[0].click(), ''");
    // AtPnrPageFilled cannot be used here: it waits for the PNR in the field, which this engine
    // kind leaves empty.
    ASSERT_TRUE(
        WaitUntil([&] { return shop->LoggedIn && !shop->Busy() && SameAddressHere(s().AIRLINE_PNRURL); }));
    EXPECT_EQ(Field("pnr"), QString());
    EXPECT_EQ(Tab()->Sheet->property("imageIndex").toInt(), 55);
}
