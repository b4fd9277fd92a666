/*
 * Converts between proleptic Gregorian dates and Julian day numbers in integer arithmetic, and
 * checks dates against the month lengths.
 */
#pragma once

// Julian day numbers of proleptic Gregorian dates. Years are astronomical: 0 is 1 BC, -1 is 2 BC.
namespace DayNumber {

inline int FromGregorian(int year, int month, int day) {
    const int a = (14 - month) / 12;
    // Years are counted from March, so the leap day comes last; the 4800 keeps y from going
    // negative, where division would round the wrong way.
    const int y = year + 4800 - a;
    const int m = month + 12 * a - 3;
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

inline void ToGregorian(int jdn, int* year, int* month, int* day) {
    const int a = jdn + 32044;
    const int b = (4 * a + 3) / 146097;
    const int c = a - 146097 * b / 4;
    const int d = (4 * c + 3) / 1461;
    const int e = c - 1461 * d / 4;
    const int m = (5 * e + 2) / 153;
    *day = e - (153 * m + 2) / 5 + 1;
    *month = m + 3 - 12 * (m / 10);
    *year = 100 * b + d - 4800 + m / 10;
}

inline bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

inline int DaysInMonth(int year, int month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

inline bool IsValidDate(int year, int month, int day) {
    // The month test must come first: DaysInMonth indexes its table with month - 1.
    return month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

}  // namespace DayNumber
