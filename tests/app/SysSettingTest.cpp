/*
 * Drives the settings dialog the way an agent would and checks what reaches the screen, the global
 * Setting and the settings file. In the common path a table of values becomes a file, LoadSettings
 * fills Setting from it, showing the dialog fills the controls from Setting, and btOkClick checks
 * the controls before it stores and saves them. Shown and Type translate between a control and the
 * byte text of the tables, so one loop can serve edits, combos, spin boxes and buttons. Setting,
 * the cipher key in the environment and the message box handler are process-wide, so the first
 * fixture saves them before a test and puts them back after it. The last two tests go through the
 * main window's menu instead, acting on the open dialog from a timer.
 */
#include "app/AppWindowsFixture.h"
#include "app/SysSetting.h"
#include "console/airline/AirlineWeb.h"
#include "console/airline/AirlineWebs.h"
#include "console/base/Cipher.h"
#include "console/base/Gbk.h"
#include "console/base/IniFile.h"
#include "console/settings/GlobalSetting.h"
#include "console/ui/console/MessageBoxes.h"
#include "console/ui/console/TrayIcon.h"
#include "phone/VoipPhone.h"
#include "support/TempFolder.h"
#include "support/gui/DeskParts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Serves both as the key in the environment and as the key in Cipher(). The two have to agree, or
// the encrypted texts expected in the file would not match what the dialog writes.
constexpr const char* kKey = "test-key";

// A message box as the handler caught it. Parent, icon and buttons are dropped, since the tests
// compare caption and text.
struct TSettingBox {
    QString Caption;
    QString Text;
};

// One control of the dialog, the key it edits, the value stored in the file, what the control shows of it,
// what the test puts into the control and what the file holds after "确定". A control shows its value as
// text; check boxes and radio buttons as "1" or "0", radio groups as the checked item's index. An empty
// Typed leaves the control alone.
struct TRow {
    // Texts are GBK bytes, as in the file. An empty Saved skips the file check: where two radio
    // buttons edit one key, the row of the button that gets checked carries the expected value for
    // both.
    QByteArray Control, Section, Key, Stored, Shown, Typed, Saved;
};

// Expected passwords are compared as file text, so this relies on the same password and key giving
// the same hex text each time.
QByteArray Cipher(const QByteArray& password) {
    return DesEncryptHex(password, kKey);
}

