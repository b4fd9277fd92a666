#include "phone/LaiDianTong.h"

#include <dlfcn.h>

#include <array>
#include <mutex>

#include "LineLibrary.h"
#include "phone/MainThreadHandOff.h"
#include "phone/SharedLibrary.h"

namespace {

constexpr int kRingSize = 1000;
constexpr uint16_t kRingEmpty = 0xFFFF;
constexpr int32_t kCallerIdMode = 2;

// The unit's state. The callback runs on a thread of the line libraries, so all of it is kept under one
// lock; the entries themselves are called outside it.
struct TLaiDianTong {
    std::mutex Lock;
    void* Library = nullptr;
    TLineBegin Begin = nullptr;
    TLineEnd End = nullptr;
    TLineGetNumber GetNumber = nullptr;
    TLineSetup Setup = nullptr;
    TMainThreadHandOff<const QByteArray&> Numbers;
    std::array<uint16_t, kRingSize> Ring{};
    int WriteIndex = 0, ReadIndex = 0;
    QString Folder;
    QString Error;
};

TLaiDianTong& LaiDianTongState() {
    static TLaiDianTong unit;
    return unit;
}

void* LoadSolvek(const QString& folder, QString& error) {
    QByteArray loadError;
    void* library = TSharedLibrary::Load("libSolvek.so", TSharedLibrary::ProgramFolder(folder), loadError);
    if (!library) {
        error = QString::fromLocal8Bit(loadError);
        return nullptr;
    }
    // The multiplexer cannot fail its own load when one of its line libraries is missing; it says so here.
    using TLoaded = int32_t (*)();
    if (auto loaded = reinterpret_cast<TLoaded>(dlsym(library, "SolvekLoaded")); loaded && loaded() == 0) {
        error = "the line multiplexer could not load its line libraries";
        dlclose(library);
        return nullptr;
    }
    return library;
}

template <typename T>
T Bind(void* library, const char* name) {
    return reinterpret_cast<T>(dlsym(library, name));
}

uint16_t PopLaiDianTongEvent(TLaiDianTong& unit) {
    if (unit.ReadIndex == unit.WriteIndex) return kRingEmpty;
    unit.ReadIndex = (unit.ReadIndex + 1) % kRingSize;
    return unit.Ring[unit.ReadIndex];
}

}  // namespace

bool OpenLaiDianTong(int line, TLaiDianTongNumberRoutine numberRoutine) {
    TLaiDianTong& unit = LaiDianTongState();
    QString folder, error;
    {
        std::lock_guard lock(unit.Lock);
        folder = unit.Folder;
    }
    void* library = LoadSolvek(folder, error);
    if (!library) {
        std::lock_guard lock(unit.Lock);
        unit.Error = "the caller-ID box is unavailable: " + error;
        return false;
    }
    TLineBegin begin = Bind<TLineBegin>(library, "Begin_Tel");
    TLineSetup setup = Bind<TLineSetup>(library, "Setup_Tel");
    {
        std::lock_guard lock(unit.Lock);
        unit.Library = library;
        unit.Begin = begin;
        unit.End = Bind<TLineEnd>(library, "End_Tel");
        unit.GetNumber = Bind<TLineGetNumber>(library, "GetNumber_Tel");
        unit.Setup = setup;
        unit.Error.clear();
    }
    unit.Numbers.SetRoutine(std::move(numberRoutine));
    const int32_t opened = begin ? begin(line, kCallerIdMode) : 0;
    // Registered even when the line did not open, as the library stays loaded until the close.
    if (setup) setup(LaiDianTongCallback, 0);
    if (opened != 1) {
        std::lock_guard lock(unit.Lock);
        unit.Error = QString("the caller-ID box did not open line %1").arg(line);
    }
    return opened == 1;
}

void CloseLaiDianTong(int line) {
    TLaiDianTong& unit = LaiDianTongState();
    void* library;
    TLineEnd end;
    {
        std::lock_guard lock(unit.Lock);
        library = unit.Library;
        end = unit.End;
    }
    // Ends the line's threads first; a callback running meanwhile still finds the entries.
    if (end) end(line);
    if (library) dlclose(library);
    {
        std::lock_guard lock(unit.Lock);
        unit.Library = nullptr;
        unit.Begin = nullptr;
        unit.End = nullptr;
        unit.GetNumber = nullptr;
        unit.Setup = nullptr;
    }
    // A number posted before the close is not shown after it.
    unit.Numbers.Drop();
}

void LaiDianTongCallback(uint32_t code) {
    TLaiDianTong& unit = LaiDianTongState();
    uint16_t value;
    TLineGetNumber getNumber;
    {
        std::lock_guard lock(unit.Lock);
        unit.WriteIndex = (unit.WriteIndex + 1) % kRingSize;
        unit.Ring[unit.WriteIndex] = static_cast<uint16_t>(code & 0xFFFF);
        value = PopLaiDianTongEvent(unit);
        getNumber = unit.GetNumber;
    }
    if (value == kRingEmpty) return;
    const int event = (value >> 8) & 0xFF, line = value & 0x7F;
    if (event != kLineEventNumber || !getNumber) return;
    const char* text = getNumber(line);
    unit.Numbers.Post(text ? QByteArray(text) : QByteArray());
}

QString LaiDianTongError() {
    std::lock_guard lock(LaiDianTongState().Lock);
    return LaiDianTongState().Error;
}

void SetLaiDianTongFolder(const QString& folder) {
    std::lock_guard lock(LaiDianTongState().Lock);
    LaiDianTongState().Folder = folder;
}
