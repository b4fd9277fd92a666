#pragma once

#include "console/session/Relay.h"
#include "console/session/SessionRequests.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class IBrowserNavigator;
class ICheckCodePrompt;
class IConsoleSink;
struct TAVRESULT;
class TCmdHistory;
class TConsoleRenderer;
class THttpClient;
class TLog;
class TMultipartForm;
class TSDList;
class TStrHashTable;

// The agent's session with the agency server, one per sign-in. It holds the state that its parts share
// (identity, HTTP client, console, booking work) and forwards each operation to the class that does it.
class TClientSession {
public:
    // Resolves the host once and sets up the HTTP client from the proxy and TLS settings; https on the
    // ports 443 and 8443. console and log belong to the caller and may be null.
    TClientSession(const QByteArray& host, int port, IConsoleSink* console, TLog* log,
                   const QByteArray& clientVersion);
    virtual ~TClientSession();
    TClientSession(const TClientSession&) = delete;
    TClientSession& operator=(const TClientSession&) = delete;

    // Scheme + host name + ":" + port + "/": the start of every server address of the session.
    QByteArray BaseUrl() const;

    // Server operations (failures are caught, logged and shown as each one says).
    bool Login(const QByteArray& user, const QByteArray& password, QByteArray& message) {
        return requests.Login(user, password, message);
    }
    void GetLoginNews(QByteArray& text) { requests.GetLoginNews(text); }
    std::optional<QList<QByteArray>> GetPidOffices() { return requests.GetPidOffices(); }
    bool GetPersonInfo(const QByteArray& mobile, TPersonInfo& info) {
        return requests.GetPersonInfo(mobile, info);
    }
    void PnrWinOperate(const QByteArray& orderId, QByteArray& reply) {
        requests.PnrWinOperate(orderId, reply);
    }
    void PnrWinSetAmount(const QByteArray& orderId, const QByteArray& pnr, const QByteArray& amount,
                         QByteArray& reply) {
        requests.PnrWinSetAmount(orderId, pnr, amount, reply);
    }
    void PnrWinSetRemit(const QByteArray& orderId, const QByteArray& pnr, const QByteArray& drawResult,
                        const QByteArray& description, QByteArray& reply) {
        requests.PnrWinSetRemit(orderId, pnr, drawResult, description, reply);
    }
    void VoucherCommand(int form, const QByteArray& value, const QByteArray& language, QByteArray& reply) {
        requests.VoucherCommand(form, value, language, reply);
    }
    // Throws THttpError: the caller reports the failure.
    void UploadIDCard(const TMultipartForm& form, QByteArray& reply) { requests.UploadIDCard(form, reply); }

    // The command relay: one console command of a relay kind to the server, the reply back.
    void RelayCommand(const QByteArray& command, uint16_t kind, int32_t page, QByteArray& reply) {
        relay.RelayCommand(command, kind, page, reply);
    }
    bool PostForm(const QByteArray& address, const QList<QByteArray>& fields, QByteArray& reply) {
        return relay.PostForm(address, fields, reply);
    }
    static QByteArray EncodeCommand(const QByteArray& text) { return TRelay::EncodeCommand(text); }
    // True while a relay runs. Its check-code wait runs the event loop, so sign-out, closing the main
    // window and a second command can come up meanwhile: they must not run then (a second relay does
    // nothing). RunWhenIdle runs an action now, or once the running relay has returned and its caller is
    // done with the reply.
    bool IsBusy() const { return relay.IsBusy(); }
    void RunWhenIdle(std::function<void()> action) { relay.RunWhenIdle(std::move(action)); }

    // Hands the session cookie to a browser's cookie store.
    void SetBrowserSession(IBrowserNavigator* browser);
    // Page navigations; without a browser nothing happens.
    void OpenMainPage(IBrowserNavigator* browser);
    void OpenBookingPage(IBrowserNavigator* browser);
    void OpenRemitterPage(IBrowserNavigator* browser);
    void OpenDeliveryPage(IBrowserNavigator* browser);
    void OpenDifferPage(IBrowserNavigator* browser);
    void OpenCarPage(IBrowserNavigator* browser);
    void OpenB2CPage(IBrowserNavigator* browser);
    void OpenTravelPage(IBrowserNavigator* browser);
    void OpenCarOrderPage(IBrowserNavigator* browser, const QByteArray& driverName);

    // Console operations, done by the session's renderer.
    QByteArray ShowReply(const QByteArray& text, bool wrap, int style, bool promptAfter, bool caretToEnd);
    QByteArray ShowSystemMessage(const QByteArray& text);
    QByteArray AddTermText(const QByteArray& text, int style);
    void CaretToEnd();
    bool CaretAtEnd() const;
    void ClearScreen();

    QByteArray Scheme;  // "http://" or "https://"
    QByteArray ClientVersion;
    QByteArray HostAddress;  // dotted IPv4 address, resolved once; empty when the host did not resolve
    int32_t Port = 0;
    QByteArray UserName;
    QByteArray Password;
    QByteArray SessionId;
    QByteArray TimeStamp;  // local time of the last login, "MMddhhmmsszzz"
    std::unique_ptr<THttpClient> Http;
    IConsoleSink* Console;
    uint8_t AvMode = 0;
    uint8_t PidLock = 0;
    TLog* Log;
    int32_t PidLockId = -1;
    std::unique_ptr<TCmdHistory> CommandHistory;
    QByteArray LastPagingCommand;
    uint16_t LastPagingKind = 0;
    int32_t PageNo = 0;
    QByteArray PnrCode;
    QByteArray MemberId;
    QByteArray DeliveryAddress;
    QByteArray BzNote;
    QByteArray CompanyId;
    QByteArray LastCustomerList;
    std::unique_ptr<TAVRESULT> AvResult;  // none before the first availability reply
    std::unique_ptr<TSDList> WorkingPnr;
    std::unique_ptr<TSDList> SavedPnr;  // none until the first retrieval
    std::unique_ptr<TStrHashTable> LinkHints;

    QByteArray HostName;  // the host as given: addresses carry it, TLS checks it
    std::unique_ptr<TConsoleRenderer> Renderer;
    ICheckCodePrompt* CheckCodePrompt;  // not owned; the default prompt when the session was created
    // Tells the main window that the console lock changed or a command went out while locked (which
    // restarts its count-down). May be empty.
    std::function<void()> UpdateLockStatus;

private:
    void OpenPage(IBrowserNavigator* browser, const QByteArray& path);

    TSessionRequests requests;
    TRelay relay;
};
