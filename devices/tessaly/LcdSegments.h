#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <string>

// The handset's LCD as a 32-byte segment buffer; bytes 16 to 31 are the segments the LCD report carries.
using TSegmentBuffer = std::array<uint8_t, 32>;

uint8_t SegmentPattern(char c);
// Writes a character's segments at a position from 16 to 31, keeping the indicator bit there.
void WriteSegmentCharacter(TSegmentBuffer& segments, int position, char c);
void ClearSegmentDigits(TSegmentBuffer& segments);
// Applies one LCD operation (0 to 6); false for an unknown operation, which changes nothing. The text is
// read only as far as the operation places characters.
bool ApplyLcdOperation(TSegmentBuffer& segments, int operation, int flag, int count, const std::string& text,
                       bool showTime, const std::tm& now);
