#include "SysSettingValues.h"

#include "Gbk.h"

#include <QString>

#include <algorithm>
#include <climits>
#include <optional>

namespace {

using V = TSysSettingValues;

constexpr int kMaxPort = 65535;
constexpr int kMaxSize = 99999;  // five digits
constexpr int kMaxRatio = 999;   // three digits, percent

// The airline groups' captions, in the order of kAirlineGroupCodes.
constexpr std::array<const char*, kAirlineCount> kAirlineGroupNames = {
    "国航", "东航", "南航", "海航", "深航", "上航", "联合", "四川", "西部", "山东", "吉祥"};

enum class TCheck { Port, Number, Account };

// One checked edit: a port (1-65535), a whole number in a range, or a user name or password of limited
// length. Listed in page order, so the first refusal is the first bad field the agent sees.
struct TFieldCheck {
    const char* Control;
    const char* Page;   // UTF-8
    const char* Field;  // UTF-8
    QByteArray V::*Text;
    TCheck Check;
    int Min = 1, Max = kMaxPort;
};

const TFieldCheck kFieldChecks[] = {
    {"edPort", "用户设置", "连接服务器端口", &V::edPort, TCheck::Port},
    {"edUserID", "用户设置", "用户名", &V::edUserID, TCheck::Account},
    {"edPasswd", "用户设置", "口令", &V::edPasswd, TCheck::Account},
    {"edLocalPort", "用户设置", "本地端口", &V::edLocalPort, TCheck::Port},
    {"edLocalUserID", "用户设置", "本地用户名", &V::edLocalUserID, TCheck::Account},
    {"edLocalPasswd", "用户设置", "本地口令", &V::edLocalPasswd, TCheck::Account},
    {"edProxyPort", "网络", "代理端口", &V::edProxyPort, TCheck::Port},
    {"edProxyUser", "网络", "代理用户名", &V::edProxyUser, TCheck::Account},
    {"edProxyPassword", "网络", "代理口令", &V::edProxyPassword, TCheck::Account},
    {"edPhonePort", "呼叫中心", "呼叫中心服务器端口", &V::edPhonePort, TCheck::Port},
    {"edPhonePassword", "呼叫中心", "登录口令", &V::edPhonePassword, TCheck::Account},
    {"edLocalHttpServerPort", "外接来电", "端口(兼容小太阳)", &V::edLocalHttpServerPort, TCheck::Port},
    // Hidden: it only carries the stored value back, so any whole number will do.
    {"edCallerPort", "外接来电", "来电服务器端口", &V::edCallerPort, TCheck::Number, INT_MIN, INT_MAX},
    {"edHyperAgentUDPServerPort", "外接来电", "端口(兼容华欣)", &V::edHyperAgentUDPServerPort, TCheck::Port},
    {"edVoucherHeight", "行程单", "纸张高度", &V::edVoucherHeight, TCheck::Number, 0, kMaxSize},
    {"edVoucherWidth", "行程单", "纸张宽度", &V::edVoucherWidth, TCheck::Number, 0, kMaxSize},
    {"edVoucherXRatio", "行程单", "调整比率X", &V::edVoucherXRatio, TCheck::Number, 1, kMaxRatio},
    {"edVoucherYRatio", "行程单", "调整比率Y", &V::edVoucherYRatio, TCheck::Number, 1, kMaxRatio},
    {"edDeWidth", "配送单", "纸张宽度", &V::edDeWidth, TCheck::Number, 0, kMaxSize},
    {"edDeHeight", "配送单", "纸张高度", &V::edDeHeight, TCheck::Number, 0, kMaxSize},
    {"edDeliveryXRatio", "配送单", "调整比率X", &V::edDeliveryXRatio, TCheck::Number, 1, kMaxRatio},
    // Hidden, like its label: carries the stored value back.
    {"edDeliveryYRatio", "配送单", "调整比率Y", &V::edDeliveryYRatio, TCheck::Number, INT_MIN, INT_MAX},
    {"edPNRWinPort", "支付窗", "汇付窗端口", &V::edPNRWinPort, TCheck::Port},
};

struct TSpinCheck {
    const char* Control;
    const char* Page;
    const char* Field;
    int V::*Value;
    TSpinRange Range;
};

const TSpinCheck kSpinChecks[] = {
    {"seVoucherLeft", "行程单", "左边距", &V::seVoucherLeft, kVoucherLeftRange},
    {"seVoucherTop", "行程单", "页顶空白", &V::seVoucherTop, kVoucherTopRange},
    {"seDeTop", "配送单", "页顶空白", &V::seDeTop, kDeliveryOffsetRange},
    {"seDeLeft", "配送单", "左边距", &V::seDeLeft, kDeliveryOffsetRange},
    {"edDeFlightNum", "配送单", "航段数", &V::edDeFlightNum, kFlightNumRange},
};

QByteArray Gbk(const char* utf8) {
    return Utf8ToGbk(utf8);
}

QByteArray Number(int value) {
    return QByteArray::number(value);
}

// A whole decimal number, blanks around it ignored.
std::optional<int> ParseNumber(const QByteArray& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok) return std::nullopt;
    return value;
}

