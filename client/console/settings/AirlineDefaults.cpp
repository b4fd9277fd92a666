/*
 * Turns a fixed table with one row per airline into the web-shop settings an installation starts
 * from. DefaultAirlineWebSettings goes through the rows in order, copies element names and image
 * numbers as they are, converts the airline's name to GBK and sends each address or marker through
 * Resolve. Resolve goes by the kind stored with the value, so the table itself says whether a
 * string becomes an address or stays text. Settings without a table column, such as the login
 * account, keep the defaults of TAirlineWebSettings.
 */
#include "console/settings/AirlineDefaults.h"

#include "console/base/Gbk.h"

namespace {

// An address on the airline's shop host, or a text of the page (a marker). Literals here are UTF-8; texts
// become GBK, except where the shop's own pages are UTF-8.
struct TDesignValue {
    // The kind decides what Resolve makes of Value: the first two put scheme and host in front,
    // Text is converted to GBK, and Utf8Text keeps its bytes.
    enum Kind { Address, SecureAddress, Text, Utf8Text } Type;
    const char* Value;
};

// The path must begin with "/", because Resolve joins it to the host without a separator. The same
// holds for Https.
constexpr TDesignValue Addr(const char* path) {
    return {TDesignValue::Address, path};
}
constexpr TDesignValue Https(const char* path) {
    return {TDesignValue::SecureAddress, path};
}
constexpr TDesignValue Text(const char* text) {
    return {TDesignValue::Text, text};
}
// For markers that are looked for in a page which is itself UTF-8; converted to GBK they would not
// match its bytes.
constexpr TDesignValue Utf8(const char* text) {
    return {TDesignValue::Utf8Text, text};
}

// The rows below fill these members by position. Many neighbours share a type, so two swapped
// values still compile and end up in the wrong setting; a new member needs its value at the same
// place in every row.
struct TAirlineDesign {
    const char* Code;
    const char* Name;
    // Set for FM and KN only; FM is also the one row that names a submit element.
    bool AutoLogin;
    const char* IdElement;
    const char* PasswdElement;
    const char* SubmitElement;
    // Goes with OtherElement: the KN and HO rows give the value "0" for the element "routine", the
    // other rows leave both empty.
    const char* Other;
    const char* OtherElement;
    const char* PnrElement;
    // The logged-in number comes before the logged-out one; MU has 47 and 48.
    int LoggedInImage;
    int LoggedOutImage;
    // The two Data values may be an address or a text from the page, depending on the airline: MU
    // uses addresses for both, HO uses texts for both.
    TDesignValue LoginUrl, LoginedUrl, LoginedData, LogoutedData, PnrUrl;
};

// The order of the rows is the order of the resulting sections. One row too many does not compile,
// but a missing one would be filled with null pointers without an error, so the table and
// kAirlineCount have to change together.
const TAirlineDesign kDesigns[kAirlineCount] = {
    {"MU", "东航", false, "iUserLogin", "iPasswd", "", "", "", "pnrno", 47, 48, Addr("/muair/MainUI/"),
     Addr("/muair/MainUI/index.jsp"), Addr("/muair/MainUI/userMenu.jsp"), Addr("/muair/login/login.html"),
     Addr("/muair/Pnr2DB/pnr2dbIndex.jsp")},
    {"CZ", "南航", false, "userid", "passwd", "", "", "", "PNR", 45, 46, Addr("/ECS/login.jsp"),
     Addr("/ECS/modules/frame/index.jsp"), Addr("/ECS/modules/frame/index.jsp"), Addr("/ECS/login.jsp"),
     Addr("/ECS/modules/order/importPNR.jsp?isInternational=N")},
    {"CA", "国航", false, "memid", "password", "", "", "", "pnrno", 43, 44,
     Addr("/caair/caair/agent/index.jsp"), Addr("/caair/caair/agent/booktkt/rtpnr.jsp"), Text("PNR"),
     Text("/caair/asp/web/caair/images/agent/logonbutton.gif"), Addr("/caair/caair/agent/booktkt/rtpnr.jsp")},
    {"HU", "海航", false, "userid", "password", "", "", "", "pnr", 63, 64, Addr("/huet/login.html"),
     Addr("/huet/b2bindex.do"), Text("PNR入库"), Addr("/huet/logout.do"), Addr("/huet/b2b/pnrdb/input.jsp")},
    {"ZH", "深航", false, "userName", "userPass", "", "", "", "pnrcode", 49, 50, Addr("/"),
     Addr("/module/b2a/jsp/main.jsp"), Addr("/bulletin/manager.do?operate=selectBulletinPL&fromType=b2a"),
     Addr("/outuser/outuserMng.do?operate=loginOut"), Addr("/b2a/PnrImportCtrl.do?operate=show")},
    {"FM", "上航", true, "txtUserName", "txtPassword", "imgbtnLogin", "", "", "txtPNR", 51, 52,
     Addr("/EBusiness/ALogin.aspx"), Addr("/EBusiness/APnr.aspx"), Addr("/EBusiness/AQueryFlight.aspx"),
     Text("images/btn_login.gif"), Addr("/EBusiness/APnr.aspx")},
    {"KN", "联合", true, "username", "password", "", "0", "routine", "pnr", 53, 54,
     Addr("/knair/QTktInfo.screen"), Addr("/knair/pnrdb_input.do"), Addr("/knair/QTktrelogin.do"),
     Text("button_denglu.gif"), Addr("/knair/pnrdb_input.do")},
    {"SC", "山东", false, "textuser", "textpass", "", "", "", "pnr", 55, 56, Addr("/scetb2b/"),
     Addr("/scetb2b/Login.do"), Text("PNR入库"), Text("代理人登录"), Addr("/scetb2b/b2b/pnrdb/input.jsp")},
    {"3U", "四川", false, "iUserLogin", "iPasswd", "", "", "", "pnrno", 57, 58,
     Addr("/3uair/login/index.html"), Addr("/3uair/MainUI/new/index.jsp"), Text("前台菜单"), Text("验 证 码"),
     Addr("/3uair/pnr2db/pnr2dbindex.jsp")},
    {"HO", "吉祥", false, "username", "password", "", "0", "routine", "pnr", 59, 60,
     Addr("/hoair/b2clogin.do"), Addr("/hoair/loginsucc.do"), Text("电子票号"),
     Text("/hoair/images/button_login02.gif"), Addr("/hoair/pnrdb_input.do")},
    {"PN", "西部", false, "userName", "password", "", "", "", "pnrno", 61, 62, Https("/login.action"),
     Text(""), Text("PNR"), Utf8("验证码"), Addr("/frontend/pnrin/index.action")},
};

// The shop hosts are installation values; these placeholders name each airline's host by its code.
QByteArray Resolve(const TDesignValue& v, const QByteArray& code) {
    // The codes are upper case in the table and lower case in the host: "CZ" with the path
    // "/ECS/login.jsp" gives http, a host that begins with "cz." and then that path unchanged.
    const QByteArray host = code.toLower() + ".airline.example";
    switch (v.Type) {
        case TDesignValue::Address:
            return "http://" + host + v.Value;
        case TDesignValue::SecureAddress:
            return "https://" + host + v.Value;
        case TDesignValue::Text:
            return Utf8ToGbk(v.Value);
        case TDesignValue::Utf8Text:
            return v.Value;
    }
    // Each of the four kinds returns above; this line only gives the function a result for a value
    // outside the enum.
    return {};
}

}  // namespace