// Radio buttons sharing a key need the same Stored in both rows, because both rows are written to
// the file. For EMBED_BROWSER the file holds "IE", so rbIE shows "1" and rbFirefox "0"; typing "1"
// into rbFirefox must then save "FIREFOX". Each Typed that is not empty differs from its Stored,
// so a control that is not saved fails the test.
std::vector<TRow> Rows() {
    std::vector<TRow> rows = {
        // "用户设置"
        {"cmbHost", "QKCLIENT", "DEFAULT_HOST", "old.example", "old.example", "new.example", "new.example"},
        {"edPort", "QKCLIENT", "DEFAULT_PORT", "8080", "8080", "443", "443"},
        {"edUserID", "QKCLIENT", "DEFAULT_USER", "agent", "agent", "agent2", "agent2"},
        {"edPasswd", "QKCLIENT", "DEFAULT_PASSWORD", Cipher("old-pass"), "old-pass", "new-pass",
         Cipher("new-pass")},
        {"cbAutoConnect", "QKCLIENT", "IS_AUTO_CONNECT", "1", "1", "", "1"},
        {"cbHideOnMinimize", "QKCLIENT", "HIDE_ON_MINIMIZE", "0", "0", "1", "1"},
        {"rbIE", "QKCLIENT", "EMBED_BROWSER", "IE", "1", "", ""},
        {"rbFirefox", "QKCLIENT", "EMBED_BROWSER", "IE", "0", "1", "FIREFOX"},
        {"cmbLocalHost", "QKCLIENT", "LOCAL_HOST", "10.0.0.5", "10.0.0.5", "10.0.0.6", "10.0.0.6"},
        {"edLocalPort", "QKCLIENT", "LOCAL_PORT", "8081", "8081", "8082", "8082"},
        {"edLocalUserID", "QKCLIENT", "LOCAL_USER", "relay", "relay", "relay2", "relay2"},
        {"edLocalPasswd", "QKCLIENT", "LOCAL_PASSWORD", Cipher("relay-old"), "relay-old", "relay-new",
         Cipher("relay-new")},
        {"cbIsLocal", "QKCLIENT", "IS_LOCAL", "0", "0", "1", "1"},
        {"cbMsgAutoConnect", "QKCHAT", "QKCHAT_IS_AUTO_CONNECT", "1", "1", "0", "0"},
        {"cbMsgAcceptNotice", "QKCHAT", "QKCHAT_ACCEPT_NOTICE", "0", "0", "1", "1"},
        // "网络"
        {"edProxyServer", "PROXY", "PROXY_SERVER", "proxy.example", "proxy.example", "proxy2.example",
         "proxy2.example"},
        {"edProxyPort", "PROXY", "PROXY_PORT", "3128", "3128", "1080", "1080"},
        {"edProxyUser", "PROXY", "PROXY_USERNAME", "puser", "puser", "puser2", "puser2"},
        {"edProxyPassword", "PROXY", "PROXY_PASSWORD", Cipher("p-old"), "p-old", "p-new", Cipher("p-new")},
        {"rgProxyType", "PROXY", "PROXY_TYPE", "1", "1", "2", "2"},
        // "呼叫中心"
        {"edPhoneHost", "PHONE", "PHONE_HOST", "pbx.example", "pbx.example", "pbx2.example", "pbx2.example"},
        {"edPhonePort", "PHONE", "PHONE_PORT", "5061", "5061", "4569", "4569"},
        {"edPhoneNumber", "PHONE", "PHONE_NUMBER", "801", "801", "802", "802"},
        {"edPhonePassword", "PHONE", "PHONE_PASSWORD", Cipher("seat-old"), "seat-old", "seat-new",
         Cipher("seat-new")},
        {"edPhoneName", "PHONE", "PHONE_NAME", "desk", "desk", "desk2", "desk2"},
        {"edPhoneDialOutPrefix", "PHONE", "PHONE_DIALOUTPREFIX", "9", "9", "0", "0"},
        {"cbPhoneAutoConnect", "PHONE", "PHONE_IS_AUTO_CONNECT", "0", "0", "1", "1"},
        {"rbPhoneTypeSIP", "PHONE", "PHONE_TYPE", "SIP", "1", "", ""},
        {"rbPhoneTypeIAX", "PHONE", "PHONE_TYPE", "SIP", "0", "1", "IAX"},
        {"rbCodecILIBC", "PHONE", "PHONE_CODEC", "ilibc", "1", "", ""},
        {"rbCodecG711A", "PHONE", "PHONE_CODEC", "ilibc", "0", "1", "G711A"},
        // "外接来电"
        {"rgCaller", "CALLER", "CALLER_METHOD", "2", "2", "0", "0"},
        {"edLocalHttpServerPort", "CALLER", "CALLER_LOCALHTTPSERVER_PORT", "7792", "7792", "7793", "7793"},
        {"edCallerServer", "CALLER", "CALLER_SERVER", "cid.example", "cid.example", "", "cid.example"},
        {"edCallerPort", "CALLER", "CALLER_PORT", "8001", "8001", "", "8001"},
        {"edHyperAgentUDPServerPort", "CALLER", "CALLER_HYPERAGENTUDPSERVER_PORT", "8889", "8889", "8890",
         "8890"},
        // "行程单"
        {"seVoucherLeft", "PRINT_VOUCHER", "PRINT_VOUCHER_X", "-20", "-20", "35", "35"},
        {"seVoucherTop", "PRINT_VOUCHER", "PRINT_VOUCHER_Y", "15", "15", "-10", "-10"},
        {"edVoucherHeight", "PRINT_VOUCHER", "PRINT_VOUCHER_HEIGHT", "1021", "1021", "1030", "1030"},
        {"edVoucherWidth", "PRINT_VOUCHER", "PRINT_VOUCHER_WIDTH", "2101", "2101", "2110", "2110"},
        {"edVoucherXRatio", "PRINT_VOUCHER", "PRINT_VOUCHER_XRATIO", "98", "98", "97", "97"},
        {"edVoucherYRatio", "PRINT_VOUCHER", "PRINT_VOUCHER_YRATIO", "99", "99", "101", "101"},
        {"cbVoucherPrintConfirm", "PRINT_VOUCHER", "PRINT_VOUCHER_PRINTCONFIRM", "1", "1", "0", "0"},
        {"cbVoucherPrintLine", "PRINT_VOUCHER", "PRINT_VOUCHER_PRINTLINE", "0", "0", "1", "1"},
        // "配送单"
        {"seDeTop", "PRINT_DELIVERY", "PRINT_DELIVER_Y", "5", "5", "10", "10"},
        {"seDeLeft", "PRINT_DELIVERY", "PRINT_DELIVER_X", "-5", "-5", "-250", "-250"},
        {"edDeWidth", "PRINT_DELIVERY", "PRINT_DELIVER_WIDTH", "2401", "2401", "2402", "2402"},
        {"edDeHeight", "PRINT_DELIVERY", "PRINT_DELIVER_HEIGHT", "941", "941", "942", "942"},
        {"edDeliveryXRatio", "PRINT_DELIVERY", "PRINT_DELIVERY_XRATIO", "102", "102", "103", "103"},
        {"edDeliveryYRatio", "PRINT_DELIVERY", "PRINT_DELIVERY_YRATIO", "104", "104", "", "104"},
        {"edDeFlightNum", "PRINT_DELIVERY", "PRINT_DELIVER_FLIGHTNUM", "3", "3", "4", "4"},
        {"cbDePrintLine", "PRINT_DELIVERY", "PRINT_DELIVER_PRINTLINE", "1", "1", "0", "0"},
        {"cbDePrintStaticText", "PRINT_DELIVERY", "PRINT_DELIVER_PRINTSTATICTEXT", "0", "0", "1", "1"},
        {"cbCarDePrintLine", "PRINT_CARDELIVERY", "PRINT_CARDELIVER_PRINTLINE", "0", "0", "1", "1"},
        {"cbCarDePrintStaticText", "PRINT_CARDELIVERY", "PRINT_CARDELIVER_PRINTSTATICTEXT", "1", "1", "0",
         "0"},
        // "支付窗"
        {"edChinaPayAccount", "PAY", "CHINAPAYACCOUNT", "op1", "op1", "op2", "op2"},
        {"edPNRWinHost", "PAY", "PNRWIN_HOST", "pay.example", "pay.example", "pay2.example", "pay2.example"},
        {"edPNRWinPort", "PAY", "PNRWIN_PORT", "6181", "6181", "6182", "6182"},
    };
    // "航空网站", "航空网站2": every group's three edits, each from and to its own airline's section.
    for (const char* code : kAirlineGroupCodes) {
        // A QByteArray, so that the + signs below join text instead of doing pointer arithmetic on
        // the code.
        const QByteArray c = code;
        const QByteArray section = "AIRLINE_" + c;
        // The airline's code is part of each value. For "MU" the control edMUUser shows "u-MU"
        // from section AIRLINE_MU and saves "v-MU", so a control wired to another airline's
        // section shows or saves the wrong code.
        rows.push_back(
            {"ed" + c + "User", section, "AIRLINE_LOGIN_ID", "u-" + c, "u-" + c, "v-" + c, "v-" + c});
        // The control holds the password in clear while the file holds it encrypted, hence
        // Cipher() around Stored and Saved but not around Shown and Typed.
        rows.push_back({"ed" + c + "Pass", section, "AIRLINE_LOGIN_PASSWD", Cipher("p-" + c), "p-" + c,
                        "q-" + c, Cipher("q-" + c)});
        rows.push_back({"ed" + c + "PNRWINID", section, "PNRWIN_ID", "w-" + c, "w-" + c, "x-" + c, "x-" + c});
    }
    return rows;
}

// Lets TIniFile lay out the file in a scratch folder and hands back the bytes. UpdateFile comes
// before the read, because the ini object is still alive at that point and its writes must be on
// disk by then.
QByteArray SettingsFile(const std::vector<TRow>& rows) {
    TTempClientFolder scratch;
    TIniFile ini(scratch.File("QKClient.ini"));
    for (const TRow& row : rows) ini.WriteString(row.Section, row.Key, row.Stored);
    ini.UpdateFile();
    return scratch.Read("QKClient.ini");
}

// A stored value of a field of the dialog that the dialog cannot show or take as it is: longer than may be
// typed, outside a range, written otherwise than the program writes it, no GBK text, or empty.
struct TStored {
    // Value is the raw text after the equals sign. There is no expected column, because these
    // values must come back exactly as they are.
    QByteArray Section, Key, Value;
};

