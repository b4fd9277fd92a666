// The line box library's exports: plain C entries over one TLineBox made when the library is loaded and
// stopped when it is unloaded.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kavrin/LineBox.h"
#include "kavrin/SimLineBackend.h"
#include "kavrin/SimScript.h"
#include "kavrin/UsbLineBackend.h"

namespace {

// KAVRIN_SIMULATOR names a script of a simulated box (see SimScript.h); otherwise the box is on USB.
std::unique_ptr<TLineBackend> MakeBackend() {
    // A variable that is set but empty counts as unset and leads to USB.
    if (const char* script = std::getenv("KAVRIN_SIMULATOR"); script && *script) {
        auto box = std::make_unique<TSimLineBackend>(false);
        std::string error;
        // A script that fails to load is only reported: the simulated box is still used, with no
        // fallback to USB.
        if (!LoadSimScript(script, *box, error)) std::fprintf(stderr, "Kavrin: %s\n", error.c_str());
        return box;
    }
    return std::make_unique<TUsbLineBackend>(TUsbLineBackend::OptionsFromEnvironment());
}

// Built during static initialisation, so the environment is read once at load and later changes
// have no effect. No thread runs until a line is begun.
TLineBox gBox(MakeBackend());

}  // namespace

extern "C" {

int32_t V() {
    return TLineBox::kVersion;
}
intptr_t Setup_Tel(TLineCallback callback, int32_t rawKeys) {
    return gBox.Setup(callback, rawKeys);
}
int32_t Begin_Tel(int32_t line, int32_t mode) {
    return gBox.Begin(line, mode);
}
int32_t End_Tel(int32_t line) {
    return gBox.End(line);
}
const char* GetNumber_Tel(int32_t line) {
    return gBox.GetNumber(line);
}
// No timer is kept: the answer is 0 for every line.
int32_t GetTimer_Tel(int32_t) {
    return 0;
}
int32_t SetupFSK_Tel(int32_t line, int32_t a, int32_t b, int32_t c) {
    return gBox.SetupFsk(line, a, b, c);
}
// Blocks the caller while dialling: "12" takes at least 900 ms, 100 after going off-hook and 400
// for each digit.
int32_t Dial_Tel(int32_t line, const char* text) {
    return gBox.Dial(line, text);
}
int32_t Hookup_Tel(int32_t line, int32_t offHook) {
    return gBox.Hookup(line, offHook);
}
int32_t Shield_Tel(int32_t line, int32_t on) {
    return gBox.Shield(line, on);
}
int32_t Check_Tel(int32_t line, uint32_t argument) {
    return gBox.Check(line, argument);
}
int32_t GetData_USB(int32_t line, uint8_t* report) {
    return gBox.GetData(line, report);
}
int32_t SetConfig_USB(int32_t line, int32_t request, int32_t value) {
    return gBox.SetConfig(line, request, value);
}
// Reading clears the flags, so two readers of one line would take them from each other.
int32_t GetKHTState(int32_t line, uint16_t* state) {
    return gBox.GetState(line, state);
}
int32_t SetExPort(int32_t line, int32_t value) {
    return gBox.SetExPort(line, value);
}
int32_t DiaDTMF(int32_t line, int32_t key) {
    return gBox.DiaDtmf(line, key);
}
// One running value serves the whole process: call ClrCRC before a new checksum, and do not
// interleave two of them.
uint16_t UpdataCRC(uint8_t byte) {
    return gBox.UpdateCrc(byte);
}
void ClrCRC() {
    gBox.ClearCrc();
}

}  // extern "C"