int Clamp(int value, const TSpinRange& range) {
    return std::clamp(value, range.Min, range.Max);
}

TSysSettingRefusal Refusal(const char* control, const char* page, const QByteArray& field,
                           const QByteArray& message) {
    return {control, Gbk(page), field, message};
}

std::optional<TSysSettingRefusal> CheckField(const TFieldCheck& c, const V& v) {
    const QByteArray& text = v.*c.Text;
    const QByteArray field = Gbk(c.Field);
    if (c.Check == TCheck::Account) {
        if (GbkToQString(text).size() <= kMaxAccountLength) return std::nullopt;
        return Refusal(c.Control, c.Page, field, Gbk("不能超过") + Number(kMaxAccountLength) + Gbk("个字符"));
    }
    const std::optional<int> value = ParseNumber(text);
    if (value && *value >= c.Min && *value <= c.Max) return std::nullopt;
    if (c.Check == TCheck::Port)
        return Refusal(c.Control, c.Page, field, "'" + text + Gbk("' 不是有效的端口号（1-65535）"));
    if (c.Min == INT_MIN) return Refusal(c.Control, c.Page, field, "'" + text + Gbk("' 不是有效的整数"));
    return Refusal(
        c.Control, c.Page, field,
        "'" + text + Gbk("' 不是") + Number(c.Min) + Gbk("到") + Number(c.Max) + Gbk("之间的整数"));
}

std::optional<TSysSettingRefusal> CheckAirlines(const V& v) {
    for (int i = 0; i < kAirlineCount; ++i) {
        const TAirlineAccountValues& a = v.Airlines[i];
        const char* page = i < 6 ? "航空网站" : "航空网站2";
        const std::pair<const QByteArray*, const char*> fields[] = {{&a.User, "User"}, {&a.Pass, "Pass"}};
        for (const auto& [text, suffix] : fields) {
            if (GbkToQString(*text).size() <= kMaxAccountLength) continue;
            TSysSettingRefusal r;
            r.Control = "ed" + a.Code + suffix;
            r.Page = Gbk(page);
            r.Field = Gbk(kAirlineGroupNames[i]) + Gbk(suffix[0] == 'U' ? "用户名" : "密码");
            r.Message = Gbk("不能超过") + Number(kMaxAccountLength) + Gbk("个字符");
            return r;
        }
    }
    return std::nullopt;
}

bool IsPaymentPage(const TFieldCheck& c) {
    return QByteArray(c.Page) == "支付窗";
}

// Every field in page order; the first bad one. The spin edits hold their range by themselves; they are
// checked for values that did not come from the controls.
std::optional<TSysSettingRefusal> CheckAll(const V& v) {
    for (const TFieldCheck& c : kFieldChecks)
        if (!IsPaymentPage(c))
            if (auto r = CheckField(c, v)) return r;
    for (const TSpinCheck& c : kSpinChecks) {
        const int value = v.*c.Value;
        if (value >= c.Range.Min && value <= c.Range.Max) continue;
        return Refusal(c.Control, c.Page, Gbk(c.Field),
                       "'" + Number(value) + Gbk("' 不是") + Number(c.Range.Min) + Gbk("到") +
                           Number(c.Range.Max) + Gbk("之间的整数"));
    }
    if (auto r = CheckAirlines(v)) return r;
    for (const TFieldCheck& c : kFieldChecks)
        if (IsPaymentPage(c))
            if (auto r = CheckField(c, v)) return r;
    return std::nullopt;
}

