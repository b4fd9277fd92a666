#include "kavrin/EventRing.h"

namespace {

thread_local bool tDelivering = false;

}  // namespace

TEventRing::~TEventRing() {
    Stop();
    JoinParked();
}

void TEventRing::SetCallback(TLineCallback callback) {
    {
        std::lock_guard lock(mutex_);
        callback_ = callback;
    }
    // Once this returns, no delivery is still inside the callback that was replaced, so its code may go.
    if (!tDelivering) std::lock_guard wait(deliveryLock_);
}

void TEventRing::Post(uint32_t code) {
    {
        std::lock_guard lock(mutex_);
        if (!callback_) return;
        const int next = (write_ + 1) % kSlots;
        if (next == read_) return;
        slots_[write_] = code;
        write_ = next;
    }
    wake_.notify_all();
}

void TEventRing::Start() {
    std::lock_guard lock(mutex_);
    if (thread_.joinable()) return;
    thread_ = std::jthread([this](std::stop_token stop) { Deliver(stop); });
}

std::jthread TEventRing::Release() {
    std::lock_guard lock(mutex_);
    // A thread cannot join itself: from inside the callback it is parked at once, so it is never out of
    // sight of the joins at the next start and at the end.
    return parked_.Release(std::move(thread_));
}

void TEventRing::Join(std::jthread thread) {
    if (thread.joinable()) thread.join();
}

void TEventRing::JoinParked() {
    if (tDelivering) return;
    parked_.JoinAll();
}

void TEventRing::Deliver(std::stop_token stop) {
    tDelivering = true;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            if (!wake_.wait(lock, stop, [this] { return read_ != write_; })) return;
        }
        std::lock_guard delivery(deliveryLock_);
        for (;;) {
            uint32_t code;
            TLineCallback callback;
            {
                std::lock_guard lock(mutex_);
                if (read_ == write_) break;
                code = slots_[read_];
                read_ = (read_ + 1) % kSlots;
                callback = callback_;
            }
            if (callback) callback(code);
        }
    }
}
