/*
 * Moves the console's settings between INI files in the client folder and the two process-wide
 * objects Setting and KeyMap. Loading fills a fresh TGlobalSetting section by section and only
 * then replaces Setting; saving opens the file again and writes the current Setting into it. The
 * server paths and most print-form keys are driven by tables that pair a key with a pointer to its
 * field, while the remaining keys are spelled out in the read and write helpers. Passwords pass
 * through ReadStoredSecret and WriteStoredSecret with the key that PasswordCipherKey looks up anew
 * for each load and save. LoadSettings has to run before SaveSettings, or the blank and zero start
 * values would be written out as settings.
 */
#include "console/settings/GlobalSetting.h"

#include "console/base/ClientFolder.h"
#include "console/base/Gbk.h"
#include "console/base/IniFile.h"
#include "console/base/Log.h"
#include "console/settings/AirlineDefaults.h"
#include "console/settings/KeyMapRows.h"
#include "console/settings/SettingSecrets.h"

#include <QFile>

#include <algorithm>
#include <iterator>
#include <utility>
#include <variant>

// A reload move-assigns the whole object: the fields stay at their addresses, but their contents
// change, so a data pointer taken from one of the texts must not be kept across LoadSettings.
TGlobalSetting Setting;
// The position in the list is the identity of an entry in the file: index 0 belongs to section
// KEY1, index 1 to KEY2, and so on.
QList<KEYMAPING> KeyMap;

