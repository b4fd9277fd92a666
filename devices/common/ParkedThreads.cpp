/*
 * Release sorts threads into those the caller can join and those that must wait in a list, which
 * JoinAll later empties.
 */
#include "common/ParkedThreads.h"

TParkedThreads::~TParkedThreads() {
    // Without the detach, each jthread's destructor would join, and a thread cannot join itself.
    for (std::jthread& thread : parked_) thread.detach();
}

std::jthread TParkedThreads::Release(std::jthread thread) {
    thread.request_stop();
    if (thread.get_id() != std::this_thread::get_id()) return thread;
    std::lock_guard lock(mutex_);
    parked_.push_back(std::move(thread));
    return {};
}

void TParkedThreads::JoinAll() {
    // Joining happens after the lock is dropped, so a thread still finishing can park another
    // meanwhile.
    std::vector<std::jthread> done;
    {
        std::lock_guard lock(mutex_);
        for (auto it = parked_.begin(); it != parked_.end();) {
            if (it->get_id() == std::this_thread::get_id()) {
                ++it;
            } else {
                done.push_back(std::move(*it));
                it = parked_.erase(it);
            }
        }
    }
    for (std::jthread& thread : done) thread.join();
}