// Builds a new array on each call, so a caller may change its copy without touching the defaults.
std::array<TAirlineWebSettings, kAirlineCount> DefaultAirlineWebSettings() {
    std::array<TAirlineWebSettings, kAirlineCount> airlines;
    for (int i = 0; i < kAirlineCount; ++i) {
        const TAirlineDesign& d = kDesigns[i];
        TAirlineWebSettings& a = airlines[i];
        // The prefix and the code make the section name, so changing a code in the table also
        // changes the section and the shop host.
        a.Section = QByteArray("AIRLINE_") + d.Code;
        a.AIRLINE_NAME = Utf8ToGbk(d.Name);
        a.AIRLINE_AUTOLOGIN = d.AutoLogin;
        a.AIRLINE_LOGIN_ID_ELEMENT = d.IdElement;
        a.AIRLINE_LOGIN_PASSWD_ELEMENT = d.PasswdElement;
        a.AIRLINE_LOGIN_SUBMIT_ELEMENT = d.SubmitElement;
        a.AIRLINE_LOGIN_OTHER = d.Other;
        a.AIRLINE_LOGIN_OTHER_ELEMENT = d.OtherElement;
        // d.Code also goes into Resolve, which needs it for the host; for the text kinds it has no
        // effect.
        a.AIRLINE_LOGINURL = Resolve(d.LoginUrl, d.Code);
        a.AIRLINE_LOGINED_URL = Resolve(d.LoginedUrl, d.Code);
        a.AIRLINE_LOGINED_DATA = Resolve(d.LoginedData, d.Code);
        a.AIRLINE_LOGOUTED_DATA = Resolve(d.LogoutedData, d.Code);
        a.AIRLINE_PNRURL = Resolve(d.PnrUrl, d.Code);
        a.AIRLINE_PNR_ELEMENT = d.PnrElement;
        a.LoggedInImage = d.LoggedInImage;
        a.LoggedOutImage = d.LoggedOutImage;
    }
    return airlines;
}
