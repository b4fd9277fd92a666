#pragma once

#include "console/session/Relay.h"
#include "console/session/RelayPost.h"
#include "console/session/SessionRequests.h"
#include "console/session/SessionState.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <functional>
#include <optional>

class IBrowserNavigator;
class IConsoleSink;
class TLog;
class TMultipartForm;

// The agent's session with the agency server, one per sign-in. Its parts work on the state they share
// (TSessionState); the session forwards each operation to the part that does it.
class TClientSession : public TSessionState {
public:
    // Resolves the host once and sets up the HTTP client from the proxy and TLS settings; https on the
    // ports 443 and 8443. console and log belong to the caller and may be null.
    TClientSession(const QByteArray& host, int port, IConsoleSink* console, TLog* log,
                   const QByteArray& clientVersion);
    virtual ~TClientSession();
    TClientSession(const TClientSession&) = delete;
    TClientSession& operator=(const TClientSession&) = delete;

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
    // One relay POST, and a command as its form value (RelayPost.h).
    bool PostForm(const QByteArray& address, const QList<QByteArray>& fields, QByteArray& reply) {
        return PostRelayForm(*this, address, fields, reply);
    }
    static QByteArray EncodeCommand(const QByteArray& text) { return EncodeRelayCommand(text); }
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

private:
    void OpenPage(IBrowserNavigator* browser, const QByteArray& path);

    TSessionRequests requests;
    TRelay relay;
};
