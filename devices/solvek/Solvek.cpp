// The line multiplexer's exports: plain C entries over one TLineMux that loads the two line libraries
// when this library is loaded and releases them when it is unloaded.

#include <dlfcn.h>

#include <string>

#include "solvek/LineMux.h"

namespace {

// The folder this library was loaded from; its line libraries are looked up there first.
std::string OwnFolder() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&OwnFolder), &info) || !info.dli_fname) return {};
    const std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

struct TLoadedMux {
    TLineMux Mux;
    TLoadedMux() { Mux.Load(OwnFolder()); }
    ~TLoadedMux() { Mux.Unload(); }
};

TLoadedMux gLoaded;

}  // namespace

extern "C" {

void VarnelEventCallback(uint32_t code) {
    gLoaded.Mux.OnVarnelEvent(code);
}
void KavrinEventCallback(uint32_t code) {
    gLoaded.Mux.OnKavrinEvent(code);
}

// 1 when both line libraries were loaded. A library cannot make its own load fail, so a caller that
// finds 0 here treats the load as failed and releases the library.
int32_t SolvekLoaded() {
    return gLoaded.Mux.Loaded() ? 1 : 0;
}

int32_t V() {
    return TLineMux::kVersion;
}
intptr_t Setup_Tel(TLineCallback callback, int32_t rawKeys) {
    return gLoaded.Mux.Setup(callback, rawKeys);
}
int32_t Begin_Tel(int32_t line, int32_t mode) {
    return gLoaded.Mux.Begin(line, mode);
}
int32_t End_Tel(int32_t line) {
    return gLoaded.Mux.End(line);
}
const char* GetNumber_Tel(int32_t line) {
    return gLoaded.Mux.GetNumber(line);
}
int32_t GetTimer_Tel(int32_t line) {
    return gLoaded.Mux.GetTimer(line);
}
int32_t Check_State(int32_t line) {
    return gLoaded.Mux.CheckState(line);
}
int32_t SetupFSK_Tel(int32_t line, int32_t a, int32_t b, int32_t c) {
    return gLoaded.Mux.SetupFsk(line, a, b, c);
}
int32_t Dial_Tel(int32_t line, const char* text) {
    return gLoaded.Mux.Dial(line, text);
}
int32_t Hookup_Tel(int32_t line, int32_t offHook) {
    return gLoaded.Mux.Hookup(line, offHook);
}
int32_t Shield_Tel(int32_t line, int32_t on) {
    return gLoaded.Mux.Shield(line, on);
}
int32_t Check_Tel(int32_t line, uint32_t argument) {
    return gLoaded.Mux.Check(line, argument);
}
int32_t GetData_USB(int32_t line, uint8_t* report) {
    return gLoaded.Mux.GetData(line, report);
}
int32_t SetConfig_USB(int32_t line, int32_t request, int32_t value) {
    return gLoaded.Mux.SetConfig(line, request, value);
}

}  // extern "C"
