#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

// The key codes a handset handed to its callback, in order, for the tests that wait on them.
namespace HandsetKeyEvents {

inline std::mutex Mutex;
inline std::condition_variable Changed;
inline std::vector<int32_t> Keys;

inline void Callback(int32_t code) {
    {
        std::lock_guard lock(Mutex);
        Keys.push_back(code);
    }
    Changed.notify_all();
}

// The keys once there are count of them, or those that came within the guard time.
inline std::vector<int32_t> WaitForCount(std::size_t count, std::chrono::seconds guard) {
    std::unique_lock lock(Mutex);
    Changed.wait_for(lock, guard, [count] { return Keys.size() >= count; });
    return Keys;
}

}  // namespace HandsetKeyEvents
