#include "console/callerid/CallerLookup.h"

#include "console/base/TextUtil.h"
#include "console/session/HttpClient.h"

#include <QMetaObject>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace {

// Answers kept for repeats at most, whatever the window (a fast server answers many in one).
constexpr qsizetype kMaxRecent = 256;

}  // namespace

struct TCallerLookup::TWorker {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<QByteArray> queue;
    bool stopping = false;
    TCallerLookup* owner = nullptr;  // cleared when the owner goes; results are then dropped
    std::unique_ptr<THttpClient> client;
    QByteArray prefix;

    void Run() {
        for (;;) {
            QByteArray number;
            {
                std::unique_lock guard(lock);
                changed.wait(guard, [this] { return stopping || !queue.empty(); });
                if (stopping) return;
                number = std::move(queue.front());
                queue.pop_front();
            }
            TResult result;
            try {
                result.Body = client->Get(prefix + URLEncode(number)).Body;
                result.Ok = true;
            } catch (const std::exception& failure) {
                result.Error = failure.what();
                client->Disconnect();
            }
            std::lock_guard guard(lock);
            if (stopping || !owner) return;
            TCallerLookup* to = owner;
            QMetaObject::invokeMethod(
                owner, [to, number, result] { to->Answered(number, result); }, Qt::QueuedConnection);
        }
    }
};

TCallerLookup::TCallerLookup(std::unique_ptr<THttpClient> client, const QByteArray& prefix, QObject* parent,
                             int repeatWindowMs)
    : QObject(parent), worker(std::make_shared<TWorker>()), repeatWindowMs(repeatWindowMs) {
    worker->owner = this;
    worker->client = std::move(client);
    worker->prefix = prefix;
    // The thread keeps the worker alive; it ends at the next wake-up after the owner has gone.
    std::thread([w = worker] { w->Run(); }).detach();
}

TCallerLookup::~TCallerLookup() {
    std::lock_guard guard(worker->lock);
    worker->owner = nullptr;
    worker->stopping = true;
    worker->queue.clear();
    worker->changed.notify_all();
}

bool TCallerLookup::Lookup(const QByteArray& number, TDone done) {
    ForgetOldAnswers();
    if (const auto answered = recent.constFind(number); answered != recent.cend()) {
        TResult result = answered->Result;
        result.Repeat = true;
        QMetaObject::invokeMethod(
            this, [done = std::move(done), result] { done(result); }, Qt::QueuedConnection);
        return true;
    }
    if (const auto waiting = pending.find(number); waiting != pending.end()) {
        waiting->push_back(std::move(done));
        return true;
    }
    if (pending.size() >= kMaxPending) return false;
    pending[number].push_back(std::move(done));
    std::lock_guard guard(worker->lock);
    worker->queue.push_back(number);
    worker->changed.notify_all();
    return true;
}

void TCallerLookup::Answered(const QByteArray& number, const TResult& result) {
    const std::vector<TDone> asks = pending.take(number);
    if (repeatWindowMs > 0) {
        recent.insert(number, {result, QDeadlineTimer(repeatWindowMs)});
        recentOrder.push_back(number);
        ForgetOldAnswers();
    }
    TResult repeat = result;
    repeat.Repeat = true;
    for (size_t i = 0; i < asks.size(); ++i) asks[i](i == 0 ? result : repeat);
}

// Answers go in the order they came, and each number has one (a number answered is not looked up again
// while its answer is kept), so the oldest is always at the front.
void TCallerLookup::ForgetOldAnswers() {
    while (!recentOrder.empty()) {
        const auto oldest = recent.constFind(recentOrder.front());
        if (recent.size() <= kMaxRecent && !oldest->Until.hasExpired()) return;
        recent.erase(oldest);
        recentOrder.pop_front();
    }
}
