/*
 * Gathers what a calendar shows for one day: lunar date, year names, era, festivals and solar
 * term. TChnCal::Compute turns a QDate into astronomical year, month and day, gets the lunar date
 * and passes both to the lookup functions, which return GBK text, or an empty string when nothing
 * falls on the day. Festivals come from fixed tables; eras are parsed from text records once and
 * kept for later calls.
 */
#include "calendar/ChnCalendarUse.h"

#include <vector>

#include "calendar/CnCalendar.h"
#include "calendar/DayNumber.h"
#include "calendar/EraTable.h"
#include "console/base/Gbk.h"

namespace {

QByteArray Gbk(const char* utf8) {
    return Utf8ToGbk(QByteArray(utf8));
}

// 0 = Sunday.
int Weekday(int year, int month, int day) {
    // Relies on day numbers that leave remainder 6 on Sundays, and on their not being negative, as
    // % would then give a negative weekday.
    return (DayNumber::FromGregorian(year, month, day) + 1) % 7;
}

struct SolarFestival {
    int Month;
    int Day;         // 0: the Nth weekday below
    int Nth;         // 1 to 4
    int WeekdayNum;  // 0 = Sunday, 4 = Thursday
    const char* Name;
};

// A row has either a fixed Day or, with Day 0, a weekday rule: {5, 0, 2, 0} is the second Sunday
// of May. Nth and WeekdayNum are ignored when Day is set.
const SolarFestival kSolarFestivals[] = {
    {1, 1, 0, 0, "元旦节"},  {2, 14, 0, 0, "情人节"},  {3, 8, 0, 0, "妇女节"},   {4, 1, 0, 0, "愚人节"},
    {5, 1, 0, 0, "劳动节"},  {5, 4, 0, 0, "青年节"},   {5, 0, 2, 0, "母亲节"},   {6, 1, 0, 0, "儿童节"},
    {6, 0, 3, 0, "父亲节"},  {7, 1, 0, 0, "建党节"},   {8, 1, 0, 0, "建军节"},   {9, 10, 0, 0, "教师节"},
    {10, 1, 0, 0, "国庆节"}, {10, 6, 0, 0, "老人节"},  {10, 31, 0, 0, "万圣节"}, {11, 8, 0, 0, "记者日"},
    {11, 0, 4, 4, "感恩节"}, {12, 25, 0, 0, "圣诞节"},
};

struct LunarFestival {
    int Month;
    int Day;
    const char* Name;
};

const LunarFestival kLunarFestivals[] = {
    {1, 1, "春节"},    {1, 15, "元宵节"}, {5, 5, "端午节"},  {7, 7, "七夕节"},
    {8, 15, "中秋节"}, {9, 9, "重阳节"},  {12, 8, "腊八节"},
};

struct Era {
    int First = 0;
    int Length = 0;
    QByteArray Dynasty, Title, Name, EraName;
};

const std::vector<Era>& Eras() {
    // Built on the first call and shared afterwards, so the records are converted and split only
    // once.
    static const std::vector<Era> eras = [] {
        std::vector<Era> list;
        for (std::size_t i = 0; i < EraTable::kRecordCount; ++i) {
            // Splitting after the conversion is sound because the second byte of a GBK character
            // is never a comma.
            const QByteArray record = Utf8ToGbk(QByteArray(EraTable::kRecords[i]));
            Era era;
            era.First = GetDelimitedField(record, ',', 1, false).toInt();
            era.Length = GetDelimitedField(record, ',', 2, false).toInt();
            era.Dynasty = GetDelimitedField(record, ',', 4, false);
            era.Title = GetDelimitedField(record, ',', 5, false);
            era.Name = GetDelimitedField(record, ',', 6, false);
            era.EraName = GetDelimitedField(record, ',', 7, false);
            list.push_back(era);
        }
        return list;
    }();
    return eras;
}

}  // namespace

// QDate has no year 0, while the calculations count through it: -1 becomes 0 and -2070 becomes
// -2069, the first year EraName accepts.
int AstronomicalYear(int qdateYear) {
    return qdateYear > 0 ? qdateYear : qdateYear + 1;
}

// Fields count from 1. For "a,,b" field 2 is empty, or "b" with skipEmpty. A field past the end
// also gives an empty result, so callers cannot tell it from an empty field.
QByteArray GetDelimitedField(const QByteArray& text, char sep, int n, bool skipEmpty) {
    int count = 0;
    for (const QByteArray& field : text.split(sep)) {
        const QByteArray trimmed = field.trimmed();
        if (skipEmpty && trimmed.isEmpty()) {
            continue;
        }
        if (++count == n) {
            return trimmed;
        }
    }
    return {};
}

