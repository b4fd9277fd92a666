/*
 * Checks how the global settings are read from an ini file and written back. A typical test writes
 * ini text into a temporary folder, loads it into the global Setting object, compares or changes
 * fields there, saves, and then reads the file itself again. Setting, KeyMap and the environment
 * variable with the cipher key are shared by the whole process, so the fixture resets them before
 * a test and puts the variable back afterwards. Passwords need the most care: what a save writes
 * depends on the cipher key, on whether the stored text could be read and on whether a new value
 * was set.
 */
#include "console/base/Cipher.h"
#include "console/base/Gbk.h"
#include "console/base/IniFile.h"
#include "console/base/Log.h"
#include "console/settings/GlobalSetting.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

namespace {

// Goes into the environment as the cipher key and is also given to DesEncryptHex when a test
// builds stored texts, so both sides work with the same key.
constexpr const char* kKey = "test-key";
// Searched for inside the log text with contains, so whatever else the log puts around it does not
// matter, but the wording itself has to match.
constexpr const char* kNotice = "no password cipher key: passwords are not remembered";

// Together with the bool overload this turns number and flag fields into bytes, so that one table
// can hold them beside text fields. The type of the field picks the overload.
QByteArray N(int value) {
    return QByteArray::number(value);
}
// Flags are compared in the form 1 or 0, the same form in which the ini files here hold them.
QByteArray N(bool value) {
    return value ? "1" : "0";
}

// Searches the global Setting by section name, so a test does not depend on the position of an
// airline. The result refers into Setting itself and shows its current content, not a snapshot.
const TAirlineWebSettings& Airline(const char* section) {
    for (const auto& a : Setting.Airlines)
        if (a.Section == section) return a;
    // A mistyped section name ends the test with an error instead of comparing the values of some
    // other airline.
    throw std::runtime_error("no such airline");
}

TAirlineWebSettings& MutableAirline(const char* section) {
    // Casting the const away is allowed because Setting itself is not a const object; the const
    // comes only from the return type of Airline.
    return const_cast<TAirlineWebSettings&>(Airline(section));
}

// Section headers and key names of an ini file, in file order.
QList<QByteArray> Layout(const QByteArray& content) {
    QList<QByteArray> names;
    // Splitting at LF leaves the CR of each line in place; trimming takes it off, so headers and
    // names compare without it.
    for (const QByteArray& line : content.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        // Lines that are neither a header nor hold an equals sign, such as blank ones, are left
        // out. A comment line with an equals sign in it would be listed as a key.
        if (trimmed.startsWith('['))
            names.append(trimmed);
        else if (trimmed.contains('='))
            names.append(trimmed.left(trimmed.indexOf('=')));
    }
    return names;
}

// Gives each test its own folder, default settings and no cipher key. A test that needs a key sets
// the variable itself and leaves the restoring to TearDown.
class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        // Remembered apart from the value, because qgetenv returns an empty array both for a
        // variable that is not set and for one that is set to nothing.
        hadKey = qEnvironmentVariableIsSet("QKCLIENT_CIPHER_KEY");
        previousKey = qgetenv("QKCLIENT_CIPHER_KEY");
        qunsetenv("QKCLIENT_CIPHER_KEY");
        // Values left by an earlier test would otherwise pass for loaded ones or for defaults.
        Setting = TGlobalSetting{};
        KeyMap.clear();
    }
    void TearDown() override {
        if (hadKey)
            qputenv("QKCLIENT_CIPHER_KEY", previousKey);
        else
            qunsetenv("QKCLIENT_CIPHER_KEY");
    }
    // Replaces the whole ini file, then loads it. LoadSettings gets the bare file name, so that
    // name has to lead to the same folder that the fixture writes to. Setting is not reset first,
    // which lets a test load several files in a row.
    void Load(const QByteArray& ini) {
        folder.Write("QKClient.ini", ini);
        LoadSettings("QKClient.ini");
    }
    // Opens the file afresh at each call, so it reports what is on disk and not what Setting
    // holds. The fallback text tells a missing key from one that is stored with an empty value.
    QByteArray Saved(const QByteArray& section, const QByteArray& key) const {
        return TIniFile(folder.File("QKClient.ini")).ReadString(section, key, "<absent>");
    }

    TTempClientFolder folder;
    bool hadKey = false;
    QByteArray previousKey;
};

