/*
 * Checks the conversions between day-count values, calendar dates and booking-style date text such
 * as 05MAY26. Most results are decoded by AsDateTime and compared with calendar values built by
 * At. Two kinds of failure are kept apart: text of an accepted shape that names no real date gives
 * the zero value kZero, while unsupported lengths, day counts outside the calendar and unknown
 * names throw EDateTextError. Cases that leave out the year or count from today need a TFixedToday
 * that is alive while the parser runs.
 */
#include "console/pnr/IBEQDateTime.h"
#include "support/TestDates.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {

// A value that cannot be decoded becomes an invalid QDateTime, which equals no valid expected
// value, so the comparison fails.
QDateTime AsDateTime(TDateTime value) {
    QDate date;
    QTime time;
    if (!TIBEQDateTime::Decode(value, date, time)) return {};
    return QDateTime(date, time);
}

QDateTime At(int y, int m, int d, int h = 0, int n = 0, int s = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, n, s));
}

// Day count 0 is itself a real date, so a caller cannot tell a failed parse from text that names
// 30 December 1899.
const QDateTime kZero = At(1899, 12, 30);

}  // namespace

TEST(IBEQDateTime, DayCountStartsOn30December1899) {
    EXPECT_EQ(TIBEQDateTime::Encode(QDate(1899, 12, 30)), 0.0);
    // 1 January 1900 lies two days after the base day and noon adds half a day, which gives 2.5.
    EXPECT_EQ(TIBEQDateTime::Encode(QDate(1900, 1, 1), QTime(12, 0)), 2.5);
    // Before the base day the time still counts forward from midnight.
    EXPECT_EQ(TIBEQDateTime::Encode(QDate(1899, 12, 29), QTime(6, 0)), -1.25);
    // The whole part -1 selects 29 December and the fraction 0.25 is read as 06:00. Values below
    // zero therefore do not sort by time: 06:00 is -1.25, less than midnight at -1.0.
    EXPECT_EQ(AsDateTime(-1.25), At(1899, 12, 29, 6));
    EXPECT_EQ(AsDateTime(46000.75), At(2025, 12, 9, 18));
}

