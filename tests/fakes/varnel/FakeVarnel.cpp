// A stand-in for the outside line library: it remembers the line of each call, answers with a long
// number, and sends events to the registered callback when the test asks (FakeVarnel_Post), or as it is
// told to forget the callback (FakeVarnel_PostAtUnload), like an event that comes while it is unloaded.

#include <atomic>

#include "LineLibrary.h"

namespace {

std::atomic<TLineCallback> gCallback{nullptr};
std::atomic<int32_t> gLastLine{-1};
std::atomic<uint32_t> gAtUnload{0};
std::atomic<bool> gPostAtUnload{false};

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t V() {
    return 7;
}
__attribute__((visibility("default"))) intptr_t Setup_Tel(TLineCallback callback, int32_t rawKeys) {
    if (TLineCallback old = gCallback; !callback && old && gPostAtUnload) old(gAtUnload);
    gCallback = callback;
    return rawKeys;
}
__attribute__((visibility("default"))) int32_t Begin_Tel(int32_t line, int32_t) {
    gLastLine = line;
    return 1;
}
__attribute__((visibility("default"))) int32_t End_Tel(int32_t line) {
    gLastLine = line;
    return 1;
}
__attribute__((visibility("default"))) const char* GetNumber_Tel(int32_t line) {
    gLastLine = line;
    return "1234567890123456789012345678901234567890";
}
__attribute__((visibility("default"))) int32_t GetTimer_Tel(int32_t line) {
    gLastLine = line;
    return 0;
}

__attribute__((visibility("default"))) int32_t FakeVarnel_LastLine() {
    return gLastLine;
}
__attribute__((visibility("default"))) void FakeVarnel_Post(uint32_t code) {
    if (TLineCallback callback = gCallback) callback(code);
}
__attribute__((visibility("default"))) void FakeVarnel_PostAtUnload(uint32_t code) {
    gAtUnload = code;
    gPostAtUnload = true;
}

}  // extern "C"