TEST_F(Settings, DefaultsWithoutAFile) {
    LoadSettings("QKClient.ini");
    const TGlobalSetting& s = Setting;
    // Name appears only in the failure message; the comparison is between the two byte arrays, so
    // one loop can cover numbers, flags and texts.
    const struct {
        const char* Name;
        QByteArray Actual;
        QByteArray Expected;
    } rows[] = {
        {"IS_LOCAL", N(s.IS_LOCAL), "0"},
        {"DEFAULT_HOST", s.DEFAULT_HOST, ""},
        {"DEFAULT_PORT", N(s.DEFAULT_PORT), "80"},
        {"LOCAL_PORT", N(s.LOCAL_PORT), "8080"},
        {"LOCAL_USER", s.LOCAL_USER, ""},
        {"IS_AUTO_CONNECT", N(s.IS_AUTO_CONNECT), "0"},
        {"ENCODE", N(s.ENCODE), "0"},
        {"ETERM_CODE_IN", s.ETERM_CODE_IN, "GBK"},
        {"ETERM_CODE_OUT", s.ETERM_CODE_OUT, "GBK"},
        {"ETERM_LINE_WIDTH", N(s.ETERM_LINE_WIDTH), "80"},
        {"MAX_CMDHISTORY", N(s.MAX_CMDHISTORY), "20"},
        {"HIDE_ON_MINIMIZE", N(s.HIDE_ON_MINIMIZE), "1"},
        {"EMBED_BROWSER", s.EMBED_BROWSER, "IE"},
        {"PID_LOCK_MAXTIME", N(s.PID_LOCK_MAXTIME), "120"},
        {"TLS_CA_FILE", s.TLS_CA_FILE, ""},
        {"HTTP_READ_TIMEOUT", N(s.HTTP_READ_TIMEOUT), "61"},
        {"BRIDGE_ALLOWED_ORIGINS", s.BRIDGE_ALLOWED_ORIGINS, ""},
        {"CHECKCODE_SHOWTIME", N(s.CHECKCODE_SHOWTIME), "20000"},
        {"QKCHAT_PORT", N(s.QKCHAT_PORT), "7789"},
        {"PHONE_TYPE", s.PHONE_TYPE, "SIP"},
        {"PHONE_PORT", N(s.PHONE_PORT), "5060"},
        {"PHONE_DIALOUTPREFIX", s.PHONE_DIALOUTPREFIX, "9"},
        {"PHONE_CODEC", s.PHONE_CODEC, "GSM"},
        {"PHONE_AUTOREGISTERTIME", N(s.PHONE_AUTOREGISTERTIME), "180"},
        {"PROXY_PORT", N(s.PROXY_PORT), "1080"},
        {"PROXY_TYPE", N(s.PROXY_TYPE), "0"},
        {"PRINT_VOUCHER_WIDTH", N(s.PRINT_VOUCHER_WIDTH), "2100"},
        {"PRINT_VOUCHER_NO", s.PRINT_VOUCHER_NO, "0000000000"},
        {"PRINT_VOUCHER_CHECK", s.PRINT_VOUCHER_CHECK, "1000"},
        {"PRINT_VOUCHER_PRINTCONFIRM", N(s.PRINT_VOUCHER_PRINTCONFIRM), "1"},
        {"PRINT_DELIVER_WIDTH", N(s.PRINT_DELIVER_WIDTH), "2400"},
        {"PRINT_DELIVER_FLIGHTNUM", N(s.PRINT_DELIVER_FLIGHTNUM), "2"},
        {"PRINT_DELIVER_FLIGHTNUM_NEXT", N(s.PRINT_DELIVER_FLIGHTNUM_NEXT), "2"},
        {"PRINT_CARDELIVER_HEIGHT", N(s.PRINT_CARDELIVER_HEIGHT), "940"},
        {"PRINT_AIR_WIDTH", N(s.PRINT_AIR_WIDTH), "2040"},
        {"PRINT_INSURANCE_FONT", N(s.PRINT_INSURANCE_FONT), "16"},
        {"CALLER_PORT", N(s.CALLER_PORT), "8000"},
        {"CALLER_EXTCALL", s.CALLER_EXTCALL, "602"},
        {"CALLER_LOCALHTTPSERVER_PORT", N(s.CALLER_LOCALHTTPSERVER_PORT), "7791"},
        {"CALLER_HYPERAGENTUDPSERVER_PORT", N(s.CALLER_HYPERAGENTUDPSERVER_PORT), "8888"},
        {"CALLER_HYPERAGENTUDPSERVER_TYPE", N(s.CALLER_HYPERAGENTUDPSERVER_TYPE), "2"},
        {"CALLER_LAIDIANTONGPORT", N(s.CALLER_LAIDIANTONGPORT), "64"},
        {"URL_LOGIN", s.URL_LOGIN, "qkair/index.php?ctl=client&act=login"},
        {"URL_CMD_OTHER", s.URL_CMD_OTHER, "qkair/index.php?ctl=client&act=[cmdhead]"},
        {"URL_CMD_QTE", s.URL_CMD_QTE, "qkair/index.php?ctl=client&act=qte"},
        {"PNRWIN_OPERATESETREMIT", s.PNRWIN_OPERATESETREMIT,
         "qkair/index.php?ctl=pay&act=pnrwinoperatesetremit"},
        {"PNRWIN_PORT", s.PNRWIN_PORT, "6180"},
        {"PNRWIN_RETURNURL", s.PNRWIN_RETURNURL,
         "http://www.qkair.example/qkair/index_public_pnrwinnotify.php"},
        {"BACKGROUND", N(int(s.BACKGROUND)), "0"},
    };
    for (const auto& row : rows) EXPECT_EQ(row.Actual, row.Expected) << row.Name;
    // A password that is not stored counts as readable and empty. Readable turns false only where
    // a stored text cannot be made out, which later tests rely on to tell the two kinds of empty
    // value apart.
    EXPECT_EQ(s.DEFAULT_PASSWORD.Value, "");
    EXPECT_TRUE(s.DEFAULT_PASSWORD.Readable);
    // Loading must not create the file; only a save does.
    EXPECT_FALSE(QFileInfo::exists(folder.File("QKClient.ini")));
}

TEST_F(Settings, ChatAndPhoneHostsFollowTheServerHostWhenAbsent) {
    Load("[QKCLIENT]\r\nDEFAULT_HOST=agency.example\r\n");
    EXPECT_EQ(Setting.QKCHAT_HOST, "agency.example");
    EXPECT_EQ(Setting.PHONE_HOST, "agency.example");

    // A key that is present but empty is a value of its own: the chat host becomes empty here and
    // does not fall back to agency.example. Only a missing key follows the server host.
    Load(
        "[QKCLIENT]\r\nDEFAULT_HOST=agency.example\r\n[QKCHAT]\r\nQKCHAT_HOST=\r\n[PHONE]\r\nPHONE_HOST="
        "pbx\r\n");
    EXPECT_EQ(Setting.QKCHAT_HOST, "");
    EXPECT_EQ(Setting.PHONE_HOST, "pbx");
}