int Whole(const QByteArray& text) {
    return ParseNumber(text).value_or(0);
}

// A password edit: the stored secret changes only when the agent typed something else, so an unreadable
// stored password (shown empty) stays as it is when the field is left alone.
void TakeSecret(TStoredSecret& secret, const QByteArray& typed) {
    if (typed != secret.Value) secret.Set(typed);
}

TAirlineWebSettings* FindAirline(TGlobalSetting& s, const QByteArray& code) {
    for (TAirlineWebSettings& a : s.Airlines)
        if (a.Section == "AIRLINE_" + code) return &a;
    return nullptr;
}

const TAirlineWebSettings* FindAirline(const TGlobalSetting& s, const QByteArray& code) {
    return FindAirline(const_cast<TGlobalSetting&>(s), code);
}

void TakeAirlines(const V& v, TGlobalSetting& s) {
    for (const TAirlineAccountValues& a : v.Airlines) {
        TAirlineWebSettings* airline = FindAirline(s, a.Code);
        if (!airline) continue;
        airline->AIRLINE_LOGIN_ID = a.User;
        TakeSecret(airline->AIRLINE_LOGIN_PASSWD, a.Pass);
        airline->PNRWIN_ID = a.PnrWinId;
    }
}

QByteArray CodecOf(const QByteArray& setting) {
    for (const char* codec : {"ILIBC", "G711A", "G711U"})
        if (setting.compare(codec, Qt::CaseInsensitive) == 0) return codec;
    return "GSM";
}

