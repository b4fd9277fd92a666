#include "console/base/Gbk.h"
#include "console/settings/AirlineDefaults.h"
#include "console/settings/GlobalSetting.h"
#include "console/settings/SysSettingValues.h"

#include <gtest/gtest.h>

namespace {

// Settings as loading gives them without a file: every field of the dialog is valid.
TGlobalSetting Defaults() {
    TGlobalSetting s;
    s.DEFAULT_HOST = "agency.example";
    s.DEFAULT_PORT = 80;
    s.LOCAL_PORT = 8080;
    s.EMBED_BROWSER = "IE";
    s.PHONE_TYPE = "SIP";
    s.PHONE_PORT = 5060;
    s.PHONE_CODEC = "GSM";
    s.PROXY_PORT = 1080;
    s.CALLER_PORT = 8000;
    s.CALLER_LOCALHTTPSERVER_PORT = 7791;
    s.CALLER_HYPERAGENTUDPSERVER_PORT = 8888;
    s.PRINT_VOUCHER_XRATIO = s.PRINT_VOUCHER_YRATIO = 100;
    s.PRINT_VOUCHER_WIDTH = 2100, s.PRINT_VOUCHER_HEIGHT = 1020;
    s.PRINT_DELIVERY_XRATIO = s.PRINT_DELIVERY_YRATIO = 100;
    s.PRINT_DELIVER_WIDTH = 2400, s.PRINT_DELIVER_HEIGHT = 940;
    s.PRINT_DELIVER_FLIGHTNUM = s.PRINT_DELIVER_FLIGHTNUM_NEXT = 2;
    s.PNRWIN_PORT = "6180";
    s.Airlines = DefaultAirlineWebSettings();
    return s;
}

const TAirlineWebSettings& Airline(const TGlobalSetting& s, const char* section) {
    for (const auto& a : s.Airlines)
        if (a.Section == section) return a;
    throw std::runtime_error("no such airline");
}

struct TBadField {
    const char* Name;
    std::function<void(TSysSettingValues&)> Spoil;
    const char* Control;
    const char* Field;  // UTF-8, as the message names it
};

}  // namespace

TEST(SysSettingValuesTest, ABadFieldIsRefusedByNameAndNothingIsTaken) {
    const QByteArray longText(21, 'x');
    const TBadField cases[] = {
        {"port not a number", [](auto& v) { v.edPort = "8o"; }, "edPort", "连接服务器端口"},
        {"port zero", [](auto& v) { v.edPort = "0"; }, "edPort", "连接服务器端口"},
        {"port too big", [](auto& v) { v.edLocalPort = "65536"; }, "edLocalPort", "本地端口"},
        {"port empty", [](auto& v) { v.edProxyPort = " "; }, "edProxyPort", "代理端口"},
        {"phone port", [](auto& v) { v.edPhonePort = "-1"; }, "edPhonePort", "呼叫中心服务器端口"},
        {"listener port", [](auto& v) { v.edLocalHttpServerPort = "99999"; }, "edLocalHttpServerPort",
         "端口(兼容小太阳)"},
        {"udp port", [](auto& v) { v.edHyperAgentUDPServerPort = ""; }, "edHyperAgentUDPServerPort",
         "端口(兼容华欣)"},
        {"payment port", [](auto& v) { v.edPNRWinPort = "61 80"; }, "edPNRWinPort", "汇付窗端口"},
        {"user too long", [&](auto& v) { v.edUserID = longText; }, "edUserID", "用户名"},
        {"password too long", [&](auto& v) { v.edPasswd = longText; }, "edPasswd", "口令"},
        {"proxy password", [&](auto& v) { v.edProxyPassword = longText; }, "edProxyPassword", "代理口令"},
        {"phone password", [&](auto& v) { v.edPhonePassword = longText; }, "edPhonePassword", "登录口令"},
        {"size", [](auto& v) { v.edVoucherHeight = "1O20"; }, "edVoucherHeight", "纸张高度"},
        {"ratio zero", [](auto& v) { v.edDeliveryXRatio = "0"; }, "edDeliveryXRatio", "调整比率X"},
        {"flight rows", [](auto& v) { v.edDeFlightNum = 13; }, "edDeFlightNum", "航段数"},
        {"airline user", [&](auto& v) { v.Airlines[7].User = longText; }, "ed3UUser", "四川用户名"},
        {"airline password", [&](auto& v) { v.Airlines[0].Pass = longText; }, "edCAPass", "国航密码"},
    };
    for (const TBadField& c : cases) {
        SCOPED_TRACE(c.Name);
        TGlobalSetting s = Defaults();
        TSysSettingValues v = SysSettingValuesFrom(s);
        const TSysSettingValues shown = v;
        v.cmbHost = "changed.example";  // a good change in the same confirmation
        v.rbPhoneTypeIAX = true;
        c.Spoil(v);
        TSysSettingTaken taken;
        TSysSettingRefusal refusal;
        ASSERT_FALSE(TakeSysSettingValues(v, shown, s, taken, refusal));
        EXPECT_EQ(refusal.Control, c.Control);
        EXPECT_EQ(refusal.Field, Utf8ToGbk(c.Field));
        EXPECT_TRUE(RefusalText(refusal).contains(Utf8ToGbk(c.Field)));
        EXPECT_EQ(s.DEFAULT_HOST, "agency.example");
        EXPECT_EQ(s.PHONE_TYPE, "SIP");
    }
}

