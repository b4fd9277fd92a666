/*
 * Turns LCD operations into bits of a segment buffer that the caller owns. Nothing is kept here:
 * each operation edits the buffer in place, and bits it leaves alone carry over to the next one.
 * The operations that show text or time first clear the digits, then place characters through one
 * writer, which looks up the pattern and fits it to the cell's layout.
 */
#include "tessaly/LcdSegments.h"

namespace {

void WriteTwoDigits(TSegmentBuffer& segments, int tensAt, int unitsAt, int value) {
    // The last two decimal digits are written, with a leading zero: 7 gives "07".
    WriteSegmentCharacter(segments, tensAt, static_cast<char>('0' + value / 10 % 10));
    WriteSegmentCharacter(segments, unitsAt, static_cast<char>('0' + value % 10));
}

char At(const std::string& text, size_t i) {
    return i < text.size() ? text[i] : '\0';
}

}  // namespace

uint8_t SegmentPattern(char c) {
    switch (c) {
        case '\0':
            return 0x00;
        case '#':
            return 0x23;
        case '*':
        case '+':
            return 0x26;
        case '-':
            return 0x04;
        case '0':
            return 0xEB;
        case '1':
            return 0x60;
        case '2':
            return 0xC7;
        case '3':
            return 0xE5;
        case '4':
            return 0x6C;
        case '5':
            return 0xAD;
        case '6':
            return 0xAF;
        case '7':
            return 0xE8;
        case '8':
            return 0xEF;
        case '9':
            return 0xED;
        default:
            // Any other character is its own pattern: 'A' gives 0x41.
            return static_cast<uint8_t>(c);
    }
}

void WriteSegmentCharacter(TSegmentBuffer& segments, int position, char c) {
    if (position < 16 || position > 31) return;
    const uint8_t q = SegmentPattern(c);
    uint8_t& cell = segments[position];
    // From 22 up the pattern is stored as it is, beside bit 0x10, which no pattern in the table
    // uses. Below 22 its halves are swapped: '2' turns from 0xC7 into 0x7C.
    if (position >= 22)
        cell = static_cast<uint8_t>(q | (cell & 0x10));
    else
        cell = static_cast<uint8_t>(((q << 4) | (q >> 4)) | (cell & (q & 0x0F)));
}

void ClearSegmentDigits(TSegmentBuffer& segments) {
    for (int p = 17; p <= 21; ++p) segments[p] &= ~0x01;
    // Writing a blank keeps bit 0x10, so it is cleared separately here. The same bit at 26 to 31
    // survives, as does all of byte 16: operations 1 and 2 own those.
    for (int p = 22; p <= 25; ++p) segments[p] &= ~0x10;
    for (int p = 17; p <= 31; ++p) WriteSegmentCharacter(segments, p, '\0');
}

bool ApplyLcdOperation(TSegmentBuffer& segments, int operation, int flag, int count, const std::string& text,
                       bool showTime, const std::tm& now) {
    switch (operation) {
        case 0:
            for (int p = 16; p <= 31; ++p) segments[p] = 0;
            return true;
        case 1:
            segments[16] = static_cast<uint8_t>((segments[16] & 0x10) | (flag ? 1 : 0));
            return true;
        case 2:
            for (int p = 26, value = 6; p <= 31; ++p, --value) {
                // A count of 4 sets the bit at 29, 30 and 31, where value is 3, 2 and 1. A count
                // of 1 sets none of these but still sets 0x10 in byte 16.
                if (value < count)
                    segments[p] |= 0x10;
                else
                    segments[p] &= ~0x10;
            }
            segments[16] = static_cast<uint8_t>((segments[16] & 1) | (count ? 0x10 : 0));
            return true;
        case 3: {
            ClearSegmentDigits(segments);
            // Right-aligned in fifteen places: the last character at 22, earlier ones at 23 to 31, then 21
            // down to 17.
            static constexpr int kPlaces[] = {22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 21, 20, 19, 18, 17};
            // "123" puts '3' at 22, '2' at 23 and '1' at 24 and blanks the rest; of a text longer
            // than fifteen, the leading characters are dropped.
            for (size_t i = 0; i < std::size(kPlaces); ++i)
                WriteSegmentCharacter(segments, kPlaces[i],
                                      i < text.size() ? text[text.size() - 1 - i] : '\0');
            return true;
        }
        case 4: {
            ClearSegmentDigits(segments);
            if (!showTime) return true;
            WriteTwoDigits(segments, 17, 18, now.tm_mon + 1);
            WriteSegmentCharacter(segments, 19, '-');
            WriteTwoDigits(segments, 20, 21, now.tm_mday);
            WriteTwoDigits(segments, 23, 22, now.tm_min);
            // Set before the hour, whose units digit shares this cell and keeps the bit;
            // afterwards it would wipe the digit.
            segments[24] = 0x10;
            WriteTwoDigits(segments, 25, 24, now.tm_hour);
            static constexpr int kWeekdayPlaces[] = {23, 22, 17, 18, 19, 20, 21};
            const int place = kWeekdayPlaces[now.tm_wday % 7];
            // Added after the digits, since writing a digit below 22 can drop bit 0x01. Sunday
            // marks 23 with 0x10, Tuesday 17 with 0x01.
            segments[place] |= place >= 22 ? 0x10 : 0x01;
            return true;
        }
        case 5:
            for (int p = 16; p <= 31; ++p) segments[p] = 0xFF;
            return true;
        case 6: {
            ClearSegmentDigits(segments);
            segments[24] = segments[25] = 0x10;
            static constexpr int kFrom[] = {0, 1, 3, 4, 6, 7};
            static constexpr int kTo[] = {27, 26, 25, 24, 23, 22};
            // Indexes 2 and 5 are skipped: "12:34:56" shows 123456 from 27 down to 22. Missing
            // characters come out blank.
            for (size_t i = 0; i < std::size(kFrom); ++i)
                WriteSegmentCharacter(segments, kTo[i], At(text, kFrom[i]));
            return true;
        }
        default:
            return false;
    }
}
