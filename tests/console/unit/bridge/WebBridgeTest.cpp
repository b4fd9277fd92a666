#include "console/base/Gbk.h"
#include "console/bridge/WebBridge.h"
#include "console/settings/GlobalSetting.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Same scheme, host and port as the session address given in SetUp, so tests that name no origin
// get past the origin check.
constexpr char kOrigin[] = "http://agency.example:8080";

// Records every call the bridge makes, in order, as one line of text each.
class WebBridgeTest : public ::testing::Test {
protected:
    // Setting outlives the fixture, so its values are saved before they are overwritten. The empty
    // allow-list leaves the session as the only accepted origin, and the prefix 9 is what shows up
    // in front of dialled numbers.
    void SetUp() override {
        savedPrefix = Setting.PHONE_DIALOUTPREFIX;
        savedAllowList = Setting.BRIDGE_ALLOWED_ORIGINS;
        Setting.PHONE_DIALOUTPREFIX = "9";
        Setting.BRIDGE_ALLOWED_ORIGINS.clear();
        TWebBridgeTargets& t = bridge.Targets;
        t.SessionBaseUrl = [] { return QByteArray("http://agency.example:8080/"); };
        // Reads the member at the time of the call, so a test can flip consoleShown after SetUp;
        // PhoneSignedIn works the same way.
        t.ConsoleShown = [this] { return consoleShown; };
        t.ShowConsole = [this] { calls << "ShowConsole"; };
        t.RunConsoleCommand = [this](const QByteArray& c) { calls << "Run " + GbkToQString(c); };
        // The slip is recorded as its enum number, so the print cases also pin the numeric values
        // 0, 1 and 2.
        t.OpenPrintWindow = [this](TPrintSlip slip, const QByteArray& id) {
            calls << QString("Print %1 %2").arg(static_cast<int>(slip)).arg(GbkToQString(id));
        };
        t.OpenAirlineWeb = [this](const QByteArray& section, const QByteArray& pnr) {
            calls << "Airline " + GbkToQString(section) + " " + GbkToQString(pnr);
        };
        // Joined with bars so that an empty field stays visible as two bars in a row.
        t.StartPayment = [this](const TPaymentRequest& r) {
            calls << "Pay " + QStringList{GbkToQString(r.AirlineCode), GbkToQString(r.AirlineSection),
                                          GbkToQString(r.Pnr), GbkToQString(r.FaceValue),
                                          GbkToQString(r.OrderId)}
                                  .join('|');
        };
        t.PhoneSignedIn = [this] { return phoneSignedIn; };
        t.Dial = [this](const QByteArray& number) { calls << "Dial " + GbkToQString(number); };
        t.ShowWarning = [this](const QByteArray& text) { calls << "Warning " + GbkToQString(text); };
        t.Log = [this](const QByteArray& text) { logs << GbkToQString(text); };
    }
    // GoogleTest calls this even after a failed ASSERT in the test body, so changed settings do
    // not leak into the next test.
    void TearDown() override {
        Setting.PHONE_DIALOUTPREFIX = savedPrefix;
        Setting.BRIDGE_ALLOWED_ORIGINS = savedAllowList;
    }

    // Decides and, as the window does later, runs the action; returns whether the navigation was stopped.
    bool Go(const QString& address, const QString& origin = kOrigin) {
        // Action stays unset for ordinary addresses and refused origins, so it is tested before it
        // is called.
        const TBridgeStep step = bridge.Navigate(address, origin);
        if (step.Action) step.Action();
        return step.Cancel;
    }

    // GoogleTest builds a new fixture object for each test, so the lists start empty and both
    // flags start true.
    TWebBridge bridge;
    QStringList calls, logs;
    bool consoleShown = true;
    bool phoneSignedIn = true;
    QByteArray savedPrefix, savedAllowList;
};

}  // namespace

TEST_F(WebBridgeTest, CommandShowsTheConsoleAndRunsThere) {
    EXPECT_TRUE(Go("cmd://RT ABC123"));
    EXPECT_EQ(calls, (QStringList{"ShowConsole", "Run RT ABC123"}));
    calls.clear();
    EXPECT_TRUE(Go("cmd://RT %E5%BC%A0%E4%B8%89"));
    EXPECT_EQ(calls, (QStringList{"ShowConsole", QString::fromUtf8("Run RT 张三")}));
}