// Each key appears once per section, and the later checks count on finding every value unchanged.
// Most values would be refused or rewritten if they were treated as newly typed; a few ordinary
// ones are there so that their keys are covered too.
std::vector<TStored> LongAndOddValues() {
    // 11 bytes thirty times, so 330 bytes before a prefix is added.
    const QByteArray longText = QByteArray("long-value-").repeated(30);
    // Seven characters of two bytes each, five times: 70 bytes of valid GBK.
    const QByteArray longName = Utf8ToGbk("很长的座席名称").repeated(5);
    // These bytes do not decode as GBK, so reading them into a control and converting the text
    // back cannot be relied on to give the same bytes. The value survives if an untouched field is
    // not rewritten from its control.
    const QByteArray noGbk = "\x80\xff\xfe-not-gbk";
    // Adds 22 characters to the owner's name, so each password is longer than the 21 characters
    // that are refused when typed. The owner at the front shows at once if two passwords are
    // swapped.
    const auto password = [](const QByteArray& owner) { return Cipher(owner + "-0123456789abcdefghijk"); };
    // Some values are ordinary numbers in another notation: "0x1F90" is 8080 and "$3E8" is 1000,
    // and writing them back in decimal would change the file. IS_LOCAL "1" goes with ENCODE "2",
    // the mode that an OK with the relay switched on saves, so an unchanged OK has no reason to
    // alter ENCODE.
    std::vector<TStored> values = {
        {"QKCLIENT", "IS_LOCAL", "1"},
        {"QKCLIENT", "DEFAULT_HOST", "host-" + longText},
        {"QKCLIENT", "DEFAULT_PORT", "123456"},
        {"QKCLIENT", "DEFAULT_USER", Utf8ToGbk("用户") + QByteArray(28, 'u')},
        {"QKCLIENT", "DEFAULT_PASSWORD", password("sign-in")},
        {"QKCLIENT", "LOCAL_HOST", "relay-" + longText},
        {"QKCLIENT", "LOCAL_PORT", "0x1F90"},
        {"QKCLIENT", "LOCAL_USER", QByteArray(25, 'r')},
        {"QKCLIENT", "LOCAL_PASSWORD", password("relay")},
        {"QKCLIENT", "IS_AUTO_CONNECT", "1"},
        {"QKCLIENT", "ENCODE", "2"},
        {"QKCLIENT", "HIDE_ON_MINIMIZE", "2"},
        {"QKCLIENT", "EMBED_BROWSER", "firefox"},
        {"QKCHAT", "QKCHAT_IS_AUTO_CONNECT", "1"},
        {"QKCHAT", "QKCHAT_ACCEPT_NOTICE", "0"},
        {"PHONE", "PHONE_TYPE", "iax"},
        {"PHONE", "PHONE_HOST", "pbx-" + longText},
        {"PHONE", "PHONE_PORT", "70000"},
        {"PHONE", "PHONE_IS_AUTO_CONNECT", "0"},
        {"PHONE", "PHONE_NAME", longName + noGbk},
        {"PHONE", "PHONE_NUMBER", QByteArray(40, '8')},
        {"PHONE", "PHONE_PASSWORD", password("seat")},
        {"PHONE", "PHONE_DIALOUTPREFIX", ""},
        {"PHONE", "PHONE_CODEC", "g711a"},
        {"PROXY", "PROXY_SERVER", "proxy-" + longText},
        {"PROXY", "PROXY_PORT", "-1"},
        {"PROXY", "PROXY_USERNAME", QByteArray(30, 'x')},
        {"PROXY", "PROXY_PASSWORD", password("proxy")},
        {"PROXY", "PROXY_TYPE", "7"},
        {"CALLER", "CALLER_METHOD", "9"},
        {"CALLER", "CALLER_SERVER", ""},
        {"CALLER", "CALLER_PORT", "123456789"},
        {"CALLER", "CALLER_LOCALHTTPSERVER_PORT", "0"},
        {"CALLER", "CALLER_HYPERAGENTUDPSERVER_PORT", "65536"},
        {"PRINT_VOUCHER", "PRINT_VOUCHER_XRATIO", "1000"},
        {"PRINT_VOUCHER", "PRINT_VOUCHER_YRATIO", "0"},
        {"PRINT_VOUCHER", "PRINT_VOUCHER_WIDTH", "123456"},
        {"PRINT_VOUCHER", "PRINT_VOUCHER_HEIGHT", "-5"},
        {"PRINT_VOUCHER", "PRINT_VOUCHER_X", "600"},
        {"PRINT_VOUCHER", "PRINT_VOUCHER_Y", "-300"},
        {"PRINT_VOUCHER", "PRINT_VOUCHER_PRINTLINE", "1"},
        {"PRINT_VOUCHER", "PRINT_VOUCHER_PRINTCONFIRM", "0"},
        {"PRINT_DELIVERY", "PRINT_DELIVERY_XRATIO", "1000"},
        {"PRINT_DELIVERY", "PRINT_DELIVERY_YRATIO", "$3E8"},
        {"PRINT_DELIVERY", "PRINT_DELIVER_WIDTH", "999999"},
        {"PRINT_DELIVERY", "PRINT_DELIVER_HEIGHT", "100000"},
        {"PRINT_DELIVERY", "PRINT_DELIVER_X", "-251"},
        {"PRINT_DELIVERY", "PRINT_DELIVER_Y", "300"},
        {"PRINT_DELIVERY", "PRINT_DELIVER_PRINTLINE", "0"},
        {"PRINT_DELIVERY", "PRINT_DELIVER_PRINTSTATICTEXT", "1"},
        {"PRINT_DELIVERY", "PRINT_DELIVER_FLIGHTNUM", "20"},
        {"PRINT_CARDELIVERY", "PRINT_CARDELIVER_PRINTLINE", "1"},
        {"PRINT_CARDELIVERY", "PRINT_CARDELIVER_PRINTSTATICTEXT", "0"},
        {"PAY", "PNRWIN_HOST", ""},
        {"PAY", "PNRWIN_PORT", "99999 x"},
        {"PAY", "CHINAPAYACCOUNT", "operator-" + longText},
    };
    for (const char* code : kAirlineGroupCodes) {
        const QByteArray section = "AIRLINE_" + QByteArray(code);
        // Two characters of two bytes plus 26 letters make 30 bytes, filled with the first letter
        // of the airline's code.
        values.push_back({section, "AIRLINE_LOGIN_ID", Utf8ToGbk("代理") + QByteArray(26, code[0])});
        // The section name is the owner here, so the clear password for "MU" is
        // "AIRLINE_MU-0123456789abcdefghijk".
        values.push_back({section, "AIRLINE_LOGIN_PASSWD", password(section)});
        values.push_back({section, "PNRWIN_ID", "payer-" + longText + code});
    }
    return values;
}

// The values as a settings file, a section's keys together.
QByteArray SettingsFile(const std::vector<TStored>& values) {
    // Sections are listed in the order they first appear. The text is then put together as plain
    // bytes, without TIniFile, so nothing between the table and the file can tidy up an odd value.
    QList<QByteArray> sections;
    for (const TStored& v : values)
        if (!sections.contains(v.Section)) sections.append(v.Section);
    QByteArray file;
    for (const QByteArray& section : sections) {
        // Every line ends in CR LF, the header included, so even the first key of a section has a
        // line break on both sides. The search for whole lines in the unchanged-OK test needs
        // that.
        file += "[" + section + "]\r\n";
        for (const TStored& v : values)
            if (v.Section == section) file += v.Key + "=" + v.Value + "\r\n";
    }
    return file;
}