QByteArray SolarTermName(int year, int month, int day) {
    int m = 0, d = 0;
    // Each month has two terms, at indexes 2 * month - 2 and 2 * month - 1 counted from January.
    // The names start with February's first term, so the name index is shifted: January gives 22
    // and 23, February 0 and 1.
    if (CnCalendar::GetSolarTermDate(year, 2 * month - 2, &m, &d) && m == month && d == day) {
        return CnCalendar::SolarTermName((2 * month + 20) % 24);
    }
    if (CnCalendar::GetSolarTermDate(year, 2 * month - 1, &m, &d) && m == month && d == day) {
        return CnCalendar::SolarTermName((2 * month + 21) % 24);
    }
    return {};
}

// The parameters run day, year, month, unlike SolarTermName; all are int, so a call in the wrong
// order still compiles.
QByteArray SolarFestivalName(int day, int year, int month) {
    for (const SolarFestival& f : kSolarFestivals) {
        if (f.Month != month) {
            continue;
        }
        // (day - 1) / 7 counts the earlier days of the month with the same weekday. For the fourth
        // Thursday of November, days 22 to 28 give 3, which is Nth - 1.
        const bool match = f.Day != 0
                               ? f.Day == day
                               : Weekday(year, month, day) == f.WeekdayNum && (day - 1) / 7 == f.Nth - 1;
        if (match) {
            return Gbk(f.Name);
        }
    }
    return {};
}

QByteArray LunarFestivalName(int lunarMonth, int lunarDay, int year, int month, int day) {
    for (const LunarFestival& f : kLunarFestivals) {
        if (f.Month == lunarMonth && f.Day == lunarDay) {
            return Gbk(f.Name);
        }
    }
    if (lunarMonth == 12) {
        // 除夕: the last day of the twelfth month, whether it has 29 or 30 days.
        int y = 0, m = 0, d = 0;
        // Adding one to the day number carries over month and year ends. 9 February 2024 leads to
        // the 10th, the first day of the lunar year, so the 9th is the eve.
        DayNumber::ToGregorian(DayNumber::FromGregorian(year, month, day) + 1, &y, &m, &d);
        CnCalendar::LunarDate next;
        if (CnCalendar::GetLunarDate(y, m, d, &next) && next.Month == 1 && next.Day == 1 && !next.Leap) {
            return Gbk("除夕");
        }
    }
    return {};
}

QByteArray EraName(int year) {
    const std::vector<Era>& eras = Eras();
    // Years are astronomical here, as AstronomicalYear gives them.
    if (year < -2069 || year >= 1949 || eras.size() < 2) {
        return {};
    }
    // The last record is never returned; it only bounds the one before it. Where eras overlap, the
    // earlier record wins.
    for (std::size_t i = 0; i + 1 < eras.size(); ++i) {
        const Era& era = eras[i];
        // The next record bounds an era; where it starts no later (a parallel line follows), the era's
        // own length does, so its last years are not lost and the other line's are not taken.
        const int next = eras[i + 1].First;
        // With First 100 and Length 20, a next record starting at 110 ends the era before 110; one
        // starting at 90 leaves it running to 119.
        const int end = next > era.First ? next : era.First + era.Length;
        if (era.First <= year && year < end) {
            // The first year is written 元 instead of 1; two years later the number is 3.
            const QByteArray number =
                year == era.First ? Gbk("元") : QByteArray::number(year - era.First + 1);
            return "[" + era.Dynasty + "]" + era.Title + " " + era.Name + " " + era.EraName + number +
                   Gbk("年");
        }
    }
    return {};
}

bool TChnCal::Compute(const QDate& date) {
    Date = date;
    const int y = AstronomicalYear(date.year());
    const int m = date.month();
    const int d = date.day();
    CnCalendar::LunarDate lunar;
    // An invalid date is rejected before the lunar lookup. On false only Date has changed, and the
    // other fields keep the values of an earlier call.
    if (!date.isValid() || !CnCalendar::GetLunarDate(y, m, d, &lunar)) {
        return false;
    }
    LunarYear = lunar.Year;
    LunarMonth = lunar.Month;
    LunarLeap = lunar.Leap;
    LunarDay = lunar.Day;
    YearGanZhi = CnCalendar::GanZhiName(CnCalendar::GanZhiYearIndex(y, m, d));
    // Uses the lunar year, which in the weeks before the lunar new year is still the previous one.
    Zodiac = CnCalendar::ZodiacName(CnCalendar::ZodiacIndex(lunar.Year));
    EraText = EraName(y);
    // A leap month takes 闰 in front and no 月 behind; an ordinary month takes only 月.
    LunarMonthText = lunar.Leap ? Gbk("闰") + CnCalendar::LunarMonthName(lunar.Month)
                                : CnCalendar::LunarMonthName(lunar.Month) + Gbk("月");
    LunarDayText = CnCalendar::LunarDayName(lunar.Day);
    Constellation = CnCalendar::StarSignName(CnCalendar::StarSignIndex(m, d));
    SolarFestival = SolarFestivalName(d, y, m);
    LunarFestival = LunarFestivalName(lunar.Month, lunar.Day, y, m, d);
    SolarTerm = SolarTermName(y, m, d);
    return true;
}
