#pragma once

#include <QByteArray>

#include <cstdint>

// One hotkey of the console.
struct KEYMAPING {
    uint8_t Ctrl = 0;
    uint8_t Shift = 0;
    int32_t Code = 0;  // Windows virtual key code
    QByteArray Caption;
    QByteArray Function;
};