TEST_F(Settings, OutOfRangeValuesAreReplacedAtLoad) {
    // A number outside the range and a text that is no number take different ways: 119 and -1 give
    // 300 for the register time, while "soon" gives the ordinary default of 180. A dollar sign
    // marks hexadecimal, so $1BB is 256 + 176 + 11 = 443.
    const struct {
        const char* Section;
        const char* Key;
        const char* Stored;
        int TGlobalSetting::*Field;
        int Expected;
    } rows[] = {
        {"PHONE", "PHONE_AUTOREGISTERTIME", "119", &TGlobalSetting::PHONE_AUTOREGISTERTIME, 300},
        {"PHONE", "PHONE_AUTOREGISTERTIME", "120", &TGlobalSetting::PHONE_AUTOREGISTERTIME, 120},
        {"PHONE", "PHONE_AUTOREGISTERTIME", "-1", &TGlobalSetting::PHONE_AUTOREGISTERTIME, 300},
        {"PHONE", "PHONE_AUTOREGISTERTIME", "soon", &TGlobalSetting::PHONE_AUTOREGISTERTIME, 180},
        {"QKCLIENT", "MAX_CMDHISTORY", "0", &TGlobalSetting::MAX_CMDHISTORY, 20},
        {"QKCLIENT", "MAX_CMDHISTORY", "-3", &TGlobalSetting::MAX_CMDHISTORY, 20},
        {"QKCLIENT", "MAX_CMDHISTORY", "1", &TGlobalSetting::MAX_CMDHISTORY, 1},
        {"QKCLIENT", "HTTP_READ_TIMEOUT", "0", &TGlobalSetting::HTTP_READ_TIMEOUT, 61},
        {"QKCLIENT", "HTTP_READ_TIMEOUT", "15", &TGlobalSetting::HTTP_READ_TIMEOUT, 15},
        {"QKCLIENT", "DEFAULT_PORT", "$1BB", &TGlobalSetting::DEFAULT_PORT, 443},
    };
    for (const auto& row : rows) {
        Load(QByteArray("[") + row.Section + "]\r\n" + row.Key + "=" + row.Stored + "\r\n");
        // The member pointer picks the field of the row, so each row checks its own setting with
        // the same code.
        EXPECT_EQ(Setting.*row.Field, row.Expected) << row.Key << "=" << row.Stored;
    }

    // The correction reaches the file as well: 119 is replaced by 300 in memory, and the next save
    // writes the 300.
    Load("[PHONE]\r\nPHONE_AUTOREGISTERTIME=119\r\n");
    SaveSettings("QKClient.ini");
    EXPECT_EQ(Saved("PHONE", "PHONE_AUTOREGISTERTIME"), "300");
}

TEST_F(Settings, NewFlightRowCountIsSavedButUsedFromTheNextStart) {
    Load("[PRINT_DELIVERY]\r\nPRINT_DELIVER_FLIGHTNUM=3\r\n");
    EXPECT_EQ(Setting.PRINT_DELIVER_FLIGHTNUM, 3);
    EXPECT_EQ(Setting.PRINT_DELIVER_FLIGHTNUM_NEXT, 3);
    // Two fields share one ini key. A load fills both from it, a save writes the NEXT field, and
    // the other keeps its value until the following load. So after this change the file says 4
    // while the running value is still 3.
    Setting.PRINT_DELIVER_FLIGHTNUM_NEXT = 4;
    SaveSettings("QKClient.ini");
    EXPECT_EQ(Saved("PRINT_DELIVERY", "PRINT_DELIVER_FLIGHTNUM"), "4");
    EXPECT_EQ(Setting.PRINT_DELIVER_FLIGHTNUM, 3);
    LoadSettings("QKClient.ini");
    EXPECT_EQ(Setting.PRINT_DELIVER_FLIGHTNUM, 4);
}

TEST_F(Settings, NfdAndTrfPathsAreSetApart) {
    LoadSettings("QKClient.ini");
    EXPECT_EQ(Setting.URL_CMD_NFD, "qkair/index.php?ctl=client&act=nfd");
    EXPECT_EQ(Setting.URL_CMD_TRF, "qkair/index.php?ctl=client&act=trf");
    // Both start from the same default path but are separate keys. The next load changes only
    // URL_CMD_AV2, and URL_CMD_AVH has to stay at its default.
    EXPECT_EQ(Setting.URL_CMD_AVH, Setting.URL_CMD_AV2);

    Load("[URL]\r\nURL_CMD_NFD=custom/nfd\r\nURL_CMD_AV2=custom/av2\r\n");
    EXPECT_EQ(Setting.URL_CMD_NFD, "custom/nfd");
    EXPECT_EQ(Setting.URL_CMD_TRF, "qkair/index.php?ctl=client&act=trf");
    EXPECT_EQ(Setting.URL_CMD_AVH, "qkair/index.php?ctl=client&act=av");
    EXPECT_EQ(Setting.URL_CMD_AV2, "custom/av2");

    // The reverse of the load before: with only the TRF path in the file, the NFD path has to
    // return to its default, so the custom value of the previous load must not survive.
    Load("[URL]\r\nURL_CMD_TRF=custom/trf\r\n");
    EXPECT_EQ(Setting.URL_CMD_NFD, "qkair/index.php?ctl=client&act=nfd");
    EXPECT_EQ(Setting.URL_CMD_TRF, "custom/trf");
}

