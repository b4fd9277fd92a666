#pragma once

#include <QByteArray>
#include <QDate>
#include <QTime>

#include <functional>
#include <stdexcept>

// A point in time as a day count: the whole part counts days since 30 December 1899, the fraction is the
// time of day. 0 is 30 December 1899 00:00:00 and doubles as "no date" in the reservation texts.
using TDateTime = double;

// "Invalid date", "BAD MONTH", "BAD WEEKDAY" and day counts that do not fit.
class EDateTextError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The compact date texts of airline reservation systems (05MAY, 05MAY26, 0930) and the console's relative
// forms ("." today, "+" tomorrow, "-" yesterday, "+N"/"-N" day offsets). Class operations only.
class TIBEQDateTime {
public:
    TIBEQDateTime() = delete;

    // Replaces the tokens YYYY or YY, MMM or MM, DD, HH, NN, MI, SS and WWW of the upper-cased pattern in
    // place; every other character is copied (in capitals).
    static QByteArray FormatDate(const QByteArray& pattern, TDateTime value);
    // Reads each field where its token stands in the pattern. Never fails: any error gives 0.
    static TDateTime ParseByPattern(const QByteArray& text, const QByteArray& pattern);
    // Date text chosen by its length, time text of 0, 3, 4 or 6 digits. Throws "Invalid date" for date
    // texts of 2, 3, 8 or 10 and more characters; every other problem gives 0.
    static TDateTime ParseDate(const QByteArray& dateText, const QByteArray& timeText);
    // ParseDate, then moved by a "+N" or "-N" offset; any other offset text leaves the date as it is.
    static TDateTime ParseDateOffset(const QByteArray& dateText, const QByteArray& offsetText,
                                     const QByteArray& timeText);
    static int MonthFromName(const QByteArray& name);  // 0-11, throws "BAD MONTH"
    static QByteArray MonthName(int index);            // throws "BAD MONTH"
    static QByteArray WeekdayName(int index);          // 0 Monday ... 6 Sunday, throws "BAD WEEKDAY"

    // Conversions to and from the day count. Decode is false for values outside the years 1 to 9999.
    static TDateTime Encode(const QDate& date, const QTime& time = QTime(0, 0));
    static bool Decode(TDateTime value, QDate& date, QTime& time);

    // The day that "today" and the current year mean. Tests fix it; an empty provider restores the clock.
    static void SetTodayProvider(std::function<QDate()> provider);
    static QDate Today();
};
