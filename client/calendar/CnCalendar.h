#pragma once

#include <QByteArray>

// The Chinese-calendar operations the lunar texts are built on: lunar dates, the sexagenary year,
// solar-term dates and the standard names (GBK). Years are astronomical (0 is 1 BC); dates outside
// kMinYear..kMaxYear are refused.
namespace CnCalendar {

constexpr int kMinYear = -849;
constexpr int kMaxYear = 2100;

struct LunarDate {
    int Year = 0;
    int Month = 0;  // 1 to 12
    int Day = 0;    // 1 to 30
    bool Leap = false;
};

bool GetLunarDate(int year, int month, int day, LunarDate* out);

// Month and day of the solar term n (0 = 小寒 early in January, 2 = 立春, 23 = 冬至) of the year.
bool GetSolarTermDate(int year, int n, int* month, int* day);

// Sexagenary index (0 = 甲子) of the year of a Gregorian date; the year changes at 立春. -1 when refused.
int GanZhiYearIndex(int year, int month, int day);
QByteArray GanZhiName(int index);

int ZodiacIndex(int lunarYear);
QByteArray ZodiacName(int index);

QByteArray LunarMonthName(int month);  // 正, 二 … 冬, 腊
QByteArray LunarDayName(int day);      // 初一 … 三十

// Star sign (0 = 白羊 … 11 = 双鱼) of a Gregorian month and day.
int StarSignIndex(int month, int day);
QByteArray StarSignName(int index);

// Names of the solar terms counted from 立春 (0) to 大寒 (23).
QByteArray SolarTermName(int index);

}  // namespace CnCalendar
