/*
 * Converts Gregorian dates to lunar dates, solar-term days, sexagenary years and star signs, and
 * turns the resulting indexes into GBK names. A lunar date is looked up first in the packed year
 * table; a day the table does not reach goes to the month rules worked out from astronomy, whose
 * results are cached per year under one mutex. Finding an index and naming it are separate steps,
 * and the index -1 of a refused input gives an empty name.
 */
#include "calendar/CnCalendar.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <vector>

#include "calendar/DayNumber.h"
#include "calendar/LunarRules.h"
#include "calendar/LunarTable.h"
#include "console/base/Gbk.h"

namespace CnCalendar {
namespace {

// Julian day numbers of the first day of each lunar year in the table, and of the year after the last.
const std::array<int, LunarTable::kYears + 1>& TableNewYears() {
    static const std::array<int, LunarTable::kYears + 1> newYears = [] {
        std::array<int, LunarTable::kYears + 1> days{};
        for (int i = 0; i < LunarTable::kYears; ++i) {
            days[i] = DayNumber::FromGregorian(LunarTable::kFirstYear + i, 1, 1) +
                      static_cast<int>((LunarTable::kLunarYears[i] >> 17) & 0x3F);
        }
        const std::uint32_t last = LunarTable::kLunarYears[LunarTable::kYears - 1];
        const int months = ((last >> 13) & 0xF) != 0 ? 13 : 12;
        int length = 0;
        for (int k = 0; k < months; ++k) {
            length += (last >> k) & 1 ? 30 : 29;
        }
        // The extra entry closes the last year, so LunarFromTable can test its range with back()
        // and needs no special case for that year.
        days[LunarTable::kYears] = days[LunarTable::kYears - 1] + length;
        return days;
    }();
    return newYears;
}

bool LunarFromTable(int jdn, LunarDate* out) {
    const auto& newYears = TableNewYears();
    if (jdn < newYears.front() || jdn >= newYears.back()) {
        return false;
    }
    // upper_bound finds the first new year after jdn, so the entry before it is the lunar year
    // holding the day; a day that is itself a new year belongs to the year it opens. The range
    // test above keeps index within the table.
    const int index =
        static_cast<int>(std::upper_bound(newYears.begin(), newYears.end(), jdn) - newYears.begin()) - 1;
    const std::uint32_t word = LunarTable::kLunarYears[index];
    const int leapMonth = static_cast<int>((word >> 13) & 0xF);
    const int months = leapMonth != 0 ? 13 : 12;
    int start = newYears[index];
    for (int k = 0; k < months; ++k) {
        const int length = (word >> k) & 1 ? 30 : 29;
        if (jdn < start + length) {
            out->Year = LunarTable::kFirstYear + index;
            // From the leap month on, the position runs one ahead of the month number. With
            // leapMonth 4, k = 3 is month 4, k = 4 is leap month 4 and k = 5 is month 5.
            out->Leap = leapMonth != 0 && k == leapMonth;
            out->Month = leapMonth != 0 && k >= leapMonth ? k : k + 1;
            out->Day = jdn - start + 1;
            return true;
        }
        start += length;
    }
    return false;
}

// Guards both caches below. std::mutex is not recursive, so code run under it must not call
// CachedSui or CachedTermDay again.
std::mutex cacheMutex;

// Years outside the table are worked out from the astronomy once and kept.
std::vector<LunarRules::MonthStart> CachedSui(int year) {
    static std::map<int, std::vector<LunarRules::MonthStart>> cache;
    std::lock_guard<std::mutex> lock(cacheMutex);
    auto it = cache.find(year);
    if (it == cache.end()) {
        it = cache.emplace(year, LunarRules::SuiMonths(year)).first;
    }
    return it->second;
}

int CachedTermDay(int year, int n) {
    static std::map<int, std::array<int, 24>> cache;
    std::lock_guard<std::mutex> lock(cacheMutex);
    auto it = cache.find(year);
    if (it == cache.end()) {
        std::array<int, 24> days{};
        for (int k = 0; k < 24; ++k) {
            days[k] = LunarRules::SolarTermDay(year, k);
        }
        it = cache.emplace(year, days).first;
    }
    return it->second[n];
}

void LunarFromAstronomy(int jdn, int year, LunarDate* out) {
    // The sui of year + 1 opens with the month holding the 冬至 of year, so it covers the end of
    // December; an earlier day belongs to the sui of year.
    std::vector<LunarRules::MonthStart> months = CachedSui(year + 1);
    if (jdn < months.front().Jdn) {
        months = CachedSui(year);
    }
    // The last entry only marks the end of the sui.
    for (int i = static_cast<int>(months.size()) - 2; i >= 0; --i) {
        if (months[i].Jdn <= jdn) {
            out->Year = months[i].Year;
            out->Month = months[i].Month;
            out->Leap = months[i].Leap;
            out->Day = jdn - months[i].Jdn + 1;
            return;
        }
    }
}

bool InRange(int year) {
    return year >= kMinYear && year <= kMaxYear;
}

std::vector<QByteArray> GbkNames(std::initializer_list<const char*> utf8) {
    std::vector<QByteArray> names;
    for (const char* name : utf8) {
        names.push_back(Utf8ToGbk(QByteArray(name)));
    }
    return names;
}

QByteArray NameAt(const std::vector<QByteArray>& names, int index) {
    return index >= 0 && index < static_cast<int>(names.size()) ? names[index] : QByteArray();
}

}  // namespace

bool GetLunarDate(int year, int month, int day, LunarDate* out) {
    if (!InRange(year) || !DayNumber::IsValidDate(year, month, day)) {
        return false;
    }
    const int jdn = DayNumber::FromGregorian(year, month, day);
    if (!LunarFromTable(jdn, out)) {
        LunarFromAstronomy(jdn, year, out);
    }
    return true;
}

bool GetSolarTermDate(int year, int n, int* month, int* day) {
    if (!InRange(year) || n < 0 || n > 23) {
        return false;
    }
    *month = n / 2 + 1;
    if (year >= LunarTable::kFirstYear && year <= LunarTable::kLastYear) {
        // The digits are lower-case hex counted from the term's base day: for n = 2 a '3' means 3
        // + 1 = 4 February, for n = 23 a '7' means 7 + 15 = 22 December.
        const char digit = LunarTable::kSolarTerms[year - LunarTable::kFirstYear][n];
        const int offset = digit <= '9' ? digit - '0' : digit - 'a' + 10;
        *day = offset + LunarTable::TermDayBase(n);
        return true;
    }
    int y = 0;
    DayNumber::ToGregorian(CachedTermDay(year, n), &y, month, day);
    return true;
}

int GanZhiYearIndex(int year, int month, int day) {
    int termMonth = 0, termDay = 0;
    if (!GetSolarTermDate(year, 2, &termMonth, &termDay)) {
        return -1;
    }
    // Term 2 is 立春; a date before it still counts to the previous year. 15 January 2000 gives y =
    // 1999 and (1999 - 4) % 60 = 15, which is 己卯.
    const bool beforeSpring = month < termMonth || (month == termMonth && day < termDay);
    const int y = beforeSpring ? year - 1 : year;
    // % keeps the sign of a negative operand, hence the added 60: year 0 gives -4, then 56.
    return ((y - 4) % 60 + 60) % 60;
}

QByteArray GanZhiName(int index) {
    static const std::vector<QByteArray> stems =
        GbkNames({"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸"});
    static const std::vector<QByteArray> branches =
        GbkNames({"子", "丑", "寅", "卯", "辰", "巳", "午", "未", "申", "酉", "戌", "亥"});
    if (index < 0 || index >= 60) {
        return {};
    }
    return stems[index % 10] + branches[index % 12];
}

// Takes the lunar year, so the animal changes at the lunar new year while the sexagenary year
// changes at 立春; between the two days the names can belong to different years. 2000 gives 1996 %
// 12 = 4, 龙.
int ZodiacIndex(int lunarYear) {
    return ((lunarYear - 4) % 12 + 12) % 12;
}

QByteArray ZodiacName(int index) {
    static const std::vector<QByteArray> names =
        GbkNames({"鼠", "牛", "虎", "兔", "龙", "蛇", "马", "羊", "猴", "鸡", "狗", "猪"});
    return NameAt(names, index);
}

QByteArray LunarMonthName(int month) {
    static const std::vector<QByteArray> names =
        GbkNames({"正", "二", "三", "四", "五", "六", "七", "八", "九", "十", "冬", "腊"});
    return NameAt(names, month - 1);
}

QByteArray LunarDayName(int day) {
    static const std::vector<QByteArray> names =
        GbkNames({"初一", "初二", "初三", "初四", "初五", "初六", "初七", "初八", "初九", "初十",
                  "十一", "十二", "十三", "十四", "十五", "十六", "十七", "十八", "十九", "二十",
                  "廿一", "廿二", "廿三", "廿四", "廿五", "廿六", "廿七", "廿八", "廿九", "三十"});
    return NameAt(names, day - 1);
}

int StarSignIndex(int month, int day) {
    // First day of the sign that starts in each month (宝瓶 on 20 January … 摩羯 on 22 December).
    static const int kFirstDay[] = {20, 19, 21, 20, 21, 22, 23, 23, 23, 24, 23, 22};
    if (month < 1 || month > 12) {
        return -1;
    }
    // 20 January gives (1 + 9) % 12 = 10, 宝瓶, and 19 January (1 + 8) % 12 = 9, 摩羯. The day itself
    // is not checked.
    return day >= kFirstDay[month - 1] ? (month + 9) % 12 : (month + 8) % 12;
}

QByteArray StarSignName(int index) {
    static const std::vector<QByteArray> names = GbkNames(
        {"白羊", "金牛", "双子", "巨蟹", "狮子", "处女", "天秤", "天蝎", "射手", "摩羯", "宝瓶", "双鱼"});
    return NameAt(names, index);
}

// Counts from 立春, unlike GetSolarTermDate, which counts from 小寒; term n there has the name (n +
// 22) % 24 here, so 0 maps to 22 and 2 to 0.
QByteArray SolarTermName(int index) {
    static const std::vector<QByteArray> names = GbkNames(
        {"立春", "雨水", "惊蛰", "春分", "清明", "谷雨", "立夏", "小满", "芒种", "夏至", "小暑", "大暑",
         "立秋", "处暑", "白露", "秋分", "寒露", "霜降", "立冬", "小雪", "大雪", "冬至", "小寒", "大寒"});
    return NameAt(names, index);
}

}  // namespace CnCalendar