// A radio group is reached through the dialog's array of buttons, not by a widget name. Null means
// the name is no group, and the caller then looks for a single widget. The array belongs to the
// dialog, so the pointer is good while the dialog lives.
const std::array<QRadioButton*, 3>* RadioItems(const TfrmSysSetting& dialog, const QByteArray& name) {
    if (name == "rgProxyType") return &dialog.ProxyTypeItems;
    if (name == "rgCaller") return &dialog.CallerItems;
    return nullptr;
}

// Gives a control's state in the form the tables use. The dialog must have been shown once, since
// its controls do not exist before that.
QByteArray Shown(const TfrmSysSetting& dialog, const QByteArray& name) {
    if (const auto* items = RadioItems(dialog, name)) {
        for (int i = 0; i < int(items->size()); ++i)
            if ((*items)[i]->isChecked()) return QByteArray::number(i);
        // No button of the group is checked. This matches no row, so it shows up as a failed
        // comparison.
        return "-1";
    }
    QWidget* w = dialog.findChild<QWidget*>(QString::fromLatin1(name));
    // An unknown name gives a text that no row expects, so the test fails on that row and goes on
    // with the others instead of following a null pointer.
    if (!w) return "<no such control>";
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return QStringToGbk(edit->text());
    if (auto* combo = qobject_cast<QComboBox*>(w)) return QStringToGbk(combo->currentText());
    if (auto* spin = qobject_cast<QSpinBox*>(w)) return QByteArray::number(spin->value());
    // Covers check boxes and single radio buttons, which both derive from QAbstractButton.
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->isChecked() ? "1" : "0";
    return "<unknown control>";
}

// The reverse of Shown: puts a table value into a control by its setter, without key events. A
// group's value has to be "0", "1" or "2", as it indexes the array directly. A spin box clamps to
// its range in setValue, so a number outside that range would reach the dialog as the nearest
// limit.
void Type(TfrmSysSetting& dialog, const QByteArray& name, const QByteArray& value) {
    if (const auto* items = RadioItems(dialog, name)) {
        (*items)[value.toInt()]->setChecked(true);
        return;
    }
    QWidget* w = dialog.findChild<QWidget*>(QString::fromLatin1(name));
    // ASSERT leaves Type but not the test that called it; the failure is still recorded against
    // the named control.
    ASSERT_TRUE(w) << name.constData();
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setText(GbkToQString(value));
    else if (auto* combo = qobject_cast<QComboBox*>(w))
        combo->setEditText(GbkToQString(value));
    else if (auto* spin = qobject_cast<QSpinBox*>(w))
        spin->setValue(value.toInt());
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setChecked(value == "1");
}

// A phone that notes what the dialog asks of it.
class TNotingPhone : public TVoipPhone {
public:
    // Calls are kept in order. An empty list proves that the dialog asked for nothing, and a list
    // of one proves that it did not ask twice.
    QList<int> SpeakerVolumes, MicVolumes;
    QList<QByteArray> Codecs;
    void SetSpeakerVolume(int volume) override { SpeakerVolumes.append(volume); }
    void SetMicVolume(int volume) override { MicVolumes.append(volume); }
    void SetCodec(const QByteArray& codec) override { Codecs.append(codec); }
};

// Gives each test a known cipher key, a message box handler that answers by itself, and a copy of
// Setting to go back to, so that tests can change these without affecting one another.
class SysSettingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Kept apart from the value because qgetenv returns an empty array both for an unset
        // variable and for an empty one.
        hadKey = qEnvironmentVariableIsSet("QKCLIENT_CIPHER_KEY");
        previousKey = qgetenv("QKCLIENT_CIPHER_KEY");
        // Has to be in place before a test loads settings or confirms the dialog, since stored
        // passwords are decrypted and encrypted with it.
        qputenv("QKCLIENT_CIPHER_KEY", kKey);
        // Answers at once with Ok, so no modal box stops the run. The handler holds this fixture's
        // address and so must not outlive it; TearDown puts the previous one back.
        previousBoxes = SetMessageBoxHandler([this](QWidget*, QMessageBox::Icon, const QString& caption,
                                                    const QString& text, QMessageBox::StandardButtons) {
            boxes.append({caption, text});
            return QMessageBox::Ok;
        });
        // Taken before the test body calls LoadSettings, so this is the state from before the
        // test.
        savedSetting = Setting;
    }
    void TearDown() override {
        SetMessageBoxHandler(previousBoxes);
        Setting = savedSetting;
        // A variable that was unset is removed again instead of being left behind as an empty one.
        if (hadKey)
            qputenv("QKCLIENT_CIPHER_KEY", previousKey);
        else
            qunsetenv("QKCLIENT_CIPHER_KEY");
    }

    // The texts in the order the boxes came up, so one comparison checks their number, order and
    // wording.
    QStringList BoxTexts() const {
        QStringList texts;
        for (const TSettingBox& box : boxes) texts << box.Text;
        return texts;
    }

    // Tests pass the bare name "QKClient.ini" to LoadSettings but check the result through
    // folder.File, so both have to mean the same file. As a member it is made before SetUp and
    // lives until after TearDown.
    TTempClientFolder folder;
    bool hadKey = false;
    QByteArray previousKey;
    TMessageBoxHandler previousBoxes;
    QList<TSettingBox> boxes;
    TGlobalSetting savedSetting;
};

}  // namespace