namespace {

// 8388608 bytes. It serves twice in ReadQkClient: as the value of a missing key and as the
// replacement for a number below 1.
constexpr int kDefaultMaxReplySize = 8 * 1024 * 1024;
// Shared by loading and saving, so the session log shows the same sentence whether a stored
// password could not be read or a new one could not be stored.
constexpr const char* kNoCipherKeyNotice = "no password cipher key: passwords are not remembered";
constexpr int kMaxKeyMapEntries = 1000;

// Platform colour values: red in the low byte.
constexpr uint32_t kYellow = 0x00FFFF, kLime = 0x00FF00, kRed = 0x0000FF, kBlue = 0xFF0000,
                   kFuchsia = 0xFF00FF;

// One row ties an INI key to the field that receives it. The section is not part of the row
// because ReadPaths looks up its rows in [URL].
struct TPathKey {
    const char* Key;
    // A pointer to member names the field without an object; ReadPaths applies it to the settings
    // object being filled, so the table can stay constant.
    QByteArray TGlobalSetting::*Field;
    const char* Default;
};

using G = TGlobalSetting;

// Server paths of [URL], in reading order.
const TPathKey kUrlKeys[] = {
    {"URL_LOGINNEWS", &G::URL_LOGINNEWS, "qkair/news.php"},
    {"URL_LOGIN", &G::URL_LOGIN, "qkair/index.php?ctl=client&act=login"},
    {"URL_MAIN", &G::URL_MAIN, "qkair/index.php?ctl=admin"},
    {"URL_BOOKING", &G::URL_BOOKING, "qkair/index.php?ctl=dispatcher&act=booking"},
    {"URL_REMITTER", &G::URL_REMITTER, "qkair/index.php?ctl=dispatcher&act=remitter"},
    {"URL_DELIVERY", &G::URL_DELIVERY, "qkair/index.php?ctl=dispatcher&act=delivery"},
    {"URL_DIFFER", &G::URL_DIFFER, "qkair/index.php?ctl=dispatcher&act=differbook"},
    {"URL_CAR", &G::URL_CAR, "qkair/index.php?ctl=car&act=carorder&subact=allcarcomid"},
    {"URL_B2C", &G::URL_B2C, "qkair/index.php?ctl=dispatcher&act=b2c"},
    {"URL_TRAVEL", &G::URL_TRAVEL, "qkair/index.php?ctl=travel&act=travelorder"},
    {"URL_UPLOADIDCARD", &G::URL_UPLOADIDCARD, "qkair/index.php?ctl=car&act=uploadidcard"},
    {"URL_CARORDER", &G::URL_CARORDER, "qkair/index.php?ctl=car&act=carorder&subact=search"},
    {"URL_USERINFO_CALLIN", &G::URL_USERINFO_CALLIN, "qkair/index.php?ctl=user&act=info2"},
    {"URL_PERSONINFO", &G::URL_PERSONINFO, "qkair/index.php?ctl=client&act=userinfo"},
    {"URL_GETPIDOFFICE", &G::URL_GETPIDOFFICE, "qkair/index.php?ctl=client&act=getpidoffice"},
    {"URL_LOGOUT", &G::URL_LOGOUT, "qkair/index.php?ctl=client&act=logout"},
    {"URL_LOCK", &G::URL_LOCK, "qkair/index.php?ctl=client&act=lock"},
    {"URL_CMD_UPDATEPNR", &G::URL_CMD_UPDATEPNR, "qkair/index.php?ctl=client&act=updatepnr"},
    {"URL_CMD_UPDATEPNR_RR", &G::URL_CMD_UPDATEPNR_RR, "qkair/index.php?ctl=client&act=rr"},
    {"URL_CMD_UPDATEPNR_TKT", &G::URL_CMD_UPDATEPNR_TKT, "qkair/index.php?ctl=client&act=tkt"},
    {"URL_CMD_UPDATEPNR_SSRFOID", &G::URL_CMD_UPDATEPNR_SSRFOID,
     "qkair/index.php?ctl=client&act=updatepnrssrfoid"},
    {"URL_CMD_VOUCHERCOMPANY", &G::URL_CMD_VOUCHERCOMPANY, "qkair/index.php?ctl=client&act=getvoucher"},
    {"URL_CMD_VOUCHERINFO", &G::URL_CMD_VOUCHERINFO, "qkair/index.php?ctl=client&act=printquery"},
    {"URL_CMD_VOUCHERPRINTED", &G::URL_CMD_VOUCHERPRINTED, "qkair/index.php?ctl=client&act=voucherok"},
    {"URL_CMD_VOUCHERCREATE", &G::URL_CMD_VOUCHERCREATE, "qkair/index.php?ctl=client&act=vouchercreate"},
    {"URL_CMD_VOUCHERDELETE", &G::URL_CMD_VOUCHERDELETE, "qkair/index.php?ctl=client&act=voucherdelete"},
    {"URL_CMD_VOUCHERCMD", &G::URL_CMD_VOUCHERCMD, "qkair/index.php?ctl=client&act=vouchercmd"},
    {"URL_CMD_USE", &G::URL_CMD_USE, "qkair/index.php?ctl=client&act=useibeeterm"},
    {"URL_CMD_DELIVERYCOMPANY", &G::URL_CMD_DELIVERYCOMPANY,
     "qkair/index.php?ctl=client&act=getdeliverycompany"},
    {"URL_CMD_DELIVERYINFO", &G::URL_CMD_DELIVERYINFO, "qkair/index.php?ctl=client&act=getdelivery"},
    {"URL_CMD_DELIVERYPRINTED", &G::URL_CMD_DELIVERYPRINTED, "qkair/index.php?ctl=client&act=getdelivery"},
    {"URL_CMD_MEMBERINFO", &G::URL_CMD_MEMBERINFO, "qkair/index.php?ctl=client&act=memberinfo"},
    {"URL_CMD_CARDELIVERYINFO", &G::URL_CMD_CARDELIVERYINFO, "qkair/index.php?ctl=car&act=getcardelivery"},
    {"URL_CMD_CARDELIVERYPRINTED", &G::URL_CMD_CARDELIVERYPRINTED,
     "qkair/index.php?ctl=car&act=getcardelivery"},
    {"URL_CMD_CHECKCODE", &G::URL_CMD_CHECKCODE, "qkair/index.php?ctl=client&act=checkcode"},
    {"URL_CMD_OTHER", &G::URL_CMD_OTHER, "qkair/index.php?ctl=client&act=[cmdhead]"},
    {"URL_CMD_AVH", &G::URL_CMD_AVH, "qkair/index.php?ctl=client&act=av"},
    {"URL_CMD_AV2", &G::URL_CMD_AV2, "qkair/index.php?ctl=client&act=av"},
    {"URL_CMD_SS", &G::URL_CMD_SS, "qkair/index.php?ctl=client&act=ss"},
    {"URL_CMD_SSGROUP", &G::URL_CMD_SSGROUP, "qkair/index.php?ctl=client&act=ssgroup"},
    {"URL_CMD_ETDZ", &G::URL_CMD_ETDZ, "qkair/index.php?ctl=client&act=etdz"},
    {"URL_CMD_RT", &G::URL_CMD_RT, "qkair/index.php?ctl=client&act=rt"},
    {"URL_CMD_RTR", &G::URL_CMD_RTR, "qkair/index.php?ctl=client&act=rtr"},
    {"URL_CMD_XEPNR", &G::URL_CMD_XEPNR, "qkair/index.php?ctl=client&act=xepnr"},
    {"URL_CMD_SFC", &G::URL_CMD_SFC, "qkair/index.php?ctl=client&act=SFC"},
    {"URL_CMD_HELP", &G::URL_CMD_HELP, "qkair/index.php?ctl=client&act=help"},
    {"URL_CMD_ADD", &G::URL_CMD_ADD, "qkair/index.php?ctl=client&act=add"},
    {"URL_CMD_RRT", &G::URL_CMD_RRT, "qkair/index.php?ctl=client&act=rrt"},
    {"URL_CMD_RRTOK", &G::URL_CMD_RRTOK, "qkair/index.php?ctl=client&act=rrtok"},
    {"URL_SETCOOKIE", &G::URL_SETCOOKIE, "qkair/index.php?ctl=public&act=setcookie"},
    {"URL_CMD_NFD", &G::URL_CMD_NFD, "qkair/index.php?ctl=client&act=nfd"},
    {"URL_CMD_NFNNFR", &G::URL_CMD_NFNNFR, "qkair/index.php?ctl=client&act=nfnnfr"},
    // TRF has a key of its own, so configuring the NFD path leaves TRF alone.
    {"URL_CMD_TRF", &G::URL_CMD_TRF, "qkair/index.php?ctl=client&act=trf"},
    {"URL_CMD_TPRTSL", &G::URL_CMD_TPRTSL, "qkair/index.php?ctl=client&act=tprtsl"},
    {"URL_CMD_SMS", &G::URL_CMD_SMS, "qkair/index.php?ctl=client&act=sms"},
    {"URL_CMD_SMSETERM", &G::URL_CMD_SMSETERM, "qkair/index.php?ctl=client&act=smseterm"},
    {"URL_CMD_LOCK", &G::URL_CMD_LOCK, "qkair/index.php?ctl=client&act=lock"},
    {"URL_CMD_PAT", &G::URL_CMD_PAT, "qkair/index.php?ctl=client&act=pat"},
    {"URL_CMD_QTE", &G::URL_CMD_QTE, "qkair/index.php?ctl=client&act=qte"},
};

// The payment window's paths, also in [URL], read after the gateway keys of [PAY].
const TPathKey kPaymentUrlKeys[] = {
    {"PNRWIN_OPERATE", &G::PNRWIN_OPERATE, "qkair/index.php?ctl=pay&act=pnrwinoperate"},
    {"PNRWIN_OPERATESETAMT", &G::PNRWIN_OPERATESETAMT, "qkair/index.php?ctl=pay&act=pnrwinoperatesetamt"},
    {"PNRWIN_OPERATESETREMIT", &G::PNRWIN_OPERATESETREMIT,
     "qkair/index.php?ctl=pay&act=pnrwinoperatesetremit"},
};

// Saving visits the airline sections in this order (SC before KN), unlike reading.
const char* const kAirlineSaveOrder[kAirlineCount] = {"AIRLINE_MU", "AIRLINE_CZ", "AIRLINE_CA", "AIRLINE_HU",
                                                      "AIRLINE_ZH", "AIRLINE_FM", "AIRLINE_SC", "AIRLINE_KN",
                                                      "AIRLINE_3U", "AIRLINE_HO", "AIRLINE_PN"};

// A key of the print forms, read and saved alike: an integer, a switch or a text field.
struct TFormKey {
    // Part of each row because one table spans several sections. The spelling is used for reading
    // and for saving, so a changed name makes values stored under the old one unreachable.
    const char* Section;
    const char* Key;
    // The type of the field picks the alternative, and the alternative picks the INI call in
    // ReadPrintForms and WritePrintForms. Both treat whatever is neither int nor bool as a text
    // through std::get, so a fourth alternative needs a branch in both, or std::get throws
    // std::bad_variant_access.
    std::variant<int G::*, bool G::*, QByteArray G::*> Field;
    // Switch rows write false or true here, which become 0 or 1 and are turned back by a
    // comparison with 0. Text rows must still put a 0 in this place to reach Text, as
    // PRINT_VOUCHER_NO does with 0, "0000000000".
    int Default = 0;        // integers and switches
    const char* Text = "";  // texts
};

// The print forms' keys in saving order; the delivery slip's flight row count is read and saved apart.
const TFormKey kPrintFormKeys[] = {
    {"PRINT_VOUCHER", "PRINT_VOUCHER_XRATIO", &G::PRINT_VOUCHER_XRATIO, 100},
    {"PRINT_VOUCHER", "PRINT_VOUCHER_YRATIO", &G::PRINT_VOUCHER_YRATIO, 100},
    {"PRINT_VOUCHER", "PRINT_VOUCHER_WIDTH", &G::PRINT_VOUCHER_WIDTH, 2100},
    {"PRINT_VOUCHER", "PRINT_VOUCHER_HEIGHT", &G::PRINT_VOUCHER_HEIGHT, 1020},
    {"PRINT_VOUCHER", "PRINT_VOUCHER_X", &G::PRINT_VOUCHER_X, 0},
    {"PRINT_VOUCHER", "PRINT_VOUCHER_Y", &G::PRINT_VOUCHER_Y, 0},
    {"PRINT_VOUCHER", "PRINT_VOUCHER_NO", &G::PRINT_VOUCHER_NO, 0, "0000000000"},
    {"PRINT_VOUCHER", "PRINT_VOUCHER_PRINTLINE", &G::PRINT_VOUCHER_PRINTLINE, false},
    {"PRINT_VOUCHER", "PRINT_VOUCHER_PRINTCONFIRM", &G::PRINT_VOUCHER_PRINTCONFIRM, true},
    {"PRINT_VOUCHER", "PRINT_VOUCHER_CHECK", &G::PRINT_VOUCHER_CHECK, 0, "1000"},
    {"PRINT_DELIVERY", "PRINT_DELIVERY_XRATIO", &G::PRINT_DELIVERY_XRATIO, 100},
    {"PRINT_DELIVERY", "PRINT_DELIVERY_YRATIO", &G::PRINT_DELIVERY_YRATIO, 100},
    {"PRINT_DELIVERY", "PRINT_DELIVER_WIDTH", &G::PRINT_DELIVER_WIDTH, 2400},
    {"PRINT_DELIVERY", "PRINT_DELIVER_HEIGHT", &G::PRINT_DELIVER_HEIGHT, 940},
    {"PRINT_DELIVERY", "PRINT_DELIVER_X", &G::PRINT_DELIVER_X, 0},
    {"PRINT_DELIVERY", "PRINT_DELIVER_Y", &G::PRINT_DELIVER_Y, 0},
    {"PRINT_DELIVERY", "PRINT_DELIVER_PRINTLINE", &G::PRINT_DELIVER_PRINTLINE, false},
    {"PRINT_DELIVERY", "PRINT_DELIVER_PRINTSTATICTEXT", &G::PRINT_DELIVER_PRINTSTATICTEXT, false},
    {"PRINT_CARDELIVERY", "PRINT_CARDELIVERY_XRATIO", &G::PRINT_CARDELIVERY_XRATIO, 100},
    {"PRINT_CARDELIVERY", "PRINT_CARDELIVERY_YRATIO", &G::PRINT_CARDELIVERY_YRATIO, 100},
    {"PRINT_CARDELIVERY", "PRINT_CARDELIVER_WIDTH", &G::PRINT_CARDELIVER_WIDTH, 2400},
    {"PRINT_CARDELIVERY", "PRINT_CARDELIVER_HEIGHT", &G::PRINT_CARDELIVER_HEIGHT, 940},
    {"PRINT_CARDELIVERY", "PRINT_CARDELIVER_X", &G::PRINT_CARDELIVER_X, 0},
    {"PRINT_CARDELIVERY", "PRINT_CARDELIVER_Y", &G::PRINT_CARDELIVER_Y, 0},
    {"PRINT_CARDELIVERY", "PRINT_CARDELIVER_PRINTLINE", &G::PRINT_CARDELIVER_PRINTLINE, false},
    {"PRINT_CARDELIVERY", "PRINT_CARDELIVER_PRINTSTATICTEXT", &G::PRINT_CARDELIVER_PRINTSTATICTEXT, false},
    {"PRINT_AIR", "PRINT_AIR_WIDTH", &G::PRINT_AIR_WIDTH, 2040},
    {"PRINT_AIR", "PRINT_AIR_HEIGHT", &G::PRINT_AIR_HEIGHT, 1020},
    {"PRINT_AIR", "PRINT_AIR1_X", &G::PRINT_AIR1_X, 0},
    {"PRINT_AIR", "PRINT_AIR1_Y", &G::PRINT_AIR1_Y, 0},
    {"PRINT_AIR", "PRINT_AIR2_X", &G::PRINT_AIR2_X, 0},
    {"PRINT_AIR", "PRINT_AIR2_Y", &G::PRINT_AIR2_Y, 0},
    {"PRINT_AIR", "PRINT_AIR3_X", &G::PRINT_AIR3_X, 0},
    {"PRINT_AIR", "PRINT_AIR3_Y", &G::PRINT_AIR3_Y, 0},
    {"PRINT_INSURANCE", "PRINT_INSURANCE_WIDTH", &G::PRINT_INSURANCE_WIDTH, 2040},
    {"PRINT_INSURANCE", "PRINT_INSURANCE_HEIGHT", &G::PRINT_INSURANCE_HEIGHT, 1020},
    {"PRINT_INSURANCE", "PRINT_INSURANCE_X", &G::PRINT_INSURANCE_X, 0},
    {"PRINT_INSURANCE", "PRINT_INSURANCE_Y", &G::PRINT_INSURANCE_Y, 0},
    {"PRINT_INSURANCE", "PRINT_INSURANCE_FONT", &G::PRINT_INSURANCE_FONT, 16},
};

// StyleKey(2, "COLOR") gives "STYLE2_COLOR". ReadTextStyles and SaveTextStyles both build their
// keys here, which keeps the two sides in step.
QByteArray StyleKey(int index, const char* field) {
    return "STYLE" + QByteArray::number(index) + "_" + field;
}

// Has to run before ReadChatPhoneProxy, which uses the DEFAULT_HOST read here as the fallback for
// two other hosts. The numbers below that must not be zero or negative are corrected right after
// reading, so later code can rely on them.
void ReadQkClient(const TIniFile& ini, const QByteArray& cipherKey, G& s) {
    const QByteArray sec = "QKCLIENT";
    s.IS_LOCAL = ini.ReadBool(sec, "IS_LOCAL", false);
    s.DEFAULT_HOST = ini.ReadString(sec, "DEFAULT_HOST", {});
    s.DEFAULT_PORT = ini.ReadInteger(sec, "DEFAULT_PORT", 80);
    s.DEFAULT_USER = ini.ReadString(sec, "DEFAULT_USER", {});
    // The clear-text rule belongs to the key: the server password and the airline passwords are
    // read with Never, the local, phone and proxy passwords with NonHexIsClearText. Keep the
    // pairing when moving or copying these lines.
    s.DEFAULT_PASSWORD = ReadStoredSecret(ini, sec, "DEFAULT_PASSWORD", cipherKey, TClearTextRule::Never);
    s.LOCAL_HOST = ini.ReadString(sec, "LOCAL_HOST", {});
    s.LOCAL_PORT = ini.ReadInteger(sec, "LOCAL_PORT", 8080);
    s.LOCAL_USER = ini.ReadString(sec, "LOCAL_USER", {});
    s.LOCAL_PASSWORD =
        ReadStoredSecret(ini, sec, "LOCAL_PASSWORD", cipherKey, TClearTextRule::NonHexIsClearText);
    s.IS_AUTO_CONNECT = ini.ReadBool(sec, "IS_AUTO_CONNECT", false);
    s.ENCODE = ini.ReadInteger(sec, "ENCODE", 0);
    s.ETERM_CODE_IN = ini.ReadString(sec, "ETERM_CODE_IN", "GBK");
    s.ETERM_CODE_OUT = ini.ReadString(sec, "ETERM_CODE_OUT", "GBK");
    s.ETERM_LINE_WIDTH = ini.ReadInteger(sec, "ETERM_LINE_WIDTH", 80);
    // A number below 1 goes back to the default instead of to the nearest allowed value: 0 or -5
    // gives 20, while 1 stays 1.
    s.MAX_CMDHISTORY = ini.ReadInteger(sec, "MAX_CMDHISTORY", 20);
    if (s.MAX_CMDHISTORY < 1) s.MAX_CMDHISTORY = 20;  // the history needs room for one command at least
    s.HIDE_ON_MINIMIZE = ini.ReadBool(sec, "HIDE_ON_MINIMIZE", true);
    s.EMBED_BROWSER = ini.ReadString(sec, "EMBED_BROWSER", "IE");
    s.EMBED_JSSILENT = ini.ReadBool(sec, "EMBED_JSSILENT", false);
    s.PID_LOCK_MAXTIME = ini.ReadInteger(sec, "PID_LOCK_MAXTIME", 120);
    s.TLS_CA_FILE = ini.ReadString(sec, "TLS_CA_FILE", {});
    // Must be settled before HTTP_TOTAL_TIMEOUT, which is derived from it. The check turns 0 and
    // negative numbers into 61 seconds, so the derived total cannot become zero.
    s.HTTP_READ_TIMEOUT = ini.ReadInteger(sec, "HTTP_READ_TIMEOUT", 61);
    if (s.HTTP_READ_TIMEOUT < 1) s.HTTP_READ_TIMEOUT = 61;
    s.HTTP_TOTAL_TIMEOUT = ini.ReadInteger(sec, "HTTP_TOTAL_TIMEOUT", 0);
    // Without a usable total, three read time-outs are allowed: 61 gives 183 seconds. The read
    // time-out is capped at one day, 86400 seconds, for this product only, so the result is at
    // most 259200; uncapped, 800000000 times 3 would not fit an int. A configured total of 1 or
    // more is taken as it stands, even when it is shorter than the read time-out.
    if (s.HTTP_TOTAL_TIMEOUT < 1) s.HTTP_TOTAL_TIMEOUT = 3 * std::min(s.HTTP_READ_TIMEOUT, 24 * 3600);
    s.HTTP_MAX_REPLY_SIZE = ini.ReadInteger(sec, "HTTP_MAX_REPLY_SIZE", kDefaultMaxReplySize);
    // Zero or a negative number does not mean "no limit"; it selects the default size.
    if (s.HTTP_MAX_REPLY_SIZE < 1) s.HTTP_MAX_REPLY_SIZE = kDefaultMaxReplySize;
    s.BRIDGE_ALLOWED_ORIGINS = ini.ReadString(sec, "BRIDGE_ALLOWED_ORIGINS", {});
}

// Relies on s.DEFAULT_HOST being filled already. Called earlier, it would give the chat and phone
// hosts an empty fallback.
void ReadChatPhoneProxy(const TIniFile& ini, const QByteArray& cipherKey, G& s) {
    s.QKCHAT_HOST = ini.ReadString("QKCHAT", "QKCHAT_HOST", s.DEFAULT_HOST);
    s.QKCHAT_PORT = ini.ReadInteger("QKCHAT", "QKCHAT_PORT", 7789);
    s.QKCHAT_IS_AUTO_CONNECT = ini.ReadBool("QKCHAT", "QKCHAT_IS_AUTO_CONNECT", false);
    s.QKCHAT_ACCEPT_NOTICE = ini.ReadBool("QKCHAT", "QKCHAT_ACCEPT_NOTICE", false);

    const QByteArray phone = "PHONE";
    s.PHONE_TYPE = ini.ReadString(phone, "PHONE_TYPE", "SIP");
    // WriteSettings saves PHONE_HOST, so a fallback taken from DEFAULT_HOST here becomes a stored
    // value of its own at the next save. QKCHAT_HOST above is not written there and goes on
    // following DEFAULT_HOST.
    s.PHONE_HOST = ini.ReadString(phone, "PHONE_HOST", s.DEFAULT_HOST);
    s.PHONE_PORT = ini.ReadInteger(phone, "PHONE_PORT", 5060);
    s.PHONE_IS_AUTO_CONNECT = ini.ReadBool(phone, "PHONE_IS_AUTO_CONNECT", false);
    s.PHONE_NAME = ini.ReadString(phone, "PHONE_NAME", {});
    s.PHONE_NUMBER = ini.ReadString(phone, "PHONE_NUMBER", {});
    s.PHONE_PASSWORD =
        ReadStoredSecret(ini, phone, "PHONE_PASSWORD", cipherKey, TClearTextRule::NonHexIsClearText);
    s.PHONE_DIALOUTPREFIX = ini.ReadString(phone, "PHONE_DIALOUTPREFIX", "9");
    s.PHONE_CODEC = ini.ReadString(phone, "PHONE_CODEC", "GSM");
    s.PHONE_AUTOREGISTERTIME = ini.ReadInteger(phone, "PHONE_AUTOREGISTERTIME", 180);
    // The replacement is neither the limit nor the default: a missing key gives 180, 120 stays
    // 120, and 119 becomes 300.
    if (s.PHONE_AUTOREGISTERTIME < 120) s.PHONE_AUTOREGISTERTIME = 300;

    s.PROXY_SERVER = ini.ReadString("PROXY", "PROXY_SERVER", {});
    s.PROXY_PORT = ini.ReadInteger("PROXY", "PROXY_PORT", 1080);
    s.PROXY_USERNAME = ini.ReadString("PROXY", "PROXY_USERNAME", {});
    s.PROXY_PASSWORD =
        ReadStoredSecret(ini, "PROXY", "PROXY_PASSWORD", cipherKey, TClearTextRule::NonHexIsClearText);
    s.PROXY_TYPE = ini.ReadInteger("PROXY", "PROXY_TYPE", 0);
}

// Walks the table once and lets the field type of each row choose the read call. A new print key
// of a known type needs just a row in kPrintFormKeys and a field to be both loaded and saved.
void ReadPrintForms(const TIniFile& ini, G& s) {
    for (const TFormKey& k : kPrintFormKeys) {
        // std::get_if returns null unless the row holds this alternative, so the chain tests the
        // types in turn. In s.*(*number) the inner star fetches the pointer to member from the
        // variant and the outer operator applies it to s.
        if (const auto* number = std::get_if<int G::*>(&k.Field))
            s.*(*number) = ini.ReadInteger(k.Section, k.Key, k.Default);
        else if (const auto* flag = std::get_if<bool G::*>(&k.Field))
            s.*(*flag) = ini.ReadBool(k.Section, k.Key, k.Default != 0);
        else
            s.*std::get<QByteArray G::*>(k.Field) = ini.ReadString(k.Section, k.Key, k.Text);
    }
    s.PRINT_DELIVER_FLIGHTNUM = ini.ReadInteger("PRINT_DELIVERY", "PRINT_DELIVER_FLIGHTNUM", 2);
    // Both fields start equal so that a save without any change writes the loaded count back. If
    // the file says 2 and the user picks 4, the NEXT field becomes 4 and is saved, while the
    // current field stays 2 until the settings are loaded again.
    s.PRINT_DELIVER_FLIGHTNUM_NEXT = s.PRINT_DELIVER_FLIGHTNUM;
    s.PRINT_PDF_FILE = ini.ReadString("PRINT", "PRINT_PDF_FILE", {});
}

// The mirror of ReadPrintForms over the same table. Each row is written, including those that
// still hold their default, so a default used by one run becomes a stored value after the first
// save.
void WritePrintForms(TIniFile& ini, const G& s) {
    for (const TFormKey& k : kPrintFormKeys) {
        if (const auto* number = std::get_if<int G::*>(&k.Field))
            ini.WriteInteger(k.Section, k.Key, s.*(*number));
        else if (const auto* flag = std::get_if<bool G::*>(&k.Field))
            ini.WriteBool(k.Section, k.Key, s.*(*flag));
        else
            ini.WriteString(k.Section, k.Key, s.*std::get<QByteArray G::*>(k.Field));
    }
    // A changed row count is saved for the next start; the slips of this run keep the loaded one. New keys
    // go behind the last key of their section, so it still ends the delivery section.
    ini.WriteInteger("PRINT_DELIVERY", "PRINT_DELIVER_FLIGHTNUM", s.PRINT_DELIVER_FLIGHTNUM_NEXT);
}

// The listener address, CALLER_HYPERAGENTUDPSERVER_TYPE and CALLER_LAIDIANTONGPORT are read here
// but not written by WriteSettings, so changing them in Setting lasts for this run only.
void ReadCaller(const TIniFile& ini, G& s) {
    const QByteArray c = "CALLER";
    s.CALLER_METHOD = ini.ReadInteger(c, "CALLER_METHOD", 0);
    s.CALLER_SERVER = ini.ReadString(c, "CALLER_SERVER", {});
    s.CALLER_PORT = ini.ReadInteger(c, "CALLER_PORT", 8000);
    s.CALLER_EXTCALL = ini.ReadString(c, "CALLER_EXTCALL", "602");
    s.CALLER_POPMETHOD = ini.ReadInteger(c, "CALLER_POPMETHOD", 1);
    s.CALLER_LOCALHTTPSERVER_PORT = ini.ReadInteger(c, "CALLER_LOCALHTTPSERVER_PORT", 7791);
    s.CALLER_LOCALHTTPSERVER_ADDRESS = ini.ReadString(c, "CALLER_LOCALHTTPSERVER_ADDRESS", "127.0.0.1");
    s.CALLER_HYPERAGENTUDPSERVER_PORT = ini.ReadInteger(c, "CALLER_HYPERAGENTUDPSERVER_PORT", 8888);
    s.CALLER_HYPERAGENTUDPSERVER_TYPE = ini.ReadInteger(c, "CALLER_HYPERAGENTUDPSERVER_TYPE", 2);
    s.CALLER_LAIDIANTONGPORT = ini.ReadInteger(c, "CALLER_LAIDIANTONGPORT", 64);
}

// Takes a half-open range, so that one loop serves both path tables; end itself is not read. A
// missing key yields the default path of its row.
void ReadPaths(const TIniFile& ini, const TPathKey* begin, const TPathKey* end, G& s) {
    for (const TPathKey* p = begin; p != end; ++p) s.*(p->Field) = ini.ReadString("URL", p->Key, p->Default);
}

// Layers the file over the built-in airline table: for most fields the value already in the entry
// is handed over as the default, so a section needs to hold only what differs.
void ReadAirlines(const TIniFile& ini, const QByteArray& cipherKey, G& s) {
    // Has to come first: the loop takes the section names from these entries and could not look up
    // anything without them.
    s.Airlines = DefaultAirlineWebSettings();
    for (TAirlineWebSettings& a : s.Airlines) {
        const QByteArray& sec = a.Section;
        a.AIRLINE_NAME = ini.ReadString(sec, "AIRLINE_NAME", a.AIRLINE_NAME);
        a.AIRLINE_AUTOLOGIN = ini.ReadBool(sec, "AIRLINE_AUTOLOGIN", a.AIRLINE_AUTOLOGIN);
        // Unlike the name and the page elements, the login ID falls back to an empty text and not
        // to the value in the built-in table. PNRWIN_ID below does the same.
        a.AIRLINE_LOGIN_ID = ini.ReadString(sec, "AIRLINE_LOGIN_ID", {});
        a.AIRLINE_LOGIN_PASSWD =
            ReadStoredSecret(ini, sec, "AIRLINE_LOGIN_PASSWD", cipherKey, TClearTextRule::Never);
        // The pointers lead into the current airline entry, which is why the list is built again
        // in each round of the loop.
        const std::pair<const char*, QByteArray*> texts[] = {
            {"AIRLINE_LOGIN_ID_ELEMENT", &a.AIRLINE_LOGIN_ID_ELEMENT},
            {"AIRLINE_LOGIN_PASSWD_ELEMENT", &a.AIRLINE_LOGIN_PASSWD_ELEMENT},
            {"AIRLINE_LOGIN_SUBMIT_ELEMENT", &a.AIRLINE_LOGIN_SUBMIT_ELEMENT},
            {"AIRLINE_LOGIN_OTHER", &a.AIRLINE_LOGIN_OTHER},
            {"AIRLINE_LOGIN_OTHER_ELEMENT", &a.AIRLINE_LOGIN_OTHER_ELEMENT},
            {"AIRLINE_LOGINURL", &a.AIRLINE_LOGINURL},
            {"AIRLINE_LOGINED_URL", &a.AIRLINE_LOGINED_URL},
            {"AIRLINE_LOGINED_DATA", &a.AIRLINE_LOGINED_DATA},
            {"AIRLINE_LOGOUTED_DATA", &a.AIRLINE_LOGOUTED_DATA},
            {"AIRLINE_PNRURL", &a.AIRLINE_PNRURL},
            {"AIRLINE_PNR_ELEMENT", &a.AIRLINE_PNR_ELEMENT},
        };
        // The field is both default and target. Its old value is passed to the call before the
        // result is assigned, so a missing key leaves the built-in text in place.
        for (const auto& [key, field] : texts) *field = ini.ReadString(sec, key, *field);
        a.PNRWIN_ID = ini.ReadString(sec, "PNRWIN_ID", {});
    }
}

// Starts from the design styles and replaces what the file holds, attribute by attribute. The
// style's index is part of its keys, so changing the order of the ConsoleStyle values would attach
// stored fonts and colours to other styles. Name is neither read nor saved.
std::array<TConsoleTextStyle, ConsoleStyle::kCount> ReadTextStyles(const TIniFile& ini) {
    auto styles = DefaultConsoleTextStyles();
    const QByteArray sec = "TERM_SETTING_FONT";
    for (int i = 0; i < int(styles.size()); ++i) {
        TConsoleTextStyle& st = styles[i];
        st.FontName = ini.ReadString(sec, StyleKey(i, "FONT"), st.FontName);
        st.FontSize = ini.ReadInteger(sec, StyleKey(i, "SIZE"), st.FontSize);
        // Colours go through the integer call of the INI class, hence the casts both ways. The
        // 24-bit colour values fit an int without loss: yellow, 0x00FFFF, is passed as 65535.
        st.Color =
            static_cast<uint32_t>(ini.ReadInteger(sec, StyleKey(i, "COLOR"), static_cast<int>(st.Color)));
        st.Bold = ini.ReadBool(sec, StyleKey(i, "BOLD"), st.Bold);
        st.Italic = ini.ReadBool(sec, StyleKey(i, "ITALIC"), st.Italic);
        st.Underline = ini.ReadBool(sec, StyleKey(i, "UNDERLINE"), st.Underline);
    }
    return styles;
}

// Lists the password fields by hand: four single ones and one per airline. A new TStoredSecret
// field has to be added here as well, or the notice in LoadSettings will not take it into account.
bool HasUnreadableSecret(const G& s) {
    auto unreadable = [](const TStoredSecret& secret) { return !secret.Readable; };
    if (unreadable(s.DEFAULT_PASSWORD) || unreadable(s.LOCAL_PASSWORD) || unreadable(s.PHONE_PASSWORD) ||
        unreadable(s.PROXY_PASSWORD))
        return true;
    for (const auto& a : s.Airlines)
        if (unreadable(a.AIRLINE_LOGIN_PASSWD)) return true;
    return false;
}

// Returns a pointer into s.Airlines, so it is valid only as long as s is and must not be kept
// across a reload. Null means that no entry has this section name.
const TAirlineWebSettings* FindAirline(const G& s, const QByteArray& section) {
    for (const auto& a : s.Airlines)
        if (a.Section == section) return &a;
    return nullptr;
}

// Writes every key that the settings writer owns; returns false when a typed password was not remembered.
bool WriteSettings(TIniFile& ini, const G& s, const QByteArray& cipherKey) {
    // Stays true unless at least one WriteStoredSecret call reports false; a later success does
    // not set it back.
    bool remembered = true;
    auto secret = [&](const QByteArray& sec, const QByteArray& key, const TStoredSecret& value) {
        // The write stands to the left of && on purpose. With the operands swapped, the first
        // password that could not be remembered would short-circuit the rest, and the following
        // passwords would not be written at all.
        remembered = WriteStoredSecret(ini, sec, key, value, cipherKey) && remembered;
    };

    // Only part of what ReadQkClient reads is written. ETERM_LINE_WIDTH, MAX_CMDHISTORY and the
    // HTTP limits, for example, are missing here, so a corrected value such as 61 for a time-out
    // of 0 stays in memory and does not reach the file.
    const QByteArray q = "QKCLIENT";
    ini.WriteString(q, "DEFAULT_HOST", s.DEFAULT_HOST);
    ini.WriteInteger(q, "DEFAULT_PORT", s.DEFAULT_PORT);
    ini.WriteBool(q, "IS_AUTO_CONNECT", s.IS_AUTO_CONNECT);
    ini.WriteBool(q, "HIDE_ON_MINIMIZE", s.HIDE_ON_MINIMIZE);
    ini.WriteBool(q, "IS_LOCAL", s.IS_LOCAL);
    ini.WriteString(q, "LOCAL_HOST", s.LOCAL_HOST);
    ini.WriteInteger(q, "LOCAL_PORT", s.LOCAL_PORT);
    ini.WriteString(q, "LOCAL_USER", s.LOCAL_USER);
    secret(q, "LOCAL_PASSWORD", s.LOCAL_PASSWORD);
    // Switching automatic sign-in off also clears what an earlier save had stored, because both
    // keys are overwritten with empty texts. The user and password in Setting are left alone and
    // remain usable for this run.
    if (s.IS_AUTO_CONNECT) {
        ini.WriteString(q, "DEFAULT_USER", s.DEFAULT_USER);
        secret(q, "DEFAULT_PASSWORD", s.DEFAULT_PASSWORD);
    } else {
        // Credentials are remembered only for automatic sign-in.
        ini.WriteString(q, "DEFAULT_USER", {});
        // Written directly and not through the secret helper, so a password dropped by the user's
        // own choice does not make the function return false.
        ini.WriteString(q, "DEFAULT_PASSWORD", {});
    }
    ini.WriteInteger(q, "ENCODE", s.ENCODE);
    ini.WriteString(q, "EMBED_BROWSER", s.EMBED_BROWSER);

    ini.WriteInteger("TERM_SETTING", "BACKGROUND", static_cast<int>(s.BACKGROUND));

    // Host and port of the chat are read by ReadChatPhoneProxy but not saved; only these two
    // switches are.
    ini.WriteBool("QKCHAT", "QKCHAT_IS_AUTO_CONNECT", s.QKCHAT_IS_AUTO_CONNECT);
    ini.WriteBool("QKCHAT", "QKCHAT_ACCEPT_NOTICE", s.QKCHAT_ACCEPT_NOTICE);

    const QByteArray p = "PHONE";
    ini.WriteString(p, "PHONE_TYPE", s.PHONE_TYPE);
    ini.WriteString(p, "PHONE_HOST", s.PHONE_HOST);
    ini.WriteInteger(p, "PHONE_PORT", s.PHONE_PORT);
    ini.WriteBool(p, "PHONE_IS_AUTO_CONNECT", s.PHONE_IS_AUTO_CONNECT);
    ini.WriteString(p, "PHONE_NAME", s.PHONE_NAME);
    ini.WriteString(p, "PHONE_NUMBER", s.PHONE_NUMBER);
    secret(p, "PHONE_PASSWORD", s.PHONE_PASSWORD);
    ini.WriteString(p, "PHONE_DIALOUTPREFIX", s.PHONE_DIALOUTPREFIX);
    ini.WriteString(p, "PHONE_CODEC", s.PHONE_CODEC);
    ini.WriteInteger(p, "PHONE_AUTOREGISTERTIME", s.PHONE_AUTOREGISTERTIME);

    ini.WriteString("PROXY", "PROXY_SERVER", s.PROXY_SERVER);
    ini.WriteInteger("PROXY", "PROXY_PORT", s.PROXY_PORT);
    ini.WriteString("PROXY", "PROXY_USERNAME", s.PROXY_USERNAME);
    secret("PROXY", "PROXY_PASSWORD", s.PROXY_PASSWORD);
    ini.WriteInteger("PROXY", "PROXY_TYPE", s.PROXY_TYPE);

    WritePrintForms(ini, s);

    const QByteArray k = "CALLER";
    ini.WriteInteger(k, "CALLER_METHOD", s.CALLER_METHOD);
    ini.WriteString(k, "CALLER_SERVER", s.CALLER_SERVER);
    ini.WriteInteger(k, "CALLER_PORT", s.CALLER_PORT);
    ini.WriteString(k, "CALLER_EXTCALL", s.CALLER_EXTCALL);
    ini.WriteInteger(k, "CALLER_POPMETHOD", s.CALLER_POPMETHOD);
    ini.WriteInteger(k, "CALLER_LOCALHTTPSERVER_PORT", s.CALLER_LOCALHTTPSERVER_PORT);
    ini.WriteInteger(k, "CALLER_HYPERAGENTUDPSERVER_PORT", s.CALLER_HYPERAGENTUDPSERVER_PORT);

    // PNRWIN_RETURNURL and CHINAPAY_CHECKKEY from the same section are left out, as are the paths
    // of [URL]: they are loaded but not saved.
    ini.WriteString("PAY", "PNRWIN_HOST", s.PNRWIN_HOST);
    ini.WriteString("PAY", "PNRWIN_PORT", s.PNRWIN_PORT);
    ini.WriteString("PAY", "CHINAPAYACCOUNT", s.CHINAPAYACCOUNT);

    // Must name each airline once. A section missing from this list would still be loaded, but its
    // login data would not be saved.
    for (const char* section : kAirlineSaveOrder) {
        const TAirlineWebSettings* airline = FindAirline(s, section);
        if (!airline) continue;
        // Only the login ID, the password and PNRWIN_ID are saved per airline. Page addresses and
        // element names are not, so airlines without such keys in the file keep taking them from
        // DefaultAirlineWebSettings, including values changed there later.
        ini.WriteString(section, "AIRLINE_LOGIN_ID", airline->AIRLINE_LOGIN_ID);
        secret(section, "AIRLINE_LOGIN_PASSWD", airline->AIRLINE_LOGIN_PASSWD);
        ini.WriteString(section, "PNRWIN_ID", airline->PNRWIN_ID);
    }
    return remembered;
}

}  // namespace

