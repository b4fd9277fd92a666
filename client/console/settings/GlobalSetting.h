#pragma once

#include "console/base/ConsoleStyle.h"
#include "console/settings/AirlineWebSettings.h"
#include "console/settings/KeyMapEntry.h"
#include "console/settings/StoredSecret.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>

class TLog;

// One of the six console text styles (0 "AirOrder" ... 5 "Jump 2").
struct TConsoleTextStyle {
    QByteArray Name;
    QByteArray FontName;  // GBK
    int FontSize = 10;    // points
    uint32_t Color = 0;   // platform colour value: red in the low byte, then green, then blue
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
};

// The process-wide settings, one field per key of "QKClient.ini", named after the key.
// Texts are GBK bytes. Filled by LoadSettings; empty or zero before it runs.
struct TGlobalSetting {
    // [QKCLIENT]
    bool IS_LOCAL = false;
    QByteArray DEFAULT_HOST;
    int DEFAULT_PORT = 0;
    QByteArray DEFAULT_USER;
    TStoredSecret DEFAULT_PASSWORD;
    QByteArray LOCAL_HOST;
    int LOCAL_PORT = 0;
    QByteArray LOCAL_USER;
    TStoredSecret LOCAL_PASSWORD;
    bool IS_AUTO_CONNECT = false;
    int ENCODE = 0;
    QByteArray ETERM_CODE_IN;
    QByteArray ETERM_CODE_OUT;
    int ETERM_LINE_WIDTH = 0;
    int MAX_CMDHISTORY = 0;
    bool HIDE_ON_MINIMIZE = false;
    QByteArray EMBED_BROWSER;
    bool EMBED_JSSILENT = false;
    int PID_LOCK_MAXTIME = 0;
    // Installation values of this client (read, never written): a CA file for a private agency CA, the
    // server read time-out in seconds (61), the whole time a request may take in seconds (three read
    // time-outs), the largest server reply in bytes after decompression (8 MB), and extra page origins
    // allowed to use the pseudo-addresses.
    QByteArray TLS_CA_FILE;
    int HTTP_READ_TIMEOUT = 0;
    int HTTP_TOTAL_TIMEOUT = 0;
    int HTTP_MAX_REPLY_SIZE = 0;
    QByteArray BRIDGE_ALLOWED_ORIGINS;

    int CHECKCODE_SHOWTIME = 0;  // ms

    // [QKCHAT]
    QByteArray QKCHAT_HOST;
    int QKCHAT_PORT = 0;
    bool QKCHAT_IS_AUTO_CONNECT = false;
    bool QKCHAT_ACCEPT_NOTICE = false;

    // [PHONE]
    QByteArray PHONE_TYPE;
    QByteArray PHONE_HOST;
    int PHONE_PORT = 0;
    bool PHONE_IS_AUTO_CONNECT = false;
    QByteArray PHONE_NAME;
    QByteArray PHONE_NUMBER;
    TStoredSecret PHONE_PASSWORD;
    QByteArray PHONE_DIALOUTPREFIX;
    QByteArray PHONE_CODEC;
    int PHONE_AUTOREGISTERTIME = 0;

    // [PROXY]
    QByteArray PROXY_SERVER;
    int PROXY_PORT = 0;
    QByteArray PROXY_USERNAME;
    TStoredSecret PROXY_PASSWORD;
    int PROXY_TYPE = 0;  // 0 none, 1 HTTP, 2 SOCKS5

    // [PRINT] PRINT_PDF_FILE: when set, the print windows write their documents to this PDF file instead
    // of the system's printer (a desk without a printer, tests). Read only; the file keeps it as written.
    QByteArray PRINT_PDF_FILE;

    // [PRINT_VOUCHER]
    int PRINT_VOUCHER_XRATIO = 0, PRINT_VOUCHER_YRATIO = 0;
    int PRINT_VOUCHER_WIDTH = 0, PRINT_VOUCHER_HEIGHT = 0;
    int PRINT_VOUCHER_X = 0, PRINT_VOUCHER_Y = 0;
    QByteArray PRINT_VOUCHER_NO;
    QByteArray PRINT_VOUCHER_CHECK;
    bool PRINT_VOUCHER_PRINTLINE = false;
    bool PRINT_VOUCHER_PRINTCONFIRM = false;

    // [PRINT_DELIVERY]
    int PRINT_DELIVERY_XRATIO = 0, PRINT_DELIVERY_YRATIO = 0;
    int PRINT_DELIVER_WIDTH = 0, PRINT_DELIVER_HEIGHT = 0;
    int PRINT_DELIVER_X = 0, PRINT_DELIVER_Y = 0;
    bool PRINT_DELIVER_PRINTLINE = false;
    bool PRINT_DELIVER_PRINTSTATICTEXT = false;
    int PRINT_DELIVER_FLIGHTNUM = 0;
    int PRINT_DELIVER_FLIGHTNUM_NEXT = 0;  // saved under PRINT_DELIVER_FLIGHTNUM; used from the next start

    // [PRINT_CARDELIVERY]
    int PRINT_CARDELIVERY_XRATIO = 0, PRINT_CARDELIVERY_YRATIO = 0;
    int PRINT_CARDELIVER_WIDTH = 0, PRINT_CARDELIVER_HEIGHT = 0;
    int PRINT_CARDELIVER_X = 0, PRINT_CARDELIVER_Y = 0;
    bool PRINT_CARDELIVER_PRINTLINE = false;
    bool PRINT_CARDELIVER_PRINTSTATICTEXT = false;

