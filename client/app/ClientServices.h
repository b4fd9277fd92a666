#pragma once

#include <QByteArray>

#include <functional>
#include <memory>

class IConsoleSink;
class SipUserAgent;
class TBrowser;
class TChatClient;
struct TChatWindows;
class TChinaPNR;
class TLog;
class TQKClientCmd;
class TVoipPhone;
enum class TPhoneKind;

// The one owner of the service objects and of the state the windows share. The program's start-up makes
// it before any window and hands it to the main window, which frees it after its other members but before
// its child widgets (the pages go last, with the window's base class). The windows get it, or the part they
// work on, by reference. What it owns goes in the reverse order of its making: the payment-gateway client,
// the messaging client, the session, the seat's phone, then the tab browsers.
class TClientServices {
public:
    TClientServices();
    ~TClientServices();
    TClientServices(const TClientServices&) = delete;
    TClientServices& operator=(const TClientServices&) = delete;

    // The console's input: the command typed while the session was busy, run once it is idle, and the
    // typing mode (1 insert, 2 overwrite).
    QByteArray PendingCommand;
    int InsertMode = 1;
    // The agent signed the messaging client out: no automatic reconnecting until the agent signs in again.
    bool MsgManualOff = false;
    // The ten web tabs' browsers, made with the main window's pages.
    std::unique_ptr<TBrowser> BrowserMain, BrowserBooking, BrowserRemitter, BrowserDelivery, BrowserDiffer,
        BrowserCar, BrowserB2C, BrowserTravel, BrowserTemp, BrowserUserInfo;
    // The browser of the page shown: a web tab's or an airline shop tab's; null on the others.
    TBrowser* ActiveBrowser = nullptr;

    // The agency server session, null while signed out. A sign-in makes a new one in place of any left
    // from a refused sign-in; sign-out and a failed sign-in free it.
    TQKClientCmd* ClientCmd() const { return clientCmd.get(); }
    TQKClientCmd& NewClientCmd(const QByteArray& host, int port, IConsoleSink* console, TLog* log);
    void FreeClientCmd();

    // The payment-gateway client, made at sign-in; null before.
    TChinaPNR* PNRWinConn() const { return pnrWinConn.get(); }
    TChinaPNR& NewPNRWinConn(const QByteArray& host, const QByteArray& port);

    // The seat's phone, made once when the desk is first shown; null before. A SIP phone gets its user
    // agent from makeSipAgent (unset: no engine) and rings with the client folder's ring.wav.
    TVoipPhone* CurPhone() const { return curPhone.get(); }
    TVoipPhone& NewPhone(TPhoneKind kind, const std::function<std::unique_ptr<SipUserAgent>()>& makeSipAgent);

    // The messaging client of the current sign-in, made anew at each sign-in in place of the last one; empty
    // before. The messaging windows keep the slot and look the client up at each use.
    const std::unique_ptr<TChatClient>& ChatConn() const { return chatConn; }
    TChatClient& NewChatConn(const QByteArray& host, int port, TChatWindows windows);

private:
    std::unique_ptr<TVoipPhone> curPhone;
    std::unique_ptr<TChatClient> chatConn;
    std::unique_ptr<TQKClientCmd> clientCmd;
    std::unique_ptr<TChinaPNR> pnrWinConn;
};