// The navigation is still stopped, and not even ShowConsole is called. ASSERT rather than EXPECT
// guards the size, because the next line reads the first entry.
TEST_F(WebBridgeTest, CommandWithTheConsoleHiddenRunsNothingAndIsLogged) {
    consoleShown = false;
    EXPECT_TRUE(Go("cmd://RT ABC123"));
    EXPECT_TRUE(calls.isEmpty());
    ASSERT_EQ(logs.size(), 1);
    EXPECT_TRUE(logs[0].contains("RT ABC123"));
}

TEST_F(WebBridgeTest, OrdinaryAddressesGoOnUntouched) {
    for (const char* address : {"http://agency.example:8080/qkair/index.php?ctl=admin", "about:blank", ""}) {
        const TBridgeStep step = bridge.Navigate(address, kOrigin);
        EXPECT_FALSE(step.Cancel) << address;
        EXPECT_FALSE(step.Action) << address;
    }
}

TEST_F(WebBridgeTest, PseudoAddressesFromOtherOriginsAreStoppedAndLoggedNeverActedOn) {
    const char* addresses[] = {"cmd://RT ABC123", "QKCLIENT:PRINTVOUCHER:1", "AIRLINEWEB:MU:HX1234",
                               "PNRWIN:MU:HX1234:1200:77", "QKPHONE:13800138000"};
    for (const char* origin : {"http://evil.example", "http://agency.example:8081", "null", ""}) {
        for (const char* address : addresses) {
            const TBridgeStep step = bridge.Navigate(address, origin);
            EXPECT_TRUE(step.Cancel) << address << " from " << origin;
            EXPECT_FALSE(step.Action) << address << " from " << origin;
        }
    }
    // Four origins times five addresses, with one log line for each refusal. The origin loop is
    // the outer one, so entry 0 belongs to the first origin and the first address.
    EXPECT_EQ(logs.size(), 20);
    EXPECT_TRUE(logs[0].contains("http://evil.example") && logs[0].contains("cmd://RT ABC123"));

    // Without a session only the allow-list counts.
    bridge.Targets.SessionBaseUrl = [] { return QByteArray(); };
    EXPECT_FALSE(bridge.Navigate("cmd://RT", kOrigin).Action);
    Setting.BRIDGE_ALLOWED_ORIGINS = "http://shop.example, http://agency.example:8080";
    EXPECT_TRUE(Go("cmd://RT", kOrigin));
    EXPECT_EQ(calls, (QStringList{"ShowConsole", "Run RT"}));
}

// Three fields are required, but the third may be empty: a trailing colon gives "Print 2 " with
// nothing after the blank. Fields beyond the third are ignored. An unknown sub-command or a
// missing field opens nothing, yet the navigation is still stopped.
TEST_F(WebBridgeTest, PrintWindowsBySubCommandIgnoringCase) {
    struct Case {
        const char* address;
        const char* call;  // empty: nothing happens
    };
    const Case cases[] = {
        {"QKCLIENT:PRINTVOUCHER:12345", "Print 0 12345"},
        {"qkclient:printvoucher:12345", "Print 0 12345"},
        {"QKCLIENT:PrintDelivery:9:extra", "Print 1 9"},
        {"QKCLIENT:CARPRINTDELIVERY:", "Print 2 "},
        {"QKCLIENT:PRINTVOUCHER", ""},
        {"QKCLIENT:PRINTRECEIPT:12345", ""},
        {"QKCLIENT:", ""},
    };
    for (const Case& c : cases) {
        calls.clear();
        EXPECT_TRUE(Go(c.address)) << c.address;
        EXPECT_EQ(calls, c.call[0] ? QStringList{c.call} : QStringList{}) << c.address;
    }
}