// The full round trip, from file to Setting to controls and back to the file. All rows are typed
// before a single OK, so the fields are also checked for getting in each other's way.
TEST_F(SysSettingTest, EveryControlIsShownFromItsSettingAndSavedBackOnOk) {
    const std::vector<TRow> rows = Rows();
    folder.Write("QKClient.ini", SettingsFile(rows));
    LoadSettings("QKClient.ini");
    TfrmSysSetting dialog;
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("参数设置"));
    ASSERT_EQ(dialog.RzPageControl1->count(), 9);
    const QStringList pages = {"用户设置", "网络",     "呼叫中心",  "外接来电", "行程单",
                               "配送单",   "航空网站", "航空网站2", "支付窗"};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(dialog.RzPageControl1->tabText(i), pages[i]);
    EXPECT_EQ(dialog.RzPageControl1->currentIndex(), 4);  // "行程单" first

    dialog.show();
    EXPECT_FALSE(dialog.PanelUser->isHidden());
    EXPECT_EQ(dialog.RzPageControl1->currentIndex(), 4);
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Control.constData());
        EXPECT_EQ(Shown(dialog, row.Control), row.Shown);
    }
    // Checking one button of an exclusive group unchecks the others, so the rows for rbIE,
    // rbPhoneTypeSIP and rbCodecILIBC need nothing typed.
    for (const TRow& row : rows)
        if (!row.Typed.isEmpty()) Type(dialog, row.Control, row.Typed);
    dialog.btOkClick();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // Opened anew after OK, so the checks see what is on disk and not what Setting holds in
    // memory.
    const TIniFile saved(folder.File("QKClient.ini"));
    for (const TRow& row : rows) {
        if (row.Saved.isEmpty()) continue;
        SCOPED_TRACE(row.Control.constData());
        // The default differs from every Saved value, so a key that was not written is told apart
        // from one saved with a wrong value.
        EXPECT_EQ(saved.ReadString(row.Section, row.Key, "<absent>"), row.Saved);
    }
    // The local relay switched on: availability mode 2.
    EXPECT_EQ(saved.ReadString("QKCLIENT", "ENCODE", {}), "2");
    // The flight-row count in effect stays until the next start.
    EXPECT_EQ(Setting.PRINT_DELIVER_FLIGHTNUM, 3);

    // Shown again, the dialog has the new values.
    dialog.show();
    // Rows with nothing typed have no new value to compare. The flight rows are left out because
    // the file now has 4 while the control keeps showing the 3 in effect, as checked below.
    for (const TRow& row : rows) {
        if (row.Typed.isEmpty() || row.Control == "edDeFlightNum") continue;
        SCOPED_TRACE(row.Control.constData());
        EXPECT_EQ(Shown(dialog, row.Control), row.Typed);
    }
    EXPECT_EQ(Shown(dialog, "edDeFlightNum"), "3");
}

// The limits are for what the agent changes, not for what the file already holds. A field that was
// not touched must be neither checked against its limit nor rewritten in another form.
TEST_F(SysSettingTest, AnUnchangedOkWritesBackLongAndOddValuesAsTheyWere) {
    const std::vector<TStored> values = LongAndOddValues();
    folder.Write("QKClient.ini", SettingsFile(values));
    LoadSettings("QKClient.ini");
    // Saving once adds the keys the file lacks; every value it held stays as it was.
    SaveSettings("QKClient.ini");
    // The file as the program lays it out, with the missing keys added. Starting from here, any
    // later difference in the bytes is the dialog's doing.
    const QByteArray before = folder.Read("QKClient.ini");
    // The line breaks on both sides make it a match of the whole line. Without the first one,
    // "IS_AUTO_CONNECT=1" would also be found at the end of "QKCHAT_IS_AUTO_CONNECT=1"; without
    // the last one, a longer value would pass for a shorter one.
    for (const TStored& v : values)
        EXPECT_TRUE(before.contains("\r\n" + v.Key + "=" + v.Value + "\r\n")) << v.Key.constData();

    TfrmSysSetting dialog;
    dialog.show();
    // Shown whole, not cut to what may be typed.
    EXPECT_EQ(dialog.edPasswd->text(), "sign-in-0123456789abcdefghijk");
    EXPECT_EQ(dialog.edLocalUserID->text(), QString(25, 'r'));
    // Index 1 is the group with code "MU".
    EXPECT_EQ(dialog.AirlineGroups[1].Pass->text(), "AIRLINE_MU-0123456789abcdefghijk");
    EXPECT_EQ(dialog.edVoucherXRatio->text(), "1000");
    EXPECT_EQ(dialog.seVoucherLeft->value(), 600);
    EXPECT_EQ(dialog.seVoucherTop->value(), -300);
    EXPECT_EQ(dialog.edDeFlightNum->value(), 20);
    dialog.btOkClick();
    EXPECT_TRUE(boxes.isEmpty()) << BoxTexts().join("; ").toStdString();
    EXPECT_FALSE(dialog.isVisible());
    // A comparison of all bytes, so it also covers spellings such as "firefox" and "0x1F90", the
    // name that is not GBK and the encrypted passwords.
    EXPECT_EQ(folder.Read("QKClient.ini"), before);
    EXPECT_EQ(Setting.LOCAL_PASSWORD.Value, "relay-0123456789abcdefghijk");
    EXPECT_EQ(Setting.PRINT_VOUCHER_X, 600);

    // A change in one field writes that field alone.
    dialog.show();
    dialog.cmbHost->setEditText("agency.example");
    dialog.btOkClick();
    EXPECT_TRUE(boxes.isEmpty()) << BoxTexts().join("; ").toStdString();
    // The expected file is the old one with a single line replaced, so a side effect on another
    // key fails the comparison too.
    QByteArray expected = before;
    const QByteArray oldHost = "DEFAULT_HOST=host-" + QByteArray("long-value-").repeated(30);
    // Without a match the replacement would change nothing, and the comparison after it would fail
    // with a misleading message.
    ASSERT_TRUE(expected.contains(oldHost));
    expected.replace(oldHost, "DEFAULT_HOST=agency.example");
    EXPECT_EQ(folder.Read("QKClient.ini"), expected);
}

// The counterpart of the test above: the file holds the same odd values, but once a field is
// changed its limit applies, however large the stored value was.
TEST_F(SysSettingTest, ATypedValueOverItsLimitIsRefusedWithTheFieldNamed) {
    folder.Write("QKClient.ini", SettingsFile(LongAndOddValues()));
    LoadSettings("QKClient.ini");
    SaveSettings("QKClient.ini");
    const QByteArray before = folder.Read("QKClient.ini");
    // Page and Field must both occur in the message. Several values sit next to the stored one: 26
    // letters against 25, 1001 against 1000, 19 flight rows against 20. The left margin even moves
    // from 600 towards the permitted range, to 595, and is still refused, so being nearer to the
    // limit than before is no excuse.
    const struct {
        const char* Control;
        QByteArray Typed;
        const char* Page;
        const char* Field;
    } cases[] = {
        {"edUserID", Utf8ToGbk("一二三四五六七八九十一二三四五六七八九十一"), "用户设置", "用户名"},
        {"edLocalPasswd", QByteArray(21, 's'), "用户设置", "本地口令"},
        // A long stored value changed to another long one.
        {"edLocalUserID", QByteArray(26, 'r'), "用户设置", "本地用户名"},
        {"edProxyPassword", "proxy-0123456789abcdefghijk!", "网络", "代理口令"},
        {"edPhonePort", "70001", "呼叫中心", "呼叫中心服务器端口"},
        {"edLocalHttpServerPort", "", "外接来电", "端口(兼容小太阳)"},
        {"edVoucherXRatio", "1001", "行程单", "调整比率X"},
        {"seVoucherLeft", "595", "行程单", "左边距"},
        {"edDeWidth", "1000000", "配送单", "纸张宽度"},
        {"edDeFlightNum", "19", "配送单", "航段数"},
        {"edMUUser", QByteArray(21, 'm'), "航空网站", "东航用户名"},
        {"edHOPass", QByteArray(21, 'h'), "航空网站2", "吉祥密码"},
        {"edPNRWinPort", "99999", "支付窗", "汇付窗端口"},
    };
    TfrmSysSetting dialog;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Control);
        // The boxes of the previous case have to go, as the checks below expect exactly one and
        // read it at index 0.
        boxes.clear();
        // Showing the dialog fills the controls from Setting again. A bad value left from an
        // earlier case could otherwise be reported in place of this one.
        dialog.show();
        Type(dialog, c.Control, c.Typed);
        dialog.btOkClick();
        // Stops the test if no box came up, because the lines below read the first entry.
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].Caption, QString::fromUtf8("错误"));
        EXPECT_TRUE(boxes[0].Text.contains(QString::fromUtf8(c.Page))) << boxes[0].Text.toStdString();
        EXPECT_TRUE(boxes[0].Text.contains(QString::fromUtf8(c.Field))) << boxes[0].Text.toStdString();
        EXPECT_TRUE(dialog.isVisible());
        // The page of the field is in front.
        EXPECT_TRUE(
            dialog.RzPageControl1->currentWidget()->findChild<QWidget*>(QString::fromLatin1(c.Control)));
        EXPECT_EQ(folder.Read("QKClient.ini"), before);
        // A refused OK leaves the dialog open. Hiding it makes the next show() a real one that
        // reloads the fields.
        dialog.hide();
    }
}

