/*
 * Tests the shop's sign-in and PNR logic without a browser. A scripted view records what the shop
 * asks for, and the tests play the browser's part by calling PageLoaded with an address and a page
 * text. The shop does its filling and its time limits from the event loop, so WaitFor runs that
 * loop until OperationEnded has reported a result. The other tests cover the matching of markers
 * and addresses, and the global shops that are built over the settings.
 */
#include "console/airline/AirlineAddress.h"
#include "console/airline/AirlineWeb.h"
#include "console/airline/AirlineWebs.h"
#include "console/base/Cipher.h"
#include "console/base/Gbk.h"
#include "console/settings/GlobalSetting.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>
#include <stdexcept>

namespace {

// Stands in for the shop's tab and browser: records what the shop asks of it.
struct TScriptedView : IAirlineShopView {
    QList<QByteArray> Navigations;
    // Fills and FillOrigins grow together, so entries with the same index belong to the same call.
    QList<QList<QPair<QByteArray, QByteArray>>> Fills;
    QList<QByteArray> FillOrigins;
    QList<QByteArray> Submits;
    int Image = -1;
    bool SignedInImage = false;
    int Shown = 0;
    QByteArray Location;
    bool AtOrigin = true;  // the page shown is at the origin asked for
    bool SubmitThrows = false;

    void ShowTab() override { ++Shown; }
    void SetTabImage(int index, bool signedIn) override { Image = index, SignedInImage = signedIn; }
    // The address changes at once but no page load follows; the test must call PageLoaded itself
    // to move the shop on.
    void Navigate(const QByteArray& url) override { Navigations << url, Location = url; }
    QByteArray LocationURL() const override { return Location; }
    bool FillForm(const QList<QPair<QByteArray, QByteArray>>& fields, const QByteArray& origin) override {
        // An empty origin skips the test, so only a fill that names an origin can be refused. A
        // refused fill is not recorded.
        if (!AtOrigin && !origin.isEmpty()) return false;
        Fills << fields;
        FillOrigins << origin;
        return true;
    }
    bool SubmitForm(const QByteArray& name, const QByteArray& origin) override {
        // Thrown before the origin test and before anything is recorded, so Submits stays as it
        // was.
        if (SubmitThrows) throw std::runtime_error("no element named " + name.toStdString());
        if (!AtOrigin && !origin.isEmpty()) return false;
        Submits << name;
        return true;
    }
};

// Timers and queued calls run only while events are processed, so a plain sleep would never let
// the shop advance.
bool WaitFor(const std::function<bool()>& condition, int ms = 10000) {
    QDeadlineTimer deadline(ms);
    while (!condition() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more after the loop, so that a condition met by the last round of events still
    // counts although the time has run out.
    return condition();
}

// Name and markers are stored in GBK, as the settings hold them. The two images differ, so a test
// can read the sign-in state from the image alone.
TAirlineWebSettings ShopSettings() {
    TAirlineWebSettings s;
    s.Section = "AIRLINE_SC";
    s.AIRLINE_NAME = Utf8ToGbk("山东");
    s.AIRLINE_LOGIN_ID = "agent7";
    s.AIRLINE_LOGIN_PASSWD.Value = "s3cret";
    s.AIRLINE_LOGIN_ID_ELEMENT = "textuser";
    s.AIRLINE_LOGIN_PASSWD_ELEMENT = "textpass";
    s.AIRLINE_LOGIN_OTHER = "0";
    s.AIRLINE_LOGIN_OTHER_ELEMENT = "routine";
    s.AIRLINE_LOGINURL = "http://127.0.0.1:8123/scetb2b/";
    s.AIRLINE_LOGINED_URL = "http://127.0.0.1:8123/scetb2b/Login.do";
    s.AIRLINE_LOGINED_DATA = Utf8ToGbk("PNR入库");
    s.AIRLINE_LOGOUTED_DATA = Utf8ToGbk("代理人登录");
    s.AIRLINE_PNRURL = "http://127.0.0.1:8123/scetb2b/b2b/pnrdb/input.jsp";
    s.AIRLINE_PNR_ELEMENT = "pnr";
    s.LoggedInImage = 55;
    s.LoggedOutImage = 56;
    return s;
}

class AirlineWebTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No delay between the loaded page and the fill, but the fill still needs a turn of the
        // event loop.
        shop.SettleMs = 0;
        shop.Log = [this](const QByteArray& text) { log << text; };
        shop.ShowMessage = [this](const QByteArray& text) { messages << text; };
        // One entry per finished operation: true when it was carried out, false when it was given
        // up or refused by the page.
        QObject::connect(&shop, &TAirlineWeb::OperationEnded, [this](bool done) { ended << done; });
        // The shop takes ownership of the view. The test keeps a plain pointer to read the
        // records, which must not be used after DestroyTab.
        shop.CreateTab([this](TAirlineWeb&) {
            auto v = std::make_unique<TScriptedView>();
            view = v.get();
            return v;
        });
    }