// The code is matched without case and turned into a settings section. An unknown code is quoted
// in the warning, so an empty one leaves nothing in that place. With only two fields there is no
// warning either.
TEST_F(WebBridgeTest, AirlineWebShopsByCodeWithGsOnTheHuShop) {
    struct Case {
        const char* address;
        const char* call;
    };
    const Case cases[] = {
        {"AIRLINEWEB:MU:HX1234", "Airline AIRLINE_MU HX1234"},
        {"AIRLINEWEB:3u:HX1234", "Airline AIRLINE_3U HX1234"},
        {"AIRLINEWEB:GS:HX1234", "Airline AIRLINE_HU HX1234"},
        {"AIRLINEWEB:gs:HX1234", "Airline AIRLINE_HU HX1234"},
        {"AIRLINEWEB:PN:HX1234:x", "Airline AIRLINE_PN HX1234"},
        {"AIRLINEWEB:XX:HX1234", "Warning 自动登陆系统暂不支持此航空公司XX,请联系Tarnwick客服"},
        {"AIRLINEWEB::HX1234", "Warning 自动登陆系统暂不支持此航空公司,请联系Tarnwick客服"},
        {"AIRLINEWEB:MU", ""},
    };
    for (const Case& c : cases) {
        calls.clear();
        EXPECT_TRUE(Go(c.address)) << c.address;
        EXPECT_EQ(calls, c.call[0] ? QStringList{QString::fromUtf8(c.call)} : QStringList{}) << c.address;
    }
    // GS is left out of this list because its section does not carry its own code.
    for (const char* code : {"MU", "CA", "CZ", "HU", "ZH", "FM", "SC", "3U", "KN", "HO", "PN"})
        EXPECT_EQ(AirlineSectionForCode(code), QByteArray("AIRLINE_") + code);
    EXPECT_EQ(AirlineSectionForCode("AIRLINE_MU"), "");
    EXPECT_EQ(AirlineSectionForCode(""), "");
}

// The prefix counts as one of the five fields. Unlike the airline page, an unknown airline still
// starts the payment, with an empty section between the bars.
TEST_F(WebBridgeTest, PaymentNeedsFiveFields) {
    EXPECT_TRUE(Go("PNRWIN:GS:HX1234:1200.00:77"));
    EXPECT_EQ(calls, QStringList{"Pay GS|AIRLINE_HU|HX1234|1200.00|77"});
    calls.clear();
    EXPECT_TRUE(Go("PNRWIN:XX:HX1234:1200.00:77:more"));
    EXPECT_EQ(calls, QStringList{"Pay XX||HX1234|1200.00|77"});  // unknown airline: no shop accounts
    calls.clear();
    EXPECT_TRUE(Go("PNRWIN:MU:HX1234:1200.00"));
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(WebBridgeTest, PhoneDialsWithThePrefixOnlyWhenTheSeatIsSignedIn) {
    EXPECT_TRUE(Go("QKPHONE:13800138000"));
    EXPECT_EQ(calls, QStringList{"Dial 913800138000"});
    calls.clear();
    phoneSignedIn = false;
    EXPECT_TRUE(Go("QKPHONE:13800138000"));
    EXPECT_EQ(calls, QStringList{QString::fromUtf8("Warning 座席未登录!")});
    calls.clear();
    EXPECT_FALSE(Go("QKPHONE"));  // not a pseudo-address at all: goes on
    // Still signed out here, so an empty number also meets the sign-in check and gives the
    // warning.
    EXPECT_TRUE(Go("QKPHONE:"));
    EXPECT_EQ(calls, QStringList{QString::fromUtf8("Warning 座席未登录!")});
}

// Assigning {} drops the targets from SetUp. The session address, the two state queries and the
// log are wired again so that each address gets past those checks and reaches a target that is not
// there.
TEST_F(WebBridgeTest, UnwiredTargetsAreLoggedNoOps) {
    bridge.Targets = {};
    bridge.Targets.SessionBaseUrl = [] { return QByteArray("http://agency.example:8080/"); };
    bridge.Targets.ConsoleShown = [] { return true; };
    bridge.Targets.PhoneSignedIn = [] { return true; };
    bridge.Targets.Log = [this](const QByteArray& text) { logs << GbkToQString(text); };
    for (const char* address : {"cmd://RT ABC123", "QKCLIENT:PRINTVOUCHER:1", "AIRLINEWEB:MU:HX1234",
                                "PNRWIN:MU:HX1234:1200:77", "QKPHONE:13800138000", "AIRLINEWEB:XX:HX1234"})
        EXPECT_TRUE(Go(address)) << address;
    // Six addresses were sent, so the expected count is not one line per address.
    EXPECT_EQ(logs.size(), 5);
}
