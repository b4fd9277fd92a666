/*
 * Leads an embedded browser to the agency server's pages within the agent's session. The page
 * methods go through OpenPage, which puts the base URL before a path from the settings.
 * SetBrowserSession hands over the session id as a cookie, so call it before opening a page that
 * needs the signed-in session.
 */
#include "console/session/ClientSession.h"

#include "console/base/Gbk.h"
#include "console/base/TextUtil.h"
#include "console/session/BrowserNavigator.h"
#include "console/settings/GlobalSetting.h"

// The base is built before the parts and destroyed after them, so the state handed to them
// outlives both.
TClientSession::TClientSession(const QByteArray& host, int port, IConsoleSink* console, TLog* log,
                               const QByteArray& clientVersion)
    : TSessionState(host, port, console, log, clientVersion), requests(*this), relay(*this) {}

TClientSession::~TClientSession() = default;

void TClientSession::SetBrowserSession(IBrowserNavigator* browser) {
    if (browser) browser->SetCookie(BaseUrl(), "PHPSESSID", SessionId);
}

void TClientSession::OpenPage(IBrowserNavigator* browser, const QByteArray& path) {
    if (browser) browser->Navigate(BaseUrl() + path);
}

void TClientSession::OpenMainPage(IBrowserNavigator* browser) {
    OpenPage(browser, Setting.URL_MAIN);
}
void TClientSession::OpenBookingPage(IBrowserNavigator* browser) {
    OpenPage(browser, Setting.URL_BOOKING);
}
void TClientSession::OpenRemitterPage(IBrowserNavigator* browser) {
    OpenPage(browser, Setting.URL_REMITTER);
}
void TClientSession::OpenDeliveryPage(IBrowserNavigator* browser) {
    OpenPage(browser, Setting.URL_DELIVERY);
}
void TClientSession::OpenDifferPage(IBrowserNavigator* browser) {
    OpenPage(browser, Setting.URL_DIFFER);
}
void TClientSession::OpenCarPage(IBrowserNavigator* browser) {
    OpenPage(browser, Setting.URL_CAR);
}
void TClientSession::OpenB2CPage(IBrowserNavigator* browser) {
    OpenPage(browser, Setting.URL_B2C);
}
void TClientSession::OpenTravelPage(IBrowserNavigator* browser) {
    OpenPage(browser, Setting.URL_TRAVEL);
}

void TClientSession::OpenCarOrderPage(IBrowserNavigator* browser, const QByteArray& driverName) {
    // The setting must already hold a "?", as the name is appended with "&". The name is encoded
    // from UTF-8, not GBK: D5 C5 goes out as the escapes of E5 BC A0.
    OpenPage(browser, Setting.URL_CARORDER + "&drivername_q=" + URLEncode(GbkToUtf8(driverName)));
}