    bool LogHas(const QByteArray& part) const {
        for (const QByteArray& line : log)
            if (line.contains(part)) return true;
        return false;
    }

    // Declared before the shop, which is built over it and works on this same object; a test can
    // therefore change a setting later and the shop follows.
    TAirlineWebSettings settings = ShopSettings();
    TAirlineWeb shop{settings};
    TScriptedView* view = nullptr;
    QList<QByteArray> log, messages;
    QList<bool> ended;
};

}  // namespace

TEST(AirlineMarker, MatchesMarkerCases) {
    const QByteArray page = Utf8ToGbk("<td>PNR入库</td><img src='/caair/logon.gif'>");
    struct Case {
        QByteArray Address, Marker;
        bool Expected;
    } cases[] = {
        {"http://a/x", "", false},
        {"http://a/x", "PNR", true},
        {"http://a/x", Utf8ToGbk("PNR入库"), true},
        {"http://a/x", "pnr", false},  // text markers keep their case
        {"HTTP://A/X", "http://a/x", true},
        {"http://a/x", "HTTP://A/X", true},
        {"http://a/y", "http://a/x", false},
        {"https://a/x", "https://a/x", false},  // only "http://" means an address; this one is text
        {"http://a/x", "/caair/logon.gif", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TAirlineWeb::MatchesMarker(c.Address, page, c.Marker), c.Expected) << c.Marker.constData();
}

TEST(AirlineMarker, SearchIsDoubleByteAware) {
    // "啊" (B0 A1) followed by "A" and "!": the bytes A1 41 span two characters and must not match.
    const QByteArray text = QByteArray("\xB0\xA1\x41\x21", 4);
    EXPECT_FALSE(GbkContains(text, QByteArray("\xA1\x41", 2)));
    // The search steps over the two-byte character as a whole and goes on at the third byte, where
    // "A!" starts.
    EXPECT_TRUE(GbkContains(text, "A!"));
    EXPECT_TRUE(GbkContains(text, QByteArray("\xB0\xA1", 2)));
}

// The page arrives as decoded text while a marker is raw bytes from the settings in either
// encoding, so both forms of the page have to be searched.
TEST(AirlineMarker, PageSearchedInGbkAndUtf8) {
    const QString page = QStringLiteral("<b>请输入验证码</b> PNR入库");
    EXPECT_TRUE(TAirlineWeb::PageMatches("http://a/", page, Utf8ToGbk("PNR入库")));  // a GBK marker
    EXPECT_TRUE(TAirlineWeb::PageMatches("http://a/", page, QByteArray("验证码")));  // a UTF-8 marker
    EXPECT_FALSE(TAirlineWeb::PageMatches("http://a/", page, Utf8ToGbk("前台菜单")));
}

TEST(AirlineAddressTest, OriginsAndAddresses) {
    // The host is put in lower case and the port is always written out, 80 for http and 443 for
    // https, so that equal origins are equal strings.
    EXPECT_EQ(AddressOrigin("http://Shop.Example/a?b"), "http://shop.example:80");
    EXPECT_EQ(AddressOrigin("https://shop.example/login.action"), "https://shop.example:443");
    EXPECT_EQ(AddressOrigin("http://127.0.0.1:8123/x"), "http://127.0.0.1:8123");
    EXPECT_EQ(AddressOrigin("ftp://shop.example/"), "");
    EXPECT_EQ(AddressOrigin("/relative"), "");
    // A missing path equals "/" and a missing port equals the default one, while a different query
    // or port makes another address.
    EXPECT_TRUE(SameAddress("http://shop.example", "HTTP://SHOP.EXAMPLE:80/"));
    EXPECT_TRUE(SameAddress("http://a/b.do?x=1", "http://A/b.do?x=1"));
    EXPECT_FALSE(SameAddress("http://a/b.do?x=1", "http://a/b.do?x=2"));
    EXPECT_FALSE(SameAddress("http://a:81/", "http://a/"));
}

// Creating the tab already sets the signed-out image; no page has to load first.
TEST_F(AirlineWebTest, FreshShopIsSignedOutWithItsIcon) {
    EXPECT_TRUE(shop.Created);
    EXPECT_FALSE(shop.LoggedIn);
    EXPECT_EQ(view->Image, 56);
}

TEST_F(AirlineWebTest, LoginFillsTheAccountOnlyAtTheLoginOrigin) {
    ASSERT_TRUE(shop.Login("HX1234"));
    EXPECT_EQ(view->Navigations, QList<QByteArray>{settings.AIRLINE_LOGINURL});
    EXPECT_EQ(shop.PendingPnr, "HX1234");
    // This is the awaited login address and the text holds the signed-out marker, so the shop
    // stays signed out and goes on to fill the form.
    shop.PageLoaded("http://127.0.0.1:8123/scetb2b/", QStringLiteral("代理人登录"));
    EXPECT_TRUE(shop.PageDone);
    // PageDone is set at once, but the fill follows from the event loop, so the records are
    // complete only when the operation has ended.
    ASSERT_TRUE(WaitFor([&] { return !ended.isEmpty(); }));
    EXPECT_EQ(ended, QList<bool>{true});
    ASSERT_EQ(view->Fills.size(), 1);
    const QList<QPair<QByteArray, QByteArray>> expected{
        {"textuser", "agent7"}, {"textpass", "s3cret"}, {"routine", "0"}};
    EXPECT_EQ(view->Fills[0], expected);
    EXPECT_EQ(view->FillOrigins[0], "http://127.0.0.1:8123");
    EXPECT_TRUE(view->Submits.isEmpty());  // auto-login is off: the form waits for the agent
}

TEST_F(AirlineWebTest, AutoLoginSendsOnlyACompleteAccount) {
    struct Case {
        QByteArray Id, Password, Submit;
        bool Sent;
    } cases[] = {{"agent7", "s3cret", "", true},
                 {"agent7", "s3cret", "btnLogin", true},
                 {"agent7", "", "", false},
                 {"", "s3cret", "", false}};
    settings.AIRLINE_AUTOLOGIN = true;
    // The cases share one shop, so each operation must have ended before the next Login, which
    // would otherwise be refused as busy.
    for (const Case& c : cases) {
        settings.AIRLINE_LOGIN_ID = c.Id;
        settings.AIRLINE_LOGIN_PASSWD.Value = c.Password;
        settings.AIRLINE_LOGIN_SUBMIT_ELEMENT = c.Submit;
        view->Submits.clear();
        // A result left from the previous case would make the wait below return at once.
        ended.clear();
        ASSERT_TRUE(shop.Login("HX1234"));
        shop.PageLoaded(settings.AIRLINE_LOGINURL, {});
        ASSERT_TRUE(WaitFor([&] { return !ended.isEmpty(); }));
        EXPECT_EQ(view->Submits.size(), c.Sent ? 1 : 0) << c.Id.constData() << "/" << c.Password.constData();
        if (c.Sent) {
            // The view gets the name of the submit element just as it is in the settings.
            EXPECT_EQ(view->Submits[0], c.Submit);
        }
    }
}

TEST_F(AirlineWebTest, PageThatLeftTheLoginOriginGetsNothing) {
    settings.AIRLINE_AUTOLOGIN = true;
    ASSERT_TRUE(shop.Login("HX1234"));
    // PageLoaded still reports the login address; the page has moved by the time of the fill. This
    // shows that the origin is tested when the form is filled, not only when the page loads.
    view->AtOrigin = false;
    shop.PageLoaded(settings.AIRLINE_LOGINURL, {});
    ASSERT_TRUE(WaitFor([&] { return !ended.isEmpty(); }));
    EXPECT_EQ(ended, QList<bool>{false});
    EXPECT_TRUE(view->Fills.isEmpty());
    EXPECT_TRUE(view->Submits.isEmpty());
    EXPECT_TRUE(LogHas("nothing was filled"));
    // The failure is logged, but the password it concerns must not appear in the log.
    for (const QByteArray& line : log) EXPECT_FALSE(line.contains("s3cret"));
}

TEST_F(AirlineWebTest, SigningInOpensThePendingPnrAndChangesTheIcon) {
    ASSERT_TRUE(shop.Login("HX1234"));
    shop.PageLoaded(settings.AIRLINE_LOGINURL, QStringLiteral("代理人登录"));
    ASSERT_TRUE(WaitFor([&] { return !ended.isEmpty(); }));
    // The agent (or the auto-login) sends the form; the next page shows the marker.
    shop.PageLoaded(settings.AIRLINE_LOGINED_URL, QStringLiteral("<a>PNR入库</a>"));
    // The marker is handled inside PageLoaded: the shop is signed in and already on its way to the
    // PNR page when the call returns.
    EXPECT_TRUE(shop.LoggedIn);
    EXPECT_EQ(view->Image, 55);
    EXPECT_TRUE(view->SignedInImage);
    // The first navigation went to the login page, the second goes to the PNR page.
    ASSERT_EQ(view->Navigations.size(), 2);
    EXPECT_EQ(view->Navigations[1], settings.AIRLINE_PNRURL);
    // Cleared again because the shop now waits for a new page; this one needs its own PageLoaded.
    EXPECT_FALSE(shop.PageDone);
    shop.PageLoaded(settings.AIRLINE_PNRURL, QStringLiteral("<a>PNR入库</a>"));
    // The login fill ended the first operation and the PNR fill ends the second.
    ASSERT_TRUE(WaitFor([&] { return ended.size() == 2; }));
    const QList<QPair<QByteArray, QByteArray>> pnr{{"pnr", "HX1234"}};
    EXPECT_EQ(view->Fills.last(), pnr);
    EXPECT_EQ(view->FillOrigins.last(), "");
    // Signed in, a further request goes straight to the PNR page; the signed-out marker signs out.
    ASSERT_TRUE(shop.Open("JK5678"));
    EXPECT_EQ(view->Navigations.last(), settings.AIRLINE_PNRURL);
    // The address is the right one, but the page text decides: a session that has ended on the
    // server is noticed even on the PNR page.
    shop.PageLoaded(settings.AIRLINE_PNRURL, QStringLiteral("代理人登录"));
    EXPECT_FALSE(shop.LoggedIn);
    EXPECT_EQ(view->Image, 56);
}

TEST_F(AirlineWebTest, SignedInDuringTheLoginWaitGoesToThePnrPage) {
    ASSERT_TRUE(shop.Login("HX1234"));
    // The shop still knew the session: the login address sent the browser to the signed-in page.
    shop.PageLoaded(settings.AIRLINE_LOGINED_URL, QStringLiteral("PNR入库"));
    // The login page was still awaited, yet the signed-in marker takes over and sends the shop on
    // without any fill.
    EXPECT_EQ(view->Navigations.last(), settings.AIRLINE_PNRURL);
    shop.PageLoaded(settings.AIRLINE_PNRURL, {});
    // Two results are expected: one for the login wait that was cut short and one for the PNR
    // page.
    ASSERT_TRUE(WaitFor([&] { return ended.size() == 2; }));
    EXPECT_EQ(view->Fills.size(), 1);  // the PNR only: the account is never filled elsewhere
    EXPECT_EQ(view->Fills[0][0].first, "pnr");
}

TEST_F(AirlineWebTest, ASecondRequestWhileBusyIsRefused) {
    ASSERT_TRUE(shop.Login("HX1234"));
    EXPECT_FALSE(shop.Open("JK5678"));
    EXPECT_FALSE(shop.QueryPNR("JK5678"));
    // A refused request leaves the first one untouched: its PNR stays pending and no further
    // navigation is made.
    EXPECT_EQ(shop.PendingPnr, "HX1234");
    EXPECT_EQ(view->Navigations.size(), 1);
    // Open and QueryPNR are refused separately, so each adds a message.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].startsWith(Utf8ToGbk("系统提示：")));
}

TEST_F(AirlineWebTest, APageThatNeverLoadsIsGivenUp) {
    shop.PageWaitMs = 50;
    ASSERT_TRUE(shop.Login("HX1234"));
    // A page at another address does not end the wait, so the time limit keeps running.
    shop.PageLoaded("http://127.0.0.1:8123/elsewhere", {});  // not the awaited address
    ASSERT_TRUE(WaitFor([&] { return !ended.isEmpty(); }));
    EXPECT_EQ(ended, QList<bool>{false});
    EXPECT_TRUE(view->Fills.isEmpty());
    // The limit is logged in whole seconds, so 50 ms appears as 0.
    EXPECT_TRUE(LogHas("did not finish loading within 0 s; gave up"));
    EXPECT_FALSE(shop.Busy());
    EXPECT_TRUE(shop.QueryPNR("JK5678"));  // the shop takes requests again
}

TEST_F(AirlineWebTest, SubmitErrorsAreShownAndEndTheOperation) {
    settings.AIRLINE_AUTOLOGIN = true;
    // The view throws while the shop runs from the event loop. The shop has to catch this itself
    // and turn it into a message and a failed operation, as nothing above it would.
    view->SubmitThrows = true;
    ASSERT_TRUE(shop.Login("HX1234"));
    shop.PageLoaded(settings.AIRLINE_LOGINURL, {});
    ASSERT_TRUE(WaitFor([&] { return !ended.isEmpty(); }));
    EXPECT_EQ(ended, QList<bool>{false});
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("no element named"));
}