// Every field is checked before the first one is stored. The good edits are on pages in front of
// the bad one, so storing page by page would already have changed Setting by the time the error
// was found.
TEST_F(SysSettingTest, ABadFieldKeepsTheDialogOpenAndChangesNothing) {
    folder.Write("QKClient.ini", "[QKCLIENT]\r\nDEFAULT_HOST=old.example\r\n");
    LoadSettings("QKClient.ini");
    const QByteArray before = folder.Read("QKClient.ini");
    TfrmSysSetting dialog;
    dialog.show();
    dialog.cmbHost->setEditText("new.example");
    dialog.rbPhoneTypeIAX->setChecked(true);
    dialog.edProxyUser->setText("proxy-user");
    // Zero is refused as a typed ratio, although a stored zero that is left alone passes in the
    // unchanged-OK test.
    dialog.edVoucherXRatio->setText("0");
    dialog.btOkClick();

    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].Caption, QString::fromUtf8("错误"));
    EXPECT_TRUE(boxes[0].Text.contains(QString::fromUtf8("行程单"))) << boxes[0].Text.toStdString();
    EXPECT_TRUE(boxes[0].Text.contains(QString::fromUtf8("调整比率X"))) << boxes[0].Text.toStdString();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.RzPageControl1->currentIndex(), 4);
    // The edits of host, phone kind and proxy user were valid, yet none of them may have reached
    // Setting.
    EXPECT_EQ(Setting.DEFAULT_HOST, "old.example");
    EXPECT_EQ(Setting.PHONE_TYPE, "SIP");
    EXPECT_EQ(Setting.PROXY_USERNAME, "");
    EXPECT_EQ(folder.Read("QKClient.ini"), before);

    // A bad port on another page: named, and that page shown.
    dialog.edVoucherXRatio->setText("100");
    // The highest port number is 65535.
    dialog.edPhonePort->setText("70000");
    dialog.btOkClick();
    // The list was not cleared, so the second refusal is entry 1.
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[1].Text.contains(QString::fromUtf8("呼叫中心服务器端口")))
        << boxes[1].Text.toStdString();
    EXPECT_EQ(dialog.RzPageControl1->currentIndex(), 2);
    EXPECT_EQ(Setting.DEFAULT_HOST, "old.example");

    // Mended, it is taken.
    dialog.edPhonePort->setText("5060");
    boxes.clear();
    dialog.btOkClick();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(Setting.DEFAULT_HOST, "new.example");
    EXPECT_EQ(Setting.PROXY_USERNAME, "proxy-user");
    // The switch to IAX was still waiting in the dialog from the first attempt. Its warning comes
    // with the OK that takes it, not with the refused ones.
    EXPECT_EQ(BoxTexts(), QStringList{QString::fromUtf8("更改座席类型需要关闭Tarnwick，重新启动程序!")});
}

// Some changes take effect after a new sign-in or a restart, and the dialog warns of them. Phone
// kind and browser are compared with the values last confirmed, the flight rows with the count
// this run started with.
TEST_F(SysSettingTest, TheRestartAndSignInWarnings) {
    // No file was written to the folder, so the defaults apply: 2 flight rows, and a phone kind
    // and browser that differ from those chosen below.
    LoadSettings("QKClient.ini");
    TfrmSysSetting dialog;
    const QString phoneType = QString::fromUtf8("更改座席类型需要关闭Tarnwick，重新启动程序!");
    const QString browser = QString::fromUtf8("更改浏览器需要重新登录!");
    const QString flights = QString::fromUtf8("更改配送单模板要关闭Tarnwick，重新启动程序!");

    dialog.show();
    dialog.rbPhoneTypeIAX->setChecked(true);
    dialog.rbFirefox->setChecked(true);
    dialog.edDeFlightNum->setValue(6);
    dialog.btOkClick();
    // The comparison fixes the order of the boxes as well: phone kind, browser, flight rows.
    EXPECT_EQ(BoxTexts(), (QStringList{phoneType, browser, flights}));
    for (const TSettingBox& box : boxes) EXPECT_EQ(box.Caption, QString::fromUtf8("警告"));

    // Confirming again: the phone kind and the browser are what they were, but the flight rows still differ
    // from the count in effect, which the dialog shows.
    boxes.clear();
    dialog.show();
    // The file already has 6, but the count in effect is still 2 and the dialog shows that one.
    EXPECT_EQ(dialog.edDeFlightNum->value(), 2);
    dialog.edDeFlightNum->setValue(6);
    dialog.btOkClick();
    EXPECT_EQ(BoxTexts(), QStringList{flights});

    // Confirming the count in effect writes it back, without a warning.
    boxes.clear();
    dialog.show();
    dialog.btOkClick();
    EXPECT_TRUE(boxes.isEmpty());
    // The 6 saved before is replaced by the 2 that was shown, so an OK without edits takes back a
    // count that was waiting for the restart.
    EXPECT_EQ(
        TIniFile(folder.File("QKClient.ini")).ReadString("PRINT_DELIVERY", "PRINT_DELIVER_FLIGHTNUM", {}),
        "2");
}

