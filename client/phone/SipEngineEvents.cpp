/*
 * Turns listener calls into messages and messages back into listener calls. On the engine's side
 * SipEventWriter flattens an event into tag, name and arguments and passes the list to its send
 * function. On the desk's side Deliver looks the name up in a table, and the handler found there
 * checks the arguments before it calls the listener. The two halves are tied only by the event
 * names and the order of the arguments, so a change to one needs the same change in the other.
 */
#include "phone/SipEngineEvents.h"

#include "phone/SipEngineWire.h"

#include <map>

namespace {

using Listener = SipUserAgentListener;
using Handler = std::function<bool(const QByteArrayList& arguments, Listener& listener)>;

// Builds a handler around a pointer to a listener method. The call goes through the base class
// reference, so virtual dispatch reaches the override of whichever listener Deliver was given. A
// surplus argument refuses the message before the call.
Handler NoArguments(void (Listener::*event)()) {
    return [event](const QByteArrayList& a, Listener& l) {
        if (!a.isEmpty()) return false;
        (l.*event)();
        return true;
    };
}

Handler LineArgument(void (Listener::*event)(int)) {
    return [event](const QByteArrayList& a, Listener& l) {
        int line = 0;
        // The count is tested first, so a[0] exists when it is parsed.
        if (a.size() != 1 || !SipEngineWire::ToInt(a[0], line)) return false;
        (l.*event)(line);
        return true;
    };
}

Handler CallIdArgument(void (Listener::*event)(const QByteArray&)) {
    return [event](const QByteArrayList& a, Listener& l) {
        if (a.size() != 1) return false;
        (l.*event)(a[0]);
        return true;
    };
}

// Both numbers are parsed before the listener is called, so it never gets a half-read event. For
// example "event", "ProvisionalResponse", "2", "180", "Ringing" becomes ProvisionalResponse(2,
// 180, "Ringing").
Handler Response(void (Listener::*event)(int, int, const QByteArray&)) {
    return [event](const QByteArrayList& a, Listener& l) {
        int line = 0, code = 0;
        if (a.size() != 3 || !SipEngineWire::ToInt(a[0], line) || !SipEngineWire::ToInt(a[1], code))
            return false;
        (l.*event)(line, code, a[2]);
        return true;
    };
}

// The table is built at the first call and only read afterwards. Names match byte for byte,
// including case. AgentFailed has no entry, so a message with that name is refused.
const std::map<QByteArray, Handler>& Handlers() {
    static const std::map<QByteArray, Handler> handlers = {
        {"TryingToRegister", NoArguments(&Listener::TryingToRegister)},
        {"SuccessToRegister", NoArguments(&Listener::SuccessToRegister)},
        {"FailToRegister", NoArguments(&Listener::FailToRegister)},
        {"TryingToUnRegister", NoArguments(&Listener::TryingToUnRegister)},
        {"SuccessToUnRegister", NoArguments(&Listener::SuccessToUnRegister)},
        {"FailToUnRegister", NoArguments(&Listener::FailToUnRegister)},
        {"Connecting", LineArgument(&Listener::Connecting)},
        {"FailToConnect", LineArgument(&Listener::FailToConnect)},
        {"CallTransferAccepted", LineArgument(&Listener::CallTransferAccepted)},
        {"DisconnectCall", LineArgument(&Listener::DisconnectCall)},
        {"ProvisionalResponse", Response(&Listener::ProvisionalResponse)},
        {"RedirectionResponse", Response(&Listener::RedirectionResponse)},
        {"RequestFailureResponse", Response(&Listener::RequestFailureResponse)},
        {"ServerFailureResponse", Response(&Listener::ServerFailureResponse)},
        {"GeneralFailureResponse", Response(&Listener::GeneralFailureResponse)},
        {"IncomingCallRingingStart", CallIdArgument(&Listener::IncomingCallRingingStart)},
        {"IncomingCallRingingStop", CallIdArgument(&Listener::IncomingCallRingingStop)},
        {"IncomingCall",
         [](const QByteArrayList& a, Listener& l) {
             // The five fields are plain bytes, so their number is the only thing to check; an
             // empty one is passed on as it is.
             if (a.size() != 5) return false;
             l.IncomingCall(a[0], a[1], a[2], a[3], a[4]);
             return true;
         }},
        {"SuccessToConnect",
         [](const QByteArrayList& a, Listener& l) {
             int line = 0, port = 0;
             // The port is the third argument; the address between the two numbers stays as bytes.
             if (a.size() != 3 || !SipEngineWire::ToInt(a[0], line) || !SipEngineWire::ToInt(a[2], port))
                 return false;
             l.SuccessToConnect(line, a[1], port);
             return true;
         }},
        {"DTMFDigit",
         [](const QByteArrayList& a, Listener& l) {
             int line = 0;
             // Only the line must be a number. The digit is handed on as bytes, so a key such as
             // "*" passes too.
             if (a.size() != 2 || !SipEngineWire::ToInt(a[0], line)) return false;
             l.DTMFDigit(line, a[1]);
             return true;
         }},
    };
    return handlers;
}

QByteArray Number(int value) {
    return SipEngineWire::Number(value);
}

}  // namespace

