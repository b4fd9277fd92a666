#include <dlfcn.h>
#include <gtest/gtest.h>

#include "HandsetLibrary.h"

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
    EXPECT_EQ(reinterpret_cast<THandsetCall>(dlsym(library, "USBPhone_SwitchPSTN"))(), -1);
    EXPECT_EQ(lastError(), 2);
    EXPECT_EQ(lastError(), 0);
    dlclose(library);
}

}  // namespace
