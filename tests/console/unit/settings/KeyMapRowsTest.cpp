/*
 * Checks the conversion between key captions and key codes, and the building of a key map from
 * edited rows. Captions are parsed into entries and entries are turned back into captions, so the
 * two directions are held to agree. Row lists then go through the same parsing into a caller's
 * map, which is replaced as a whole or left alone, and a text list of keys is split into captions.
 */
#include "console/settings/KeyMapRows.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(KeyMapRowsTest, CaptionsGiveModifiersAndCode) {
    // When a caption names several keys the last one wins, so "F3+B" gives 66 and "A+F2" gives
    // 113. Function keys count up from F1 at 112, which puts F24 at 111 + 24 = 135. A "Key" number
    // must fit in int32_t: 2147483647 is taken as a code, while 2147483648 falls back to the first
    // letter, K, which is 75.
    const struct {
        const char* Caption;
        uint8_t Ctrl;
        uint8_t Shift;
        int32_t Code;
    } rows[] = {
        {"SHIFT+A", 0, 1, 65},
        {"CTRL+F12", 1, 0, 123},
        {"CTRL", 1, 0, 0},
        {"F1", 0, 0, 112},
        {"F24", 0, 0, 135},
        {"ctrl+f5", 1, 0, 116},
        {"CTRL+a", 1, 0, 65},
        {"CTRL+z", 1, 0, 90},
        {" CTRL + SHIFT + B ", 1, 1, 66},
        {"F", 0, 0, 70},
        {"CTRL++", 1, 0, 0},
        {"", 0, 0, 0},
        {"A+F2", 0, 0, 113},
        {"F3+B", 0, 0, 66},
        {"SHIFT+1", 0, 1, 49},
        {"CTRL+Shift+F9", 1, 1, 120},
        // Key names, in any case.
        {"Num1", 0, 0, 97},
        {"ctrl+num2", 1, 0, 98},
        {"CTRL+Space", 1, 0, 32},
        {"SHIFT+ENTER", 0, 1, 13},
        {"tab", 0, 0, 9},
        {"Backspace", 0, 0, 8},
        {"Esc", 0, 0, 27},
        {"Num*", 0, 0, 106},
        {"NumPlus", 0, 0, 107},
        {"Num-", 0, 0, 109},
        {"Key186", 0, 0, 186},
        {"key7", 0, 0, 7},
        {"Key2147483647", 0, 0, 2147483647},
        {"Key2147483648", 0, 0, 75},
        {"Key", 0, 0, 75},
        {"Keyx", 0, 0, 75},
    };
    for (const auto& row : rows) {
        KEYMAPING entry;
        // Set beforehand to show that parsing fills in the key and caption but leaves the function
        // text alone.
        entry.Function = "SSR FOID";
        QString error;
        ASSERT_TRUE(ParseKeyCaption(row.Caption, entry, &error)) << row.Caption;
        EXPECT_EQ(entry.Ctrl, row.Ctrl) << row.Caption;
        EXPECT_EQ(entry.Shift, row.Shift) << row.Caption;
        EXPECT_EQ(entry.Code, row.Code) << row.Caption;
        // The caption is stored as typed, with its spaces and letter case, not rewritten in a
        // standard form.
        EXPECT_EQ(entry.Caption, row.Caption);
        EXPECT_EQ(entry.Function, "SSR FOID");
    }
}

TEST(KeyMapRowsTest, EveryCaptionReadsBackAsItsKey) {
    // The two large codes lie far outside the named keys, and 2147483647 is the largest value Code
    // can hold.
    std::vector<int> codes = {100000, 2147483647};
    for (int code = 0; code <= 300; ++code) codes.push_back(code);
    for (int code : codes)
        for (uint8_t ctrl : {0, 1})
            for (uint8_t shift : {0, 1}) {
                KEYMAPING entry;
                entry.Ctrl = ctrl, entry.Shift = shift, entry.Code = code;
                const QByteArray caption = KeyCaption(entry);
                KEYMAPING read;
                ASSERT_TRUE(ParseKeyCaption(caption, read)) << caption.constData();
                EXPECT_EQ(read.Code, code) << caption.constData();
                EXPECT_EQ(read.Ctrl, ctrl) << caption.constData();
                EXPECT_EQ(read.Shift, shift) << caption.constData();
                // A caption is one line of printable text.
                for (char c : caption) EXPECT_TRUE(c > ' ' && c < 0x7F) << code;
            }
}

