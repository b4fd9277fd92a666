#include "calendar/LunarRules.h"

#include <array>

#include "calendar/DayNumber.h"
#include "calendar/LunarAstro.h"

namespace LunarRules {

namespace {

constexpr double kSynodicMonth = 29.530588;

// New moons within minutes of midnight whose day the published calendar decides otherwise than the
// rules with today's ephemerides: 1906-04-24 00:06 UTC+8 (23:52 Beijing time; the almanac of the time,
// computed with the older tables, started the month on the 24th), 2057-09-28 23:59:50 by one
// extrapolation of TT - UT and 00:00:01 the next day by ours (the published tables start the month on
// the 28th).
constexpr int kPublishedNewMoonDays[][3] = {{1906, 4, 24}, {2057, 9, 28}};

int NewMoonDay(double jdUt) {
    const int day = LunarAstro::ChinaDayNumber(jdUt);
    for (const auto& d : kPublishedNewMoonDays) {
        const int published = DayNumber::FromGregorian(d[0], d[1], d[2]);
        if (day == published + 1 || day == published - 1) {
            return published;
        }
    }
    return day;
}

}  // namespace

int SolarTermDay(int year, int n) {
    return LunarAstro::ChinaDayNumber(LunarAstro::SolarTermUt(year, n));
}

std::vector<MonthStart> SuiMonths(int year) {
    const double solstice0 = LunarAstro::SolarTermUt(year - 1, 23);
    const int w1 = LunarAstro::ChinaDayNumber(solstice0);
    const int w2 = SolarTermDay(year, 23);

    // The eleventh month starts on the last new-moon day on or before the first 冬至.
    double moon = LunarAstro::NewMoonNear(solstice0);
    if (NewMoonDay(moon) > w1) {
        moon = LunarAstro::NewMoonNear(moon - kSynodicMonth);
    }
    std::vector<int> starts{NewMoonDay(moon)};
    while (starts.back() <= w2) {
        moon = LunarAstro::NewMoonNear(moon + kSynodicMonth);
        starts.push_back(NewMoonDay(moon));
    }
    // starts.back() is past the second 冬至; the one before it begins the next eleventh month.
    starts.pop_back();
    const int count = static_cast<int>(starts.size()) - 1;

    // Major terms (中气) of the sui: 冬至, 大寒, 雨水 … 小雪, 冬至.
    std::array<int, 13> majors{};
    majors[0] = w1;
    for (int k = 1; k <= 11; ++k) {
        majors[k] = SolarTermDay(year, 2 * k - 1);
    }
    majors[12] = w2;

    int leapIndex = -1;
    if (count == 13) {
        for (int i = 1; i < count && leapIndex < 0; ++i) {
            bool hasMajor = false;
            for (int day : majors) {
                hasMajor = hasMajor || (day >= starts[i] && day < starts[i + 1]);
            }
            if (!hasMajor) {
                leapIndex = i;
            }
        }
    }

    std::vector<MonthStart> months;
    int number = 11;
    bool newYearSeen = false;
    for (int i = 0; i <= count; ++i) {
        MonthStart m;
        m.Jdn = starts[i];
        if (i == count) {
            m.Month = 11;
            m.Year = year;
        } else {
            if (i > 0) {
                if (i == leapIndex) {
                    m.Leap = true;
                } else {
                    number = number % 12 + 1;
                }
            }
            m.Month = number;
            newYearSeen = newYearSeen || (number == 1 && !m.Leap);
            m.Year = newYearSeen ? year : year - 1;
        }
        months.push_back(m);
    }
    return months;
}

}  // namespace LunarRules
