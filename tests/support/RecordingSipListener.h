/*
 * Turns SIP user agent events into text lines in the order they arrive, so a test can compare a
 * whole call flow with a list of expected lines. Events without arguments are recorded as a bare
 * name; the others join name and arguments with "|", numbers in decimal. Line and Response build
 * the two shapes that recur, and the remaining callbacks build their own.
 */
#pragma once

#include "phone/SipUserAgent.h"

#include <QByteArrayList>

// Every event the listener hears, as one line of its name and arguments.
class TRecordingSipListener : public SipUserAgentListener {
public:
    // Grows with every callback and is not emptied here; a test that looks at one phase has to
    // clear it or remember its size.
    QByteArrayList Heard;

    void TryingToRegister() override { Heard << "TryingToRegister"; }
    void SuccessToRegister() override { Heard << "SuccessToRegister"; }
    void FailToRegister() override { Heard << "FailToRegister"; }
    void TryingToUnRegister() override { Heard << "TryingToUnRegister"; }
    void SuccessToUnRegister() override { Heard << "SuccessToUnRegister"; }
    void FailToUnRegister() override { Heard << "FailToUnRegister"; }
    void Connecting(int line) override { Line("Connecting", line); }
    void FailToConnect(int line) override { Line("FailToConnect", line); }
    void CallTransferAccepted(int line) override { Line("CallTransferAccepted", line); }
    void ProvisionalResponse(int line, int code, const QByteArray& reason) override {
        Response("ProvisionalResponse", line, code, reason);
    }
    void RedirectionResponse(int line, int code, const QByteArray& reason) override {
        Response("RedirectionResponse", line, code, reason);
    }
    void RequestFailureResponse(int line, int code, const QByteArray& reason) override {
        Response("RequestFailureResponse", line, code, reason);
    }
    void ServerFailureResponse(int line, int code, const QByteArray& reason) override {
        Response("ServerFailureResponse", line, code, reason);
    }
    void GeneralFailureResponse(int line, int code, const QByteArray& reason) override {
        Response("GeneralFailureResponse", line, code, reason);
    }
    void IncomingCall(const QByteArray& callId, const QByteArray& displayName, const QByteArray& userName,
                      const QByteArray& from, const QByteArray& to) override {
        // An empty field keeps its place as "||", so the fields after it do not shift.
        Heard << "IncomingCall|" + callId + "|" + displayName + "|" + userName + "|" + from + "|" + to;
    }
    // The recorded name is shorter than the method's: expect "RingingStart|" and the call id.
    void IncomingCallRingingStart(const QByteArray& callId) override { Heard << "RingingStart|" + callId; }
    void IncomingCallRingingStop(const QByteArray& callId) override { Heard << "RingingStop|" + callId; }
    void SuccessToConnect(int line, const QByteArray& remoteAddress, int remotePort) override {
        Heard << "SuccessToConnect|" + QByteArray::number(line) + "|" + remoteAddress + "|" +
                     QByteArray::number(remotePort);
    }
    void DisconnectCall(int line) override { Line("DisconnectCall", line); }
    void DTMFDigit(int line, const QByteArray& digit) override {
        Heard << "DTMFDigit|" + QByteArray::number(line) + "|" + digit;
    }
    void AgentFailed(const QByteArray& reason) override { Heard << "AgentFailed|" + reason; }

private:
    // The QByteArray around name makes + join bytes; two plain C strings cannot be added.
    void Line(const char* name, int line) { Heard << QByteArray(name) + "|" + QByteArray::number(line); }
    void Response(const char* name, int line, int code, const QByteArray& reason) {
        Heard << QByteArray(name) + "|" + QByteArray::number(line) + "|" + QByteArray::number(code) + "|" +
                     reason;
    }
};