bool SameIgnoringCase(const QByteArray& a, const QByteArray& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

TSysSettingValues SysSettingValuesFrom(const TGlobalSetting& s) {
    V v;
    v.cmbHost = s.DEFAULT_HOST;
    v.edPort = Number(s.DEFAULT_PORT);
    v.edUserID = s.DEFAULT_USER;
    v.edPasswd = s.DEFAULT_PASSWORD.Value;
    v.cbAutoConnect = s.IS_AUTO_CONNECT;
    v.cbHideOnMinimize = s.HIDE_ON_MINIMIZE;
    v.cbMsgAutoConnect = s.QKCHAT_IS_AUTO_CONNECT;
    v.cbMsgAcceptNotice = s.QKCHAT_ACCEPT_NOTICE;
    v.rbFirefox = SameIgnoringCase(s.EMBED_BROWSER, "FIREFOX");
    v.cmbLocalHost = s.LOCAL_HOST;
    v.edLocalPort = Number(s.LOCAL_PORT);
    v.edLocalUserID = s.LOCAL_USER;
    v.edLocalPasswd = s.LOCAL_PASSWORD.Value;
    v.cbIsLocal = s.IS_LOCAL;

    v.edProxyServer = s.PROXY_SERVER;
    v.edProxyPort = Number(s.PROXY_PORT);
    v.edProxyUser = s.PROXY_USERNAME;
    v.edProxyPassword = s.PROXY_PASSWORD.Value;
    v.rgProxyType = s.PROXY_TYPE;

    v.edPhoneHost = s.PHONE_HOST;
    v.edPhonePort = Number(s.PHONE_PORT);
    v.edPhoneNumber = s.PHONE_NUMBER;
    v.edPhonePassword = s.PHONE_PASSWORD.Value;
    v.edPhoneName = s.PHONE_NAME;
    v.edPhoneDialOutPrefix = s.PHONE_DIALOUTPREFIX;
    v.cbPhoneAutoConnect = s.PHONE_IS_AUTO_CONNECT;
    v.rbPhoneTypeIAX = SameIgnoringCase(s.PHONE_TYPE, "IAX");
    v.Codec = CodecOf(s.PHONE_CODEC);

    v.rgCaller = s.CALLER_METHOD;
    v.edLocalHttpServerPort = Number(s.CALLER_LOCALHTTPSERVER_PORT);
    v.edCallerServer = s.CALLER_SERVER;
    v.edCallerPort = Number(s.CALLER_PORT);
    v.edHyperAgentUDPServerPort = Number(s.CALLER_HYPERAGENTUDPSERVER_PORT);

    v.seVoucherLeft = Clamp(s.PRINT_VOUCHER_X, kVoucherLeftRange);
    v.seVoucherTop = Clamp(s.PRINT_VOUCHER_Y, kVoucherTopRange);
    v.edVoucherHeight = Number(s.PRINT_VOUCHER_HEIGHT);
    v.edVoucherWidth = Number(s.PRINT_VOUCHER_WIDTH);
    v.edVoucherXRatio = Number(s.PRINT_VOUCHER_XRATIO);
    v.edVoucherYRatio = Number(s.PRINT_VOUCHER_YRATIO);
    v.cbVoucherPrintConfirm = s.PRINT_VOUCHER_PRINTCONFIRM;
    v.cbVoucherPrintLine = s.PRINT_VOUCHER_PRINTLINE;

    v.seDeTop = Clamp(s.PRINT_DELIVER_Y, kDeliveryOffsetRange);
    v.seDeLeft = Clamp(s.PRINT_DELIVER_X, kDeliveryOffsetRange);
    v.edDeWidth = Number(s.PRINT_DELIVER_WIDTH);
    v.edDeHeight = Number(s.PRINT_DELIVER_HEIGHT);
    v.edDeliveryXRatio = Number(s.PRINT_DELIVERY_XRATIO);
    v.edDeliveryYRatio = Number(s.PRINT_DELIVERY_YRATIO);
    // The count in effect since start, not the one saved for the next start.
    v.edDeFlightNum = Clamp(s.PRINT_DELIVER_FLIGHTNUM, kFlightNumRange);
    v.cbDePrintLine = s.PRINT_DELIVER_PRINTLINE;
    v.cbDePrintStaticText = s.PRINT_DELIVER_PRINTSTATICTEXT;
    v.cbCarDePrintLine = s.PRINT_CARDELIVER_PRINTLINE;
    v.cbCarDePrintStaticText = s.PRINT_CARDELIVER_PRINTSTATICTEXT;

    for (int i = 0; i < kAirlineCount; ++i) {
        TAirlineAccountValues& a = v.Airlines[i];
        a.Code = kAirlineGroupCodes[i];
        if (const TAirlineWebSettings* airline = FindAirline(s, a.Code)) {
            a.User = airline->AIRLINE_LOGIN_ID;
            a.Pass = airline->AIRLINE_LOGIN_PASSWD.Value;
            a.PnrWinId = airline->PNRWIN_ID;
        }
    }

    v.edChinaPayAccount = s.CHINAPAYACCOUNT;
    v.edPNRWinHost = s.PNRWIN_HOST;
    v.edPNRWinPort = s.PNRWIN_PORT;
    return v;
}

bool TakeSysSettingValues(const TSysSettingValues& v, TGlobalSetting& s, TSysSettingTaken& taken,
                          TSysSettingRefusal& refusal) {
    if (const auto bad = CheckAll(v)) {
        refusal = *bad;
        return false;
    }
    taken = {};
    s.DEFAULT_HOST = v.cmbHost;
    s.DEFAULT_PORT = Whole(v.edPort);
    s.DEFAULT_USER = v.edUserID;
    TakeSecret(s.DEFAULT_PASSWORD, v.edPasswd);
    s.IS_AUTO_CONNECT = v.cbAutoConnect;

    s.LOCAL_HOST = v.cmbLocalHost;
    s.LOCAL_PORT = Whole(v.edLocalPort);
    s.LOCAL_USER = v.edLocalUserID;
    TakeSecret(s.LOCAL_PASSWORD, v.edLocalPasswd);
    // Checked without a local host: the relay has nowhere to go, so the mode stays as it was.
    if (!v.cbIsLocal)
        s.IS_LOCAL = false;
    else if (!s.LOCAL_HOST.isEmpty())
        s.IS_LOCAL = true;
    if (s.IS_LOCAL) {
        s.ENCODE = 2;
        taken.IsLocal = true;
    }

    s.HIDE_ON_MINIMIZE = v.cbHideOnMinimize;
    s.QKCHAT_IS_AUTO_CONNECT = v.cbMsgAutoConnect;
    s.QKCHAT_ACCEPT_NOTICE = v.cbMsgAcceptNotice;

    const QByteArray phoneType = v.rbPhoneTypeIAX ? "IAX" : "SIP";
    taken.PhoneTypeChanged = !SameIgnoringCase(phoneType, s.PHONE_TYPE);
    s.PHONE_TYPE = phoneType;
    s.PHONE_CODEC = CodecOf(v.Codec);

    s.PHONE_HOST = v.edPhoneHost;
    s.PHONE_PORT = Whole(v.edPhonePort);
    s.PHONE_IS_AUTO_CONNECT = v.cbPhoneAutoConnect;
    s.PHONE_NAME = v.edPhoneName;
    s.PHONE_NUMBER = v.edPhoneNumber;
    TakeSecret(s.PHONE_PASSWORD, v.edPhonePassword);
    s.PHONE_DIALOUTPREFIX = v.edPhoneDialOutPrefix;

    const QByteArray browser = v.rbFirefox ? "FIREFOX" : "IE";
    taken.BrowserChanged = !SameIgnoringCase(browser, s.EMBED_BROWSER);
    s.EMBED_BROWSER = browser;

    if (v.rgProxyType >= 0) s.PROXY_TYPE = v.rgProxyType;
    s.PROXY_SERVER = v.edProxyServer;
    s.PROXY_PORT = Whole(v.edProxyPort);
    s.PROXY_USERNAME = v.edProxyUser;
    TakeSecret(s.PROXY_PASSWORD, v.edProxyPassword);

    if (v.rgCaller >= 0) s.CALLER_METHOD = v.rgCaller;
    s.CALLER_SERVER = v.edCallerServer;
    s.CALLER_PORT = Whole(v.edCallerPort);
    s.CALLER_LOCALHTTPSERVER_PORT = Whole(v.edLocalHttpServerPort);
    s.CALLER_HYPERAGENTUDPSERVER_PORT = Whole(v.edHyperAgentUDPServerPort);

    s.PRINT_DELIVERY_XRATIO = Whole(v.edDeliveryXRatio);
    s.PRINT_DELIVERY_YRATIO = Whole(v.edDeliveryYRatio);
    s.PRINT_DELIVER_WIDTH = Whole(v.edDeWidth);
    s.PRINT_DELIVER_HEIGHT = Whole(v.edDeHeight);
    s.PRINT_DELIVER_Y = v.seDeTop;
    s.PRINT_DELIVER_X = v.seDeLeft;
    s.PRINT_DELIVER_PRINTLINE = v.cbDePrintLine;
    s.PRINT_DELIVER_PRINTSTATICTEXT = v.cbDePrintStaticText;
    s.PRINT_CARDELIVER_PRINTLINE = v.cbCarDePrintLine;
    s.PRINT_CARDELIVER_PRINTSTATICTEXT = v.cbCarDePrintStaticText;

    s.PRINT_DELIVER_FLIGHTNUM_NEXT = v.edDeFlightNum;
    taken.FlightNumDiffers = s.PRINT_DELIVER_FLIGHTNUM_NEXT != s.PRINT_DELIVER_FLIGHTNUM;

    s.PRINT_VOUCHER_XRATIO = Whole(v.edVoucherXRatio);
    s.PRINT_VOUCHER_YRATIO = Whole(v.edVoucherYRatio);
    s.PRINT_VOUCHER_HEIGHT = Whole(v.edVoucherHeight);
    s.PRINT_VOUCHER_WIDTH = Whole(v.edVoucherWidth);
    s.PRINT_VOUCHER_Y = v.seVoucherTop;
    s.PRINT_VOUCHER_X = v.seVoucherLeft;
    s.PRINT_VOUCHER_PRINTLINE = v.cbVoucherPrintLine;
    s.PRINT_VOUCHER_PRINTCONFIRM = v.cbVoucherPrintConfirm;

    s.PNRWIN_HOST = v.edPNRWinHost;
    s.PNRWIN_PORT = v.edPNRWinPort.trimmed();
    s.CHINAPAYACCOUNT = v.edChinaPayAccount;

    TakeAirlines(v, s);
    return true;
}

bool TakeAirlineAccounts(const TSysSettingValues& v, TGlobalSetting& s, TSysSettingRefusal& refusal) {
    if (const auto bad = CheckAirlines(v)) {
        refusal = *bad;
        return false;
    }
    TakeAirlines(v, s);
    return true;
}

QByteArray RefusalText(const TSysSettingRefusal& refusal) {
    return Gbk("“") + refusal.Page + Gbk("”页的“") + refusal.Field + Gbk("”：") + refusal.Message;
}