TEST_F(AirlineWebTest, NewWindowsAndHomePage) {
    // The decision rests on the page shown at that moment: new windows are cancelled from the
    // signed-in home page and allowed from the PNR page.
    view->Location = settings.AIRLINE_LOGINED_URL;
    EXPECT_TRUE(shop.CancelNewWindow());
    view->Location = settings.AIRLINE_PNRURL;
    EXPECT_FALSE(shop.CancelNewWindow());
    shop.OpenHomePage();
    EXPECT_EQ(view->Navigations.last(), settings.AIRLINE_LOGINED_URL);
    // Without a home page address OpenHomePage must do nothing, so the number of navigations stays
    // the same.
    settings.AIRLINE_LOGINED_URL.clear();
    const auto count = view->Navigations.size();
    shop.OpenHomePage();
    EXPECT_EQ(view->Navigations.size(), count);
}

TEST_F(AirlineWebTest, DestroyTabDropsTheSessionState) {
    // No request is pending here; a page with the marker is enough to sign the shop in.
    shop.PageLoaded(settings.AIRLINE_LOGINED_URL, QStringLiteral("PNR入库"));
    ASSERT_TRUE(shop.LoggedIn);
    shop.DestroyTab();
    EXPECT_FALSE(shop.Created);
    EXPECT_FALSE(shop.LoggedIn);
    EXPECT_FALSE(shop.Busy());
    EXPECT_EQ(shop.View(), nullptr);
    // The refusal comes from the missing tab and not from a pending operation, since Busy was
    // false above.
    EXPECT_FALSE(shop.Login("HX1234"));  // no tab: nothing to do
}

