#pragma once

#include "phone/SipEngineEvents.h"
#include "phone/SipEngineWire.h"

#include <QByteArrayList>

#include <functional>

class QLocalSocket;
class SipUserAgent;

// The engine process's side of the desk's SIP user agent: runs each request of the desk on the agent and
// answers it, and sends the agent's events as they come. A request is "call", its number, the operation's
// name and its arguments; the answer is "reply", the same number, the result, the agent's last error and
// what else the operation gives (device names). A "ping" with a number is answered at once with a "pong"
// with the same number: the desk's check that the engine still answers.
class SipEngineServer {
public:
    explicit SipEngineServer(SipUserAgent& agent);
    ~SipEngineServer();
    SipEngineServer(const SipEngineServer&) = delete;
    SipEngineServer& operator=(const SipEngineServer&) = delete;

    // Serves the desk on a connected stream socket; false when the descriptor cannot be used.
    bool Open(int descriptor);
    // Called once the desk has gone or spoke something that is no request.
    std::function<void()> OnClosed;

    // The answer to one request message.
    QByteArrayList Answer(const QByteArrayList& request);

private:
    void Read();
    void Send(const QByteArrayList& message);
    void Close();

    SipUserAgent& agent;
    SipEventWriter events;
    QLocalSocket* socket = nullptr;
    SipEngineFrameReader reader;
    bool closed = false;
};
