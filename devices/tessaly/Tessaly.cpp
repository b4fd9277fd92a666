// The handset library's exports: plain C entries over one THandset, made when the library is loaded and
// closed when it is unloaded.

#include <cstdio>
#include <cstdlib>

#include "tessaly/Handset.h"
#include "tessaly/HidrawHandsetBackend.h"
#include "tessaly/SimHandsetBackend.h"
#include "tessaly/SimHandsetScript.h"

namespace {

// The handset on hidraw; or, when TESSALY_SIMULATOR names a script (see SimHandsetScript.h), a simulated
// handset playing it from the load on (its output reports written to the file TESSALY_SIMULATOR_REPORTS
// names, when it names one).
struct TLoadedHandset {
    TSimHandsetBackend* Simulated = nullptr;
    THandset Handset;
    std::unique_ptr<TSimHandsetScript> Script;  // stops before the handset goes

    TLoadedHandset() : Handset(MakeBackend()) {
        if (!Simulated) return;
        std::vector<TSimHandsetScript::TStep> steps;
        std::string error;
        if (!TSimHandsetScript::Load(std::getenv("TESSALY_SIMULATOR"), steps, error))
            std::fprintf(stderr, "Tessaly: %s\n", error.c_str());
        if (const char* reports = std::getenv("TESSALY_SIMULATOR_REPORTS"); reports && *reports)
            Simulated->LogOutputsTo(reports);
        Script = std::make_unique<TSimHandsetScript>(*Simulated, std::move(steps));
    }

    std::unique_ptr<THandsetBackend> MakeBackend() {
        if (const char* script = std::getenv("TESSALY_SIMULATOR"); script && *script) {
            auto simulated = std::make_unique<TSimHandsetBackend>();
            Simulated = simulated.get();
            return simulated;
        }
        return std::make_unique<THidrawHandsetBackend>();
    }
};

TLoadedHandset gLoaded;
THandset& gHandset = gLoaded.Handset;

}  // namespace

extern "C" {

int32_t USBPhone_Open(void* window) {
    return gHandset.Open(window);
}
int32_t USBPhone_Bind(THandsetKeyCallback keyCallback, THandsetDeviceCallback deviceCallback) {
    return gHandset.Bind(keyCallback, deviceCallback);
}
int32_t USBPhone_Ring(int32_t on) {
    return gHandset.Ring(on);
}
int32_t USBPhone_Light(int32_t on) {
    return gHandset.Light(on);
}
int32_t USBPhone_DisplayLCD(int32_t operation, int32_t flag, int32_t count, const char* text,
                            int32_t showTime) {
    return gHandset.DisplayLcd(operation, flag, count, text, showTime);
}
int32_t USBPhone_Close() {
    return gHandset.Close();
}
int32_t USBPhone_WriteEEPROM(int32_t address, int32_t length, const uint8_t* data) {
    return gHandset.WriteEeprom(address, length, data);
}
int32_t USBPhone_ReadEEPROM(int32_t address, int32_t length, uint8_t* buffer) {
    return gHandset.ReadEeprom(address, length, buffer);
}
int32_t USBPhone_GetDeviceCapacity(int32_t item) {
    return gHandset.GetDeviceCapacity(item);
}
int32_t USBPhone_SetRingTone() {
    return gHandset.NotSupported();
}
int32_t USBPhone_SwitchPSTN() {
    return gHandset.NotSupported();
}
int32_t USBPhone_GetLibVer() {
    return THandset::kVersion;
}
int32_t USBPhone_GetLastError() {
    return gHandset.GetLastError();
}
int32_t USBPhone_GetHookStatus() {
    return gHandset.GetHookStatus();
}

}  // extern "C"