// Tokens match in either case, NN and MI both give minutes, and the whole result is in capitals,
// literal text included: "x-yy.q" becomes "X-25.Q".
TEST(IBEQDateTime, FormatDateFillsTokensInPlace) {
    // One-digit hour, minute and second show that the time fields are filled with zeros to two
    // digits.
    const TDateTime dec14 = TIBEQDateTime::Encode(QDate(2025, 12, 14), QTime(9, 5, 7));  // a Sunday
    const TDateTime may5 = TIBEQDateTime::Encode(QDate(2026, 5, 5));
    struct Case {
        const char* pattern;
        TDateTime value;
        const char* expected;
    } cases[] = {
        {"DDMMM", may5, "05MAY"},
        {"dd/mmm", may5, "05/MAY"},
        {"YYYYMMDD", dec14, "20251214"},
        {"YYMMDD HHNNSS", dec14, "251214 090507"},
        {"hhmi", dec14, "0905"},
        {"WWW DDMMMYY", dec14, "SUN 14DEC25"},
        {"www", may5, "TUE"},
        {"MMMDD", dec14, "DEC14"},
        // Tokens are looked for in the pattern: the D written by DEC is not taken for a day.
        {"DMMM", dec14, "DDEC"},
        {"x-yy.q", dec14, "X-25.Q"},
        {"YYYYMMDD HHNNSS", 0, "18991230 000000"},
        {"", dec14, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TIBEQDateTime::FormatDate(c.pattern, c.value), c.expected) << c.pattern;
}

TEST(IBEQDateTime, FormatDateRefusesDayCountsOutsideTheCalendar) {
    EXPECT_THROW(TIBEQDateTime::FormatDate("DDMMM", 1e9), EDateTextError);
    EXPECT_THROW(TIBEQDateTime::FormatDate("DDMMM", -1e9), EDateTextError);
}

// Text and pattern must line up character by character, so "5MAY" against DDMMM is shifted by one
// and fails. A missing year comes from the fixed today, and a two-digit year counts from 2000, so
// 99 means 2099. A pattern without a day or a month gives zero, and a bad hour or minute discards
// the date too.
TEST(IBEQDateTime, ParseByPatternReadsFieldsWhereTheTokensStand) {
    TFixedToday today(QDate(2025, 3, 14));
    struct Case {
        const char* text;
        const char* pattern;
        QDateTime expected;
    } cases[] = {
        {"05MAY", "DDMMM", At(2025, 5, 5)},
        {"05may", "ddmmm", At(2025, 5, 5)},
        {"1214", "MMDD", At(2025, 12, 14)},
        {"261214", "YYMMDD", At(2026, 12, 14)},
        {"99-12-14", "YY-MM-DD", At(2099, 12, 14)},
        {"20261214093015", "YYYYMMDDHHNNSS", At(2026, 12, 14, 9, 30, 15)},
        {"202612140930", "YYYYMMDDHHMI", At(2026, 12, 14, 9, 30)},
        {"2026121409", "YYYYMMDDHH", At(2026, 12, 14, 9)},
        // Seconds are read only behind a minute.
        {"2026121409xx45", "YYYYMMDDHH..SS", At(2026, 12, 14, 9)},
        {"29FEB24", "DDMMMYY", At(2024, 2, 29)},
        // Failures all give the zero value.
        {"29FEB25", "DDMMMYY", kZero},
        {"31APR26", "DDMMMYY", kZero},
        {"2026121425", "YYYYMMDDHH", kZero},
        {"202612140961", "YYYYMMDDHHNN", kZero},
        {"05XYZ", "DDMMM", kZero},
        {"5MAY", "DDMMM", kZero},
        {" 5MAY", "DDMMM", kZero},
        {"", "DDMMM", kZero},
        {"05MAY", "MMM", kZero},
        {"0512", "DD", kZero},
        {"00000101", "YYYYMMDD", kZero},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AsDateTime(TIBEQDateTime::ParseByPattern(c.text, c.pattern)), c.expected)
            << c.text << " / " << c.pattern;
}

// One character is a day relative to today, 4 or 5 have no year, 6 or 7 a two-digit year and 9 a
// four-digit one. The shorter of each pair gets a leading zero, as does a three-digit time: 930 is
// read as 0930. An unreadable time zeroes the date as well.
TEST(IBEQDateTime, ParseDateChoosesTheFormByLength) {
    TFixedToday today(QDate(2025, 3, 14));
    struct Case {
        const char* date;
        const char* time;
        QDateTime expected;
    } cases[] = {
        {"", "", At(2025, 3, 14)},
        {".", "", At(2025, 3, 14)},
        {"+", "", At(2025, 3, 15)},
        {"-", "", At(2025, 3, 13)},
        {"x", "", kZero},
        {"5MAY", "", At(2025, 5, 5)},
        {"05MAY", "", At(2025, 5, 5)},
        {"05may", "", At(2025, 5, 5)},
        {"05MAY26", "", At(2026, 5, 5)},
        {"5MAY26", "", At(2026, 5, 5)},
        {"05MAY2026", "", At(2026, 5, 5)},
        {"05XYZ", "", kZero},
        {"05MAY2", "", kZero},  // read as 005MAY2
        {"05MAY26", "930", At(2026, 5, 5, 9, 30)},
        {"05MAY26", "0930", At(2026, 5, 5, 9, 30)},
        {"05MAY26", "093015", At(2026, 5, 5, 9, 30, 15)},
        {"05MAY26", "09", kZero},
        {"05MAY26", "09301", kZero},
        {"05MAY26", "2500", kZero},
        {"05MAY26", "09:3", kZero},
        // A date that is not one still carries its time.
        {"x", "0930", At(1899, 12, 30, 9, 30)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AsDateTime(TIBEQDateTime::ParseDate(c.date, c.time)), c.expected)
            << c.date << " " << c.time;
}

TEST(IBEQDateTime, ParseDateRefusesUnsupportedLengths) {
    for (const char* text : {"05", "5MA", "05MAY202", "05MAY20266", "05MAY2026 0930"}) {
        try {
            // The failure entry after this call is needed: without it a text that parses would
            // pass unnoticed.
            TIBEQDateTime::ParseDate(text, "");
            ADD_FAILURE() << text << " was accepted";
        } catch (const EDateTextError& e) {
            EXPECT_STREQ(e.what(), "Invalid date") << text;
        }
    }
}

// Each fixed day lives in its own block, so the first ends before the second starts. A date
// without a year takes the current year even when that day has passed: 05MAY read on 31 December
// 2025 is still May 2025.
TEST(IBEQDateTime, TodayFollowsTheProviderAcrossTheYearEnd) {
    {
        TFixedToday today(QDate(2025, 12, 31));
        EXPECT_EQ(AsDateTime(TIBEQDateTime::ParseDate("+", "")), At(2026, 1, 1));
        EXPECT_EQ(AsDateTime(TIBEQDateTime::ParseDate("05MAY", "")), At(2025, 5, 5));
    }
    {
        TFixedToday today(QDate(2026, 1, 1));
        EXPECT_EQ(AsDateTime(TIBEQDateTime::ParseDate("-", "")), At(2025, 12, 31));
        EXPECT_EQ(AsDateTime(TIBEQDateTime::ParseDate("05MAY", "")), At(2026, 5, 5));
    }
}

// An offset counts only as a sign followed by digits and nothing else. "3", "+" and "+3 " are
// ignored without an error and leave the date unmoved.
TEST(IBEQDateTime, ParseDateOffsetMovesBySignedDays) {
    TFixedToday today(QDate(2025, 3, 14));
    struct Case {
        const char* date;
        const char* offset;
        const char* time;
        QDateTime expected;
    } cases[] = {
        {"30DEC26", "+3", "", At(2027, 1, 2)},   {"30DEC26", "3", "", At(2026, 12, 30)},
        {"01JAN26", "-1", "", At(2025, 12, 31)}, {"05MAY26", "-003", "", At(2026, 5, 2)},
        {"05MAY26", "+0", "", At(2026, 5, 5)},   {"05MAY26", "+1", "2330", At(2026, 5, 6, 23, 30)},
        {"05MAY26", "+3 ", "", At(2026, 5, 5)},  {"05MAY26", "+", "", At(2026, 5, 5)},
        {"05MAY26", "", "", At(2026, 5, 5)},     {".", "+2", "", At(2025, 3, 16)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AsDateTime(TIBEQDateTime::ParseDateOffset(c.date, c.offset, c.time)), c.expected)
            << c.date << " " << c.offset;

    // A well-formed offset that is too large throws instead of being ignored, so the caller never
    // gets the unmoved date for it.
    EXPECT_THROW(TIBEQDateTime::ParseDateOffset("05MAY26", "+99999999999", ""), EDateTextError);
    EXPECT_THROW(TIBEQDateTime::ParseDateOffset("05MAY2026X", "+1", ""), EDateTextError);
}

// Both tables start at 0, while QDate counts months and weekdays from 1, so convert by one when
// passing values between them. Month names need exactly three letters, in either case.
TEST(IBEQDateTime, NameTables) {
    EXPECT_EQ(TIBEQDateTime::MonthFromName("jan"), 0);
    EXPECT_EQ(TIBEQDateTime::MonthFromName("May"), 4);
    EXPECT_EQ(TIBEQDateTime::MonthFromName("DEC"), 11);
    EXPECT_EQ(TIBEQDateTime::MonthName(8), "SEP");
    EXPECT_EQ(TIBEQDateTime::WeekdayName(0), "MONDAY");
    EXPECT_EQ(TIBEQDateTime::WeekdayName(6), "SUNDAY");
    for (const char* bad : {"MAYX", "MA", "", "13"}) {
        try {
            TIBEQDateTime::MonthFromName(bad);
            ADD_FAILURE() << bad;
        } catch (const EDateTextError& e) {
            EXPECT_STREQ(e.what(), "BAD MONTH");
        }
    }
    EXPECT_THROW(TIBEQDateTime::MonthName(12), EDateTextError);
    EXPECT_THROW(TIBEQDateTime::MonthName(-1), EDateTextError);
    try {
        TIBEQDateTime::WeekdayName(7);
        ADD_FAILURE();
    } catch (const EDateTextError& e) {
        EXPECT_STREQ(e.what(), "BAD WEEKDAY");
    }
}
