#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHash>
#include <QObject>

#include <deque>
#include <functional>
#include <memory>

class THttpClient;

// Customer lookups for incoming calls, off the owning thread: one request at a time, in the order they were
// asked, on a client of its own (the session's client stays with the main thread). A slow or dead server
// delays only the lookups behind it. A burst costs little: repeats of a number are looked up once, and only
// a bounded number of numbers may wait.
class TCallerLookup : public QObject {
    Q_OBJECT
public:
    // What a lookup brought: the reply body as the server sent it, or the failure text. Repeat: the answer
    // of an earlier ask for the same number, already given to that ask.
    struct TResult {
        bool Ok = false;
        QByteArray Body;
        QByteArray Error;
        bool Repeat = false;
    };
    using TDone = std::function<void(const TResult& result)>;

    // Numbers waiting or under way at most; a further number is refused until one is answered.
    static constexpr int kMaxPending = 32;
    // How long an answer also serves a repeat of its number.
    static constexpr int kRepeatWindowMs = 3000;

    // client: set up for the agency server and carrying the session; prefix: the address every lookup
    // starts with (the number, URL-encoded, is appended).
    TCallerLookup(std::unique_ptr<THttpClient> client, const QByteArray& prefix, QObject* parent = nullptr,
                  int repeatWindowMs = kRepeatWindowMs);
    // Lookups still queued are dropped; one under way finishes on its own and is not reported.
    ~TCallerLookup() override;

    // done runs on the owning thread once the number has an answer. A number already waiting or under way
    // is not asked again: done gets the same answer, marked Repeat, and so does a number answered less than
    // the repeat window ago (at once). False, and done never runs, when kMaxPending numbers are pending.
    bool Lookup(const QByteArray& number, TDone done);

private:
    struct TWorker;
    struct TRecent {
        TResult Result;
        QDeadlineTimer Until;
    };

    void Answered(const QByteArray& number, const TResult& result);
    void ForgetOldAnswers();

    std::shared_ptr<TWorker> worker;
    int repeatWindowMs;
    QHash<QByteArray, std::vector<TDone>> pending;  // by number: the asks waiting for its answer
    QHash<QByteArray, TRecent> recent;
    std::deque<QByteArray> recentOrder;  // the numbers of recent, oldest answer first
};
