/*
 * Holds the table that ties the settings dialog's controls to the global settings. A row names a
 * page and a control and carries two member pointers, one into the dialog's values and one into
 * the settings, plus a kind and an optional check. The small constexpr builders fill the rows so
 * that kind, pointer types and limit agree. Code that loads, checks or takes the dialog walks the
 * rows in order through SysSettingFields, so the row order decides which refusal comes first and
 * which setting is taken first.
 */
#include "console/settings/SysSettingFields.h"

#include <climits>

namespace {

using K = TSysSettingFieldKind;
using L = TSysSettingLimit;
using F = TSysSettingField;
using V = TSysSettingValues;
using S = TGlobalSetting;

// The limits of the checked edits.
struct TLimit {
    // Selects the rule and, for numbers, the wording of the refusal.
    L Check;
    // Both ends are included. A Length check looks at Max alone.
    int Min, Max;
};
// The check compares with 1 and 65535 like a Range; the Port kind merely gives a message that
// speaks of a port number.
constexpr TLimit kPort{L::Port, 1, 65535};
// Shared by user names and passwords. The length is counted in decoded characters, so twenty
// Chinese characters pass although they take forty GBK bytes.
constexpr TLimit kAccount{L::Length, 0, kMaxAccountLength};
constexpr TLimit kSize{L::Range, 0, 99999};  // five digits
// Starts at 1, so a ratio of 0 percent is refused, while a paper size of 0 passes.
constexpr TLimit kRatio{L::Range, 1, 999};   // three digits, percent
// A hidden edit only carries the stored value back, so any whole number will do.
constexpr TLimit kAnyNumber{L::Range, INT_MIN, INT_MAX};

// Leaves the limit at None, so the text is taken without a check and needs no caption.
constexpr F Text(const char* page, const char* control, QByteArray V::*value, QByteArray S::*setting) {
    return {page, control, K::Text, value, setting};
}

// A text with the account length limit. The caption is required here because a refusal names the
// field by it.
constexpr F Account(const char* page, const char* control, QByteArray V::*value, QByteArray S::*setting,
                    const char* caption) {
    return {page, control, K::Text, value, setting, kAccount.Check, kAccount.Min, kAccount.Max, caption};
}

// The value is text and the setting an int: the edit can hold something that is no number, and the
// check refuses that before the text is converted. A limit is therefore a required parameter.
constexpr F Number(const char* page, const char* control, QByteArray V::*value, int S::*setting,
                   TLimit limit, const char* caption) {
    return {page, control, K::Number, value, setting, limit.Check, limit.Min, limit.Max, caption};
}

// Points at the whole TStoredSecret and not at its Value, since taking a password must also mark
// the secret as edited.
constexpr F Secret(const char* page, const char* control, QByteArray V::*value, TStoredSecret S::*setting,
                   const char* caption) {
    return {page, control, K::Secret, value, setting, kAccount.Check, kAccount.Min, kAccount.Max, caption};
}

constexpr F Switch(const char* page, const char* control, bool V::*value, bool S::*setting) {
    return {page, control, K::Switch, value, setting};
}

// Takes Min and Max from the spin edit's own range, so control and check cannot drift apart. The
// step plays no part in the check.
constexpr F Position(const char* page, const char* control, int V::*value, int S::*setting,
                     const TSpinRange& range, const char* caption) {
    return {page, control, K::Position, value, setting, L::Range, range.Min, range.Max, caption};
}

// Has no limit: an index of -1 is a valid answer that keeps the setting.
constexpr F Item(const char* page, const char* control, int V::*value, int S::*setting) {
    return {page, control, K::Item, value, setting};
}

// The last member points at the flag to raise, so one piece of code can serve both Word fields: a
// real change of browser raises BrowserChanged, one of phone type PhoneTypeChanged.
constexpr TSysSettingWords kBrowserWords{"FIREFOX", "IE", "rbIE", &TSysSettingTaken::BrowserChanged};
constexpr TSysSettingWords kPhoneTypeWords{"IAX", "SIP", "rbPhoneTypeSIP", &TSysSettingTaken::PhoneTypeChanged};

// Kind and pointer types must match in rows written out by hand: a Word or Codec row needs a
// QByteArray setting, a FlightRows row an int one. A mismatch compiles, but std::get throws when
// the row is used. A row with a limit also needs a caption. The payment page's port is kept as
// text, hence TrimmedText with the port limit.
const TSysSettingField kFields[] = {
    Text("用户设置", "cmbHost", &V::cmbHost, &S::DEFAULT_HOST),
    Number("用户设置", "edPort", &V::edPort, &S::DEFAULT_PORT, kPort, "连接服务器端口"),
    Account("用户设置", "edUserID", &V::edUserID, &S::DEFAULT_USER, "用户名"),
    Secret("用户设置", "edPasswd", &V::edPasswd, &S::DEFAULT_PASSWORD, "口令"),
    Switch("用户设置", "cbAutoConnect", &V::cbAutoConnect, &S::IS_AUTO_CONNECT),
    Switch("用户设置", "cbHideOnMinimize", &V::cbHideOnMinimize, &S::HIDE_ON_MINIMIZE),
    Switch("用户设置", "cbMsgAutoConnect", &V::cbMsgAutoConnect, &S::QKCHAT_IS_AUTO_CONNECT),
    Switch("用户设置", "cbMsgAcceptNotice", &V::cbMsgAcceptNotice, &S::QKCHAT_ACCEPT_NOTICE),
    {"用户设置", "rbFirefox", K::Word, &V::rbFirefox, &S::EMBED_BROWSER, L::None, 0, 0, nullptr, &kBrowserWords},
    // Before the local relay switch, which needs the local host taken.
    Text("用户设置", "cmbLocalHost", &V::cmbLocalHost, &S::LOCAL_HOST),
    Number("用户设置", "edLocalPort", &V::edLocalPort, &S::LOCAL_PORT, kPort, "本地端口"),
    Account("用户设置", "edLocalUserID", &V::edLocalUserID, &S::LOCAL_USER, "本地用户名"),
    Secret("用户设置", "edLocalPasswd", &V::edLocalPasswd, &S::LOCAL_PASSWORD, "本地口令"),
    {"用户设置", "cbIsLocal", K::LocalRelay, &V::cbIsLocal, &S::IS_LOCAL},

    Text("网络", "edProxyServer", &V::edProxyServer, &S::PROXY_SERVER),
    Number("网络", "edProxyPort", &V::edProxyPort, &S::PROXY_PORT, kPort, "代理端口"),
    Account("网络", "edProxyUser", &V::edProxyUser, &S::PROXY_USERNAME, "代理用户名"),
    Secret("网络", "edProxyPassword", &V::edProxyPassword, &S::PROXY_PASSWORD, "代理口令"),
    Item("网络", "rgProxyType", &V::rgProxyType, &S::PROXY_TYPE),

    Text("呼叫中心", "edPhoneHost", &V::edPhoneHost, &S::PHONE_HOST),
    Number("呼叫中心", "edPhonePort", &V::edPhonePort, &S::PHONE_PORT, kPort, "呼叫中心服务器端口"),
    Text("呼叫中心", "edPhoneNumber", &V::edPhoneNumber, &S::PHONE_NUMBER),
    Secret("呼叫中心", "edPhonePassword", &V::edPhonePassword, &S::PHONE_PASSWORD, "登录口令"),
    Text("呼叫中心", "edPhoneName", &V::edPhoneName, &S::PHONE_NAME),
    Text("呼叫中心", "edPhoneDialOutPrefix", &V::edPhoneDialOutPrefix, &S::PHONE_DIALOUTPREFIX),
    Switch("呼叫中心", "cbPhoneAutoConnect", &V::cbPhoneAutoConnect, &S::PHONE_IS_AUTO_CONNECT),
    {"呼叫中心", "rbPhoneTypeIAX", K::Word, &V::rbPhoneTypeIAX, &S::PHONE_TYPE, L::None, 0, 0, nullptr,
     &kPhoneTypeWords},
    {"呼叫中心", "rbCodec", K::Codec, &V::Codec, &S::PHONE_CODEC},

    Item("外接来电", "rgCaller", &V::rgCaller, &S::CALLER_METHOD),
    Number("外接来电", "edLocalHttpServerPort", &V::edLocalHttpServerPort, &S::CALLER_LOCALHTTPSERVER_PORT, kPort,
           "端口(兼容小太阳)"),
    Text("外接来电", "edCallerServer", &V::edCallerServer, &S::CALLER_SERVER),
    Number("外接来电", "edCallerPort", &V::edCallerPort, &S::CALLER_PORT, kAnyNumber, "来电服务器端口"),
    Number("外接来电", "edHyperAgentUDPServerPort", &V::edHyperAgentUDPServerPort,
           &S::CALLER_HYPERAGENTUDPSERVER_PORT, kPort, "端口(兼容华欣)"),

    Position("行程单", "seVoucherLeft", &V::seVoucherLeft, &S::PRINT_VOUCHER_X, kVoucherLeftRange, "左边距"),
    Position("行程单", "seVoucherTop", &V::seVoucherTop, &S::PRINT_VOUCHER_Y, kVoucherTopRange, "页顶空白"),
    Number("行程单", "edVoucherHeight", &V::edVoucherHeight, &S::PRINT_VOUCHER_HEIGHT, kSize, "纸张高度"),
    Number("行程单", "edVoucherWidth", &V::edVoucherWidth, &S::PRINT_VOUCHER_WIDTH, kSize, "纸张宽度"),
    Number("行程单", "edVoucherXRatio", &V::edVoucherXRatio, &S::PRINT_VOUCHER_XRATIO, kRatio, "调整比率X"),
    Number("行程单", "edVoucherYRatio", &V::edVoucherYRatio, &S::PRINT_VOUCHER_YRATIO, kRatio, "调整比率Y"),
    Switch("行程单", "cbVoucherPrintConfirm", &V::cbVoucherPrintConfirm, &S::PRINT_VOUCHER_PRINTCONFIRM),
    Switch("行程单", "cbVoucherPrintLine", &V::cbVoucherPrintLine, &S::PRINT_VOUCHER_PRINTLINE),

    Position("配送单", "seDeTop", &V::seDeTop, &S::PRINT_DELIVER_Y, kDeliveryOffsetRange, "页顶空白"),
    Position("配送单", "seDeLeft", &V::seDeLeft, &S::PRINT_DELIVER_X, kDeliveryOffsetRange, "左边距"),
    Number("配送单", "edDeWidth", &V::edDeWidth, &S::PRINT_DELIVER_WIDTH, kSize, "纸张宽度"),
    Number("配送单", "edDeHeight", &V::edDeHeight, &S::PRINT_DELIVER_HEIGHT, kSize, "纸张高度"),
    Number("配送单", "edDeliveryXRatio", &V::edDeliveryXRatio, &S::PRINT_DELIVERY_XRATIO, kRatio, "调整比率X"),
    // Hidden, like its label.
    Number("配送单", "edDeliveryYRatio", &V::edDeliveryYRatio, &S::PRINT_DELIVERY_YRATIO, kAnyNumber, "调整比率Y"),
    {"配送单", "edDeFlightNum", K::FlightRows, &V::edDeFlightNum, &S::PRINT_DELIVER_FLIGHTNUM, L::Range,
     kFlightNumRange.Min, kFlightNumRange.Max, "航段数"},
    Switch("配送单", "cbDePrintLine", &V::cbDePrintLine, &S::PRINT_DELIVER_PRINTLINE),
    Switch("配送单", "cbDePrintStaticText", &V::cbDePrintStaticText, &S::PRINT_DELIVER_PRINTSTATICTEXT),
    Switch("配送单", "cbCarDePrintLine", &V::cbCarDePrintLine, &S::PRINT_CARDELIVER_PRINTLINE),
    Switch("配送单", "cbCarDePrintStaticText", &V::cbCarDePrintStaticText, &S::PRINT_CARDELIVER_PRINTSTATICTEXT),

    Text("支付窗", "edChinaPayAccount", &V::edChinaPayAccount, &S::CHINAPAYACCOUNT),
    Text("支付窗", "edPNRWinHost", &V::edPNRWinHost, &S::PNRWIN_HOST),
    {"支付窗", "edPNRWinPort", K::TrimmedText, &V::edPNRWinPort, &S::PNRWIN_PORT, kPort.Check, kPort.Min, kPort.Max,
     "汇付窗端口"},
};

}  // namespace

std::span<const TSysSettingField> SysSettingFields() {
    // The array has static storage, so the span stays valid for the whole run.
    return kFields;
}
