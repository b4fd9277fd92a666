#pragma once

#include <cstdint>

// The desk keyboard's layout (US): which virtual key, with or without Shift, types a character, and back.
// Virtual-key codes are those of the key map and the key names (65-90 letters, 48-57 digits, 112 F1 ...).

// False when no key types the character (non-ASCII bytes, most control characters).
bool CharToVirtualKey(char c, uint8_t& key, bool& shift);
// The character a key types, or 0 when it types none.
char VirtualKeyToChar(uint8_t key, bool shift);
// The keyboard's hardware scan code of a key, or 0 when the key has none.
uint8_t VirtualKeyScanCode(uint8_t key);