TEST_F(Settings, AirlineDefaults) {
    LoadSettings("QKClient.ini");
    // The order of the entries in Setting.Airlines. This array and the image pairs below are read
    // with the same index, so an airline that is added or moved has to change in both.
    const char* order[] = {"AIRLINE_MU", "AIRLINE_CZ", "AIRLINE_CA", "AIRLINE_HU", "AIRLINE_ZH", "AIRLINE_FM",
                           "AIRLINE_KN", "AIRLINE_SC", "AIRLINE_3U", "AIRLINE_HO", "AIRLINE_PN"};
    // Each pair is the logged-in image followed by the logged-out one, whose number is one higher,
    // such as 47 and 48 for AIRLINE_MU.
    const int images[][2] = {{47, 48}, {45, 46}, {43, 44}, {63, 64}, {49, 50}, {51, 52},
                             {53, 54}, {55, 56}, {57, 58}, {59, 60}, {61, 62}};
    // kAirlineCount must not exceed the eleven entries of the two arrays, or the loop would read
    // past their ends.
    for (int i = 0; i < kAirlineCount; ++i) {
        const TAirlineWebSettings& a = Setting.Airlines[i];
        EXPECT_EQ(a.Section, order[i]);
        // Only these two airlines have automatic login switched on by default; for the other nine
        // the flag has to be off.
        const bool selfSigning = a.Section == "AIRLINE_FM" || a.Section == "AIRLINE_KN";
        EXPECT_EQ(a.AIRLINE_AUTOLOGIN, selfSigning) << order[i];
        EXPECT_EQ(a.AIRLINE_LOGIN_ID, "") << order[i];
        EXPECT_EQ(a.AIRLINE_LOGIN_PASSWD.Value, "") << order[i];
        EXPECT_EQ(a.PNRWIN_ID, "") << order[i];
        EXPECT_EQ(a.LoggedInImage, images[i][0]) << order[i];
        EXPECT_EQ(a.LoggedOutImage, images[i][1]) << order[i];
    }
    EXPECT_EQ(Airline("AIRLINE_MU").AIRLINE_NAME, Utf8ToGbk("东航"));
    EXPECT_EQ(Airline("AIRLINE_MU").AIRLINE_LOGINURL, "http://mu.airline.example/muair/MainUI/");
    EXPECT_EQ(Airline("AIRLINE_MU").AIRLINE_LOGINED_DATA,
              "http://mu.airline.example/muair/MainUI/userMenu.jsp");
    // Some defaults repeat another address of the same airline. Comparing the fields with each
    // other states that link without writing the address twice.
    EXPECT_EQ(Airline("AIRLINE_CZ").AIRLINE_LOGINED_DATA, Airline("AIRLINE_CZ").AIRLINE_LOGINED_URL);
    EXPECT_EQ(Airline("AIRLINE_CZ").AIRLINE_LOGOUTED_DATA, Airline("AIRLINE_CZ").AIRLINE_LOGINURL);
    EXPECT_EQ(Airline("AIRLINE_CA").AIRLINE_PNRURL, Airline("AIRLINE_CA").AIRLINE_LOGINED_URL);
    EXPECT_EQ(Airline("AIRLINE_FM").AIRLINE_LOGIN_SUBMIT_ELEMENT, "imgbtnLogin");
    EXPECT_EQ(Airline("AIRLINE_KN").AIRLINE_LOGIN_OTHER, "0");
    EXPECT_EQ(Airline("AIRLINE_KN").AIRLINE_LOGIN_OTHER_ELEMENT, "routine");
    EXPECT_EQ(Airline("AIRLINE_3U").AIRLINE_LOGINURL, "http://3u.airline.example/3uair/login/index.html");
    // This text is expected in GBK and with spaces in it, while the one for AIRLINE_PN further
    // down has no spaces and stays in UTF-8. The two cannot share one constant.
    EXPECT_EQ(Airline("AIRLINE_3U").AIRLINE_LOGOUTED_DATA, Utf8ToGbk("验 证 码"));
    EXPECT_EQ(Airline("AIRLINE_HO").AIRLINE_LOGOUTED_DATA, "/hoair/images/button_login02.gif");
    EXPECT_EQ(Airline("AIRLINE_PN").AIRLINE_LOGINURL, "https://pn.airline.example/login.action");
    EXPECT_EQ(Airline("AIRLINE_PN").AIRLINE_LOGINED_URL, "");
    EXPECT_EQ(Airline("AIRLINE_PN").AIRLINE_LOGOUTED_DATA, QByteArray("验证码"));  // UTF-8 bytes
}

TEST_F(Settings, AirlineSectionValuesOverrideDefaults) {
    // Covers three cases in one section: a key with a value replaces the default, a key with
    // nothing behind the equals sign replaces it with an empty text, and a key that is missing,
    // here AIRLINE_LOGINED_URL, keeps it.
    Load("[AIRLINE_SC]\r\nAIRLINE_NAME=" + Utf8ToGbk("山航") +
         "\r\nAIRLINE_AUTOLOGIN=1\r\nAIRLINE_LOGINURL=http://shop.example/\r\nAIRLINE_PNR_ELEMENT=\r\n");
    const TAirlineWebSettings& sc = Airline("AIRLINE_SC");
    EXPECT_EQ(sc.AIRLINE_NAME, Utf8ToGbk("山航"));
    EXPECT_TRUE(sc.AIRLINE_AUTOLOGIN);
    EXPECT_EQ(sc.AIRLINE_LOGINURL, "http://shop.example/");
    EXPECT_EQ(sc.AIRLINE_PNR_ELEMENT, "");
    EXPECT_EQ(sc.AIRLINE_LOGINED_URL, "http://sc.airline.example/scetb2b/Login.do");
}

TEST_F(Settings, BadAirlinePasswordLeavesTheRestOfTheSectionAndIsKept) {
    qputenv("QKCLIENT_CIPHER_KEY", kKey);
    // ZZ12 is not hexadecimal, so it cannot be a cipher text. It stands in the middle of the
    // section to show that the keys before and after it are still read.
    Load(
        "[AIRLINE_CA]\r\nAIRLINE_NAME=CA shop\r\nAIRLINE_LOGIN_ID=agent7\r\nAIRLINE_LOGIN_PASSWD=ZZ12\r\n"
        "AIRLINE_PNR_ELEMENT=pnr\r\nPNRWIN_ID=77\r\n");
    const TAirlineWebSettings& ca = Airline("AIRLINE_CA");
    EXPECT_EQ(ca.AIRLINE_LOGIN_PASSWD.Value, "");
    EXPECT_FALSE(ca.AIRLINE_LOGIN_PASSWD.Readable);
    EXPECT_EQ(ca.AIRLINE_NAME, "CA shop");
    EXPECT_EQ(ca.AIRLINE_LOGIN_ID, "agent7");
    EXPECT_EQ(ca.AIRLINE_PNR_ELEMENT, "pnr");
    EXPECT_EQ(ca.PNRWIN_ID, "77");
    SaveSettings("QKClient.ini");
    // The value in memory is empty, yet the save puts the stored text back. Writing the empty
    // value would destroy a password that may be readable under another key.
    EXPECT_EQ(Saved("AIRLINE_CA", "AIRLINE_LOGIN_PASSWD"), "ZZ12");
    EXPECT_EQ(Saved("AIRLINE_CA", "AIRLINE_NAME"), "CA shop");
}

