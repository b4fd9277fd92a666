/*
 * Opens the handset library, resolves its C entries by name and keeps them in one static unit
 * shared by all the functions here. A key code travels from the library's callback through Keys to
 * the routine given at open. Functions copy the pointers they need under the lock and call the
 * library after releasing it, so a callback that arrives meanwhile is not held up by the unit's
 * lock.
 */
#include "phone/USBPhone.h"

#include <dlfcn.h>

#include <mutex>

#include "HandsetLibrary.h"
#include "phone/MainThreadHandOff.h"
#include "phone/SharedLibrary.h"

namespace {

using TGetLibVer = int32_t (*)();

// The unit's state; the key callback runs on the library's poll thread, so it is kept under one lock and
// the entries are called outside it.
struct TUSBPhone {
    std::mutex Lock;
    void* Library = nullptr;
    THandsetOpen Open = nullptr;
    THandsetCall Close = nullptr;
    THandsetBind Bind = nullptr;
    THandsetSwitch Ring = nullptr;
    TGetLibVer GetLibVer = nullptr;
    // True only after the open entry answered 0. Library can be set while this is false: the
    // library loaded, but no handset opened.
    bool Opened = false;
    // The state last asked of the ringer; it filters out repeated requests and tells the close
    // whether to switch the ringer off.
    bool Ringing = false;
    TMainThreadHandOff<int> Keys;
    QString Folder;
    QString Error;
};

TUSBPhone& USBPhoneState() {
    static TUSBPhone unit;
    return unit;
}

// A name the library lacks gives null, so a pointer is tested before it is called. The cast checks
// nothing: T has to match the entry's real signature.
template <typename T>
T Entry(void* library, const char* name) {
    return reinterpret_cast<T>(dlsym(library, name));
}

}  // namespace

void OpenUSBHandset(TUSBHandsetKeyRoutine keyRoutine) {
    TUSBPhone& unit = USBPhoneState();
    QString folder;
    {
        std::lock_guard lock(unit.Lock);
        // Opened already: the handset is kept, with its routine.
        if (unit.Library) return;
        folder = unit.Folder;
    }
    QByteArray error;
    void* library = TSharedLibrary::Load("libTessaly.so", TSharedLibrary::ProgramFolder(folder), error);
    if (!library) {
        std::lock_guard lock(unit.Lock);
        unit.Error = "no USB handset: " + QString::fromLocal8Bit(error);
        return;
    }
    const auto open = Entry<THandsetOpen>(library, "USBPhone_Open");
    const auto bind = Entry<THandsetBind>(library, "USBPhone_Bind");
    {
        // The library is recorded before the handset is tried, so CloseUSBHandset can release it
        // even when the open fails. Until that close, a further open returns at the first check.
        std::lock_guard lock(unit.Lock);
        unit.Library = library;
        unit.Open = open;
        unit.Close = Entry<THandsetCall>(library, "USBPhone_Close");
        unit.Bind = bind;
        unit.Ring = Entry<THandsetSwitch>(library, "USBPhone_Ring");
        unit.GetLibVer = Entry<TGetLibVer>(library, "USBPhone_GetLibVer");
        unit.Ringing = false;
        unit.Error.clear();
    }
    // Set before the open and the bind, so that the first key code already finds its receiver.
    unit.Keys.SetRoutine(std::move(keyRoutine));
    // No window: the adapter follows no device changes.
    const bool opened = open && open(nullptr) == 0;
    if (opened && bind) bind(USBHandsetKeyEvent, nullptr);
    std::lock_guard lock(unit.Lock);
    unit.Opened = opened;
    if (!opened)
        unit.Error = open ? "no USB handset is plugged in" : "the handset library has no USBPhone_Open";
}

void CloseUSBHandset() {
    TUSBPhone& unit = USBPhoneState();
    void* library;
    THandsetSwitch ring;
    THandsetCall close;
    bool ringing, opened;
    {
        std::lock_guard lock(unit.Lock);
        library = unit.Library;
        ring = unit.Ring;
        close = unit.Close;
        ringing = unit.Ringing;
        opened = unit.Opened;
    }
    // A code posted before the close is not acted on after it.
    unit.Keys.Drop();
    if (ringing && ring) ring(0);
    // The close joins the poll thread: no key callback runs after it.
    if (opened && close) close();
    // Unloaded last, because ring and close point into the library's code.
    if (library) dlclose(library);
    // Folder and Error are left alone: the next open searches the same folder, and the log can
    // still read the reason.
    std::lock_guard lock(unit.Lock);
    unit.Library = nullptr;
    unit.Open = nullptr;
    unit.Close = nullptr;
    unit.Bind = nullptr;
    unit.Ring = nullptr;
    unit.GetLibVer = nullptr;
    unit.Opened = false;
    unit.Ringing = false;
}

void SetUSBHandsetRing(bool on) {
    TUSBPhone& unit = USBPhoneState();
    THandsetSwitch ring;
    {
        std::lock_guard lock(unit.Lock);
        if (!unit.Opened || !unit.Ring || unit.Ringing == on) return;
        // Recorded under the lock before the call, so on, on, off sends just 1 and then 0.
        unit.Ringing = on;
        ring = unit.Ring;
    }
    ring(on ? 1 : 0);
}

void USBHandsetKeyEvent(int32_t code) {
    USBPhoneState().Keys.Post(code);
}

bool USBHandsetOpened() {
    std::lock_guard lock(USBPhoneState().Lock);
    return USBPhoneState().Opened;
}

QString USBHandsetError() {
    std::lock_guard lock(USBPhoneState().Lock);
    return USBPhoneState().Error;
}

void SetUSBHandsetFolder(const QString& folder) {
    std::lock_guard lock(USBPhoneState().Lock);
    USBPhoneState().Folder = folder;
}
