#include "app/ClientServices.h"

#include "chat/ChatClient.h"
#include "console/payment/ChinaPNR.h"
#include "console/settings/ClientVersion.h"
#include "console/terminal/QKClientCmd.h"
#include "console/ui/browser/Browser.h"
#include "phone/VoipPhone.h"

TClientServices::TClientServices() = default;

TClientServices::~TClientServices() {
    pnrWinConn.reset();
    ChatConn.reset();
    clientCmd.reset();
    CurPhone.reset();
    for (std::unique_ptr<TBrowser>* browser :
         {&BrowserUserInfo, &BrowserTemp, &BrowserTravel, &BrowserB2C, &BrowserCar, &BrowserDiffer,
          &BrowserDelivery, &BrowserRemitter, &BrowserBooking, &BrowserMain})
        browser->reset();
    ActiveBrowser = nullptr;
}

TQKClientCmd& TClientServices::NewClientCmd(const QByteArray& host, int port, IConsoleSink* console,
                                            TLog* log) {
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
