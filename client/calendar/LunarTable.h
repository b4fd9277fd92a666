#pragma once

#include <cstdint>

// Month data of the Chinese calendar for the years it is asked about most, worked out once from the
// astronomical rules (LunarRules) by lunar_table_gen and kept here so a lookup costs no astronomy.
namespace LunarTable {

constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2100;
constexpr int kYears = kLastYear - kFirstYear + 1;

// One word per lunar year: bits 0-12 the lengths of its months in order, leap month included (bit set:
// 30 days, clear: 29); bits 13-16 the month the leap month repeats (0: none); bits 17-22 the days from
// 1 January of the year to the first day of month 1.
extern const std::uint32_t kLunarYears[kYears];

// One text per Gregorian year: 24 hex digits, the day of the month of each solar term (小寒 first) less
// TermDayBase of the term (the minor terms fall early in their month, the major ones late).
extern const char* const kSolarTerms[kYears];
constexpr int TermDayBase(int n) {
    return n % 2 == 0 ? 1 : 15;
}

}  // namespace LunarTable
