#include "console/callerid/CallerHttpListener.h"

#include "console/base/Gbk.h"
#include "console/callerid/CallerNotice.h"
#include "console/callerid/LocalHttpServer.h"

#include <QMetaObject>
#include <QThread>

#include <exception>
#include <mutex>

namespace {

constexpr char kTextGbk[] = "text/plain; charset=GBK";
constexpr char kText[] = "text/plain";

bool SameIgnoringCase(const QByteArray& a, const char* b) {
    return a.compare(QByteArray(b), Qt::CaseInsensitive) == 0;
}

TLocalHttpServer::TAnswer Refusal(int status) {
    return {{status, kText, {}}, true};
}

}  // namespace

struct TCallerHttpListener::TShared {
    std::mutex lock;
    TLocalHttpServer* server = nullptr;  // on the listener's thread; cleared when a run stops
    int run = 0;                         // a request of an earlier run is not handled by a later one
};

TCallerHttpListener::TCallerHttpListener(QObject* parent)
    : QObject(parent), shared(std::make_shared<TShared>()) {}

TCallerHttpListener::~TCallerHttpListener() {
    Stop();
}

bool TCallerHttpListener::Start(const QByteArray& address, int port, QString& error) {
    Stop();
    int run = 0;
    {
        std::lock_guard guard(shared->lock);
        run = ++shared->run;
    }
    const QByteArray callerIdReply = Utf8ToGbk("来电号码：");
    auto* server = new TLocalHttpServer;
    // Runs on the listener's thread: the request is read there, the work is handed to the owning thread.
    server->Request = [this, state = shared, run, callerIdReply](quint64 id, const THttpRequest& request) {
        if (request.Method != "GET" && request.Method != "HEAD") return Refusal(405);
        const bool userInfo = SameIgnoringCase(request.Path, "/userinfo");
        const bool callerId = SameIgnoringCase(request.Path, "/CALLERID");
        if (!userInfo && !callerId) return TLocalHttpServer::TAnswer{{200, kTextGbk, {}}, true};
        const QByteArray number = request.Parameter(userInfo ? "tel" : "TeleCode");
        if (number.size() > kMaxCallerNumberLength) return Refusal(400);
        const TLocalHttpServer::TReply handled{200, kTextGbk,
                                               userInfo ? QByteArray("OK") : callerIdReply + number};

        QMetaObject::invokeMethod(
            this,
            [this, state, run, id, number, userInfo, handled] {
                {
                    std::lock_guard guard(state->lock);
                    if (!state->server || state->run != run) return;
                }
                const TDone done = [state, run, id, handled](bool taken) {
                    std::lock_guard guard(state->lock);
                    TLocalHttpServer* server = state->server;
                    if (!server || state->run != run) return;
                    const TLocalHttpServer::TReply reply =
                        taken ? handled : TLocalHttpServer::TReply{503, kText, {}};
                    QMetaObject::invokeMethod(
                        server, [server, id, reply] { server->Reply(id, reply); }, Qt::QueuedConnection);
                };
                const THandler& handler = userInfo ? UserInfo : CallerId;
                try {
                    if (handler) {
                        handler(number, done);
                        return;
                    }
                } catch (const std::exception&) {
                    // The request is answered all the same; the handler has logged what it could.
                }
                done(true);
            },
            Qt::QueuedConnection);
        // Sent if the handler has not finished within the server's wait, or when the listener stops.
        return TLocalHttpServer::TAnswer{handled, false};
    };

    thread = new QThread;
    thread->setObjectName("caller-id http");
    thread->start();
    server->moveToThread(thread);
    bool listening = false;
    QString reason;
    QMetaObject::invokeMethod(
        server, [&] { listening = server->Listen(address, port, reason); }, Qt::BlockingQueuedConnection);
    if (!listening) {
        error = QStringLiteral("cannot listen on %1:%2: %3")
                    .arg(QString::fromLatin1(address))
                    .arg(port)
                    .arg(reason);
        server->deleteLater();
        Stop();
        return false;
    }
    boundPort = server->Port();
    std::lock_guard guard(shared->lock);
    shared->server = server;
    return true;
}

void TCallerHttpListener::Stop() {
    TLocalHttpServer* server = nullptr;
    {
        std::lock_guard guard(shared->lock);
        server = shared->server;
        shared->server = nullptr;
    }
    if (server) server->deleteLater();
    if (thread) {
        // The thread ends once it has freed the server, which only closes sockets: no client is waited for.
        thread->quit();
        thread->wait();
        delete thread;
        thread = nullptr;
    }
    boundPort = 0;
}
