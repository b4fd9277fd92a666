/*
 * Converts between calendar dates with times, typed date texts and TDateTime, a number whose whole
 * part counts days from 30 December 1899 and whose fraction is the time of day. Encode and Decode
 * hold that arithmetic; FormatDate and ParseByPattern build on them and share one set of pattern
 * tokens, found by position. ParseDate picks a pattern by the length of the text, and
 * ParseDateOffset moves its result by whole days. Relative dates and dates without a year depend
 * on Today, whose source is shared by the whole process. Bad input is reported in two ways: some
 * calls throw EDateTextError, while ParseByPattern returns 0, which is also midnight on the base
 * day.
 */
#include "console/pnr/IBEQDateTime.h"

#include "console/base/Regex.h"
#include "console/base/TextUtil.h"

#include <cmath>
#include <utility>

namespace {

const char* const kMonthNames[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                     "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
// Monday comes first to match QDate::dayOfWeek, which counts from 1 for Monday; FormatDate
// subtracts 1 to get the index.
const char* const kWeekdayNames[7] = {"MONDAY", "TUESDAY",  "WEDNESDAY", "THURSDAY",
                                      "FRIDAY", "SATURDAY", "SUNDAY"};

constexpr qint64 kMsPerDay = 86'400'000;

qint64 BaseJulianDay() {
    static const qint64 base = QDate(1899, 12, 30).toJulianDay();
    return base;
}

std::function<QDate()>& TodayProvider() {
    static std::function<QDate()> provider;
    return provider;
}

QByteArray TwoDigits(int value) {
    return QByteArray::number(value).rightJustified(2, '0');
}

// Absent lets the caller fall back to another token or a default, while Bad makes it reject the
// text.
enum class TField { Absent, Bad, Ok };

// The digits that stand in the text where the token stands in the pattern.
TField ReadNumber(const QByteArray& text, const QByteArray& pattern, const char* token, int& value) {
    const QByteArray name(token);
    const qsizetype at = pattern.indexOf(name);
    if (at < 0) return TField::Absent;
    const QByteArray digits = text.mid(at, name.size());
    // A text that ends inside or before the token gives a shorter piece and so counts as Bad. The
    // value is written only on Ok, so a caller's default survives the other two results.
    if (digits.size() != name.size() || !IsDigits(digits)) return TField::Bad;
    value = digits.toInt();
    return TField::Ok;
}

}  // namespace

// With the base day as 0, 06:00 on 31 December 1899 is 1.25 and 06:00 on 29 December 1899 is
// -1.25.
TDateTime TIBEQDateTime::Encode(const QDate& date, const QTime& time) {
    const double days = static_cast<double>(date.toJulianDay() - BaseJulianDay());
    const double fraction = static_cast<double>(time.msecsSinceStartOfDay()) / kMsPerDay;
    // Before the base day the fraction still counts forward from midnight, so it is subtracted.
    return days >= 0 ? days + fraction : days - fraction;
}

bool TIBEQDateTime::Decode(TDateTime value, QDate& date, QTime& time) {
    static const double first = static_cast<double>(QDate(1, 1, 1).toJulianDay() - BaseJulianDay());
    static const double last = static_cast<double>(QDate(9999, 12, 31).toJulianDay() - BaseJulianDay()) + 1;
    // Times on days before the base are subtracted, so noon on the first day is first - 0.5 and
    // the lower bound must lie a whole day below first. The upper bound is the midnight after the
    // last day. NaN and infinity have to be refused before the cast to an integer.
    if (!std::isfinite(value) || value < first - 1 || value >= last) return false;
    qint64 days = static_cast<qint64>(std::trunc(value));
    qint64 ms = std::llround(std::fabs(value - static_cast<double>(days)) * kMsPerDay);
    // Rounding to milliseconds can give a full day, which QTime cannot hold: 1.9999999999 becomes
    // day 2 at 00:00.
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        days += value < 0 ? -1 : 1;
    }
    date = QDate::fromJulianDay(days + BaseJulianDay());
    time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
    // Still needed after the range check: exactly first - 1 falls before year 1, and a value just
    // below last can round up into year 10000. The outputs are already written when this returns
    // false.
    return date.isValid() && date.year() >= 1 && date.year() <= 9999;
}

void TIBEQDateTime::SetTodayProvider(std::function<QDate()> provider) {
    TodayProvider() = std::move(provider);
}

// An empty provider means the system's local date, so setting an empty function restores the
// default.
QDate TIBEQDateTime::Today() {
    const auto& provider = TodayProvider();
    return provider ? provider() : QDate::currentDate();
}

// The index is zero-based, so ParseByPattern adds 1 for QDate. Case does not matter, but the name
// must be exactly three letters from the table.
int TIBEQDateTime::MonthFromName(const QByteArray& name) {
    const QByteArray upper = name.toUpper();
    for (int i = 0; i < 12; ++i)
        if (upper == kMonthNames[i]) return i;
    throw EDateTextError("BAD MONTH");
}

QByteArray TIBEQDateTime::MonthName(int index) {
    if (index < 0 || index > 11) throw EDateTextError("BAD MONTH");
    return kMonthNames[index];
}

QByteArray TIBEQDateTime::WeekdayName(int index) {
    if (index < 0 || index > 6) throw EDateTextError("BAD WEEKDAY");
    return kWeekdayNames[index];
}