bool SipEngineEvents::Deliver(const QByteArrayList& message, SipUserAgentListener& listener) {
    // The size test comes first because the tag and the name are read by index; a message with
    // another tag is left to the caller.
    if (message.size() < 2 || message[0] != kTag) return false;
    const auto found = Handlers().find(message[1]);
    if (found == Handlers().end()) return false;
    // Tag and name are cut off, so handlers count from 0. A message of just those two gives an
    // empty list, which is what NoArguments expects.
    return found->second(message.mid(2), listener);
}

void SipEventWriter::Send(const char* name, const QByteArrayList& arguments) {
    // Without a send function the event is dropped, as calling an empty std::function would throw.
    // The name must equal a key of the table in Handlers, or Deliver refuses the message.
    if (send) send(QByteArrayList{SipEngineEvents::kTag, name} + arguments);
}

void SipEventWriter::TryingToRegister() {
    Send("TryingToRegister");
}

void SipEventWriter::SuccessToRegister() {
    Send("SuccessToRegister");
}

void SipEventWriter::FailToRegister() {
    Send("FailToRegister");
}

void SipEventWriter::TryingToUnRegister() {
    Send("TryingToUnRegister");
}

void SipEventWriter::SuccessToUnRegister() {
    Send("SuccessToUnRegister");
}

void SipEventWriter::FailToUnRegister() {
    Send("FailToUnRegister");
}

void SipEventWriter::Connecting(int line) {
    Send("Connecting", {Number(line)});
}

void SipEventWriter::FailToConnect(int line) {
    Send("FailToConnect", {Number(line)});
}

void SipEventWriter::CallTransferAccepted(int line) {
    Send("CallTransferAccepted", {Number(line)});
}

void SipEventWriter::ProvisionalResponse(int line, int code, const QByteArray& reason) {
    // This order is the one Response reads: line, code, reason.
    Send("ProvisionalResponse", {Number(line), Number(code), reason});
}

void SipEventWriter::RedirectionResponse(int line, int code, const QByteArray& reason) {
    Send("RedirectionResponse", {Number(line), Number(code), reason});
}

void SipEventWriter::RequestFailureResponse(int line, int code, const QByteArray& reason) {
    Send("RequestFailureResponse", {Number(line), Number(code), reason});
}

void SipEventWriter::ServerFailureResponse(int line, int code, const QByteArray& reason) {
    Send("ServerFailureResponse", {Number(line), Number(code), reason});
}

void SipEventWriter::GeneralFailureResponse(int line, int code, const QByteArray& reason) {
    Send("GeneralFailureResponse", {Number(line), Number(code), reason});
}

void SipEventWriter::IncomingCall(const QByteArray& callId, const QByteArray& displayName,
                                  const QByteArray& userName, const QByteArray& from, const QByteArray& to) {
    // All five are bytes, so Deliver could not notice two that were swapped; the order here must
    // stay that of the listener's parameters.
    Send("IncomingCall", {callId, displayName, userName, from, to});
}

void SipEventWriter::IncomingCallRingingStart(const QByteArray& callId) {
    Send("IncomingCallRingingStart", {callId});
}

void SipEventWriter::IncomingCallRingingStop(const QByteArray& callId) {
    Send("IncomingCallRingingStop", {callId});
}

void SipEventWriter::SuccessToConnect(int line, const QByteArray& remoteAddress, int remotePort) {
    Send("SuccessToConnect", {Number(line), remoteAddress, Number(remotePort)});
}

void SipEventWriter::DisconnectCall(int line) {
    Send("DisconnectCall", {Number(line)});
}

void SipEventWriter::DTMFDigit(int line, const QByteArray& digit) {
    Send("DTMFDigit", {Number(line), digit});
}
