/*
 * Translates between Windows virtual-key codes and Qt keys. Both directions search one fixed table
 * first, and a key without a suitable row there goes to the keyboard layout: a code becomes the
 * character it types, and a Qt key is taken as the character to be typed. Nothing is remembered
 * here between calls, so they may come in any order.
 */
#include "console/base/WindowsKeyCodes.h"

#include "console/base/KeyboardLayout.h"

#include <array>

namespace {

// One pairing of the table. Codes 9 and 13 have two rows each, so a code added a second time needs
// Alias set on all but one of its rows.
struct TKeyCode {
    int WindowsKey;
    int QtKey;
    // Needed because the number pad shares its Qt keys with the main keyboard: Qt::Key_1 alone
    // does not say whether 97 is meant.
    bool Keypad;
    bool Alias;  // a second Qt key for the same virtual key; never the answer for the virtual key
};

// Keys that type no character, the number pad, and the Qt keys some of them also arrive as. Keys that
// type a character come from the keyboard layout instead, so both directions agree with the key strings.
constexpr auto kKeyCodes = std::to_array<TKeyCode>({
    {8, Qt::Key_Backspace, false, false}, {9, Qt::Key_Tab, false, false},
    {9, Qt::Key_Backtab, false, true},  // Shift+Tab
    {12, Qt::Key_Clear, false, false},    {13, Qt::Key_Return, false, false},
    {13, Qt::Key_Enter, false, true},  // the number pad's Enter is the same virtual key
    {16, Qt::Key_Shift, false, false},    {17, Qt::Key_Control, false, false},
    {18, Qt::Key_Alt, false, false},      {19, Qt::Key_Pause, false, false},
    {20, Qt::Key_CapsLock, false, false}, {27, Qt::Key_Escape, false, false},
    {33, Qt::Key_PageUp, false, false},   {34, Qt::Key_PageDown, false, false},
    {35, Qt::Key_End, false, false},      {36, Qt::Key_Home, false, false},
    {37, Qt::Key_Left, false, false},     {38, Qt::Key_Up, false, false},
    {39, Qt::Key_Right, false, false},    {40, Qt::Key_Down, false, false},
    {41, Qt::Key_Select, false, false},   {43, Qt::Key_Execute, false, false},
    {44, Qt::Key_Print, false, false},    {45, Qt::Key_Insert, false, false},
    {46, Qt::Key_Delete, false, false},   {47, Qt::Key_Help, false, false},
    {91, Qt::Key_Meta, false, false},     {93, Qt::Key_Menu, false, false},
    {95, Qt::Key_Sleep, false, false},    {96, Qt::Key_0, true, false},
    {97, Qt::Key_1, true, false},         {98, Qt::Key_2, true, false},
    {99, Qt::Key_3, true, false},         {100, Qt::Key_4, true, false},
    {101, Qt::Key_5, true, false},        {102, Qt::Key_6, true, false},
    {103, Qt::Key_7, true, false},        {104, Qt::Key_8, true, false},
    {105, Qt::Key_9, true, false},        {106, Qt::Key_Asterisk, true, false},
    {107, Qt::Key_Plus, true, false},     {108, Qt::Key_Comma, true, false},
    {109, Qt::Key_Minus, true, false},    {110, Qt::Key_Period, true, false},
    {111, Qt::Key_Slash, true, false},    {112, Qt::Key_F1, false, false},
    {113, Qt::Key_F2, false, false},      {114, Qt::Key_F3, false, false},
    {115, Qt::Key_F4, false, false},      {116, Qt::Key_F5, false, false},
    {117, Qt::Key_F6, false, false},      {118, Qt::Key_F7, false, false},
    {119, Qt::Key_F8, false, false},      {120, Qt::Key_F9, false, false},
    {121, Qt::Key_F10, false, false},     {122, Qt::Key_F11, false, false},
    {123, Qt::Key_F12, false, false},     {124, Qt::Key_F13, false, false},
    {125, Qt::Key_F14, false, false},     {126, Qt::Key_F15, false, false},
    {127, Qt::Key_F16, false, false},     {128, Qt::Key_F17, false, false},
    {129, Qt::Key_F18, false, false},     {130, Qt::Key_F19, false, false},
    {131, Qt::Key_F20, false, false},     {132, Qt::Key_F21, false, false},
    {133, Qt::Key_F22, false, false},     {134, Qt::Key_F23, false, false},
    {135, Qt::Key_F24, false, false},
});

// Returns the first matching row in table order, or null. The pointer leads into the constant
// table, so it stays valid.
template <typename Predicate>
const TKeyCode* FindKeyCode(Predicate predicate) {
    for (const TKeyCode& code : kKeyCodes) {
        if (predicate(code)) return &code;
    }
    return nullptr;
}

}  // namespace

int WindowsKeyToQtKey(int windowsKey, bool& keypad) {
    // Reset first, so that the returns for typed and unknown keys leave it defined too.
    keypad = false;
    // With aliases left out the answer does not depend on row order: 13 gives Qt::Key_Return,
    // never Qt::Key_Enter.
    const TKeyCode* code =
        FindKeyCode([windowsKey](const TKeyCode& c) { return c.WindowsKey == windowsKey && !c.Alias; });
    if (code) {
        keypad = code->Keypad;
        return code->QtKey;
    }
    // Must come before the cast to uint8_t, which would cut 0x141 to 0x41 and answer for a
    // different key.
    if (windowsKey <= 0 || windowsKey > 0xFF) return Qt::Key_unknown;
    // Just printable ASCII is accepted as a result: a typed "a" (0x61) becomes 0x41, which is
    // Qt::Key_A.
    const char typed = VirtualKeyToChar(static_cast<uint8_t>(windowsKey), false);
    // Qt names a character key by the character, letters in capitals.
    if (typed >= 0x20 && typed < 0x7F) return typed >= 'a' && typed <= 'z' ? typed - 'a' + 'A' : typed;
    return Qt::Key_unknown;
}

int WindowsKeyToQtKey(int windowsKey) {
    bool keypad = false;
    return WindowsKeyToQtKey(windowsKey, keypad);
}

int QtKeyToWindowsKey(int qtKey, Qt::KeyboardModifiers modifiers) {
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    const TKeyCode* code = nullptr;
    if (keypad) code = FindKeyCode([qtKey](const TKeyCode& c) { return c.QtKey == qtKey && c.Keypad; });
    // Also the fallback for number pad keys without a Keypad row: its Enter carries the modifier,
    // yet is found here as 13. Keypad rows are left out, so Qt::Key_1 without the modifier does
    // not become 97 but goes on to the layout.
    if (!code) code = FindKeyCode([qtKey](const TKeyCode& c) { return c.QtKey == qtKey && !c.Keypad; });
    if (code) return code->WindowsKey;
    // In this range a Qt key has the value of its ASCII character, which makes the cast below
    // sound. Other keys without a row give 0.
    if (qtKey < 0x20 || qtKey >= 0x7F) return 0;
    uint8_t key = 0;
    bool shift = false;
    // The shift state is filled in by the call but not handed on; the caller learns the key alone.
    return CharToVirtualKey(static_cast<char>(qtKey), key, shift) ? key : 0;
}
