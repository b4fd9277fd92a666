#pragma once

#include <vector>

// The modern rules of the Chinese calendar, worked out from the astronomical events: a month starts on
// the day (China's time) of a new moon; the month holding 冬至 is the eleventh; when thirteen months run
// from one eleventh month to the next, the first of them without a major solar term is the leap month
// and repeats the number of the month before it.
namespace LunarRules {

struct MonthStart {
    int Jdn = 0;        // Julian day number of the month's first day
    int Year = 0;       // lunar year (the Gregorian year its first month starts in)
    int Month = 0;      // 1 to 12
    bool Leap = false;  // a leap month, repeating Month
};

// The months from the eleventh month holding 冬至 of year - 1 up to, not including, the eleventh month
// holding 冬至 of year. The last entry is that next eleventh month's start, as the end mark (its fields
// other than Jdn are those of the next sui's first month).
std::vector<MonthStart> SuiMonths(int year);

// Julian day number of the day (China's time) of the solar term n (0 = 小寒 … 23 = 冬至) of the year.
int SolarTermDay(int year, int n);

}  // namespace LunarRules
