#pragma once

#include <array>
#include <cstdint>

// A line's number record: byte 0 is the format byte of caller-ID data (bit 7: eight date and time digits
// come first) or the count of keyed digits; the number's characters follow, NUL-terminated.
constexpr int kNumberRecordSize = 30;
using TNumberRecord = std::array<uint8_t, kNumberRecordSize>;
using TNumberText = std::array<char, 32>;

// The caller's number as text: every character brought to a digit from its low nibble, the date and time
// skipped when the record has them.
const char* NumberTextFromRecord(const TNumberRecord& record, TNumberText& text);
