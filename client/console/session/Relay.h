#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <functional>
#include <vector>

class TSessionState;

// The command relay: sends a console command of a relay kind to the agency server (or the local
// command-sharing service), applies what the kind does to the session's booking state, and answers the
// server's check-code requests. Works on the state of its session.
class TRelay {
public:
    explicit TRelay(TSessionState& session) : session(session) {}

    // reply := the server's answer (empty when the kind sends nothing or the POST fails). Left unchanged
    // when the relay ends early: the working PNR cannot be put into a request, the check-code picture
    // cannot be shown, or another relay is still running (its check-code wait runs the event loop).
    void RelayCommand(const QByteArray& command, uint16_t kind, int32_t page, QByteArray& reply);

    // True while a relay runs, check-code wait included.
    bool IsBusy() const { return busy; }
    // Runs action now when no relay runs; otherwise posts it to the event loop once the relay has returned,
    // so it runs after the caller has finished with the reply.
    void RunWhenIdle(std::function<void()> action);

    // One row of the kinds table: path, fields, framing and effect of a relay kind.
    struct TKind;

private:
    struct TRequest {
        QByteArray Address;
        QList<QByteArray> Fields;
    };
    enum class TBuild { Send, SendNothing, Abort };

    TBuild BuildRequest(const QByteArray& command, const TKind& entry, int32_t page, TRequest& request);
    // The command text as the kind frames it; false when the working PNR's relay text cannot be built.
    bool FrameCommand(const QByteArray& command, const TKind& entry, QByteArray& text);
    bool WorkingPnrText(bool detailed, QByteArray& text);
    void AfterReply(const TKind& entry, const QByteArray& reply);
    void ClearWorkingPnr();
    void ClearCustomer();
    void LeaveBusy();

    TSessionState& session;
    bool busy = false;
    std::vector<std::function<void()>> whenIdle;
};
