/*
 * Translates between characters, virtual-key codes and scan codes. Letters and digits are mostly
 * computed, because their key codes equal the ASCII codes of the capitals and digits; other keys
 * come from constant tables. CharToVirtualKey and VirtualKeyToChar share kSymbolKeys and
 * kShiftedDigits, so a change there alters both directions.
 */
#include "console/base/KeyboardLayout.h"

#include <array>

namespace {

// A Shifted of 0 means that the key types Plain with Shift too.
struct TKeyChars {
    uint8_t Key;
    char Plain;
    char Shifted;
};

// Keys that type characters, other than letters and digits.
constexpr std::array<TKeyChars, 15> kSymbolKeys = {{
    {32, ' ', 0},
    {186, ';', ':'},
    {187, '=', '+'},
    {188, ',', '<'},
    {189, '-', '_'},
    {190, '.', '>'},
    {191, '/', '?'},
    {192, '`', '~'},
    {219, '[', '{'},
    {220, '\\', '|'},
    {221, ']', '}'},
    {222, '\'', '"'},
    {9, '\t', 0},
    {13, '\r', 0},
    {8, '\b', 0},
}};

// The index is the digit: '@' stands at 2, so it is Shift with 2.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

struct TScanCode {
    uint8_t Key;
    uint8_t Code;
};

// The 0 key (48) needs an entry because its code follows that of 9, while the computed run starts
// at 1.
constexpr std::array<TScanCode, 33> kScanCodes = {{
    {8, 0x0E},   {9, 0x0F},   {13, 0x1C},  {16, 0x2A},  {17, 0x1D},  {18, 0x38},  {27, 0x01},
    {32, 0x39},  {33, 0x49},  {34, 0x51},  {35, 0x4F},  {36, 0x47},  {37, 0x4B},  {38, 0x48},
    {39, 0x4D},  {40, 0x50},  {44, 0x54},  {45, 0x52},  {46, 0x53},  {122, 0x57}, {123, 0x58},
    {186, 0x27}, {187, 0x0D}, {188, 0x33}, {189, 0x0C}, {190, 0x34}, {191, 0x35}, {192, 0x29},
    {219, 0x1A}, {220, 0x2B}, {221, 0x1B}, {222, 0x28}, {48, 0x0B},
}};

// Scan codes of the letter keys A to Z.
constexpr uint8_t kLetterScanCodes[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                          0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                          0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

}  // namespace

bool CharToVirtualKey(char c, uint8_t& key, bool& shift) {
    if (c >= 'a' && c <= 'z') {
        key = static_cast<uint8_t>(c - 'a' + 'A');
        shift = false;
        return true;
    }
    if (c >= 'A' && c <= 'Z') {
        key = static_cast<uint8_t>(c);
        shift = true;
        return true;
    }
    if (c >= '0' && c <= '9') {
        key = static_cast<uint8_t>(c);
        shift = false;
        return true;
    }
    // Stops at 10 to leave out the string's closing zero, which would otherwise match a zero
    // character.
    for (int i = 0; i < 10; ++i) {
        if (kShiftedDigits[i] == c) {
            key = static_cast<uint8_t>('0' + i);
            shift = true;
            return true;
        }
    }
    // One-way: key 13 turns back into '\r', not '\n'.
    if (c == '\n') {  // the Enter key, as on the desk keyboard
        key = 13;
        shift = false;
        return true;
    }
    for (const TKeyChars& k : kSymbolKeys) {
        if (k.Plain == c || (k.Shifted != 0 && k.Shifted == c)) {
            key = k.Key;
            // '?' gives key 191 with Shift, '/' the same key without.
            shift = k.Shifted == c;
            return true;
        }
    }
    return false;
}

char VirtualKeyToChar(uint8_t key, bool shift) {
    if (key >= 'A' && key <= 'Z') return shift ? static_cast<char>(key) : static_cast<char>(key - 'A' + 'a');
    if (key >= '0' && key <= '9') return shift ? kShiftedDigits[key - '0'] : static_cast<char>(key);
    for (const TKeyChars& k : kSymbolKeys) {
        if (k.Key == key) return shift && k.Shifted ? k.Shifted : k.Plain;
    }
    return 0;
}

uint8_t VirtualKeyScanCode(uint8_t key) {
    if (key >= 'A' && key <= 'Z') return kLetterScanCodes[key - 'A'];
    // For '5' this is 0x02 + 4 = 0x06.
    if (key >= '1' && key <= '9') return static_cast<uint8_t>(0x02 + key - '1');
    if (key >= 112 && key <= 121) return static_cast<uint8_t>(0x3B + key - 112);  // F1 to F10
    for (const TScanCode& s : kScanCodes) {
        if (s.Key == key) return s.Code;
    }
    return 0;
}