QByteArray TIBEQDateTime::FormatDate(const QByteArray& pattern, TDateTime value) {
    QDate date;
    QTime time;
    if (!Decode(value, date, time)) throw EDateTextError("Invalid date");
    const QByteArray upper = pattern.toUpper();
    QByteArray out = upper;
    // Tokens are found in the pattern, not in the text written so far, so a written month name such as
    // DEC can never be taken for a day token.
    auto put = [&](const char* token, const QByteArray& text) {
        const qsizetype at = upper.indexOf(token);
        if (at < 0) return false;
        // Each text is as long as its token, which keeps offsets in out equal to those in upper.
        // Only the first occurrence of a token is replaced.
        out.replace(at, text.size(), text);
        return true;
    };
    // The longer token goes first because YY is also found inside YYYY, and likewise MM inside MMM
    // below.
    if (!put("YYYY", QByteArray::number(date.year()).rightJustified(4, '0')))
        put("YY", TwoDigits(date.year() % 100));
    if (!put("MMM", MonthName(date.month() - 1))) put("MM", TwoDigits(date.month()));
    put("DD", TwoDigits(date.day()));
    put("HH", TwoDigits(time.hour()));
    put("NN", TwoDigits(time.minute()));
    put("MI", TwoDigits(time.minute()));
    put("SS", TwoDigits(time.second()));
    put("WWW", WeekdayName(date.dayOfWeek() - 1).left(3));
    return out;
}

// Only the tokens' positions are read: separators are not compared and text beyond the last token
// is ignored.
TDateTime TIBEQDateTime::ParseByPattern(const QByteArray& text, const QByteArray& pattern) {
    const QByteArray upper = pattern.toUpper();
    int year = 0;
    switch (ReadNumber(text, upper, "YYYY", year)) {
        case TField::Bad:
            return 0;
        case TField::Ok:
            break;
        case TField::Absent:
            switch (ReadNumber(text, upper, "YY", year)) {
                case TField::Bad:
                    return 0;
                case TField::Ok:
                    // Two-digit years all fall in 2000 to 2099, so 99 is 2099.
                    year += 2000;
                    break;
                case TField::Absent:
                    // The current year is assumed even if the date has passed; 29FEB therefore
                    // gives 0 when this year is not a leap year.
                    year = Today().year();
                    break;
            }
    }

    int month = 0;
    if (const qsizetype at = upper.indexOf("MMM"); at >= 0) {
        try {
            month = MonthFromName(text.mid(at, 3)) + 1;
        } catch (const EDateTextError&) {
            return 0;
        }
    } else if (ReadNumber(text, upper, "MM", month) != TField::Ok) {
        return 0;
    }

    int day = 0;
    if (ReadNumber(text, upper, "DD", day) != TField::Ok) return 0;

    int hour = 0, minute = 0, second = 0;
    if (const TField h = ReadNumber(text, upper, "HH", hour); h == TField::Bad) {
        return 0;
    } else if (h == TField::Ok) {
        // Minutes are read only when the pattern has hours, and seconds only when it has minutes.
        // NN and MI both mean minutes, since MM is the month.
        TField m = ReadNumber(text, upper, "NN", minute);
        if (m == TField::Absent) m = ReadNumber(text, upper, "MI", minute);
        if (m == TField::Bad) return 0;
        if (m == TField::Ok && ReadNumber(text, upper, "SS", second) == TField::Bad) return 0;
    }

    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (year < 1 || year > 9999 || !date.isValid() || !time.isValid()) return 0;
    return Encode(date, time);
}

TDateTime TIBEQDateTime::ParseDate(const QByteArray& dateText, const QByteArray& timeText) {
    TDateTime date = 0;
    // The length alone selects the layout. A one-digit day gets a leading zero, so 5MAR is read as
    // 05MAR. A single character other than the three signs leaves date at 0, while an unlisted
    // length throws.
    switch (dateText.size()) {
        case 0:
            date = Encode(Today());
            break;
        case 1:
            if (dateText == ".")
                date = Encode(Today());
            else if (dateText == "+")
                date = Encode(Today().addDays(1));
            else if (dateText == "-")
                date = Encode(Today().addDays(-1));
            break;
        case 4:
            date = ParseByPattern("0" + dateText, "DDMMM");
            break;
        case 5:
            date = ParseByPattern(dateText, "DDMMM");
            break;
        case 6:
            date = ParseByPattern("0" + dateText, "DDMMMYY");
            break;
        case 7:
            date = ParseByPattern(dateText, "DDMMMYY");
            break;
        case 9:
            date = ParseByPattern(dateText, "DDMMMYYYY");
            break;
        default:
            throw EDateTextError("Invalid date");
    }

    // The date is written back as digits so that date and time pass through one parse, which also
    // checks the time's range: 5 March 2024 with 930 becomes 202403050930, and a time of 2560
    // gives 0.
    const QByteArray day = FormatDate("YYYYMMDD", date);
    switch (timeText.size()) {
        case 0:
            return ParseByPattern(day, "YYYYMMDD");
        case 3:
            return ParseByPattern(day + "0" + timeText, "YYYYMMDDHHNN");
        case 4:
            return ParseByPattern(day + timeText, "YYYYMMDDHHNN");
        case 6:
            return ParseByPattern(day + timeText, "YYYYMMDDHHNNSS");
        default:
            return 0;
    }
}

TDateTime TIBEQDateTime::ParseDateOffset(const QByteArray& dateText, const QByteArray& offsetText,
                                         const QByteArray& timeText) {
    static const TRegex offsetPattern("(?i)^([\\+\\-])(\\d+)$");
    TDateTime date = ParseDate(dateText, timeText);
    TRegexMatch m;
    // An offset without a sign, or an empty one, is ignored and the date is returned unchanged.
    if (!offsetPattern.Match(offsetText, m)) return date;
    bool ok = false;
    const int days = m.Group(2).toInt(&ok);
    // The pattern admits any number of digits, so this is reached when they overflow an int.
    if (!ok) throw EDateTextError("'" + m.Group(2).toStdString() + "' is not a valid integer value");
    return m.Group(1) == "+" ? date + days : date - days;
}