// A variable that is set but empty counts as not set, and the search goes on to the file. The
// result is also empty when the file cannot be opened or its first line is blank; callers see no
// difference between these cases.
QByteArray PasswordCipherKey() {
    const QByteArray fromEnvironment = qgetenv("QKCLIENT_CIPHER_KEY");
    if (!fromEnvironment.isEmpty()) return fromEnvironment;
    QFile file(ClientPath("QKClient.key"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    // Only the first line counts. Its line ending is stripped below, so "abc" followed by CR LF
    // and "abc" without a line end give the same key; spaces are kept and belong to the key.
    QByteArray line = file.readLine();
    while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
    return line;
}

// Each entry sets name, font, size and colour; bold, italic and underline keep their false
// defaults. A style index without an assignment here would be left with an empty font name and
// colour 0.
std::array<TConsoleTextStyle, ConsoleStyle::kCount> DefaultConsoleTextStyles() {
    const QByteArray courier = "Courier New";
    std::array<TConsoleTextStyle, ConsoleStyle::kCount> styles;
    styles[ConsoleStyle::Command] = {"AirOrder", courier, 10, kYellow};
    styles[ConsoleStyle::Reply] = {"AirResult", courier, 10, kLime};
    // Font names are held as GBK, while this literal is UTF-8, so it has to be converted. The
    // ASCII name "Courier New" is the same in both encodings.
    styles[ConsoleStyle::Highlight] = {"SystemInfo", Utf8ToGbk("宋体"), 9, kRed};
    styles[ConsoleStyle::ProtectedCommand] = {"DisOrder", courier, 10, kRed};
    styles[ConsoleStyle::Jump] = {"Jump 1", courier, 10, kBlue};
    styles[ConsoleStyle::Hint] = {"Jump 2", courier, 10, kFuchsia};
    return styles;
}

// Reads in dependency order into a local object and publishes it at the end. The log is optional
// and is used for the missing-key notice only.
void LoadSettings(const QString& fileName, TLog* log) {
    const TIniFile ini(ClientPath(fileName));
    const QByteArray cipherKey = PasswordCipherKey();
    // A fresh object, so nothing from an earlier load shows through. Should a step below throw,
    // Setting still holds its former values.
    TGlobalSetting s;
    ReadQkClient(ini, cipherKey, s);
    // Fixed at 20 seconds; no INI key changes it.
    s.CHECKCODE_SHOWTIME = 20000;
    ReadChatPhoneProxy(ini, cipherKey, s);
    ReadPrintForms(ini, s);
    ReadCaller(ini, s);
    ReadPaths(ini, std::begin(kUrlKeys), std::end(kUrlKeys), s);
    s.BACKGROUND = static_cast<uint32_t>(ini.ReadInteger("TERM_SETTING", "BACKGROUND", 0));
    s.PNRWIN_HOST = ini.ReadString("PAY", "PNRWIN_HOST", {});
    s.PNRWIN_PORT = ini.ReadString("PAY", "PNRWIN_PORT", "6180");
    s.CHINAPAYACCOUNT = ini.ReadString("PAY", "CHINAPAYACCOUNT", {});
    ReadPaths(ini, std::begin(kPaymentUrlKeys), std::end(kPaymentUrlKeys), s);
    s.PNRWIN_RETURNURL = ini.ReadString("PAY", "PNRWIN_RETURNURL",
                                        "http://www.qkair.example/qkair/index_public_pnrwinnotify.php");
    // Trimmed, unlike the other texts read here, so stray white space around the value in the file
    // does not become part of the key.
    s.CHINAPAY_CHECKKEY = ini.ReadString("PAY", "CHINAPAY_CHECKKEY", {}).trimmed();
    ReadAirlines(ini, cipherKey, s);
    s.TermStyles = ReadTextStyles(ini);
    // From here on s is moved from, which is why the check below looks at Setting.
    Setting = std::move(s);
    // Both conditions are needed. A missing key alone is not reported, and neither is an
    // unreadable password while a key is present.
    if (log && cipherKey.isEmpty() && HasUnreadableSecret(Setting)) log->WriteLine(kNoCipherKeyNotice);
}

// A false result concerns passwords only: the other settings have been written by then. Console
// text styles and the key map are not covered and have their own save functions.
bool SaveSettings(const QString& fileName, TLog* log) {
    TIniFile ini(ClientPath(fileName));
    const QByteArray cipherKey = PasswordCipherKey();
    const bool remembered = WriteSettings(ini, Setting, cipherKey);
    // Comes before the notice, so if writing the file throws, nothing is logged here and the
    // caller gets the exception in place of a result.
    ini.UpdateFile();
    if (log && !remembered) log->WriteLine(kNoCipherKeyNotice);
    return remembered;
}

// Writes the keys that ReadTextStyles looks up, with the same section and StyleKey names. An
// attribute added to one of the two functions has to be added to the other.
void SaveTextStyles(const QString& fileName) {
    TIniFile ini(ClientPath(fileName));
    const QByteArray sec = "TERM_SETTING_FONT";
    for (int i = 0; i < int(Setting.TermStyles.size()); ++i) {
        const TConsoleTextStyle& st = Setting.TermStyles[i];
        ini.WriteString(sec, StyleKey(i, "FONT"), st.FontName);
        ini.WriteInteger(sec, StyleKey(i, "SIZE"), st.FontSize);
        ini.WriteInteger(sec, StyleKey(i, "COLOR"), static_cast<int>(st.Color));
        ini.WriteBool(sec, StyleKey(i, "BOLD"), st.Bold);
        ini.WriteBool(sec, StyleKey(i, "ITALIC"), st.Italic);
        ini.WriteBool(sec, StyleKey(i, "UNDERLINE"), st.Underline);
    }
    ini.UpdateFile();
}

// Reads sections KEY1 to KEYn, where n is KEYNUM. A missing KEYNUM counts as 1, 0 or a negative
// number gives an empty map, and 5000 is cut to 1000. A missing section still yields an entry,
// with code 0 and no function.
void LoadKeyMap(const QString& fileName) {
    const TIniFile ini(ClientPath(fileName));
    // A bounded map: a wild KEYNUM must not make the console allocate without limit.
    const int count = std::min(ini.ReadInteger("KEYMAP", "KEYNUM", 1), kMaxKeyMapEntries);
    QList<KEYMAPING> map;
    for (int i = 1; i <= count; ++i) {
        const QByteArray sec = "KEY" + QByteArray::number(i);
        KEYMAPING entry;
        entry.Ctrl = ini.ReadBool(sec, "CTRL", false) ? 1 : 0;
        entry.Shift = ini.ReadBool(sec, "SHIFT", false) ? 1 : 0;
        entry.Code = ini.ReadInteger(sec, "CODE", 0);
        // Has to follow the three assignments above, since the caption is worked out from the
        // entry. It is not stored in the file and is made anew at each load.
        entry.Caption = KeyCaption(entry);
        entry.Function = ini.ReadString(sec, "FUNCTION", {});
        map.append(entry);
    }
    // The finished list replaces the old one in a single step, so entries from an earlier load do
    // not linger.
    KeyMap = map;
}

void SaveKeyMap(const QString& fileName) {
    TIniFile ini(ClientPath(fileName));
    // The count decides what the next load sees. When the map shrinks from 12 entries to 10, this
    // function does not touch KEY11 and KEY12, but LoadKeyMap stops at 10 and ignores them. An
    // empty map is stored as 0, which differs from a missing key.
    ini.WriteInteger("KEYMAP", "KEYNUM", static_cast<int>(KeyMap.size()));
    for (qsizetype i = 0; i < KeyMap.size(); ++i) {
        // Sections count from 1 and the list from 0, matching the loop in LoadKeyMap.
        const QByteArray sec = "KEY" + QByteArray::number(i + 1);
        ini.WriteBool(sec, "CTRL", KeyMap[i].Ctrl != 0);
        ini.WriteBool(sec, "SHIFT", KeyMap[i].Shift != 0);
        ini.WriteInteger(sec, "CODE", KeyMap[i].Code);
        ini.WriteString(sec, "FUNCTION", KeyMap[i].Function);
    }
    ini.UpdateFile();
}