TEST(AirlineWebs, ElevenShopsOverTheSettings) {
    // The settings are global and may hold values from another test, so they are reset before the
    // shops are built over them.
    Setting.Airlines = {};
    for (int i = 0; i < kAirlineCount; ++i) Setting.Airlines[i].Section = "AIRLINE_" + QByteArray::number(i);
    Setting.Airlines[3].AIRLINE_LOGIN_ID = "hu-agent";
    CreateAirlineWebs();
    // The order must be that of the settings: index 3 is AirlineWebHU, which is therefore the shop
    // of section "AIRLINE_3" and of the login id set above.
    TAirlineWeb* const shops[] = {AirlineWebMU, AirlineWebCZ, AirlineWebCA, AirlineWebHU,
                                  AirlineWebZH, AirlineWebFM, AirlineWebKN, AirlineWebSC,
                                  AirlineWeb3U, AirlineWebHO, AirlineWebPN};
    for (int i = 0; i < kAirlineCount; ++i) {
        ASSERT_NE(shops[i], nullptr);
        EXPECT_EQ(AirlineWebAt(i), shops[i]);
        // Creating the shops makes no tabs.
        EXPECT_FALSE(shops[i]->Created);
    }
    EXPECT_EQ(AirlineWebHU->LoginId(), "hu-agent");
    // Section names are matched without regard to case; an unknown one gives null.
    EXPECT_EQ(AirlineWebForSection("airline_3"), AirlineWebHU);
    EXPECT_EQ(AirlineWebForSection("AIRLINE_XX"), nullptr);
    // The dialog's edits land in the settings the writer saves.
    AirlineWebHU->SetLoginPassword("new-pass");
    AirlineWebHU->SetPnrWinId("payer-9");
    EXPECT_TRUE(Setting.Airlines[3].AIRLINE_LOGIN_PASSWD.Edited);
    EXPECT_EQ(Setting.Airlines[3].AIRLINE_LOGIN_PASSWD.Value, "new-pass");
    EXPECT_EQ(Setting.Airlines[3].PNRWIN_ID, "payer-9");
    // After a second call the lookup by index and the named pointers must still agree.
    CreateAirlineWebs();
    EXPECT_EQ(AirlineWebAt(3), AirlineWebHU);
    // Freeing also resets the named pointers, so none is left pointing at a deleted shop.
    FreeAirlineWebs();
    EXPECT_EQ(AirlineWebMU, nullptr);
}

