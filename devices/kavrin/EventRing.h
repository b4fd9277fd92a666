#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "LineLibrary.h"
#include "common/ParkedThreads.h"

// Line events on their way from the poll thread to the registered callback. The poll thread posts; one
// delivery thread hands the codes over in posting order under the delivery lock, so the callback never
// runs on the poll thread or on a caller's thread and is never entered twice at once.
class TEventRing {
public:
    static constexpr int kSlots = 1000;

    TEventRing() = default;
    TEventRing(const TEventRing&) = delete;
    TEventRing& operator=(const TEventRing&) = delete;
    ~TEventRing();

    // Waits for a delivery in progress, unless called from inside the callback.
    void SetCallback(TLineCallback callback);
    // Dropped without a callback or when 999 codes are already waiting.
    void Post(uint32_t code);
    void Start();
    // Delivers what is still waiting, then ends the delivery thread and joins it.
    void Stop() { Join(Release()); }
    // The two halves of Stop, for callers that must not hold their own locks while joining: the thread
    // asked to end and taken out (a later Start makes a new one), then joined. Called from inside the
    // callback, the thread cannot join itself: it is parked and joined by JoinParked.
    std::jthread Release();
    void Join(std::jthread thread);
    // Joins the threads that could not join themselves. Not from inside the callback (another such thread
    // may be waiting for the delivery lock), and not while holding a lock the callback may take.
    void JoinParked();

private:
    void Deliver(std::stop_token stop);

    std::mutex mutex_;  // the indexes, the slots and the thread objects
    std::condition_variable_any wake_;
    std::array<uint32_t, kSlots> slots_{};
    int read_ = 0, write_ = 0;
    TLineCallback callback_ = nullptr;
    std::mutex deliveryLock_;
    std::jthread thread_;
    TParkedThreads parked_;
};