// The volume bars act on the phone as they are moved, so Cancel has nothing to undo there; the
// other edits wait for OK.
TEST_F(SysSettingTest, CancelDiscardsTheEditsButNotTheVolumes) {
    LoadSettings("QKClient.ini");
    TNotingPhone phone;
    phone.Logined = true;
    TfrmSysSetting dialog;
    // The dialog asks for the phone through this callback. The phone is declared before the dialog
    // and so is destroyed after it, which keeps the captured reference good.
    dialog.CurrentPhone = [&phone]() -> TVoipPhone* { return &phone; };
    dialog.show();
    dialog.cmbHost->setEditText("new.example");
    dialog.TrackBarSpkVol->setValue(7);
    dialog.TrackBarMicVol->setValue(3);
    dialog.btCancel->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(Setting.DEFAULT_HOST, "");
    // There was no file at the start, and Cancel must not create one.
    EXPECT_FALSE(QFile::exists(folder.File("QKClient.ini")));
    // One step of a bar is 25 units of volume: 7 gives 175 and 3 gives 75.
    EXPECT_EQ(phone.SpeakerVolumes, QList<int>{175});
    EXPECT_EQ(phone.MicVolumes, QList<int>{75});

    // A connected call moves the bars to the phone's volumes; "确定" applies the codec to the signed-in seat.
    dialog.show();
    EXPECT_EQ(dialog.cmbHost->currentText(), "");
    // The way back divides by 25 and drops the remainder: 250 gives 10, and 49 gives 1, not 2.
    dialog.ShowPhoneVolumes(250, 49);
    EXPECT_EQ(dialog.TrackBarSpkVol->value(), 10);
    EXPECT_EQ(dialog.TrackBarMicVol->value(), 1);
    dialog.rbCodecG711U->setChecked(true);
    dialog.btOkClick();
    EXPECT_EQ(phone.Codecs, QList<QByteArray>{"G711U"});
}

// Control members are null until the first show(), so code that may run earlier, such as a volume
// report from the phone, has to keep its value for later instead of touching a control.
TEST_F(SysSettingTest, TheControlsAreMadeWhenTheDialogIsFirstShownAndShowTheVolumesReportedBefore) {
    LoadSettings("QKClient.ini");
    TNotingPhone phone;
    phone.Logined = true;
    TfrmSysSetting dialog;
    dialog.CurrentPhone = [&phone]() -> TVoipPhone* { return &phone; };
    // Made at start-up and not shown, the dialog holds its pages but none of their controls.
    EXPECT_EQ(dialog.RzPageControl1->count(), 9);
    EXPECT_EQ(dialog.cmbHost, nullptr);
    // Editable combo boxes and spin boxes have a line edit inside, so an empty result rules those
    // out as well.
    EXPECT_TRUE(dialog.findChildren<QLineEdit*>().isEmpty());
    dialog.ShowPhoneVolumes(250, 49);

    dialog.show();
    // Stops here if the bar was not made, since the lines below use the pointer.
    ASSERT_NE(dialog.TrackBarSpkVol, nullptr);
    EXPECT_FALSE(dialog.findChildren<QLineEdit*>().isEmpty());
    EXPECT_EQ(dialog.TrackBarSpkVol->value(), 10);
    EXPECT_EQ(dialog.TrackBarMicVol->value(), 1);
    // Showing the phone's volumes does not set them again.
    EXPECT_TRUE(phone.SpeakerVolumes.isEmpty());
    EXPECT_TRUE(phone.MicVolumes.isEmpty());
    // The dialog opens on page 4, and a widget on a page behind it does not count as visible.
    dialog.RzPageControl1->setCurrentIndex(0);
    EXPECT_TRUE(dialog.cmbHost->isVisible());
    dialog.TrackBarSpkVol->setValue(7);
    // A single entry: the agent's own move is passed on as 7 times 25, while the volumes reported
    // earlier were not sent back.
    EXPECT_EQ(phone.SpeakerVolumes, QList<int>{175});
}

// Without a key a password can be neither read from the file nor written to it. The dialog must
// then keep the stored text, use the typed password in memory and never write it in clear.
TEST_F(SysSettingTest, APasswordWithoutAKeyIsNotRememberedAndTheStoredOneStays) {
    // Undoes what SetUp did, before the settings are loaded. TearDown restores the earlier state
    // either way.
    qunsetenv("QKCLIENT_CIPHER_KEY");
    folder.Write("QKClient.ini", "[PROXY]\r\nPROXY_PASSWORD=0123456789ABCDEF\r\n");
    LoadSettings("QKClient.ini");
    TfrmSysSetting dialog;
    dialog.show();
    // The stored text cannot be decrypted, so the field stays blank.
    EXPECT_EQ(dialog.edProxyPassword->text(), "");
    EXPECT_EQ(dialog.edProxyPassword->echoMode(), QLineEdit::Password);
    dialog.edPhonePassword->setText("typed");
    dialog.btOkClick();
    const TIniFile saved(folder.File("QKClient.ini"));
    // The blank field was not touched, so it must not be taken as a wish to empty the stored
    // password.
    EXPECT_EQ(saved.ReadString("PROXY", "PROXY_PASSWORD", {}), "0123456789ABCDEF");
    EXPECT_EQ(saved.ReadString("PHONE", "PHONE_PASSWORD", {}), "");
    EXPECT_FALSE(folder.Read("QKClient.ini").contains("typed"));
    // The agent is told, with where the key goes, and the password serves this run.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].Caption, QString::fromUtf8("警告"));
    EXPECT_TRUE(boxes[0].Text.contains(QString::fromUtf8("不能保存"))) << boxes[0].Text.toStdString();
    EXPECT_TRUE(boxes[0].Text.contains(folder.File("QKClient.key"))) << boxes[0].Text.toStdString();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(Setting.PHONE_PASSWORD.Value, "typed");
    dialog.show();
    EXPECT_EQ(dialog.edPhonePassword->text(), "typed");

    // Confirming again without typing a password says nothing more.
    boxes.clear();
    // The field still shows the password that Setting holds. Nothing was changed, so there is
    // nothing new to warn about.
    dialog.btOkClick();
    EXPECT_TRUE(boxes.isEmpty()) << BoxTexts().join("; ").toStdString();
    EXPECT_EQ(Setting.PHONE_PASSWORD.Value, "typed");
}

