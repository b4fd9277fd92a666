/*
 * Checks how the global KeyMap is loaded from and saved to an INI file in a temporary folder.
 * KEYNUM in the KEYMAP section sets how many numbered KEY sections are read, and captions are
 * built from the modifiers and code found there. Each test starts with an empty map, writes a file
 * if it needs one, and then inspects KeyMap or the saved file.
 */
#include "console/base/IniFile.h"
#include "console/settings/GlobalSetting.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

class KeyMapFile : public ::testing::Test {
protected:
    // KeyMap is global and outlives each fixture, so entries from an earlier test would otherwise
    // still be there.
    void SetUp() override { KeyMap.clear(); }
    void Load(const QByteArray& content) {
        folder.Write("keymap.ini", content);
        LoadKeyMap("keymap.ini");
    }
    TTempClientFolder folder;
};

TEST_F(KeyMapFile, WithoutAFileOneEmptyEntry) {
    LoadKeyMap("keymap.ini");
    ASSERT_EQ(KeyMap.size(), 1);
    EXPECT_EQ(KeyMap[0].Ctrl, 0);
    EXPECT_EQ(KeyMap[0].Shift, 0);
    EXPECT_EQ(KeyMap[0].Code, 0);
    EXPECT_EQ(KeyMap[0].Caption, "");  // no key code: no character in the caption
    EXPECT_EQ(KeyMap[0].Function, "");
}

TEST_F(KeyMapFile, CaptionsAreBuiltFromModifiersAndCode) {
    // A nonzero CTRL such as 2 counts as pressed, 0x41 is read as hexadecimal 65, and a negative
    // code gives no caption. Code 97 can't be shown as "a", because that reads back as 65, and
    // code 43 is the plus sign that separates the parts of a caption. Code 136 is one past F24, so
    // it gets the numbered form.
    const struct {
        const char* Ctrl;
        const char* Shift;
        const char* Code;
        const char* Caption;
    } rows[] = {
        {"1", "1", "65", "CTRL+SHIFT+A"},
        {"0", "0", "116", "F5"},
        {"0", "0", "112", "F1"},
        {"0", "0", "123", "F12"},
        {"0", "1", "48", "SHIFT+0"},
        {"1", "0", "111", "CTRL+Num/"},
        {"2", "0", "0x41", "CTRL+A"},
        {"0", "0", "-4", ""},
        // Keys without a character that reads back as the key are named.
        {"0", "0", "97", "Num1"},
        {"1", "0", "32", "CTRL+Space"},
        {"0", "1", "13", "SHIFT+Enter"},
        {"0", "0", "9", "Tab"},
        {"0", "0", "8", "Backspace"},
        {"0", "0", "186", "Key186"},
        {"0", "0", "43", "Key43"},
        {"0", "0", "136", "Key136"},
        {"0", "0", "135", "F24"},
    };
    for (const auto& row : rows) {
        Load(QByteArray("[KEYMAP]\r\nKEYNUM=1\r\n[KEY1]\r\nCTRL=") + row.Ctrl + "\r\nSHIFT=" + row.Shift +
             "\r\nCODE=" + row.Code + "\r\nFUNCTION=RT\r\n");
        ASSERT_EQ(KeyMap.size(), 1);
        EXPECT_EQ(KeyMap[0].Caption, row.Caption) << row.Code;
        EXPECT_EQ(KeyMap[0].Function, "RT");
    }
}

TEST_F(KeyMapFile, KeyNumBoundsTheEntries) {
    // KEY2 and KEY3 are counted but have no section, so they load as zeroed entries instead of
    // being skipped.
    Load("[KEYMAP]\r\nKEYNUM=3\r\n[KEY1]\r\nCTRL=1\r\nCODE=65\r\nFUNCTION=AV\r\n");
    ASSERT_EQ(KeyMap.size(), 3);
    EXPECT_EQ(KeyMap[0].Function, "AV");
    for (int i : {1, 2}) {
        EXPECT_EQ(KeyMap[i].Ctrl, 0);
        EXPECT_EQ(KeyMap[i].Shift, 0);
        EXPECT_EQ(KeyMap[i].Code, 0);
        EXPECT_EQ(KeyMap[i].Function, "");
    }

    // A negative count gives no entries, text that isn't a number falls back to one, and counts
    // above 1000 are cut to 1000.
    const struct {
        const char* KeyNum;
        qsizetype Entries;
    } rows[] = {{"0", 0}, {"-2", 0}, {"many", 1}, {"1000", 1000}, {"5000000", 1000}};
    for (const auto& row : rows) {
        Load(QByteArray("[KEYMAP]\r\nKEYNUM=") + row.KeyNum + "\r\n");
        EXPECT_EQ(KeyMap.size(), row.Entries) << row.KeyNum;
    }
}

TEST_F(KeyMapFile, SavingFewerEntriesLeavesTheOldSectionsUnread) {
    QByteArray five = "[KEYMAP]\r\nKEYNUM=5\r\n";
    // The codes run from 111 to 115, and FUNCTION carries the section number so that leftovers can
    // be recognised later.
    for (int i = 1; i <= 5; ++i)
        five += "[KEY" + QByteArray::number(i) + "]\r\nCODE=" + QByteArray::number(110 + i) +
                "\r\nFUNCTION=OLD" + QByteArray::number(i) + "\r\n";
    Load(five);
    ASSERT_EQ(KeyMap.size(), 5);
    KeyMap = {KEYMAPING{1, 0, 113, "CTRL+F2", "PN"}, KEYMAPING{0, 1, 66, "SHIFT+B", "PB"}};
    SaveKeyMap("keymap.ini");

    const TIniFile ini(folder.File("keymap.ini"));
    EXPECT_EQ(ini.ReadInteger("KEYMAP", "KEYNUM", 0), 2);
    // Saving updates the existing section in place: CODE and FUNCTION keep their old positions and
    // the missing modifiers are added after them. The caption isn't stored.
    EXPECT_EQ(ini.ReadSection("KEY1"), (QList<QByteArray>{"CODE", "FUNCTION", "CTRL", "SHIFT"}));
    EXPECT_EQ(ini.ReadString("KEY1", "CTRL", {}), "1");
    EXPECT_EQ(ini.ReadString("KEY2", "SHIFT", {}), "1");
    EXPECT_EQ(ini.ReadString("KEY2", "FUNCTION", {}), "PB");
    // Sections beyond the new count stay in the file with their old values, so KEYNUM has to be
    // saved as 2 to keep them from being loaded again.
    for (const char* left : {"KEY3", "KEY4", "KEY5"}) EXPECT_TRUE(ini.SectionExists(left)) << left;
    EXPECT_EQ(ini.ReadString("KEY5", "FUNCTION", {}), "OLD5");

    // Reloading rebuilds the captions from the saved modifiers and codes, so 0, 1, 66 becomes
    // "SHIFT+B" again.
    LoadKeyMap("keymap.ini");
    ASSERT_EQ(KeyMap.size(), 2);
    EXPECT_EQ(KeyMap[0].Caption, "CTRL+F2");
    EXPECT_EQ(KeyMap[1].Caption, "SHIFT+B");
    EXPECT_EQ(KeyMap[1].Function, "PB");
}

}  // namespace
