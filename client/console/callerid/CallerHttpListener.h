#pragma once

#include <QByteArray>
#include <QObject>

#include <functional>
#include <memory>

class QThread;

// The local HTTP listener of the call-centre program: "/userinfo?tel=" asks for the customer notice,
// "/CALLERID?TeleCode=" for the customer page (paths and names ignoring case). Connections are served on a
// thread of the listener's own that never waits on a client; the handlers run on the thread that owns the
// listener, and the reply is sent once they are done (or after a bounded wait).
class TCallerHttpListener : public QObject {
    Q_OBJECT
public:
    // The handler reports through done() once the request is handled; it may call it later, from the
    // owning thread. done(false) says the request was refused (the desk is too busy to take it).
    using TDone = std::function<void(bool taken)>;
    using THandler = std::function<void(const QByteArray& number, TDone done)>;

    explicit TCallerHttpListener(QObject* parent = nullptr);
    ~TCallerHttpListener() override;

    // Binds the port exclusively and starts listening; false with the reason in error when the address or
    // port cannot be taken.
    bool Start(const QByteArray& address, int port, QString& error);
    // Stops listening and answers the requests still waiting as far as their clients take the answer at
    // once; their handlers are no longer called. Never waits on a client.
    void Stop();
    // The port actually bound (for a port of 0).
    int Port() const { return boundPort; }

    THandler UserInfo;
    THandler CallerId;

private:
    struct TShared;
    std::shared_ptr<TShared> shared;
    QThread* thread = nullptr;
    int boundPort = 0;
};