// A test button needs somebody to open the shop, so it is disabled while OpenAirlineTest is empty.
// A click takes over the airline accounts alone, closes the dialog and then hands on the airline's
// code.
TEST_F(SysSettingTest, TheAirlineTestButtonsWaitForTheWebShops) {
    LoadSettings("QKClient.ini");
    TfrmSysSetting dialog;
    dialog.show();
    // Listed in the order of the airline groups, which is not the order of the numbers: the second
    // group has Button4. An airline added to the groups needs an entry here too, as the loop
    // indexes this list up to kAirlineCount.
    const QStringList buttons = {"Button1", "Button4", "Button2", "Button5",  "Button3", "Button6",
                                 "Button7", "Button8", "Button9", "Button10", "Button11"};
    for (int i = 0; i < kAirlineCount; ++i) {
        EXPECT_EQ(dialog.AirlineGroups[i].Test->objectName(), buttons[i]);
        EXPECT_EQ(dialog.AirlineGroups[i].Test->text(), QString::fromUtf8("测试"));
        EXPECT_FALSE(dialog.AirlineGroups[i].Test->isEnabled());
    }

    QList<QByteArray> opened;
    // The check inside runs at the moment of the call and shows that the accounts are in Setting
    // before the shop is opened.
    dialog.OpenAirlineTest = [&](const QByteArray& code) {
        opened.append(code);
        EXPECT_EQ(Setting.Airlines[0].AIRLINE_LOGIN_ID.isEmpty(), false);
    };
    // The buttons are enabled or disabled when the dialog is shown, so a callback set while it is
    // open counts from the next show.
    dialog.hide();
    dialog.show();
    ASSERT_TRUE(dialog.AirlineGroups[1].Test->isEnabled());
    dialog.cmbHost->setEditText("not.taken.example");
    // All groups are filled although one button is clicked, because a click takes the accounts of
    // every airline.
    for (TfrmSysSetting::TAirlineGroup& g : dialog.AirlineGroups)
        g.User->setText(QString::fromLatin1("agent-" + g.Code));
    dialog.AirlineGroups[1].Test->click();
    EXPECT_EQ(opened, QList<QByteArray>{"MU"});
    EXPECT_FALSE(dialog.isVisible());
    // The edited host is dropped, as it is not an airline account.
    EXPECT_EQ(Setting.DEFAULT_HOST, "");
    for (const TAirlineWebSettings& a : Setting.Airlines)
        EXPECT_EQ(a.AIRLINE_LOGIN_ID, "agent-" + a.Section.mid(8)) << a.Section.constData();
    EXPECT_FALSE(QFile::exists(folder.File("QKClient.ini")));
}

// Runs with the application's own windows and its frmSysSetting, so the callbacks between the
// dialog and the main window are the real ones.
class SysSettingAtWorkTest : public AppWindowsFixture {};

TEST_F(SysSettingAtWorkTest, TheMenuOpensTheDialogAndOkActsAtOnceOnTheMainWindow) {
    ASSERT_TRUE(frmSysSetting);
    ASSERT_TRUE(DeskPart<QAction>("menuParameter")->isEnabled());
    QStringList texts;
    // The handler refers to a local list and has to be replaced before the test returns. The
    // checks from here to the end are therefore EXPECT, which carry on after a failure; an ASSERT
    // could leave before the handler is put back.
    const TMessageBoxHandler previous = SetMessageBoxHandler(
        [&](QWidget*, QMessageBox::Icon, const QString&, const QString& text, QMessageBox::StandardButtons) {
            texts << text;
            return QMessageBox::Ok;
        });
    // The opposite of the present value, so the tray icons can match it only if OK reached them.
    const bool hide = !Setting.HIDE_ON_MINIMIZE;
    bool shown = false;
    // Queued before the menu is triggered, because trigger() comes back only after the dialog is
    // closed. The timer fires in the event loop that runs while the dialog is open, and the OK in
    // it is what ends the wait.
    QTimer::singleShot(0, frmSysSetting, [&] {
        shown = frmSysSetting->isVisible();
        frmSysSetting->cbHideOnMinimize->setChecked(hide);
        frmSysSetting->cmbLocalHost->setEditText("127.0.0.1");
        frmSysSetting->cbIsLocal->setChecked(true);
        frmSysSetting->btOkClick();
    });
    DeskPart<QAction>("menuParameter")->trigger();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(frmSysSetting->isVisible());
    // Each tray icon has its own copy of the flag, so OK has to update all three.
    for (TTrayIcon* icon : {DeskPart<TTrayIcon>("TrayIcon"), DeskPart<TTrayIcon>("TrayIconChat"),
                            DeskPart<TTrayIcon>("trayIconPhone")})
        EXPECT_EQ(icon->HideOnMinimize, hide) << icon->objectName().toStdString();
    EXPECT_TRUE(Setting.IS_LOCAL);
    EXPECT_EQ(Setting.ENCODE, 2);
    // The button and the tray icon both show the picture for ENCODE 2 straight away, without a
    // restart.
    EXPECT_EQ(DeskPart<QToolButton>("btnAVMode")->property("imageIndex").toInt(), 22);
    EXPECT_EQ(DeskPart<TTrayIcon>("TrayIcon")->property("iconIndex").toInt(), 22);
    EXPECT_TRUE(folder.Read("QKClient.ini").contains("IS_LOCAL=1"));
    EXPECT_TRUE(texts.isEmpty()) << texts.join("; ").toStdString();
    SetMessageBoxHandler(previous);
}

// Follows a test button through the real application: the accounts go from the dialog to Setting,
// the shop reads them there, and its page opens as a tab of the main window.
TEST_F(SysSettingAtWorkTest, ATestButtonTakesTheAccountsAndOpensTheShopInItsTab) {
    TAirlineWeb* shop = AirlineWebForSection("AIRLINE_CZ");
    ASSERT_TRUE(shop);
    // Nothing listens there: the sign-in page fails to load, which is enough to see the shop at work.
    const QByteArray loginUrl = "http://127.0.0.1:9/login.html";
    // Set before the dialog opens, since the click starts the sign-in with this address.
    for (TAirlineWebSettings& a : Setting.Airlines)
        if (a.Section == "AIRLINE_CZ") a.AIRLINE_LOGINURL = loginUrl;
    QList<QByteArray> logins;
    QTimer::singleShot(0, frmSysSetting, [&] {
        ASSERT_TRUE(frmSysSetting->AirlineGroups[2].Test->isEnabled());
        // Makes sure that index 2 is the airline whose shop is examined below.
        ASSERT_EQ(frmSysSetting->AirlineGroups[2].Code, "CZ");
        frmSysSetting->AirlineGroups[2].User->setText("cz-agent");
        frmSysSetting->AirlineGroups[2].Pass->setText("cz-secret");
        frmSysSetting->AirlineGroups[2].Test->click();
    });
    DeskPart<QAction>("menuParameter")->trigger();
    EXPECT_FALSE(frmSysSetting->isVisible());
    // The shop already works with the typed account although nothing was confirmed with OK.
    EXPECT_EQ(shop->LoginId(), "cz-agent");
    EXPECT_EQ(shop->LoginPassword(), "cz-secret");
    EXPECT_TRUE(shop->Created);
    ASSERT_TRUE(shop->View());
    EXPECT_EQ(DeskPart<QTabWidget>("pgcMain")->currentIndex(),
              DeskPart<QTabWidget>("pgcMain")->count() - 1);  // its tab, in front
    EXPECT_EQ(shop->PendingPnr, "abcde");                     // signing in, then the placeholder record
    // A test of the account must not save it: the typed name is in memory but not in the file.
    EXPECT_FALSE(folder.Read("QKClient.ini").contains("cz-agent"));
}
