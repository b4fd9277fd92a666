#pragma once

#include <QByteArray>
#include <QObject>

#include <functional>
#include <memory>
#include <thread>

namespace httplib {
class Server;
}

// The local HTTP listener of the call-centre program: "/userinfo?tel=" asks for the customer notice,
// "/CALLERID?TeleCode=" for the customer page (paths and names ignoring case). Requests are read on the
// listener's own threads; the handlers run on the thread that owns the listener, and the reply is sent
// once they are done (or after a bounded wait).
class TCallerHttpListener : public QObject {
    Q_OBJECT
public:
    // The handler reports completion through done(); it may call it later, from the owning thread.
    using THandler = std::function<void(const QByteArray& number, std::function<void()> done)>;

    explicit TCallerHttpListener(QObject* parent = nullptr);
    ~TCallerHttpListener() override;

    // Binds and starts listening; false with the reason in error when the address or port cannot be taken.
    bool Start(const QByteArray& address, int port, QString& error);
    // Stops listening and answers the requests still waiting; their handlers are no longer called.
    void Stop();
    // The port actually bound (for a port of 0).
    int Port() const { return boundPort; }

    THandler UserInfo;
    THandler CallerId;

    // How long a request waits for its handler before it is answered anyway.
    static constexpr int kHandlerWaitSeconds = 90;

private:
    struct TShared;
    std::shared_ptr<TShared> shared;
    std::unique_ptr<httplib::Server> server;
    std::thread serverThread;
    int boundPort = 0;
};