TEST_F(Settings, StoredTextsThatDoNotCheckOutAreKeptAsTheyWere) {
    qputenv("QKCLIENT_CIPHER_KEY", kKey);
    // One whole block that deciphers to "12345678": its last byte is no padding.
    const QByteArray badPadding = DesEncryptHex("12345678", kKey).left(16);
    // Four ways to fail: no hexadecimal digits, an odd number of digits, a good cipher text with
    // one digit too many, and a whole block with wrong padding. In the last one the final byte is
    // the character 8, code 56, which is more than the eight bytes of a block.
    const QByteArray rows[] = {"XYZ", "ABC", DesEncryptHex("pw", kKey) + "0", badPadding};
    for (const QByteArray& stored : rows) {
        // Automatic connection has to be on, because a save without it empties DEFAULT_PASSWORD
        // and the stored text could not be seen to survive.
        Load("[QKCLIENT]\r\nIS_AUTO_CONNECT=1\r\nDEFAULT_PASSWORD=" + stored + "\r\n");
        EXPECT_FALSE(Setting.DEFAULT_PASSWORD.Readable) << stored.constData();
        EXPECT_EQ(Setting.DEFAULT_PASSWORD.Value, "") << stored.constData();
        SaveSettings("QKClient.ini");
        EXPECT_EQ(Saved("QKCLIENT", "DEFAULT_PASSWORD"), stored);
    }
}

TEST_F(Settings, SaveWritesItsKeysInOrderAndNothingElse) {
    // No file exists yet, so the layout found after the save consists only of what the save itself
    // wrote.
    LoadSettings("QKClient.ini");
    SaveSettings("QKClient.ini");
    QList<QByteArray> expected = {"[QKCLIENT]",
                                  "DEFAULT_HOST",
                                  "DEFAULT_PORT",
                                  "IS_AUTO_CONNECT",
                                  "HIDE_ON_MINIMIZE",
                                  "IS_LOCAL",
                                  "LOCAL_HOST",
                                  "LOCAL_PORT",
                                  "LOCAL_USER",
                                  "LOCAL_PASSWORD",
                                  "DEFAULT_USER",
                                  "DEFAULT_PASSWORD",
                                  "ENCODE",
                                  "EMBED_BROWSER",
                                  "[TERM_SETTING]",
                                  "BACKGROUND",
                                  "[QKCHAT]",
                                  "QKCHAT_IS_AUTO_CONNECT",
                                  "QKCHAT_ACCEPT_NOTICE",
                                  "[PHONE]",
                                  "PHONE_TYPE",
                                  "PHONE_HOST",
                                  "PHONE_PORT",
                                  "PHONE_IS_AUTO_CONNECT",
                                  "PHONE_NAME",
                                  "PHONE_NUMBER",
                                  "PHONE_PASSWORD",
                                  "PHONE_DIALOUTPREFIX",
                                  "PHONE_CODEC",
                                  "PHONE_AUTOREGISTERTIME",
                                  "[PROXY]",
                                  "PROXY_SERVER",
                                  "PROXY_PORT",
                                  "PROXY_USERNAME",
                                  "PROXY_PASSWORD",
                                  "PROXY_TYPE",
                                  "[PRINT_VOUCHER]",
                                  "PRINT_VOUCHER_XRATIO",
                                  "PRINT_VOUCHER_YRATIO",
                                  "PRINT_VOUCHER_WIDTH",
                                  "PRINT_VOUCHER_HEIGHT",
                                  "PRINT_VOUCHER_X",
                                  "PRINT_VOUCHER_Y",
                                  "PRINT_VOUCHER_NO",
                                  "PRINT_VOUCHER_PRINTLINE",
                                  "PRINT_VOUCHER_PRINTCONFIRM",
                                  "PRINT_VOUCHER_CHECK",
                                  "[PRINT_DELIVERY]",
                                  "PRINT_DELIVERY_XRATIO",
                                  "PRINT_DELIVERY_YRATIO",
                                  "PRINT_DELIVER_WIDTH",
                                  "PRINT_DELIVER_HEIGHT",
                                  "PRINT_DELIVER_X",
                                  "PRINT_DELIVER_Y",
                                  "PRINT_DELIVER_PRINTLINE",
                                  "PRINT_DELIVER_PRINTSTATICTEXT",
                                  "PRINT_DELIVER_FLIGHTNUM",
                                  "[PRINT_CARDELIVERY]",
                                  "PRINT_CARDELIVERY_XRATIO",
                                  "PRINT_CARDELIVERY_YRATIO",
                                  "PRINT_CARDELIVER_WIDTH",
                                  "PRINT_CARDELIVER_HEIGHT",
                                  "PRINT_CARDELIVER_X",
                                  "PRINT_CARDELIVER_Y",
                                  "PRINT_CARDELIVER_PRINTLINE",
                                  "PRINT_CARDELIVER_PRINTSTATICTEXT",
                                  "[PRINT_AIR]",
                                  "PRINT_AIR_WIDTH",
                                  "PRINT_AIR_HEIGHT",
                                  "PRINT_AIR1_X",
                                  "PRINT_AIR1_Y",
                                  "PRINT_AIR2_X",
                                  "PRINT_AIR2_Y",
                                  "PRINT_AIR3_X",
                                  "PRINT_AIR3_Y",
                                  "[PRINT_INSURANCE]",
                                  "PRINT_INSURANCE_WIDTH",
                                  "PRINT_INSURANCE_HEIGHT",
                                  "PRINT_INSURANCE_X",
                                  "PRINT_INSURANCE_Y",
                                  "PRINT_INSURANCE_FONT",
                                  "[CALLER]",
                                  "CALLER_METHOD",
                                  "CALLER_SERVER",
                                  "CALLER_PORT",
                                  "CALLER_EXTCALL",
                                  "CALLER_POPMETHOD",
                                  "CALLER_LOCALHTTPSERVER_PORT",
                                  "CALLER_HYPERAGENTUDPSERVER_PORT",
                                  "[PAY]",
                                  "PNRWIN_HOST",
                                  "PNRWIN_PORT",
                                  "CHINAPAYACCOUNT"};
    // The airline sections are written with SC before KN, while Setting.Airlines holds KN before
    // SC. The file order is therefore listed on its own and cannot be taken from the array.
    for (const char* airline : {"MU", "CZ", "CA", "HU", "ZH", "FM", "SC", "KN", "3U", "HO", "PN"})
        expected << "[AIRLINE_" + QByteArray(airline) + "]"
                 << "AIRLINE_LOGIN_ID"
                 << "AIRLINE_LOGIN_PASSWD"
                 << "PNRWIN_ID";
    // Compares the complete lists, so a key that is new, missing, doubled or moved to another
    // place makes this fail.
    EXPECT_EQ(Layout(folder.Read("QKClient.ini")), expected);
    EXPECT_EQ(Saved("QKCLIENT", "HIDE_ON_MINIMIZE"), "1");
    EXPECT_EQ(Saved("PAY", "PNRWIN_PORT"), "6180");
}