TEST(AirlineWebs, StoredPasswordsAreDecipheredWithTheInstallationKey) {
    TTempClientFolder folder;
    const QByteArray previousKey = qgetenv("QKCLIENT_CIPHER_KEY");
    // qgetenv returns an empty array for an unset variable too, so whether it was set is kept
    // separately for the restore at the end.
    const bool hadKey = qEnvironmentVariableIsSet("QKCLIENT_CIPHER_KEY");
    // The key has to be in place before the settings are loaded, because the passwords in the file
    // are enciphered with it.
    qputenv("QKCLIENT_CIPHER_KEY", "k3y-0f-site");
    folder.Write("QKClient.ini",
                 "[AIRLINE_MU]\r\nAIRLINE_LOGIN_ID=mu-agent\r\nAIRLINE_LOGIN_PASSWD=" +
                     DesEncryptHex("mu-pass", "k3y-0f-site") +
                     "\r\n[AIRLINE_KN]\r\nAIRLINE_LOGIN_ID=kn-agent\r\nAIRLINE_LOGIN_PASSWD=XYZ\r\n");
    LoadSettings("QKClient.ini");
    CreateAirlineWebs();
    EXPECT_EQ(AirlineWebMU->LoginId(), "mu-agent");
    EXPECT_EQ(AirlineWebMU->LoginPassword(), "mu-pass");
    // Not a cipher text: an empty password, the rest of the section as read.
    EXPECT_EQ(AirlineWebKN->LoginPassword(), "");
    EXPECT_EQ(AirlineWebKN->LoginId(), "kn-agent");
    // The file says nothing about auto-login or the extra element, so these values are the shop's
    // defaults.
    EXPECT_TRUE(AirlineWebKN->AutoLogin());
    EXPECT_EQ(AirlineWebKN->LoginOtherElement(), "routine");
    // This shop has no section in the file at all; its name and image come from the defaults
    // alone.
    EXPECT_EQ(AirlineWebCA->Name(), Utf8ToGbk("国航"));
    EXPECT_EQ(AirlineWebCA->LoggedInImage(), 43);
    FreeAirlineWebs();
    // The environment belongs to the whole process, so later tests would otherwise run with this
    // test's key.
    if (hadKey)
        qputenv("QKCLIENT_CIPHER_KEY", previousKey);
    else
        qunsetenv("QKCLIENT_CIPHER_KEY");
}
