// A stand-in for the vendor handset library: it writes down every command it is given, opens unless
// FAKE_YLUSBTEL_ABSENT is set in the environment (no handset), and sends events to the registered callback
// from a thread of its own when the test asks (FakeYL_Post).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "phone/YearLinkLibrary.h"

namespace {

std::mutex gLock;
TYearLinkCallback gCallback = nullptr;
std::string gLog;

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t YL_DeviceIoControl(int32_t command, intptr_t p1, intptr_t p2,
                                                                  intptr_t p3, intptr_t p4, intptr_t p5) {
    std::lock_guard lock(gLock);
    char line[64];
    std::snprintf(line, sizeof line, "%x %s %s", static_cast<unsigned>(command), p3 ? "p3" : "-",
                  p4 ? "p4" : "-");
    gLog += line;
    switch (command) {
        case kYearLinkOpen: {
            const bool present = !std::getenv("FAKE_YLUSBTEL_ABSENT");
            gCallback = reinterpret_cast<TYearLinkCallback>(p1);
            if (p5) *reinterpret_cast<int32_t*>(p5) = present ? 0x5501 : 0;
            gLog += "\n";
            return present ? 1 : 0;
        }
        case kYearLinkRing:
            gLog += " " + std::string(reinterpret_cast<const char*>(p1), static_cast<size_t>(p2)) + " " +
                    std::to_string(p2) + "\n";
            return 1;
        case kYearLinkClose:
            gCallback = nullptr;
            gLog += "\n";
            return 1;
        default:
            gLog += "\n";
            return command == kYearLinkIdle ? 1 : -1;
    }
}

// The commands so far, one a line ("<command hex> <p3> <p4>[ <number> <length>]"); the log is emptied.
__attribute__((visibility("default"))) int32_t FakeYL_TakeLog(char* buffer, int32_t size) {
    std::lock_guard lock(gLock);
    const int32_t length = static_cast<int32_t>(std::min<size_t>(gLog.size(), size > 0 ? size - 1 : 0));
    if (size > 0) {
        std::memcpy(buffer, gLog.data(), length);
        buffer[length] = 0;
    }
    gLog.clear();
    return length;
}

__attribute__((visibility("default"))) void FakeYL_Post(int32_t event, uint8_t key) {
    TYearLinkCallback callback;
    {
        std::lock_guard lock(gLock);
        callback = gCallback;
    }
    if (callback) std::thread([callback, event, key] { callback(event, key); }).join();
}

}  // extern "C"
