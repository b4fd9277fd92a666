#pragma once

#include <mutex>
#include <thread>
#include <vector>

// The threads a device library ends from inside themselves (a callback that closes the device runs on the
// thread it stops). A thread cannot join itself, so it is parked here and joined later from another one.
class TParkedThreads {
public:
    TParkedThreads() = default;
    TParkedThreads(const TParkedThreads&) = delete;
    TParkedThreads& operator=(const TParkedThreads&) = delete;
    // Lets go of what is still parked: the owner joins what it can (JoinAll) before it goes.
    ~TParkedThreads();

    // Asks the thread to stop and hands it back for joining; the calling thread's own is parked instead,
    // and an empty one handed back.
    std::jthread Release(std::jthread thread);
    // Joins every parked thread but the caller's own. Not while holding a lock the parked threads may
    // still wait for.
    void JoinAll();

private:
    std::mutex mutex_;
    std::vector<std::jthread> parked_;
};
