/*
 * Builds, replaces and frees the service objects that the windows share. Each New method empties
 * its slot before it builds the successor, so the old object's destructor has finished before the
 * new constructor runs. A returned reference is good only until that slot is next reset or
 * refilled.
 */
#include "app/ClientServices.h"

#include "chat/ChatClient.h"
#include "chat/ChatWindows.h"
#include "console/base/ClientFolder.h"
#include "console/base/Log.h"
#include "console/payment/ChinaPNR.h"
#include "console/settings/ClientVersion.h"
#include "console/terminal/QKClientCmd.h"
#include "console/ui/browser/Browser.h"
#include "phone/IAXPhone.h"
#include "phone/SIPPhone.h"
#include "phone/SipUserAgent.h"

TClientServices::TClientServices() = default;

// The order is spelled out because members would otherwise go in reverse order of declaration,
// which puts clientCmd before chatConn.
TClientServices::~TClientServices() {
    pnrWinConn.reset();
    chatConn.reset();
    clientCmd.reset();
    curPhone.reset();
    for (std::unique_ptr<TBrowser>* browser :
         {&BrowserUserInfo, &BrowserTemp, &BrowserTravel, &BrowserB2C, &BrowserCar, &BrowserDiffer,
          &BrowserDelivery, &BrowserRemitter, &BrowserBooking, &BrowserMain})
        browser->reset();
    // Not owned, and it may point at a browser freed just above.
    ActiveBrowser = nullptr;
}

TQKClientCmd& TClientServices::NewClientCmd(const QByteArray& host, int port, IConsoleSink* console,
                                            TLog* log) {
    // Assignment alone would build the new session while the old one still exists. If the
    // constructor throws, the slot is left null.
    clientCmd.reset();
    clientCmd = std::make_unique<TQKClientCmd>(host, port, console, log, QByteArray(kClientVersion));
    return *clientCmd;
}

void TClientServices::FreeClientCmd() {
    clientCmd.reset();
}

TChinaPNR& TClientServices::NewPNRWinConn(const QByteArray& host, const QByteArray& port) {
    pnrWinConn.reset();
    pnrWinConn = std::make_unique<TChinaPNR>(host, port);
    return *pnrWinConn;
}

TVoipPhone& TClientServices::NewPhone(TPhoneKind kind,
                                      const std::function<std::unique_ptr<SipUserAgent>()>& makeSipAgent) {
    curPhone.reset();
    if (kind == TPhoneKind::SIP) {
        auto sipPhone = std::make_unique<TSIPPhone>(makeSipAgent);
        sipPhone->RingFile = ClientPath("ring.wav");
        curPhone = std::move(sipPhone);
    } else {
        curPhone = std::make_unique<TIAXPhone>(
            [](const QByteArray& text) {
                // MainLog is read at each call, so lines that arrive while there is no log are
                // dropped.
                if (MainLog) MainLog->WriteLine(text);
            },
            TIAXPhone::DefaultLibraryFolders());
    }
    return *curPhone;
}

TChatClient& TClientServices::NewChatConn(const QByteArray& host, int port, TChatWindows windows) {
    chatConn.reset();
    chatConn = std::make_unique<TChatClient>(host, port, std::move(windows));
    return *chatConn;
}