    // [PRINT_AIR]
    int PRINT_AIR_WIDTH = 0, PRINT_AIR_HEIGHT = 0;
    int PRINT_AIR1_X = 0, PRINT_AIR1_Y = 0, PRINT_AIR2_X = 0, PRINT_AIR2_Y = 0, PRINT_AIR3_X = 0,
        PRINT_AIR3_Y = 0;

    // [PRINT_INSURANCE]
    int PRINT_INSURANCE_WIDTH = 0, PRINT_INSURANCE_HEIGHT = 0;
    int PRINT_INSURANCE_X = 0, PRINT_INSURANCE_Y = 0;
    int PRINT_INSURANCE_FONT = 0;

    // [CALLER]
    int CALLER_METHOD = 0;
    QByteArray CALLER_SERVER;
    int CALLER_PORT = 0;
    QByteArray CALLER_EXTCALL;
    int CALLER_POPMETHOD = 0;
    int CALLER_LOCALHTTPSERVER_PORT = 0;
    QByteArray CALLER_LOCALHTTPSERVER_ADDRESS;  // read only: the listener's address, loopback by default
    int CALLER_HYPERAGENTUDPSERVER_PORT = 0;
    int CALLER_HYPERAGENTUDPSERVER_TYPE = 0;
    int CALLER_LAIDIANTONGPORT = 0;

    // [URL]
    QByteArray URL_LOGINNEWS, URL_LOGIN, URL_MAIN, URL_BOOKING, URL_REMITTER, URL_DELIVERY, URL_DIFFER,
        URL_CAR, URL_B2C, URL_TRAVEL, URL_UPLOADIDCARD, URL_CARORDER, URL_USERINFO_CALLIN, URL_PERSONINFO,
        URL_GETPIDOFFICE, URL_LOGOUT, URL_LOCK;
    QByteArray URL_CMD_UPDATEPNR, URL_CMD_UPDATEPNR_RR, URL_CMD_UPDATEPNR_TKT, URL_CMD_UPDATEPNR_SSRFOID,
        URL_CMD_VOUCHERCOMPANY, URL_CMD_VOUCHERINFO, URL_CMD_VOUCHERPRINTED, URL_CMD_VOUCHERCREATE,
        URL_CMD_VOUCHERDELETE, URL_CMD_VOUCHERCMD, URL_CMD_USE, URL_CMD_DELIVERYCOMPANY, URL_CMD_DELIVERYINFO,
        URL_CMD_DELIVERYPRINTED, URL_CMD_MEMBERINFO, URL_CMD_CARDELIVERYINFO, URL_CMD_CARDELIVERYPRINTED,
        URL_CMD_CHECKCODE, URL_CMD_OTHER, URL_CMD_AVH, URL_CMD_AV2, URL_CMD_SS, URL_CMD_SSGROUP, URL_CMD_ETDZ,
        URL_CMD_RT, URL_CMD_RTR, URL_CMD_XEPNR, URL_CMD_SFC, URL_CMD_HELP, URL_CMD_ADD, URL_CMD_RRT,
        URL_CMD_RRTOK, URL_SETCOOKIE, URL_CMD_NFD, URL_CMD_NFNNFR, URL_CMD_TRF, URL_CMD_TPRTSL, URL_CMD_SMS,
        URL_CMD_SMSETERM, URL_CMD_LOCK, URL_CMD_PAT, URL_CMD_QTE;
    QByteArray PNRWIN_OPERATE, PNRWIN_OPERATESETAMT, PNRWIN_OPERATESETREMIT;

    // [PAY]
    QByteArray PNRWIN_HOST;
    QByteArray PNRWIN_PORT;
    QByteArray CHINAPAYACCOUNT;
    QByteArray PNRWIN_RETURNURL;
    // The payment gateway's check key: an installation value (read, never written), no built-in value.
    QByteArray CHINAPAY_CHECKKEY;

    // [TERM_SETTING], [TERM_SETTING_FONT]
    uint32_t BACKGROUND = 0;
    std::array<TConsoleTextStyle, ConsoleStyle::kCount> TermStyles;

    // AIRLINE_MU ... AIRLINE_PN, in reading order.
    std::array<TAirlineWebSettings, kAirlineCount> Airlines;
};

extern TGlobalSetting Setting;
extern QList<KEYMAPING> KeyMap;

// The password cipher key of this installation: $QKCLIENT_CIPHER_KEY, else the file "QKClient.key" in the
// client folder. Empty when the installation supplies none (passwords are then not remembered).
QByteArray PasswordCipherKey();

// The design styles of the console, before any stored style set is applied.
std::array<TConsoleTextStyle, ConsoleStyle::kCount> DefaultConsoleTextStyles();

// File names are bare names in the client folder. Notices worth the session log (a password not
// remembered for want of a key) go to log when one is given.
void LoadSettings(const QString& fileName, TLog* log = nullptr);
// Throws TIniWriteError ("Unable to write to <path>"); the old file then stays as it was. False when a
// password typed during this run could not be remembered for want of a cipher key.
bool SaveSettings(const QString& fileName, TLog* log = nullptr);
void LoadKeyMap(const QString& fileName);
void SaveKeyMap(const QString& fileName);
// Section TERM_SETTING_FONT: the console styles, written only when the agent confirms the display settings.
void SaveTextStyles(const QString& fileName);
