#include "solvek/LineMux.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

namespace {

// Set on a thread while it is inside the caller's callback.
thread_local bool tForwarding = false;

void* OpenLibrary(const std::string& folder, const char* name) {
    if (!folder.empty())
        if (void* handle = dlopen((folder + "/" + name).c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
    return dlopen(name, RTLD_NOW | RTLD_LOCAL);
}

template <typename T>
void Bind(void* handle, const char* name, T& entry) {
    entry = reinterpret_cast<T>(dlsym(handle, name));
}

void BindCommon(TLineMux::TLibrary& library) {
    Bind(library.Handle, "Setup_Tel", library.Setup);
    Bind(library.Handle, "Begin_Tel", library.Begin);
    Bind(library.Handle, "End_Tel", library.End);
    Bind(library.Handle, "GetNumber_Tel", library.GetNumber);
    Bind(library.Handle, "V", library.V);
    Bind(library.Handle, "GetTimer_Tel", library.GetTimer);
}

}  // namespace

void TLineMux::Load(const std::string& folder) {
    varnel_.Handle = OpenLibrary(folder, "libVarnel.so");
    kavrin_.Handle = varnel_.Handle ? OpenLibrary(folder, "libKavrin.so") : nullptr;
    if (!varnel_.Handle || !kavrin_.Handle) {
        // A library cannot show a message box; the caller's process goes on without its lines.
        std::fprintf(stderr, "加载动态库失败！ (%s)\n", dlerror());
        if (varnel_.Handle) dlclose(varnel_.Handle);
        varnel_ = {};
        kavrin_ = {};
        return;
    }
    BindCommon(varnel_);
    BindCommon(kavrin_);
    Bind(kavrin_.Handle, "SetupFSK_Tel", kavrin_.SetupFsk);
    Bind(kavrin_.Handle, "Dial_Tel", kavrin_.Dial);
    Bind(kavrin_.Handle, "Hookup_Tel", kavrin_.Hookup);
    Bind(kavrin_.Handle, "Shield_Tel", kavrin_.Shield);
    Bind(kavrin_.Handle, "GetData_USB", kavrin_.GetData);
    Bind(kavrin_.Handle, "SetConfig_USB", kavrin_.SetConfig);
    Bind(kavrin_.Handle, "Check_Tel", kavrin_.Check);
    loaded_ = true;
}

void TLineMux::Unload() {
    {
        std::lock_guard lock(lock_);
        unloading_ = true;
    }
    // Once past here no forwarding is still inside the caller's callback (unless this is it).
    if (!tForwarding) std::lock_guard wait(delivery_);
    // The libraries forget our callbacks before they go: a library unloaded from inside our unload may be
    // finished only after this library is gone. Not under the lock, which a delivery may be waiting for.
    if (kavrin_.Setup) kavrin_.Setup(nullptr, 0);
    if (varnel_.Setup) varnel_.Setup(nullptr, 0);
    if (kavrin_.Handle) dlclose(kavrin_.Handle);
    if (varnel_.Handle) dlclose(varnel_.Handle);
    kavrin_ = {};
    varnel_ = {};
    loaded_ = false;
}

intptr_t TLineMux::Setup(TLineCallback callback, int32_t rawKeys) {
    {
        std::lock_guard lock(lock_);
        callback_ = callback;
    }
    if (varnel_.Setup) varnel_.Setup(VarnelEventCallback, rawKeys);
    if (kavrin_.Setup) kavrin_.Setup(KavrinEventCallback, rawKeys);
    return reinterpret_cast<intptr_t>(callback);
}

int32_t TLineMux::Begin(int32_t line, int32_t mode) {
    const TLibrary& library = InKavrinRange(line) ? kavrin_ : varnel_;
    if (!library.Begin) return 0;
    return library.Begin(InKavrinRange(line) ? line - 64 : line, mode);
}

int32_t TLineMux::End(int32_t line) {
    const TLibrary& library = InKavrinRange(line) ? kavrin_ : varnel_;
    if (!library.End) return 0;
    return library.End(InKavrinRange(line) ? line - 64 : line);
}

int32_t TLineMux::GetTimer(int32_t line) {
    const TLibrary& library = InKavrinRange(line) ? kavrin_ : varnel_;
    if (!library.GetTimer) return 0;
    return library.GetTimer(InKavrinRange(line) ? line - 64 : line);
}

const char* TLineMux::GetNumber(int32_t line) {
    constexpr int kSlotText = 29, kSlotSize = 32;
    const int n = line & 0xFF;
    const TLibrary& library = InKavrinRange(n) ? kavrin_ : varnel_;
    const char* text = library.GetNumber ? library.GetNumber(InKavrinRange(n) ? n - 64 : n) : nullptr;
    // Each thread reads its own copy, so a number being read is never rewritten under the reader.
    thread_local std::array<std::array<char, kSlotSize>, 256> slots{};
    std::array<char, kSlotSize>& slot = slots[n];
    slot.fill(0);
    if (text) std::memcpy(slot.data(), text, strnlen(text, kSlotText));
    return slot.data();
}

int32_t TLineMux::CheckState(int32_t line) {
    const int n = line & 0xFF;
    std::lock_guard lock(lock_);
    if (n == 0) return static_cast<int32_t>(unread_);
    const uint32_t value = cells_[n];
    if (value != 0) {
        cells_[n] = 0;
        --unread_;
    }
    return static_cast<int32_t>(value);
}

int32_t TLineMux::SetupFsk(int32_t line, int32_t a, int32_t b, int32_t c) {
    return InKavrinRange(line) && kavrin_.SetupFsk ? kavrin_.SetupFsk(line - 64, a, b, c) : 0;
}

int32_t TLineMux::Dial(int32_t line, const char* text) {
    return InKavrinRange(line) && kavrin_.Dial ? kavrin_.Dial(line - 64, text) : 0;
}

int32_t TLineMux::Hookup(int32_t line, int32_t offHook) {
    return InKavrinRange(line) && kavrin_.Hookup ? kavrin_.Hookup(line - 64, offHook) : 0;
}

int32_t TLineMux::Shield(int32_t line, int32_t on) {
    return InKavrinRange(line) && kavrin_.Shield ? kavrin_.Shield(line - 64, on) : 0;
}

int32_t TLineMux::Check(int32_t line, uint32_t argument) {
    const int n = line & 0xFF;
    return InKavrinRange(n) && kavrin_.Check ? kavrin_.Check(n - 64, argument) : 0;
}

int32_t TLineMux::GetData(int32_t line, uint8_t* report) {
    return InKavrinRange(line) && kavrin_.GetData ? kavrin_.GetData(line - 64, report) : 0;
}

int32_t TLineMux::SetConfig(int32_t line, int32_t request, int32_t value) {
    return InKavrinRange(line) && kavrin_.SetConfig ? kavrin_.SetConfig(line - 64, request, value) : 0;
}

void TLineMux::OnVarnelEvent(uint32_t code) {
    Record(static_cast<int>(code & 0xFF), code);
}

void TLineMux::OnKavrinEvent(uint32_t code) {
    Record(static_cast<int>((code + 64) & 0xFF), code + 64);
}

void TLineMux::Record(int line, uint32_t code) {
    const uint32_t event = (code >> 8) & 0xFF;
    std::lock_guard delivery(delivery_);
    TLineCallback callback;
    {
        std::lock_guard lock(lock_);
        // The count of unread lines lives apart from the cells, so line 0's events do not overwrite it;
        // line 0's event is kept but not counted, since reading line 0 answers the count.
        if (line != 0 && cells_[line] == 0) ++unread_;
        if (event == 0)
            cells_[line] = 255;
        else if (cells_[line] == 0)
            cells_[line] = event;
        if (unloading_ || !callback_) return;
        callback = callback_;
    }
    tForwarding = true;
    callback(code);
    tForwarding = false;
}
