/*
 * Keeps a process-wide log of the codes passed to Callback, which may run on a library's own
 * thread. Callback appends under one mutex and wakes the waiters; the other functions copy or
 * search the lists under the same mutex. Call Clear before a test starts its events, or older
 * codes are counted too.
 */
#include "devices/unit/LineEvents.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace LineEvents {
namespace {

std::mutex gMutex;
std::condition_variable gChanged;
std::vector<uint32_t> gCodes;
// Entry i is the thread that delivered gCodes[i]; both lists grow and are cleared together.
std::vector<std::thread::id> gThreads;

}  // namespace

void Callback(uint32_t code) {
    {
        std::lock_guard lock(gMutex);
        gCodes.push_back(code);
        gThreads.push_back(std::this_thread::get_id());
    }
    gChanged.notify_all();
}

void Clear() {
    std::lock_guard lock(gMutex);
    gCodes.clear();
    gThreads.clear();
}

std::vector<uint32_t> Codes() {
    std::lock_guard lock(gMutex);
    return gCodes;
}

std::vector<uint32_t> CodesOfLine(int line) {
    std::vector<uint32_t> codes;
    for (uint32_t code : Codes())
        if (static_cast<int>(code & 0xFF) == line) codes.push_back(code);
    return codes;
}

bool WaitFor(const std::function<bool(const std::vector<uint32_t>&)>& done) {
    std::unique_lock lock(gMutex);
    // The test is tried before the first wait, so codes that came earlier count. It runs with
    // gMutex held and must not call Codes or the like, which would lock it again.
    return gChanged.wait_for(lock, std::chrono::seconds(60), [&] { return done(gCodes); });
}

bool WaitForCount(int line, size_t count) {
    return WaitFor([line, count](const std::vector<uint32_t>& codes) {
        size_t found = 0;
        for (uint32_t code : codes)
            if (static_cast<int>(code & 0xFF) == line) ++found;
        return found >= count;
    });
}

bool CameOn(std::thread::id thread) {
    std::lock_guard lock(gMutex);
    for (std::thread::id id : gThreads)
        if (id == thread) return true;
    return false;
}

}  // namespace LineEvents