TEST(SysSettingValuesTest, TwentyCharactersAndBlanksAroundNumbersAreAccepted) {
    TGlobalSetting s = Defaults();
    TSysSettingValues v = SysSettingValuesFrom(s);
    const TSysSettingValues shown = v;
    v.edUserID = Utf8ToGbk("一二三四五六七八九十一二三四五六七八九十");  // 20 characters, 40 bytes
    v.edPort = " 8080 ";
    v.edVoucherXRatio = " 95";
    v.edPNRWinPort = " 6181 ";
    TSysSettingTaken taken;
    TSysSettingRefusal refusal;
    ASSERT_TRUE(TakeSysSettingValues(v, shown, s, taken, refusal)) << RefusalText(refusal).toStdString();
    EXPECT_EQ(s.DEFAULT_USER, v.edUserID);
    EXPECT_EQ(s.DEFAULT_PORT, 8080);
    EXPECT_EQ(s.PRINT_VOUCHER_XRATIO, 95);
    EXPECT_EQ(s.PNRWIN_PORT, "6181");
}

TEST(SysSettingValuesTest, TheLocalRelaySwitchNeedsALocalHost) {
    struct TCase {
        bool Checked;
        const char* Host;
        bool Before;
        bool After;
        int Encode;
    };
    const TCase cases[] = {
        {false, "127.0.0.1", true, false, 1},
        {true, "127.0.0.1", false, true, 2},
        {true, "", false, false, 1},
        {true, "", true, true, 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Checked << " '" << c.Host << "' " << c.Before);
        TGlobalSetting s = Defaults();
        s.IS_LOCAL = c.Before;
        s.ENCODE = 1;
        TSysSettingValues v = SysSettingValuesFrom(s);
        const TSysSettingValues shown = v;
        v.cbIsLocal = c.Checked;
        v.cmbLocalHost = c.Host;
        TSysSettingTaken taken;
        TSysSettingRefusal refusal;
        ASSERT_TRUE(TakeSysSettingValues(v, shown, s, taken, refusal));
        EXPECT_EQ(s.IS_LOCAL, c.After);
        EXPECT_EQ(taken.IsLocal, c.After);
        EXPECT_EQ(s.ENCODE, c.Encode);
    }
}

TEST(SysSettingValuesTest, TheRestartAndSignInWarningsFollowRealChanges) {
    TGlobalSetting s = Defaults();
    s.PHONE_TYPE = "iax";
    s.EMBED_BROWSER = "firefox";
    TSysSettingValues v = SysSettingValuesFrom(s);
    const TSysSettingValues shown = v;
    EXPECT_TRUE(v.rbPhoneTypeIAX);
    EXPECT_TRUE(v.rbFirefox);
    TSysSettingTaken taken;
    TSysSettingRefusal refusal;
    ASSERT_TRUE(TakeSysSettingValues(v, shown, s, taken, refusal));
    EXPECT_FALSE(taken.PhoneTypeChanged);
    EXPECT_FALSE(taken.BrowserChanged);
    EXPECT_FALSE(taken.FlightNumDiffers);
    EXPECT_EQ(s.PHONE_TYPE, "iax");  // left as shown: kept as stored

    v.rbPhoneTypeIAX = false;
    v.rbFirefox = false;
    v.edDeFlightNum = 5;
    ASSERT_TRUE(TakeSysSettingValues(v, shown, s, taken, refusal));
    EXPECT_TRUE(taken.PhoneTypeChanged);
    EXPECT_TRUE(taken.BrowserChanged);
    EXPECT_TRUE(taken.FlightNumDiffers);
    EXPECT_EQ(s.PHONE_TYPE, "SIP");
    EXPECT_EQ(s.EMBED_BROWSER, "IE");
    EXPECT_EQ(s.PRINT_DELIVER_FLIGHTNUM, 2);
    EXPECT_EQ(s.PRINT_DELIVER_FLIGHTNUM_NEXT, 5);

    // Until the restart the count in effect stays 2: confirming again warns again, and the dialog shows 2.
    ASSERT_TRUE(TakeSysSettingValues(v, shown, s, taken, refusal));
    EXPECT_FALSE(taken.PhoneTypeChanged);
    EXPECT_TRUE(taken.FlightNumDiffers);
    EXPECT_EQ(SysSettingValuesFrom(s).edDeFlightNum, 2);
}

