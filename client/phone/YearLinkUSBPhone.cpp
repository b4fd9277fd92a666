/*
 * Passes commands to the vendor library through its single control entry and brings its events
 * back to the main thread. An event goes from the callback through Events to the routine given at
 * open. The static unit holds the library, the entry and the open flag; they are copied out under
 * the lock and used after it is released. A close takes them out of the unit, and the next open
 * then loads the library afresh.
 */
#include "phone/YearLinkUSBPhone.h"

#include <dlfcn.h>

#include <mutex>

#include "phone/MainThreadHandOff.h"
#include "phone/SharedLibrary.h"
#include "phone/YearLinkLibrary.h"

namespace {

// The unit's state; events come on the library's threads, so it is kept under one lock and the entry is
// called outside it.
struct TYearLinkUSBPhone {
    std::mutex Lock;
    void* Library = nullptr;
    TYearLinkDeviceIoControl Control = nullptr;
    bool Opened = false;
    TMainThreadHandOff<int, int> Events;
    QString Folder;
    QString Error;
};

TYearLinkUSBPhone& YearLinkState() {
    static TYearLinkUSBPhone unit;
    return unit;
}

// Names only the arguments that some command here uses; the third and fourth are passed as 0.
int Send(TYearLinkDeviceIoControl control, int32_t command, intptr_t p1 = 0, intptr_t p2 = 0,
         intptr_t p5 = 0) {
    return control(command, p1, p2, 0, 0, p5);
}

}  // namespace

bool OpenYearLinkHandset(TYearLinkEventRoutine eventRoutine) {
    TYearLinkUSBPhone& unit = YearLinkState();
    void* library;
    TYearLinkDeviceIoControl control;
    bool wasOpen;
    QString folder;
    {
        std::lock_guard lock(unit.Lock);
        library = unit.Library;
        control = unit.Control;
        wasOpen = unit.Opened;
        folder = unit.Folder;
    }
    // A library loaded by an earlier open is used again rather than loaded twice.
    if (!library) {
        QByteArray error;
        library = TSharedLibrary::Load("libYLUSBTEL.so", TSharedLibrary::ProgramFolder(folder), error);
        if (!library) {
            std::lock_guard lock(unit.Lock);
            unit.Error = "no vendor USB handset (libYLUSBTEL.so): " + QString::fromLocal8Bit(error);
            return false;
        }
        control = reinterpret_cast<TYearLinkDeviceIoControl>(dlsym(library, "YL_DeviceIoControl"));
        if (!control) {
            dlclose(library);
            std::lock_guard lock(unit.Lock);
            unit.Error = "no vendor USB handset: libYLUSBTEL.so has no YL_DeviceIoControl";
            return false;
        }
        std::lock_guard lock(unit.Lock);
        // Kept even if the handset then fails to open, so that a later open can try again without
        // loading, and a close can release it.
        unit.Library = library;
        unit.Control = control;
    }
    // The routine is in place before the open command, since events may start as soon as the
    // library has the callback.
    unit.Events.SetRoutine(std::move(eventRoutine));
    // Room for the value the library may write during the open; it is not read afterwards.
    int32_t filled = 0;
    int result = Send(control, kYearLinkOpen, reinterpret_cast<intptr_t>(&YearLinkHandsetEvent), 0,
                      reinterpret_cast<intptr_t>(&filled));
    // Opening again while open also puts the ringer off. The answer to that command replaces the
    // open's, so it too must be 1 for the handset to count as opened.
    if (result == 1 && wasOpen) result = Send(control, kYearLinkIdle);
    std::lock_guard lock(unit.Lock);
    unit.Opened = result == 1;
    unit.Error = unit.Opened ? QString() : QString("the vendor USB handset did not open (%1)").arg(result);
    return unit.Opened;
}

int CloseYearLinkHandset() {
    TYearLinkUSBPhone& unit = YearLinkState();
    void* library;
    TYearLinkDeviceIoControl control;
    bool opened;
    {
        // Taking the values and clearing the unit are one locked step: a second close finds
        // nothing to close or unload, and a ring that starts later returns 0.
        std::lock_guard lock(unit.Lock);
        library = unit.Library;
        control = unit.Control;
        opened = unit.Opened;
        unit.Library = nullptr;
        unit.Control = nullptr;
        unit.Opened = false;
    }
    // An event posted before the close is not acted on after it.
    unit.Events.Drop();
    const int result = opened && control ? Send(control, kYearLinkClose) : 0;
    // A library that loaded but found no handset is released too.
    if (library) dlclose(library);
    return result;
}

int SetYearLinkHandsetRing(bool on, const QByteArray& number) {
    TYearLinkDeviceIoControl control;
    {
        std::lock_guard lock(YearLinkState().Lock);
        if (!YearLinkState().Opened || !YearLinkState().Control) return 0;
        control = YearLinkState().Control;
    }
    if (!on) return Send(control, kYearLinkIdle);
    // The library gets a pointer to the caller's bytes, good for the length of this call, with the
    // size counted in bytes rather than characters.
    return Send(control, kYearLinkRing, reinterpret_cast<intptr_t>(number.constData()), number.size());
}

void YearLinkHandsetEvent(int32_t event, uint8_t key) {
    YearLinkState().Events.Post(event, key);
}

QString YearLinkHandsetError() {
    std::lock_guard lock(YearLinkState().Lock);
    return YearLinkState().Error;
}

// Read when a library is loaded; one already loaded stays in use.
void SetYearLinkHandsetFolder(const QString& folder) {
    std::lock_guard lock(YearLinkState().Lock);
    YearLinkState().Folder = folder;
}