TEST_F(Settings, SaveKeepsEveryOtherKeyOfTheFile) {
    const QByteArray gbk = Utf8ToGbk("备注");
    // Mixes keys that are loaded but not saved, such as ETERM_LINE_WIDTH and QKCHAT_HOST, with a
    // key and a section unknown to the settings, a comment line and GBK bytes. All of them have to
    // outlive a save.
    const QByteArray original =
        "[QKCLIENT]\r\nETERM_LINE_WIDTH=100\r\nMY_NOTE=" + gbk +
        "\r\n[QKCHAT]\r\nQKCHAT_HOST=chat.example\r\n[URL]\r\nURL_CMD_RT=custom/rt\r\n"
        "[AIRLINE_MU]\r\nAIRLINE_NAME=" +
        gbk + "\r\n[MINE]\r\n; note\r\nx=1\r\n";
    Load(original);
    Setting.ETERM_LINE_WIDTH = 40;  // never written back
    SaveSettings("QKClient.ini");
    const QByteArray saved = folder.Read("QKClient.ini");
    EXPECT_EQ(Saved("QKCLIENT", "ETERM_LINE_WIDTH"), "100");
    EXPECT_EQ(Saved("QKCLIENT", "MY_NOTE"), gbk);
    EXPECT_EQ(Saved("QKCHAT", "QKCHAT_HOST"), "chat.example");
    EXPECT_EQ(Saved("URL", "URL_CMD_RT"), "custom/rt");
    EXPECT_EQ(Saved("AIRLINE_MU", "AIRLINE_NAME"), gbk);
    // Checked as one run of bytes, so the comment line, the order and the line ends of the foreign
    // section have to stay too, not just the value of x.
    EXPECT_TRUE(saved.contains("[MINE]\r\n; note\r\nx=1\r\n"));
    // Keys that a save does not own are not added with their defaults either: this one has the
    // value 7789 in memory but was not in the file.
    EXPECT_EQ(Saved("QKCHAT", "QKCHAT_PORT"), "<absent>");
    EXPECT_EQ(Saved("TERM_SETTING_FONT", "STYLE0_FONT"), "<absent>");
}

TEST_F(Settings, CredentialsAreKeptOnlyForAutomaticSignIn) {
    qputenv("QKCLIENT_CIPHER_KEY", kKey);
    const QByteArray stored = DesEncryptHex("pw", kKey);
    for (const bool autoConnect : {false, true}) {
        // Both rounds start from the same user and password, so the flag alone decides what the
        // save leaves of them.
        Load("[QKCLIENT]\r\nIS_AUTO_CONNECT=" + N(autoConnect) +
             "\r\nDEFAULT_USER=bob\r\nDEFAULT_PASSWORD=" + stored + "\r\n");
        EXPECT_EQ(Setting.DEFAULT_PASSWORD.Value, "pw");
        SaveSettings("QKClient.ini");
        // Without automatic connection the two keys stay in the file but are emptied, although the
        // password was deciphered and is still in Setting.
        EXPECT_EQ(Saved("QKCLIENT", "DEFAULT_USER"), autoConnect ? "bob" : "");
        EXPECT_EQ(Saved("QKCLIENT", "DEFAULT_PASSWORD"), autoConnect ? stored : "");
    }
}

TEST_F(Settings, PasswordsRoundTripWithACipherKey) {
    qputenv("QKCLIENT_CIPHER_KEY", kKey);
    LoadSettings("QKClient.ini");
    // Needed for DEFAULT_PASSWORD to be written at all; the other four passwords do not depend on
    // it.
    Setting.IS_AUTO_CONNECT = true;
    // Bytes outside ASCII have to come through enciphering and deciphering unchanged, in the GBK
    // form in which they were set.
    const QByteArray gbkPassword = Utf8ToGbk("密码1");
    Setting.DEFAULT_PASSWORD.Set("default-pw");
    Setting.LOCAL_PASSWORD.Set("local-pw");
    Setting.PHONE_PASSWORD.Set(gbkPassword);
    Setting.PROXY_PASSWORD.Set("proxy-pw");
    MutableAirline("AIRLINE_HO").AIRLINE_LOGIN_PASSWD.Set("ho-pw");
    TLog log(folder.File("session.log"));
    SaveSettings("QKClient.ini", &log);

    const QByteArray file = folder.Read("QKClient.ini");
    for (const char* clear : {"default-pw", "local-pw", "proxy-pw", "ho-pw"})
        EXPECT_FALSE(file.contains(clear));
    // The same text under the same key gives the same cipher text, which is why the stored value
    // can be compared directly.
    EXPECT_EQ(Saved("PROXY", "PROXY_PASSWORD"), DesEncryptHex("proxy-pw", kKey));
    // The log is still open here, so it is flushed before its file is read. With a key present a
    // save has nothing to report.
    log.Flush();
    EXPECT_EQ(folder.Read("session.log"), "");

    // Clears the values that were just set, so that the checks below can only pass with what the
    // load brings back.
    Setting = TGlobalSetting{};
    LoadSettings("QKClient.ini");
    EXPECT_EQ(Setting.DEFAULT_PASSWORD.Value, "default-pw");
    EXPECT_EQ(Setting.LOCAL_PASSWORD.Value, "local-pw");
    EXPECT_EQ(Setting.PHONE_PASSWORD.Value, gbkPassword);
    EXPECT_EQ(Setting.PROXY_PASSWORD.Value, "proxy-pw");
    EXPECT_EQ(Airline("AIRLINE_HO").AIRLINE_LOGIN_PASSWD.Value, "ho-pw");
    EXPECT_TRUE(Setting.PHONE_PASSWORD.Readable);
    // A loaded password does not count as edited, although its value differs from the default.
    EXPECT_FALSE(Setting.PHONE_PASSWORD.Edited);

    // An empty password that was set on purpose is written as empty. This differs from an
    // unreadable one, whose value is empty too but whose stored text is kept.
    Setting.PHONE_PASSWORD.Set("");  // the agent cleared it
    SaveSettings("QKClient.ini");
    EXPECT_EQ(Saved("PHONE", "PHONE_PASSWORD"), "");
}

