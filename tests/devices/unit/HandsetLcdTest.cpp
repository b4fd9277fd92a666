/*
 * Checks the handset's pure conversions, with no device: key bytes to key codes, text and times to
 * LCD segment bytes, and HID report descriptors to buffer lengths. The LCD tests apply numbered
 * operations to one segment buffer in turn, so later checks in a test depend on what earlier
 * operations left there. The descriptor tests feed in raw item bytes, including cut and oversized
 * ones, for which the length has to be 0.
 */
#include <gtest/gtest.h>

#include "tessaly/HandsetKeys.h"
#include "tessaly/HidDescriptor.h"
#include "tessaly/LcdSegments.h"

namespace {

// Exchanges the two halves of a byte, so 0xE5 becomes 0x5E. The shift is done in int, and the cast
// drops the bits pushed above the byte. Places 17 to 21 hold their patterns this way round.
uint8_t Swapped(uint8_t q) {
    return static_cast<uint8_t>((q << 4) | (q >> 4));
}

TEST(HandsetKeys, KeyBytesGiveTheirCodes) {
    // Bytes that belong to no key give 255, both in gaps such as 6 and 12 and past the last key.
    const std::pair<uint8_t, int32_t> table[] = {
        {21, 0},  {4, 1},   {3, 2},    {2, 3},    {10, 4},   {9, 5},    {8, 6},     {16, 7},   {15, 8},
        {14, 9},  {22, 20}, {20, 21},  {1, 30},   {13, 40},  {7, 50},   {19, 60},   {11, 100}, {5, 110},
        {0, 255}, {6, 255}, {12, 255}, {17, 255}, {18, 255}, {23, 255}, {0xFF, 255}};
    // The byte is converted to int so that a failure prints its number instead of a character.
    for (const auto& [byte, code] : table) EXPECT_EQ(HandsetKeyCode(byte), code) << int(byte);
}

TEST(HandsetLcd, TextIsRightAlignedFromPlaceTwentyTwo) {
    TSegmentBuffer segments{};
    segments[26] = 0x10;  // a count indicator stays
    ASSERT_TRUE(ApplyLcdOperation(segments, 3, 0, 0, "123", false, {}));
    // Places count from the right: the last character, 3, is at 22, then 2 at 23 and 1 at 24.
    EXPECT_EQ(segments[22], 0xE5);
    EXPECT_EQ(segments[23], 0xC7);
    EXPECT_EQ(segments[24], 0x60);
    EXPECT_EQ(segments[26], 0x10);
    for (int p : {17, 18, 19, 20, 21, 25, 27, 28, 29, 30, 31}) EXPECT_EQ(segments[p], 0) << p;
}

TEST(HandsetLcd, LongTextKeepsItsLastFifteenCharacters) {
    TSegmentBuffer segments{};
    ASSERT_TRUE(ApplyLcdOperation(segments, 3, 0, 0, "9876543210987654321", false, {}));
    // Of the 19 characters the first four, 9876, are dropped. Counting from the right, the first
    // ten fill places 22 to 31 and the next five continue downwards from 21 to 17, with their
    // halves exchanged.
    EXPECT_EQ(segments[22], SegmentPattern('1'));
    EXPECT_EQ(segments[31], SegmentPattern('0'));
    EXPECT_EQ(segments[21], Swapped(SegmentPattern('1')));
    EXPECT_EQ(segments[17], Swapped(SegmentPattern('5')));
}

TEST(HandsetLcd, DateAndTime) {
    TSegmentBuffer segments{};
    std::tm thursday{};
    // tm_mon counts from 0, so 11 is shown as month 12. The date 12-07 fills places 17 to 21 from
    // left to right, while the time 09:05 runs from 25 down to 22.
    thursday.tm_mon = 11, thursday.tm_mday = 7, thursday.tm_hour = 9, thursday.tm_min = 5,
    thursday.tm_wday = 4;
    ASSERT_TRUE(ApplyLcdOperation(segments, 4, 0, 0, "", true, thursday));
    EXPECT_EQ(segments[17], Swapped(SegmentPattern('1')));
    EXPECT_EQ(segments[18], Swapped(SegmentPattern('2')));
    EXPECT_EQ(segments[19], Swapped(SegmentPattern('-')) | 0x01) << "Thursday's indicator";
    EXPECT_EQ(segments[20], Swapped(SegmentPattern('0')));
    EXPECT_EQ(segments[21], Swapped(SegmentPattern('7')));
    EXPECT_EQ(segments[22], SegmentPattern('5'));
    EXPECT_EQ(segments[23], SegmentPattern('0'));
    EXPECT_EQ(segments[24], SegmentPattern('9') | 0x10);
    EXPECT_EQ(segments[25], SegmentPattern('0'));

    // With the flag false the same operation blanks places 17 to 25, the weekday mark included.
    ASSERT_TRUE(ApplyLcdOperation(segments, 4, 0, 0, "", false, thursday));
    for (int p = 17; p <= 25; ++p) EXPECT_EQ(segments[p], 0) << p;
}

TEST(HandsetLcd, TheOtherOperations) {
    TSegmentBuffer segments{};
    ApplyLcdOperation(segments, 5, 0, 0, "", false, {});
    for (int p = 16; p <= 31; ++p) EXPECT_EQ(segments[p], 0xFF);
    EXPECT_EQ(segments[0], 0) << "only the LCD's bytes";
    ApplyLcdOperation(segments, 0, 0, 0, "", false, {});
    for (int p = 16; p <= 31; ++p) EXPECT_EQ(segments[p], 0);

    ApplyLcdOperation(segments, 1, 1, 0, "", false, {});
    EXPECT_EQ(segments[16], 0x01);
    ApplyLcdOperation(segments, 2, 0, 3, "", false, {});
    // The 0x01 set by operation 1 survives operation 2, which adds 0x10. Turning operation 1 off
    // again then clears only its own bit and leaves 0x10.
    EXPECT_EQ(segments[16], 0x11);
    for (int p = 26; p <= 31; ++p) EXPECT_EQ(segments[p], p >= 30 ? 0x10 : 0) << p;
    ApplyLcdOperation(segments, 1, 0, 0, "", false, {});
    EXPECT_EQ(segments[16], 0x10);

    ApplyLcdOperation(segments, 6, 0, 0, "12:34:56", false, {});
    // The six digits run from place 27 down to 22. The colons take no place of their own, so 3
    // directly follows 2.
    EXPECT_EQ(segments[27], SegmentPattern('1') | 0);
    EXPECT_EQ(segments[26], SegmentPattern('2'));
    EXPECT_EQ(segments[25], SegmentPattern('3') | 0x10);
    EXPECT_EQ(segments[24], SegmentPattern('4') | 0x10);
    EXPECT_EQ(segments[23], SegmentPattern('5'));
    EXPECT_EQ(segments[22], SegmentPattern('6'));
    ApplyLcdOperation(segments, 6, 0, 0, "1", false, {});
    EXPECT_EQ(segments[26], 0) << "a short text leaves the rest blank";

    const TSegmentBuffer before = segments;
    // An unknown operation is refused and must leave the buffer as it was, including what the
    // previous text put there.
    EXPECT_FALSE(ApplyLcdOperation(segments, 7, 0, 0, "", false, {}));
    EXPECT_EQ(segments, before);
}

TEST(HidDescriptor, ReportLengthsCountTheIdByte) {
    // Usage page, usage, collection; 8-bit fields: 17 in, 33 out; end collection.
    const std::vector<uint8_t> plain = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08,
                                        0x95, 0x11, 0x81, 0x02, 0x95, 0x21, 0x91, 0x02, 0xC0};
    // A count of 0x11 fields of 8 bits is 17 bytes, and the id byte makes 18; 0x21 is 33 bytes,
    // which makes 34. The id byte counts even when reports aren't numbered.
    const THidReportLengths lengths = ReportLengthsFromDescriptor(plain);
    EXPECT_EQ(lengths.Input, 18u);
    EXPECT_EQ(lengths.Output, 34u);
    EXPECT_FALSE(lengths.Numbered);

