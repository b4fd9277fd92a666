#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>

#include "LineLibrary.h"

// Two line libraries shown as one: lines 64 to 127 belong to the line box library Kavrin (its lines 0 to
// 63), every other line to the outside line library Varnel. Keeps the last unread event of each line and
// forwards every event to the one callback the caller registered, one at a time.
class TLineMux {
public:
    static constexpr int32_t kVersion = 200;

    // The entries of one line library; an entry the library does not export stays null.
    struct TLibrary {
        void* Handle = nullptr;
        TLineSetup Setup = nullptr;
        TLineBegin Begin = nullptr;
        TLineEnd End = nullptr;
        TLineGetNumber GetNumber = nullptr;
        TLineV V = nullptr;
        TLineGetTimer GetTimer = nullptr;
        TLineSetupFsk SetupFsk = nullptr;
        TLineDial Dial = nullptr;
        TLineHookup Hookup = nullptr;
        TLineShield Shield = nullptr;
        TLineCheck Check = nullptr;
        TLineGetData GetData = nullptr;
        TLineSetConfig SetConfig = nullptr;
    };

    // Loads "libVarnel.so" and "libKavrin.so" from the folder first, then from the system's paths. On
    // failure, says so on standard error and stays unloaded.
    void Load(const std::string& folder);
    // No event is forwarded once this has begun; both libraries are released.
    void Unload();
    bool Loaded() const { return loaded_; }

    intptr_t Setup(TLineCallback callback, int32_t rawKeys);
    int32_t Begin(int32_t line, int32_t mode);
    int32_t End(int32_t line);
    const char* GetNumber(int32_t line);
    int32_t GetTimer(int32_t line);
    int32_t CheckState(int32_t line);
    int32_t SetupFsk(int32_t line, int32_t a, int32_t b, int32_t c);
    int32_t Dial(int32_t line, const char* text);
    int32_t Hookup(int32_t line, int32_t offHook);
    int32_t Shield(int32_t line, int32_t on);
    int32_t Check(int32_t line, uint32_t argument);
    int32_t GetData(int32_t line, uint8_t* report);
    int32_t SetConfig(int32_t line, int32_t request, int32_t value);

    // The events of the two libraries, with the line numbers as the caller sees them.
    void OnVarnelEvent(uint32_t code);
    void OnKavrinEvent(uint32_t code);

private:
    static bool InKavrinRange(int32_t line) { return line >= 64 && line < 128; }
    void Record(int line, uint32_t code);

    TLibrary varnel_, kavrin_;
    bool loaded_ = false;
    // One code at a time reaches the caller, in the order the table took them. The table's lock is not
    // held while the caller's callback runs, so the callback may read the table (Check_State).
    std::mutex delivery_;
    std::mutex lock_;  // the event table, the callback and the unloading flag
    TLineCallback callback_ = nullptr;
    bool unloading_ = false;
    std::array<uint32_t, 256> cells_{};
    uint32_t unread_ = 0;  // lines with an unread event
};

// The callbacks given to the libraries; they reach the library's one multiplexer.
extern "C" void VarnelEventCallback(uint32_t code);
extern "C" void KavrinEventCallback(uint32_t code);
