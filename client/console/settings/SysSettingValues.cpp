#include "SysSettingValues.h"

#include "Gbk.h"

#include <QString>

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

std::optional<TSysSettingRefusal> CheckAirlines(const V& v, const V& shown) {
    for (int i = 0; i < kAirlineCount; ++i) {
        const TAirlineAccountValues& a = v.Airlines[i];
        const TAirlineAccountValues& before = shown.Airlines[i];
        const char* page = i < 6 ? "航空网站" : "航空网站2";
        const std::pair<QByteArray TAirlineAccountValues::*, const char*> fields[] = {
            {&TAirlineAccountValues::User, "User"}, {&TAirlineAccountValues::Pass, "Pass"}};
        for (const auto& [field, suffix] : fields) {
            const QByteArray& text = a.*field;
            if (text == before.*field || GbkToQString(text).size() <= kMaxAccountLength) continue;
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

// Every field the agent changed, in page order; the first bad one. A field left as shown is not checked: it
// keeps its stored value, whatever that is. A spin edit shows a stored value outside its range too, so a
// changed one is checked like the edits.
std::optional<TSysSettingRefusal> CheckAll(const V& v, const V& shown) {
    const auto checkFields = [&](bool paymentPage) -> std::optional<TSysSettingRefusal> {
        for (const TFieldCheck& c : kFieldChecks)
            if (IsPaymentPage(c) == paymentPage && v.*c.Text != shown.*c.Text)
                if (auto r = CheckField(c, v)) return r;
        return std::nullopt;
    };
    if (auto r = checkFields(false)) return r;
    for (const TSpinCheck& c : kSpinChecks) {
        const int value = v.*c.Value;
        if (value == shown.*c.Value || (value >= c.Range.Min && value <= c.Range.Max)) continue;
        return Refusal(c.Control, c.Page, Gbk(c.Field),
                       "'" + Number(value) + Gbk("' 不是") + Number(c.Range.Min) + Gbk("到") +
                           Number(c.Range.Max) + Gbk("之间的整数"));
    }
    if (auto r = CheckAirlines(v, shown)) return r;
    return checkFields(true);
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

// The values of the fields the agent changed; a field left as shown keeps its setting as stored, also what
// the control could not show as it is (bytes that are no GBK text, a number written otherwise).
class TTaking {
public:
    TTaking(const V& v, const V& shown) : v(v), shown(shown) {}

    template <typename T>
    bool Changed(T V::*field) const {
        return v.*field != shown.*field;
    }
    void Text(QByteArray V::*field, QByteArray& setting) const {
        if (Changed(field)) setting = v.*field;
    }
    void Integer(QByteArray V::*field, int& setting) const {
        if (Changed(field)) setting = Whole(v.*field);
    }
    void Integer(int V::*field, int& setting) const {
        if (Changed(field)) setting = v.*field;
    }
    void Switch(bool V::*field, bool& setting) const {
        if (Changed(field)) setting = v.*field;
    }
    void Secret(QByteArray V::*field, TStoredSecret& secret, bool& typed) const {
        if (!Changed(field)) return;
        TakeSecret(secret, v.*field);
        typed = true;
    }

    const V& v;
    const V& shown;
};

void TakeAirlines(const V& v, const V& shown, TGlobalSetting& s, bool& passwordTyped) {
    for (int i = 0; i < kAirlineCount; ++i) {
        const TAirlineAccountValues& a = v.Airlines[i];
        const TAirlineAccountValues& before = shown.Airlines[i];
        TAirlineWebSettings* airline = FindAirline(s, a.Code);
        if (!airline) continue;
        if (a.User != before.User) airline->AIRLINE_LOGIN_ID = a.User;
        if (a.Pass != before.Pass) {
            TakeSecret(airline->AIRLINE_LOGIN_PASSWD, a.Pass);
            passwordTyped = true;
        }
        if (a.PnrWinId != before.PnrWinId) airline->PNRWIN_ID = a.PnrWinId;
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

    v.seVoucherLeft = s.PRINT_VOUCHER_X;
    v.seVoucherTop = s.PRINT_VOUCHER_Y;
    v.edVoucherHeight = Number(s.PRINT_VOUCHER_HEIGHT);
    v.edVoucherWidth = Number(s.PRINT_VOUCHER_WIDTH);
    v.edVoucherXRatio = Number(s.PRINT_VOUCHER_XRATIO);
    v.edVoucherYRatio = Number(s.PRINT_VOUCHER_YRATIO);
    v.cbVoucherPrintConfirm = s.PRINT_VOUCHER_PRINTCONFIRM;
    v.cbVoucherPrintLine = s.PRINT_VOUCHER_PRINTLINE;

    v.seDeTop = s.PRINT_DELIVER_Y;
    v.seDeLeft = s.PRINT_DELIVER_X;
    v.edDeWidth = Number(s.PRINT_DELIVER_WIDTH);
    v.edDeHeight = Number(s.PRINT_DELIVER_HEIGHT);
    v.edDeliveryXRatio = Number(s.PRINT_DELIVERY_XRATIO);
    v.edDeliveryYRatio = Number(s.PRINT_DELIVERY_YRATIO);
    // The count in effect since start, not the one saved for the next start.
    v.edDeFlightNum = s.PRINT_DELIVER_FLIGHTNUM;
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

bool TakeSysSettingValues(const TSysSettingValues& v, const TSysSettingValues& shown, TGlobalSetting& s,
                          TSysSettingTaken& taken, TSysSettingRefusal& refusal) {
    if (const auto bad = CheckAll(v, shown)) {
        refusal = *bad;
        return false;
    }
    taken = {};
    const TTaking t(v, shown);
    bool& typed = taken.PasswordTyped;
    t.Text(&V::cmbHost, s.DEFAULT_HOST);
    t.Integer(&V::edPort, s.DEFAULT_PORT);
    t.Text(&V::edUserID, s.DEFAULT_USER);
    t.Secret(&V::edPasswd, s.DEFAULT_PASSWORD, typed);
    t.Switch(&V::cbAutoConnect, s.IS_AUTO_CONNECT);

    t.Text(&V::cmbLocalHost, s.LOCAL_HOST);
    t.Integer(&V::edLocalPort, s.LOCAL_PORT);
    t.Text(&V::edLocalUserID, s.LOCAL_USER);
    t.Secret(&V::edLocalPasswd, s.LOCAL_PASSWORD, typed);
    // Checked without a local host: the relay has nowhere to go, so the mode stays as it was.
    if (!v.cbIsLocal)
        s.IS_LOCAL = false;
    else if (!s.LOCAL_HOST.isEmpty())
        s.IS_LOCAL = true;
    if (s.IS_LOCAL) {
        s.ENCODE = 2;
        taken.IsLocal = true;
    }

    t.Switch(&V::cbHideOnMinimize, s.HIDE_ON_MINIMIZE);
    t.Switch(&V::cbMsgAutoConnect, s.QKCHAT_IS_AUTO_CONNECT);
    t.Switch(&V::cbMsgAcceptNotice, s.QKCHAT_ACCEPT_NOTICE);

    if (t.Changed(&V::rbPhoneTypeIAX)) {
        const QByteArray phoneType = v.rbPhoneTypeIAX ? "IAX" : "SIP";
        taken.PhoneTypeChanged = !SameIgnoringCase(phoneType, s.PHONE_TYPE);
        s.PHONE_TYPE = phoneType;
    }
    if (t.Changed(&V::Codec)) s.PHONE_CODEC = CodecOf(v.Codec);

    t.Text(&V::edPhoneHost, s.PHONE_HOST);
    t.Integer(&V::edPhonePort, s.PHONE_PORT);
    t.Switch(&V::cbPhoneAutoConnect, s.PHONE_IS_AUTO_CONNECT);
    t.Text(&V::edPhoneName, s.PHONE_NAME);
    t.Text(&V::edPhoneNumber, s.PHONE_NUMBER);
    t.Secret(&V::edPhonePassword, s.PHONE_PASSWORD, typed);
    t.Text(&V::edPhoneDialOutPrefix, s.PHONE_DIALOUTPREFIX);

    if (t.Changed(&V::rbFirefox)) {
        const QByteArray browser = v.rbFirefox ? "FIREFOX" : "IE";
        taken.BrowserChanged = !SameIgnoringCase(browser, s.EMBED_BROWSER);
        s.EMBED_BROWSER = browser;
    }

    if (v.rgProxyType >= 0) t.Integer(&V::rgProxyType, s.PROXY_TYPE);
    t.Text(&V::edProxyServer, s.PROXY_SERVER);
    t.Integer(&V::edProxyPort, s.PROXY_PORT);
    t.Text(&V::edProxyUser, s.PROXY_USERNAME);
    t.Secret(&V::edProxyPassword, s.PROXY_PASSWORD, typed);

    if (v.rgCaller >= 0) t.Integer(&V::rgCaller, s.CALLER_METHOD);
    t.Text(&V::edCallerServer, s.CALLER_SERVER);
    t.Integer(&V::edCallerPort, s.CALLER_PORT);
    t.Integer(&V::edLocalHttpServerPort, s.CALLER_LOCALHTTPSERVER_PORT);
    t.Integer(&V::edHyperAgentUDPServerPort, s.CALLER_HYPERAGENTUDPSERVER_PORT);

    t.Integer(&V::edDeliveryXRatio, s.PRINT_DELIVERY_XRATIO);
    t.Integer(&V::edDeliveryYRatio, s.PRINT_DELIVERY_YRATIO);
    t.Integer(&V::edDeWidth, s.PRINT_DELIVER_WIDTH);
    t.Integer(&V::edDeHeight, s.PRINT_DELIVER_HEIGHT);
    t.Integer(&V::seDeTop, s.PRINT_DELIVER_Y);
    t.Integer(&V::seDeLeft, s.PRINT_DELIVER_X);
    t.Switch(&V::cbDePrintLine, s.PRINT_DELIVER_PRINTLINE);
    t.Switch(&V::cbDePrintStaticText, s.PRINT_DELIVER_PRINTSTATICTEXT);
    t.Switch(&V::cbCarDePrintLine, s.PRINT_CARDELIVER_PRINTLINE);
    t.Switch(&V::cbCarDePrintStaticText, s.PRINT_CARDELIVER_PRINTSTATICTEXT);

    // The spin edit shows the count in effect since start: confirming it unchanged saves that count.
    s.PRINT_DELIVER_FLIGHTNUM_NEXT = v.edDeFlightNum;
    taken.FlightNumDiffers = s.PRINT_DELIVER_FLIGHTNUM_NEXT != s.PRINT_DELIVER_FLIGHTNUM;

    t.Integer(&V::edVoucherXRatio, s.PRINT_VOUCHER_XRATIO);
    t.Integer(&V::edVoucherYRatio, s.PRINT_VOUCHER_YRATIO);
    t.Integer(&V::edVoucherHeight, s.PRINT_VOUCHER_HEIGHT);
    t.Integer(&V::edVoucherWidth, s.PRINT_VOUCHER_WIDTH);
    t.Integer(&V::seVoucherTop, s.PRINT_VOUCHER_Y);
    t.Integer(&V::seVoucherLeft, s.PRINT_VOUCHER_X);
    t.Switch(&V::cbVoucherPrintLine, s.PRINT_VOUCHER_PRINTLINE);
    t.Switch(&V::cbVoucherPrintConfirm, s.PRINT_VOUCHER_PRINTCONFIRM);

    t.Text(&V::edPNRWinHost, s.PNRWIN_HOST);
    if (t.Changed(&V::edPNRWinPort)) s.PNRWIN_PORT = v.edPNRWinPort.trimmed();
    t.Text(&V::edChinaPayAccount, s.CHINAPAYACCOUNT);

    TakeAirlines(v, shown, s, typed);
    return true;
}

bool TakeAirlineAccounts(const TSysSettingValues& v, const TSysSettingValues& shown, TGlobalSetting& s,
                         TSysSettingRefusal& refusal) {
    if (const auto bad = CheckAirlines(v, shown)) {
        refusal = *bad;
        return false;
    }
    bool typed = false;
    TakeAirlines(v, shown, s, typed);
    return true;
}

QByteArray RefusalText(const TSysSettingRefusal& refusal) {
    return Gbk("“") + refusal.Page + Gbk("”页的“") + refusal.Field + Gbk("”：") + refusal.Message;
}