TEST_F(Settings, CipherKeyComesFromTheEnvironmentOrTheKeyFile) {
    // With neither the variable nor the key file the key is empty, which stands for having no key.
    EXPECT_EQ(PasswordCipherKey(), "");
    // Only the first line of the key file counts, and its line end is not part of the key.
    folder.Write("QKClient.key", "from-file\r\nsecond line\r\n");
    EXPECT_EQ(PasswordCipherKey(), "from-file");
    // The key file is still there, so this shows that the environment goes before it.
    qputenv("QKCLIENT_CIPHER_KEY", "from-env");
    EXPECT_EQ(PasswordCipherKey(), "from-env");
}

TEST_F(Settings, WithoutAKeyStoredPasswordsStayAndTypedOnesAreNotRemembered) {
    // The fixture has removed the key variable and there is no key file, so these well-formed
    // cipher texts cannot be read during the whole test.
    const QByteArray stored = DesEncryptHex("pw", "another");
    const QByteArray original = "[QKCLIENT]\r\nIS_AUTO_CONNECT=1\r\nDEFAULT_PASSWORD=" + stored +
                                "\r\n[PHONE]\r\nPHONE_PASSWORD=" + stored +
                                "\r\n[AIRLINE_PN]\r\nAIRLINE_LOGIN_PASSWD=" + stored + "\r\n";
    Load(original);
    EXPECT_EQ(Setting.DEFAULT_PASSWORD.Value, "");
    EXPECT_FALSE(Setting.DEFAULT_PASSWORD.Readable);
    EXPECT_FALSE(Airline("AIRLINE_PN").AIRLINE_LOGIN_PASSWD.Readable);

    {
        // The inner block ends the life of the log before its file is read. Unreadable passwords
        // that nobody changed are no reason for a notice at a save.
        TLog quiet(folder.File("quiet.log"));
        SaveSettings("QKClient.ini", &quiet);  // nothing typed: nothing to report
    }
    EXPECT_EQ(folder.Read("quiet.log"), "");

    // A typed password cannot be enciphered without a key. The save keeps the earlier stored text
    // in its place and logs the notice, so the new value lasts only as long as Setting does.
    Setting.PHONE_PASSWORD.Set("typed-secret");
    {
        TLog log(folder.File("session.log"));
        SaveSettings("QKClient.ini", &log);
    }
    EXPECT_EQ(Saved("QKCLIENT", "DEFAULT_PASSWORD"), stored);
    EXPECT_EQ(Saved("PHONE", "PHONE_PASSWORD"), stored);
    EXPECT_EQ(Saved("AIRLINE_PN", "AIRLINE_LOGIN_PASSWD"), stored);
    const QByteArray logText = folder.Read("session.log");
    EXPECT_TRUE(logText.contains(kNotice));
    // The notice must not give away the password it is about, and the ini file must not receive it
    // in clear text.
    EXPECT_FALSE(logText.contains("typed-secret"));
    EXPECT_FALSE(folder.Read("QKClient.ini").contains("typed-secret"));

    TLog loadLog(folder.File("load.log"));
    // A load reports the missing key as well, because the file still holds passwords that it
    // cannot read.
    LoadSettings("QKClient.ini", &loadLog);
    loadLog.Flush();
    EXPECT_TRUE(folder.Read("load.log").contains(kNotice));
}

