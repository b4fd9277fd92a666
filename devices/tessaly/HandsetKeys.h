#pragma once

#include <cstdint>

constexpr int32_t kHandsetNoKey = 255;
constexpr int32_t kHandsetOnHook = 70;
constexpr int32_t kHandsetOffHook = 80;

// The key code of an input report's key byte; kHandsetNoKey for a byte that is no key.
int32_t HandsetKeyCode(uint8_t keyByte);
