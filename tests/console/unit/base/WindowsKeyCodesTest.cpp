/*
 * Checks the mapping between Windows virtual key codes and Qt keys in both directions. One test
 * sends codes there and back, two pin single pairs by hand, and the last feeds in values that have
 * no counterpart. Whether a key sits on the number pad travels beside the key: one function
 * reports it through a bool reference, the other takes it as Qt::KeypadModifier, so a round trip
 * has to hand the flag on.
 */
#include "console/base/KeyDefs.h"
#include "console/base/WindowsKeyCodes.h"

#include <gtest/gtest.h>

// Codes without a Qt key are skipped, so a mapping that knew nothing would pass the loop. The
// count against a floor of 107 closes that gap.
TEST(WindowsKeyCodesTest, EveryKnownVirtualKeyComesBackFromItsQtKey) {
    int known = 0;
    for (int code = 1; code <= 0xFF; ++code) {
        bool keypad = false;
        const int qtKey = WindowsKeyToQtKey(code, keypad);
        if (qtKey == Qt::Key_unknown) continue;
        ++known;
        SCOPED_TRACE(code);
        // The flag decides between codes that share a Qt key: 48 and 96 both give Qt::Key_0, and
        // only the keypad modifier brings 96 back as 96.
        EXPECT_EQ(QtKeyToWindowsKey(qtKey, keypad ? Qt::KeypadModifier : Qt::NoModifier), code);
    }
    // Letters, digits, F1-F24, the number pad, punctuation, editing and cursor keys at least.
    EXPECT_GE(known, 26 + 10 + 24 + 16 + 11 + 20);
}

TEST(WindowsKeyCodesTest, KeysOfTheKeyMapAndTheKeyNames) {
    struct TCase {
        int WindowsKey;
        int QtKey;
        bool Keypad;
    };
    const TCase cases[] = {
        {65, Qt::Key_A, false},
        {90, Qt::Key_Z, false},
        {48, Qt::Key_0, false},
        {57, Qt::Key_9, false},
        {112, Qt::Key_F1, false},
        {123, Qt::Key_F12, false},
        {135, Qt::Key_F24, false},
        {13, Qt::Key_Return, false},
        {27, Qt::Key_Escape, false},
        {9, Qt::Key_Tab, false},
        {8, Qt::Key_Backspace, false},
        {32, Qt::Key_Space, false},
        {37, Qt::Key_Left, false},
        {38, Qt::Key_Up, false},
        {39, Qt::Key_Right, false},
        {40, Qt::Key_Down, false},
        {45, Qt::Key_Insert, false},
        {46, Qt::Key_Delete, false},
        {36, Qt::Key_Home, false},
        {35, Qt::Key_End, false},
        {33, Qt::Key_PageUp, false},
        {34, Qt::Key_PageDown, false},
        {96, Qt::Key_0, true},
        {105, Qt::Key_9, true},
        {106, Qt::Key_Asterisk, true},
        {111, Qt::Key_Slash, true},
        {186, Qt::Key_Semicolon, false},
        {187, Qt::Key_Equal, false},
        {191, Qt::Key_Slash, false},
        {192, Qt::Key_QuoteLeft, false},
        {219, Qt::Key_BracketLeft, false},
        {222, Qt::Key_Apostrophe, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.WindowsKey);
        // Starts as the opposite of the expected value, so a call that leaves the reference
        // unwritten fails the check.
        bool keypad = !c.Keypad;
        EXPECT_EQ(WindowsKeyToQtKey(c.WindowsKey, keypad), c.QtKey);
        EXPECT_EQ(keypad, c.Keypad);
    }
    // Every key a key string may name has a Qt key.
    for (const TKeyDef& def : KeyDefTable) {
        SCOPED_TRACE(def.Name);
        EXPECT_NE(WindowsKeyToQtKey(def.Code), Qt::Key_unknown);
    }
}

// The round trip meets only Qt keys that the forward mapping yields, so these many-to-one cases
// need their own table. The modifier can change the answer: Qt::Key_Plus is 187 with Shift but 107
// with the keypad modifier.
TEST(WindowsKeyCodesTest, QtKeysThatShareAVirtualKey) {
    struct TCase {
        const char* Name;
        int QtKey;
        Qt::KeyboardModifiers Modifiers;
        int WindowsKey;
    };
    const TCase cases[] = {
        {"Shift+1 arrives as !", Qt::Key_Exclam, Qt::ShiftModifier, 49},
        {"Shift+0 arrives as )", Qt::Key_ParenRight, Qt::ShiftModifier, 48},
        {"Shift+; arrives as :", Qt::Key_Colon, Qt::ShiftModifier, 186},
        {"Shift+= arrives as +", Qt::Key_Plus, Qt::ShiftModifier, 187},
        {"Shift+8 arrives as *", Qt::Key_Asterisk, Qt::ShiftModifier, 56},
        {"Shift+Tab arrives as Backtab", Qt::Key_Backtab, Qt::ShiftModifier, 9},
        {"the number pad's Enter", Qt::Key_Enter, Qt::KeypadModifier, 13},
        {"the number pad's + is its own key", Qt::Key_Plus, Qt::KeypadModifier, 107},
        {"a number pad arrow without NumLock", Qt::Key_Up, Qt::KeypadModifier, 38},
        {"letters come as capitals whatever Shift", Qt::Key_A, Qt::ShiftModifier, 65},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(QtKeyToWindowsKey(c.QtKey, c.Modifiers), c.WindowsKey);
    }
}

TEST(WindowsKeyCodesTest, UnknownCodesGiveNoKey) {
    // 0x141 is 256 + 65, so a lookup that kept only the low byte would wrongly answer with the
    // letter A.
    for (int code : {0, -1, 7, 10, 255, 256, 0x141, 1000000}) {
        SCOPED_TRACE(code);
        // Starts true to prove that a failed lookup clears the flag as well.
        bool keypad = true;
        EXPECT_EQ(WindowsKeyToQtKey(code, keypad), Qt::Key_unknown);
        EXPECT_FALSE(keypad);
    }
    for (int key : {0, -1, 0x7F, 0xE9, int(Qt::Key_unknown), int(Qt::Key_MediaPlay), int(Qt::Key_VolumeUp)}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(QtKeyToWindowsKey(key), 0);
        EXPECT_EQ(QtKeyToWindowsKey(key, Qt::KeypadModifier), 0);
    }
}