// The kept entry takes precedence over the row's own texts: "ctrl+a" would parse to 65, yet the
// first result keeps 97, while the second row has no kept entry and is parsed.
TEST(KeyMapRowsTest, AKeptRowGivesItsEntryAsItIs) {
    KEYMAPING kept;
    kept.Ctrl = 1, kept.Code = 97, kept.Caption = "odd", kept.Function = "\x80\xff";
    QList<KEYMAPING> map;
    ASSERT_TRUE(KeyMapFromRows({{"AV", "ctrl+a", kept}, {"RT", "ctrl+a", std::nullopt}}, map));
    ASSERT_EQ(map.size(), 2);
    EXPECT_EQ(map[0].Code, 97);
    EXPECT_EQ(map[0].Function, "\x80\xff");
    EXPECT_EQ(map[0].Caption, "odd");
    EXPECT_EQ(map[1].Code, 65);
    EXPECT_EQ(map[1].Function, "RT");
}

TEST(KeyMapRowsTest, OnlyF1ToF24AreFunctionKeys) {
    for (const char* caption : {"F0", "F25", "FX", "CTRL+F1X", "F-1", "F100", "SHIFT+FOO"}) {
        KEYMAPING entry;
        // A sentinel that shows a failed parse doesn't write to the entry.
        entry.Code = 7;
        QString error;
        EXPECT_FALSE(ParseKeyCaption(caption, entry, &error)) << caption;
        EXPECT_FALSE(error.isEmpty()) << caption;
        EXPECT_EQ(entry.Code, 7) << caption;
    }
}

TEST(KeyMapRowsTest, ABadRowLeavesTheMapAsItWas) {
    KEYMAPING old;
    old.Code = 116;
    old.Caption = "F5";
    old.Function = "OLD";
    QList<KEYMAPING> map = {old};
    QString error;
    // The first row is valid, so this also shows that rows converted before the failure don't
    // reach the map. The message must contain the bad row's position, counted from one.
    EXPECT_FALSE(KeyMapFromRows({{"AV", "F2"}, {"SD", "CTRL+F99"}, {"XE", "F3"}}, map, &error));
    EXPECT_TRUE(error.contains("2")) << error.toStdString();
    ASSERT_EQ(map.size(), 1);
    EXPECT_EQ(map[0].Function, "OLD");

    // Success replaces the old contents instead of appending, hence two entries and not three.
    ASSERT_TRUE(KeyMapFromRows({{"AV", "F2"}, {"SD", "ctrl+shift+d"}}, map, &error));
    ASSERT_EQ(map.size(), 2);
    EXPECT_EQ(map[0].Function, "AV");
    EXPECT_EQ(map[0].Code, 113);
    EXPECT_EQ(map[1].Caption, "ctrl+shift+d");
    EXPECT_EQ(map[1].Code, 68);
    EXPECT_TRUE(map[1].Ctrl && map[1].Shift);

    // No rows is valid input and empties the map.
    ASSERT_TRUE(KeyMapFromRows({}, map, &error));
    EXPECT_TRUE(map.isEmpty());
}

TEST(KeyMapRowsTest, KeyListLinesInFileOrder) {
    // Both line endings are accepted, blank lines are dropped, outer spaces are trimmed and the
    // last line needs no terminator.
    EXPECT_EQ(ParseKeyList("F1\r\nCTRL+A\r\n\r\n  SHIFT+F2 \nCTRL+SHIFT+Z"),
              (QList<QByteArray>{"F1", "CTRL+A", "SHIFT+F2", "CTRL+SHIFT+Z"}));
    EXPECT_TRUE(ParseKeyList("").isEmpty());
}

}  // namespace