    // Two numbered reports: the longer one counts.
    const std::vector<uint8_t> numbered = {0x85, 0x01, 0x75, 0x08, 0x95, 0x04, 0x81, 0x02,
                                           0x85, 0x02, 0x95, 0x08, 0x81, 0x02, 0x91, 0x02};
    // Input report 1 has 4 bytes and report 2 has 8, so the result is 8 + 1 = 9, not the sum of
    // both. The field size of 8 bits is given once and stays in force for the second report.
    const THidReportLengths two = ReportLengthsFromDescriptor(numbered);
    EXPECT_EQ(two.Input, 9u);
    EXPECT_EQ(two.Output, 9u);
    EXPECT_TRUE(two.Numbered);

    // 0x95 announces one data byte, but the descriptor ends there, so the parser must stop before
    // reading past the end.
    EXPECT_EQ(ReportLengthsFromDescriptor({0x95}).Input, 0u) << "a cut item is not read";
}

// A device that claims reports longer than hidraw carries (or sizes that add up beyond any integer) is no
// handset: the length is 0, never a buffer of the claimed size.
TEST(HidDescriptor, ReportLengthsRefuseWhatHidrawCannotCarry) {
    struct TCase {
        const char* Name;
        std::vector<uint8_t> Descriptor;
        size_t Input;
    };
    // Counts are little-endian: 0x3FFF is 16383 bytes, 16384 with the id byte, which is still
    // accepted; 0x4000 gives 16385 and is refused. One field with size and count at 0xFFFFFFFF
    // still fits an unsigned 64-bit product, but adding a second one overflows it, so the sum
    // needs a bound as well.
    const std::vector<TCase> cases = {
        {"the longest report hidraw carries",
         {0x75, 0x08, 0x96, 0xFF, 0x3F, 0x81, 0x02},
         kMaxHidReportLength},
        {"one byte longer", {0x75, 0x08, 0x96, 0x00, 0x40, 0x81, 0x02}, 0},
        {"size and count at their largest",
         {0x77, 0xFF, 0xFF, 0xFF, 0xFF, 0x97, 0xFF, 0xFF, 0xFF, 0xFF, 0x81, 0x02},
         0},
        {"several fields at their largest",
         {0x77, 0xFF, 0xFF, 0xFF, 0xFF, 0x97, 0xFF, 0xFF, 0xFF, 0xFF, 0x81, 0x02, 0x81, 0x02, 0x81, 0x02},
         0},
    };
    for (const TCase& c : cases) {
        const THidReportLengths lengths = ReportLengthsFromDescriptor(c.Descriptor);
        EXPECT_EQ(lengths.Input, c.Input) << c.Name;
        // These descriptors have no output field, and then the length is 0, not 1: the id byte is
        // added only to a report that exists.
        EXPECT_EQ(lengths.Output, 0u) << c.Name;
    }
    // Output reports are bounded the same way.
    EXPECT_EQ(ReportLengthsFromDescriptor({0x75, 0x08, 0x96, 0x00, 0x40, 0x91, 0x02}).Output, 0u);
}

}  // namespace
