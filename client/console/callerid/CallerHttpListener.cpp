#include "CallerHttpListener.h"

#include "CallerNotice.h"
#include "Gbk.h"

#include <httplib.h>

#include <QMetaObject>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>

namespace {

constexpr char kTextGbk[] = "text/plain; charset=GBK";
constexpr size_t kMaxBody = 4096;
constexpr int kMaxKeepAlive = 20;
constexpr int kSocketTimeoutSeconds = 10;

bool SameIgnoringCase(const std::string& a, const char* b) {
    return QByteArray::fromStdString(a).compare(QByteArray(b), Qt::CaseInsensitive) == 0;
}

// The value of a query parameter whose name matches ignoring case; empty when there is none.
std::string Parameter(const httplib::Request& request, const char* name) {
    for (const auto& [key, value] : request.params)
        if (SameIgnoringCase(key, name)) return value;
    return {};
}

}  // namespace

struct TCallerHttpListener::TShared {
    std::mutex lock;
    std::condition_variable changed;
    bool stopping = false;
    int generation = 0;  // a request handed over before a restart is not handled by the new run
};

TCallerHttpListener::TCallerHttpListener(QObject* parent)
    : QObject(parent), shared(std::make_shared<TShared>()) {}

TCallerHttpListener::~TCallerHttpListener() {
    Stop();
}

bool TCallerHttpListener::Start(const QByteArray& address, int port, QString& error) {
    Stop();
    int generation = 0;
    {
        std::lock_guard guard(shared->lock);
        shared->stopping = false;
        generation = ++shared->generation;
    }
    server = std::make_unique<httplib::Server>();
    server->set_payload_max_length(kMaxBody);
    server->set_keep_alive_max_count(kMaxKeepAlive);
    server->set_read_timeout(kSocketTimeoutSeconds, 0);
    server->set_write_timeout(kSocketTimeoutSeconds, 0);

    const QByteArray callerIdReply = Utf8ToGbk("来电号码：");
    // Runs on a connection thread: the request is read here, the work is handed to the owning thread.
    const auto handle = [this, state = shared, generation, callerIdReply](const httplib::Request& request,
                                                                          httplib::Response& response) {
        const bool userInfo = SameIgnoringCase(request.path, "/userinfo");
        const bool callerId = SameIgnoringCase(request.path, "/CALLERID");
        if (!userInfo && !callerId) {
            response.set_content("", kTextGbk);
            return;
        }
        const QByteArray number =
            QByteArray::fromStdString(Parameter(request, userInfo ? "tel" : "TeleCode"));
        if (number.size() > kMaxCallerNumberLength) {
            response.status = 400;
            return;
        }
        auto done = std::make_shared<bool>(false);
        const auto finish = [state, done] {
            std::lock_guard guard(state->lock);
            *done = true;
            state->changed.notify_all();
        };
        QMetaObject::invokeMethod(
            this,
            [this, state, generation, number, userInfo, finish] {
                {
                    std::lock_guard guard(state->lock);
                    if (state->stopping || state->generation != generation) return;
                }
                const THandler& handler = userInfo ? UserInfo : CallerId;
                try {
                    if (handler) {
                        handler(number, finish);
                        return;
                    }
                } catch (const std::exception&) {
                    // The request is answered all the same; the handler has logged what it could.
                }
                finish();
            },
            Qt::QueuedConnection);
        {
            std::unique_lock guard(state->lock);
            state->changed.wait_for(guard, std::chrono::seconds(kHandlerWaitSeconds),
                                    [&] { return *done || state->stopping; });
        }
        const QByteArray body = userInfo ? QByteArray("OK") : callerIdReply + number;
        response.set_content(body.toStdString(), kTextGbk);
    };
    server->Get(".*", handle);

    const std::string host = address.toStdString();
    boundPort = port == 0 ? server->bind_to_any_port(host) : (server->bind_to_port(host, port) ? port : -1);
    if (boundPort <= 0) {
        error = QStringLiteral("cannot listen on %1:%2").arg(QString::fromLatin1(address)).arg(port);
        server.reset();
        boundPort = 0;
        return false;
    }
    serverThread = std::thread([s = server.get()] { s->listen_after_bind(); });
    return true;
}

void TCallerHttpListener::Stop() {
    {
        std::lock_guard guard(shared->lock);
        shared->stopping = true;
        shared->changed.notify_all();
    }
    if (server) server->stop();
    if (serverThread.joinable()) serverThread.join();
    server.reset();
    boundPort = 0;
}
