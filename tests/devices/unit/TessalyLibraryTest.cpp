/*
 * Loads libTessaly.so and uses it only through its exported names, first for the export list and
 * error codes, then for a whole simulated call. The simulator is chosen by an environment variable
 * that has to be set before the load. After that the order is open, bind, wait for the key codes,
 * close and unload.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "HandsetLibrary.h"
#include "devices/HandsetKeyEvents.h"

namespace {

// The shared library as the program loads it: its entries by name.
TEST(TessalyLibrary, ExportsItsEntriesByName) {
    void* library = dlopen(QK_DEVICE_LIBRARY_DIR "/libTessaly.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char* name :
         {"USBPhone_Open", "USBPhone_Bind", "USBPhone_Ring", "USBPhone_Light", "USBPhone_DisplayLCD",
          "USBPhone_Close", "USBPhone_WriteEEPROM", "USBPhone_ReadEEPROM", "USBPhone_GetDeviceCapacity",
          "USBPhone_SetRingTone", "USBPhone_SwitchPSTN", "USBPhone_GetLibVer", "USBPhone_GetLastError",
          "USBPhone_GetHookStatus"})
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    EXPECT_EQ(dlsym(library, "ReportLengthsFromDescriptor"), nullptr) << "nothing else is exported";
    EXPECT_EQ(reinterpret_cast<THandsetCall>(dlsym(library, "USBPhone_GetLibVer"))(), 531);
    const auto lastError = reinterpret_cast<THandsetCall>(dlsym(library, "USBPhone_GetLastError"));
    // An unsupported call returns -1 and leaves error 2 behind. Reading the error clears it, so
    // the second read gives 0.
    EXPECT_EQ(reinterpret_cast<THandsetCall>(dlsym(library, "USBPhone_SwitchPSTN"))(), -1);
    EXPECT_EQ(lastError(), 2);
    EXPECT_EQ(lastError(), 0);
    dlclose(library);
}

}  // namespace

namespace {

// The library with a simulated handset from a script: lifted, two keys (one twice), put down.
TEST(TessalyLibrary, PlaysASimulatedHandset) {
    const auto script =
        std::filesystem::temp_directory_path() / ("tessaly-" + std::to_string(getpid()) + ".txt");
    std::ofstream(script) << "# a short call\n300 lift\n100 keys 1#1\n100 hangup\n";
    setenv("TESSALY_SIMULATOR", script.c_str(), 1);
    void* library = dlopen(QK_DEVICE_LIBRARY_DIR "/libTessaly.so", RTLD_NOW | RTLD_LOCAL);
    // The variable matters only during the load, as the open below works without it. Removing it
    // at once keeps it from reaching later loads in this process.
    unsetenv("TESSALY_SIMULATOR");
    ASSERT_NE(library, nullptr) << dlerror();
    ASSERT_EQ(reinterpret_cast<THandsetOpen>(dlsym(library, "USBPhone_Open"))(nullptr), 0);
    reinterpret_cast<THandsetBind>(dlsym(library, "USBPhone_Bind"))(HandsetKeyEvents::Callback, nullptr);
    // 80 is the lift and 70 the hang-up; between them "1" comes as 1 and "#" as 21. The second 1
    // counts because another key came in between.
    EXPECT_EQ(HandsetKeyEvents::WaitForCount(5, std::chrono::seconds(60)),
              (std::vector<int32_t>{80, 1, 21, 1, 70}));
    // Closed before the unload, so the handset is no longer in use when its code leaves memory.
    reinterpret_cast<THandsetCall>(dlsym(library, "USBPhone_Close"))();
    dlclose(library);
    std::filesystem::remove(script);
}

}  // namespace