TEST_F(Settings, ClearTextFromAnEarlierInstallationIsReadForThreePasswordsOnly) {
    const QByteArray cipher16 = DesEncryptHex("proxy-pw", kKey);  // a whole cipher text under the key
    // The three passwords that may be stored in clear text are LOCAL_PASSWORD, PHONE_PASSWORD and
    // PROXY_PASSWORD. DEFAULT_PASSWORD holds the same text as LOCAL_PASSWORD to show that it is
    // treated differently. The proxy value comes last and is left open for the cases to fill in.
    const QByteArray file =
        "[QKCLIENT]\r\nIS_AUTO_CONNECT=1\r\nLOCAL_PASSWORD=old pw!\r\nDEFAULT_PASSWORD=old pw!\r\n"
        "[PHONE]\r\nPHONE_PASSWORD=8001\r\n[PROXY]\r\nPROXY_PASSWORD=";
    struct Case {
        const char* key;
        QByteArray proxyStored;
        QByteArray proxyValue;
    };
    const Case cases[] = {
        {"", "ABC", "ABC"},            // hex digits, but no whole cipher block
        {"", "0123456789ABCDEF", ""},  // may be a cipher text: kept unread without a key
        {kKey, "ABC", "ABC"},
        {kKey, "0123456789ABCDEF", "0123456789ABCDEF"},  // does not decipher to padded bytes
        {kKey, cipher16, "proxy-pw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key + std::string("/") + c.proxyStored.toStdString());
        // The variable outlives a round of the loop, so each case has to set or remove it instead
        // of relying on what the previous one left.
        if (*c.key)
            qputenv("QKCLIENT_CIPHER_KEY", c.key);
        else
            qunsetenv("QKCLIENT_CIPHER_KEY");
        Load(file + c.proxyStored + "\r\n");
        EXPECT_EQ(Setting.LOCAL_PASSWORD.Value, "old pw!");
        // 8001 consists of hexadecimal digits but is shorter than the 16 digits of one cipher
        // block, so it is taken as clear text with or without a key.
        EXPECT_EQ(Setting.PHONE_PASSWORD.Value, "8001");
        EXPECT_EQ(Setting.PROXY_PASSWORD.Value, c.proxyValue);
        // The clear text is not accepted for this password: its value stays empty, and the save
        // below writes the stored text back unchanged.
        EXPECT_EQ(Setting.DEFAULT_PASSWORD.Value, "");
        SaveSettings("QKClient.ini");
        EXPECT_EQ(Saved("QKCLIENT", "DEFAULT_PASSWORD"), "old pw!");
        if (!*c.key) {
            // Without a key the earlier installation's texts stay as they were.
            EXPECT_EQ(Saved("QKCLIENT", "LOCAL_PASSWORD"), "old pw!");
            EXPECT_EQ(Saved("PHONE", "PHONE_PASSWORD"), "8001");
            EXPECT_EQ(Saved("PROXY", "PROXY_PASSWORD"), c.proxyStored);
            continue;
        }
        // With a key the clear texts are enciphered at the next save and read back the same.
        QByteArray plain;
        // Deciphering the saved text proves that it was enciphered; comparing only the values
        // after another load would also pass if the clear text had been left in the file.
        EXPECT_TRUE(DesDecryptHexStrict(Saved("QKCLIENT", "LOCAL_PASSWORD"), kKey, plain));
        EXPECT_EQ(plain, "old pw!");
        EXPECT_TRUE(DesDecryptHexStrict(Saved("PHONE", "PHONE_PASSWORD"), kKey, plain));
        EXPECT_EQ(plain, "8001");
        EXPECT_TRUE(DesDecryptHexStrict(Saved("PROXY", "PROXY_PASSWORD"), kKey, plain));
        // For 0123456789ABCDEF this means that the 16 characters themselves were the password and
        // are now enciphered as text.
        EXPECT_EQ(plain, c.proxyValue);
        LoadSettings("QKClient.ini");
        EXPECT_EQ(Setting.LOCAL_PASSWORD.Value, "old pw!");
        EXPECT_EQ(Setting.PHONE_PASSWORD.Value, "8001");
        EXPECT_EQ(Setting.PROXY_PASSWORD.Value, c.proxyValue);
    }
}

TEST_F(Settings, FailedSaveRaisesAndLeavesTheFolderAsItWas) {
    LoadSettings("QKClient.ini");
    // A folder with the name of the ini file makes the write fail. It is created after the load,
    // which has to find no file.
    QDir(folder.Path()).mkpath("QKClient.ini");
    // Caught by hand and not with EXPECT_THROW, because the message with the full path is checked
    // too. FAIL is reached only if the save returns without raising.
    try {
        SaveSettings("QKClient.ini");
        FAIL() << "no error";
    } catch (const TIniWriteError& e) {
        EXPECT_EQ(QByteArray(e.what()),
                  "Unable to write to " + QFile::encodeName(folder.File("QKClient.ini")));
    }
    // The failed save must not remove or replace what stands under the name.
    EXPECT_TRUE(QFileInfo(folder.File("QKClient.ini")).isDir());
}

TEST_F(Settings, TextStylesRoundTripThroughTheirOwnSection) {
    const auto design = DefaultConsoleTextStyles();
    const char* names[] = {"AirOrder", "AirResult", "SystemInfo", "DisOrder", "Jump 1", "Jump 2"};
    const uint32_t colours[] = {0x00FFFF, 0x00FF00, 0x0000FF, 0x0000FF, 0xFF0000, 0xFF00FF};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(design[i].Name, names[i]);
        EXPECT_EQ(design[i].Color, colours[i]) << i;
        // Only the style at index 2 has another font, and its name is expected in GBK bytes.
        EXPECT_EQ(design[i].FontName, i == 2 ? Utf8ToGbk("宋体") : QByteArray("Courier New")) << i;
    }
    EXPECT_EQ(design[2].FontSize, 9);

    // Gives a single key of one style. The other fields of that style and the other styles have to
    // keep the design values. The background is written in hexadecimal and the colour in decimal,
    // and both forms are read.
    Load("[TERM_SETTING]\r\nBACKGROUND=$404040\r\n[TERM_SETTING_FONT]\r\nSTYLE1_COLOR=255\r\n");
    EXPECT_EQ(Setting.BACKGROUND, 0x404040u);
    EXPECT_EQ(Setting.TermStyles[1].Color, 255u);
    EXPECT_EQ(Setting.TermStyles[1].FontName, "Courier New");
    EXPECT_EQ(Setting.TermStyles[0].Color, design[0].Color);

    Setting.TermStyles[0].FontName = Utf8ToGbk("黑体");
    Setting.TermStyles[0].FontSize = 14;
    Setting.TermStyles[4].Bold = true;
    Setting.TermStyles[5].Underline = true;
    // A copy, because the load below overwrites Setting.TermStyles and the comparison would
    // otherwise be between the loaded styles and themselves.
    const auto edited = Setting.TermStyles;
    SaveTextStyles("QKClient.ini");
    LoadSettings("QKClient.ini");
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Setting.TermStyles[i].Name, names[i]);
        EXPECT_EQ(Setting.TermStyles[i].FontName, edited[i].FontName) << i;
        EXPECT_EQ(Setting.TermStyles[i].FontSize, edited[i].FontSize) << i;
        EXPECT_EQ(Setting.TermStyles[i].Color, edited[i].Color) << i;
        EXPECT_EQ(Setting.TermStyles[i].Bold, edited[i].Bold) << i;
        EXPECT_EQ(Setting.TermStyles[i].Underline, edited[i].Underline) << i;
    }
    EXPECT_EQ(Saved("TERM_SETTING", "BACKGROUND"), "$404040");  // the style writer touches its section only
    // The settings writer keeps it as written while it holds the same colour, and writes a new one.
    SaveSettings("QKClient.ini");
    EXPECT_EQ(Saved("TERM_SETTING", "BACKGROUND"), "$404040");
    // One more than the stored colour, so the old text no longer fits. The new value is written in
    // decimal: 0x404041 is 4210753.
    Setting.BACKGROUND = 0x404041;
    SaveSettings("QKClient.ini");
    EXPECT_EQ(Saved("TERM_SETTING", "BACKGROUND"), "4210753");
}

}  // namespace
