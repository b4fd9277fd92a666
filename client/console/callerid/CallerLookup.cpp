#include "CallerLookup.h"

#include "HttpClient.h"
#include "TextUtil.h"

#include <QMetaObject>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

struct TCallerLookup::TWorker {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::pair<QByteArray, TDone>> queue;
    bool stopping = false;
    TCallerLookup* owner = nullptr;  // cleared when the owner goes; results are then dropped
    std::unique_ptr<THttpClient> client;
    QByteArray prefix;

    void Run() {
        for (;;) {
            std::pair<QByteArray, TDone> job;
            {
                std::unique_lock guard(lock);
                changed.wait(guard, [this] { return stopping || !queue.empty(); });
                if (stopping) return;
                job = std::move(queue.front());
                queue.pop_front();
            }
            TResult result;
            try {
                result.Body = client->Get(prefix + URLEncode(job.first)).Body;
                result.Ok = true;
            } catch (const std::exception& failure) {
                result.Error = failure.what();
                client->Disconnect();
            }
            std::lock_guard guard(lock);
            if (stopping || !owner) return;
            QMetaObject::invokeMethod(
                owner, [done = std::move(job.second), result] { done(result); }, Qt::QueuedConnection);
        }
    }
};

TCallerLookup::TCallerLookup(std::unique_ptr<THttpClient> client, const QByteArray& prefix, QObject* parent)
    : QObject(parent), worker(std::make_shared<TWorker>()) {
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

void TCallerLookup::Lookup(const QByteArray& number, TDone done) {
    std::lock_guard guard(worker->lock);
    worker->queue.emplace_back(number, std::move(done));
    worker->changed.notify_all();
}
