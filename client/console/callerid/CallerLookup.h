#pragma once

#include <QByteArray>
#include <QObject>

#include <functional>
#include <memory>

class THttpClient;

// Customer lookups for incoming calls, off the owning thread: one request at a time, in the order they were
// asked, on a client of its own (the session's client stays with the main thread). A slow or dead server
// delays only the lookups behind it.
class TCallerLookup : public QObject {
    Q_OBJECT
public:
    // What a lookup brought: the reply body as the server sent it, or the failure text.
    struct TResult {
        bool Ok = false;
        QByteArray Body;
        QByteArray Error;
    };
    using TDone = std::function<void(const TResult& result)>;

    // client: set up for the agency server and carrying the session; prefix: the address every lookup
    // starts with (the number, URL-encoded, is appended).
    TCallerLookup(std::unique_ptr<THttpClient> client, const QByteArray& prefix, QObject* parent = nullptr);
    // Lookups still queued are dropped; one under way finishes on its own and is not reported.
    ~TCallerLookup() override;

    // done runs on the owning thread once the lookup has an answer.
    void Lookup(const QByteArray& number, TDone done);

private:
    struct TWorker;
    std::shared_ptr<TWorker> worker;
};
