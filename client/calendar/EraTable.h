#pragma once

#include <cstddef>

// Eras of Chinese history, one record a line of seven comma-separated fields: first Gregorian year
// (astronomical numbering, 0 = 1 BC), length in years, a third number (0 but in the end mark), dynasty,
// ruler's title, ruler's personal name, era name. The records follow one line of succession in the
// order of the dynasties; where a dynasty began before the one it succeeded ended (Sui, Yuan, Later
// Han), its records still give their own first years. The last record is the end mark.
namespace EraTable {

extern const char* const kRecords[];
extern const std::size_t kRecordCount;

}  // namespace EraTable