TEST(SysSettingValuesTest, CodecsAndRadioGroupsMapToTheirSettings) {
    TGlobalSetting s = Defaults();
    for (const auto& [stored, shown] : std::initializer_list<std::pair<const char*, const char*>>{
             {"ilibc", "ILIBC"}, {"G711a", "G711A"}, {"G711U", "G711U"}, {"GSM", "GSM"}, {"opus", "GSM"}}) {
        s.PHONE_CODEC = stored;
        EXPECT_EQ(SysSettingValuesFrom(s).Codec, shown) << stored;
    }
    s.PROXY_TYPE = 7;
    s.CALLER_METHOD = 2;
    TSysSettingValues v = SysSettingValuesFrom(s);
    const TSysSettingValues shown = v;
    EXPECT_EQ(v.rgProxyType, 7);
    v.rgProxyType = -1;  // a stored index outside the group checks no item: the setting keeps its value
    v.rgCaller = 1;
    v.Codec = "G711U";
    TSysSettingTaken taken;
    TSysSettingRefusal refusal;
    ASSERT_TRUE(TakeSysSettingValues(v, shown, s, taken, refusal));
    EXPECT_EQ(s.PROXY_TYPE, 7);
    EXPECT_EQ(s.CALLER_METHOD, 1);
    EXPECT_EQ(s.PHONE_CODEC, "G711U");
}

TEST(SysSettingValuesTest, APasswordIsChangedOnlyWhenSomethingElseIsTyped) {
    TGlobalSetting s = Defaults();
    // Stored under another key (or without one): shown empty, and left alone it stays as stored.
    s.DEFAULT_PASSWORD.Stored = "0123456789ABCDEF";
    s.DEFAULT_PASSWORD.Readable = false;
    s.PROXY_PASSWORD.Value = "proxy-secret";
    TSysSettingValues v = SysSettingValuesFrom(s);
    const TSysSettingValues shown = v;
    EXPECT_EQ(v.edPasswd, "");
    EXPECT_EQ(v.edProxyPassword, "proxy-secret");
    v.edLocalPasswd = "relay-new";
    TSysSettingTaken taken;
    TSysSettingRefusal refusal;
    ASSERT_TRUE(TakeSysSettingValues(v, shown, s, taken, refusal));
    EXPECT_FALSE(s.DEFAULT_PASSWORD.Edited);
    EXPECT_EQ(s.DEFAULT_PASSWORD.Stored, "0123456789ABCDEF");
    EXPECT_FALSE(s.PROXY_PASSWORD.Edited);
    EXPECT_TRUE(s.LOCAL_PASSWORD.Edited);
    EXPECT_EQ(s.LOCAL_PASSWORD.Value, "relay-new");
}

TEST(SysSettingValuesTest, EachAirlineGroupGoesToItsOwnAirline) {
    TGlobalSetting s = Defaults();
    TSysSettingValues v = SysSettingValuesFrom(s);
    const TSysSettingValues shown = v;
    for (int i = 0; i < kAirlineCount; ++i) {
        const QByteArray code = kAirlineGroupCodes[i];
        EXPECT_EQ(v.Airlines[i].Code, code);
        v.Airlines[i].User = "user-" + code;
        v.Airlines[i].Pass = "pass-" + code;
        v.Airlines[i].PnrWinId = "payer-" + code;
    }
    v.edPort = "x";  // the test buttons take the airline groups alone
    TSysSettingRefusal refusal;
    ASSERT_TRUE(TakeAirlineAccounts(v, shown, s, refusal));
    EXPECT_EQ(s.DEFAULT_PORT, 80);
    for (const char* code : kAirlineGroupCodes) {
        SCOPED_TRACE(code);
        const TAirlineWebSettings& a = Airline(s, ("AIRLINE_" + QByteArray(code)).constData());
        EXPECT_EQ(a.AIRLINE_LOGIN_ID, "user-" + QByteArray(code));
        EXPECT_EQ(a.AIRLINE_LOGIN_PASSWD.Value, "pass-" + QByteArray(code));
        EXPECT_TRUE(a.AIRLINE_LOGIN_PASSWD.Edited);
        EXPECT_EQ(a.PNRWIN_ID, "payer-" + QByteArray(code));
    }
    v.Airlines[4].Pass = QByteArray(21, 'p');
    ASSERT_FALSE(TakeAirlineAccounts(v, shown, s, refusal));
    EXPECT_EQ(refusal.Control, "edZHPass");
    EXPECT_EQ(Airline(s, "AIRLINE_ZH").AIRLINE_LOGIN_PASSWD.Value, "pass-ZH");
}
