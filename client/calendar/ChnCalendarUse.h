#pragma once

#include <QByteArray>
#include <QDate>

// The lunar texts of one Gregorian day (GBK): lunar month and day, sexagenary year, zodiac, star sign,
// solar term, festivals and the historic era. Every text is worked out from the date alone, so the
// result does not depend on which day was computed before.
class TChnCal {
public:
    // Fills the object for the date. Returns false, leaving every text as it was, when the calendar
    // cannot convert the date (years outside -849..2100).
    bool Compute(const QDate& date);

    int LunarYear = 0;
    int LunarMonth = 0;
    bool LunarLeap = false;
    int LunarDay = 0;
    QDate Date;
    QByteArray SolarTerm;
    QByteArray SolarFestival;
    QByteArray LunarMonthText;
    QByteArray YearGanZhi;
    QByteArray LunarFestival;
    QByteArray LunarDayText;
    QByteArray Zodiac;
    QByteArray Constellation;
    QByteArray EraText;
};

// Astronomical year number of a QDate year (QDate has no year 0: -1 is 1 BC).
int AstronomicalYear(int qdateYear);

// The texts below take astronomical years.
QByteArray SolarTermName(int year, int month, int day);
QByteArray SolarFestivalName(int day, int year, int month);
QByteArray LunarFestivalName(int lunarMonth, int lunarDay, int year, int month, int day);
QByteArray EraName(int year);

// The n-th field (from 1) of text cut at sep, blanks around it removed; with skipEmpty, empty fields
// are not counted. Empty when there are fewer fields.
QByteArray GetDelimitedField(const QByteArray& text, char sep, int n, bool skipEmpty);
inline QByteArray IfThenStr(bool flag, const QByteArray& text1, const QByteArray& text2) {
    return flag ? text1 : text2;
}
