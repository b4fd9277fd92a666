#pragma once

#include "phone/SipUserAgent.h"

#include <QByteArray>
#include <QByteArrayList>

#include <functional>

// The user agent's events as messages between the engine's process and the desk: "event", the event's name,
// then its arguments.
namespace SipEngineEvents {

constexpr const char* kTag = "event";

// Calls the listener for an event message; false, without a call, for a message that is no event of the
// listener with its arguments.
bool Deliver(const QByteArrayList& message, SipUserAgentListener& listener);

}  // namespace SipEngineEvents

// Listens to the engine's agent and hands each event on as a message.
class SipEventWriter : public SipUserAgentListener {
public:
    explicit SipEventWriter(std::function<void(const QByteArrayList&)> send) : send(std::move(send)) {}

    void TryingToRegister() override;
    void SuccessToRegister() override;
    void FailToRegister() override;
    void TryingToUnRegister() override;
    void SuccessToUnRegister() override;
    void FailToUnRegister() override;
    void Connecting(int line) override;
    void FailToConnect(int line) override;
    void CallTransferAccepted(int line) override;
    void ProvisionalResponse(int line, int code, const QByteArray& reason) override;
    void RedirectionResponse(int line, int code, const QByteArray& reason) override;
    void RequestFailureResponse(int line, int code, const QByteArray& reason) override;
    void ServerFailureResponse(int line, int code, const QByteArray& reason) override;
    void GeneralFailureResponse(int line, int code, const QByteArray& reason) override;
    void IncomingCall(const QByteArray& callId, const QByteArray& displayName, const QByteArray& userName,
                      const QByteArray& from, const QByteArray& to) override;
    void IncomingCallRingingStart(const QByteArray& callId) override;
    void IncomingCallRingingStop(const QByteArray& callId) override;
    void SuccessToConnect(int line, const QByteArray& remoteAddress, int remotePort) override;
    void DisconnectCall(int line) override;
    void DTMFDigit(int line, const QByteArray& digit) override;
    // Only the desk's side of the engine raises this one.
    void AgentFailed(const QByteArray&) override {}

private:
    void Send(const char* name, const QByteArrayList& arguments = {});

    std::function<void(const QByteArrayList&)> send;
};
