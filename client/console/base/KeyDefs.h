#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>

// Key names a key string may give in braces, e.g. "{DELETE}", with their virtual-key codes.
struct TKeyDef {
    const char* Name;  // at most 7 characters
    uint8_t Code;
};

extern const std::array<TKeyDef, 24> KeyDefTable;

// Looks the name up (cut to 7 characters, without case); code is set only on a hit.
bool FindKeyDef(const QByteArray& name, uint8_t& code);
