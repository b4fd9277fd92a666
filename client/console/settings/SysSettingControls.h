#pragma once

#include "console/settings/AirlineWebSettings.h"

#include <QByteArray>

#include <array>

// One airline group of the settings dialog: the account of one web shop.
struct TAirlineAccountValues {
    QByteArray Code;  // "CA", "MU" ...
    QByteArray User, Pass, PnrWinId;
};

// The airline groups in the dialog's order: CA, MU, CZ, HU, ZH, FM on the first page, KN, 3U, PN, SC, HO on
// the second.
constexpr std::array<const char*, kAirlineCount> kAirlineGroupCodes = {"CA", "MU", "CZ", "HU", "ZH", "FM",
                                                                       "KN", "3U", "PN", "SC", "HO"};
// Their captions (UTF-8).
constexpr std::array<const char*, kAirlineCount> kAirlineGroupNames = {
    "国航", "东航", "南航", "海航", "深航", "上航", "联合", "四川", "西部", "山东", "吉祥"};

// The settings dialog's controls as values, each field named after its control. Edits hold their text as
// typed (GBK), spin edits their position (a stored one outside the range too), radio groups their item index
// (-1: no item checked, the setting keeps its value).
struct TSysSettingValues {
    // "用户设置"
    QByteArray cmbHost, edPort, edUserID, edPasswd;
    bool cbAutoConnect = false, cbHideOnMinimize = false, cbMsgAutoConnect = false, cbMsgAcceptNotice = false;
    bool rbFirefox = false;  // else rbIE
    QByteArray cmbLocalHost, edLocalPort, edLocalUserID, edLocalPasswd;
    bool cbIsLocal = false;
    // "网络"
    QByteArray edProxyServer, edProxyPort, edProxyUser, edProxyPassword;
    int rgProxyType = 0;
    // "呼叫中心"
    QByteArray edPhoneHost, edPhonePort, edPhoneNumber, edPhonePassword, edPhoneName, edPhoneDialOutPrefix;
    bool cbPhoneAutoConnect = false;
    bool rbPhoneTypeIAX = false;  // else rbPhoneTypeSIP
    QByteArray Codec;             // the checked codec button: "GSM", "ILIBC", "G711A" or "G711U"
    // "外接来电"
    int rgCaller = 0;
    QByteArray edLocalHttpServerPort, edCallerServer, edCallerPort, edHyperAgentUDPServerPort;
    // "行程单"
    int seVoucherLeft = 0, seVoucherTop = 0;
    QByteArray edVoucherHeight, edVoucherWidth, edVoucherXRatio, edVoucherYRatio;
    bool cbVoucherPrintConfirm = false, cbVoucherPrintLine = false;
    // "配送单"
    int seDeTop = 0, seDeLeft = 0;
    QByteArray edDeWidth, edDeHeight, edDeliveryXRatio, edDeliveryYRatio;
    int edDeFlightNum = 2;
    bool cbDePrintLine = false, cbDePrintStaticText = false;
    bool cbCarDePrintLine = false, cbCarDePrintStaticText = false;
    // "航空网站", "航空网站2"
    std::array<TAirlineAccountValues, kAirlineCount> Airlines;
    // "支付窗"
    QByteArray edChinaPayAccount, edPNRWinHost, edPNRWinPort;
};

// Ranges of the spin edits and the length limit of user names and passwords that the agent types.
struct TSpinRange {
    int Min, Max, Step;
};
constexpr TSpinRange kVoucherLeftRange{-500, 500, 5}, kVoucherTopRange{-250, 500, 5},
    kDeliveryOffsetRange{-250, 250, 5}, kFlightNumRange{2, 12, 1};
constexpr int kMaxAccountLength = 20;  // characters

// A field that "确定" refused: the control, its page and its caption (GBK), and what is wrong (GBK).
struct TSysSettingRefusal {
    QByteArray Control;
    QByteArray Page;
    QByteArray Field;
    QByteArray Message;
};

// What taking the values changed that the dialog must act on or tell.
struct TSysSettingTaken {
    bool IsLocal = false;           // IS_LOCAL is true after taking: availability mode 2 on the local relay
    bool PhoneTypeChanged = false;  // needs a restart
    bool BrowserChanged = false;    // needs a new sign-in
    bool FlightNumDiffers = false;  // the next start uses another flight-row count
    bool PasswordTyped = false;     // the agent typed a password (it must be remembered)
};
