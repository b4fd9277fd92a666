#include <gtest/gtest.h>

#include "calendar/CnCalendar.h"
#include "calendar/DayNumber.h"
#include "calendar/LunarRules.h"
#include "calendar/LunarTable.h"

namespace {

// The checked-in table must be what the rules give; a few lunar years are worked out again here (the
// whole range takes lunar_table_gen half a minute).
TEST(LunarRules, TableMatchesTheAstronomy) {
    for (int year : {1900, 1929, 1987, 2023, 2057, 2100}) {
        const auto months = LunarRules::SuiMonths(year);
        for (size_t i = 0; i + 1 < months.size(); ++i) {
            int y = 0, m = 0, d = 0;
            DayNumber::ToGregorian(months[i].Jdn, &y, &m, &d);
            CnCalendar::LunarDate lunar;
            ASSERT_TRUE(CnCalendar::GetLunarDate(y, m, d, &lunar));
            EXPECT_EQ(lunar.Year, months[i].Year) << y << "-" << m << "-" << d;
            EXPECT_EQ(lunar.Month, months[i].Month) << y << "-" << m << "-" << d;
            EXPECT_EQ(lunar.Leap, months[i].Leap) << y << "-" << m << "-" << d;
            EXPECT_EQ(lunar.Day, 1) << y << "-" << m << "-" << d;
        }
        for (int n = 0; n < 24; ++n) {
            int y = 0, m = 0, d = 0, month = 0, day = 0;
            DayNumber::ToGregorian(LunarRules::SolarTermDay(year, n), &y, &m, &d);
            ASSERT_TRUE(CnCalendar::GetSolarTermDate(year, n, &month, &day));
            EXPECT_EQ(m * 100 + d, month * 100 + day) << year << " term " << n;
        }
    }
}

TEST(LunarRules, YearsOutsideTheTableFollowTheSameRules) {
    struct Case {
        int Y, M, D, LunarYear, Month, Day;
        bool Leap;
    };
    // 1900-01-31 is the first day of lunar 1900, so the day before is the last of 1899's 腊月.
    const Case cases[] = {
        {1900, 1, 30, 1899, 12, 30, false},
        {1900, 1, 31, 1900, 1, 1, false},
        {1644, 2, 8, 1644, 1, 1, false},
        {-849, 6, 1, -849, 0, 0, false},
    };
    for (const Case& c : cases) {
        CnCalendar::LunarDate lunar;
        ASSERT_TRUE(CnCalendar::GetLunarDate(c.Y, c.M, c.D, &lunar)) << c.Y;
        if (c.Month != 0) {
            EXPECT_EQ(lunar.Year, c.LunarYear) << c.Y;
            EXPECT_EQ(lunar.Month, c.Month) << c.Y;
            EXPECT_EQ(lunar.Day, c.Day) << c.Y;
            EXPECT_EQ(lunar.Leap, c.Leap) << c.Y;
        }
    }
}

TEST(LunarRules, YearsBeyondTheRangeAreRefused) {
    CnCalendar::LunarDate lunar;
    EXPECT_FALSE(CnCalendar::GetLunarDate(-850, 12, 31, &lunar));
    EXPECT_FALSE(CnCalendar::GetLunarDate(2101, 1, 1, &lunar));
    EXPECT_FALSE(CnCalendar::GetLunarDate(2024, 2, 30, &lunar));
    int month = 0, day = 0;
    EXPECT_FALSE(CnCalendar::GetSolarTermDate(2101, 0, &month, &day));
    EXPECT_TRUE(CnCalendar::GetLunarDate(2100, 12, 31, &lunar));
    EXPECT_EQ(CnCalendar::GanZhiYearIndex(2101, 1, 1), -1);
}

TEST(LunarRules, SexagenaryYearChangesAtLichun) {
    // 立春 2024 is on 4 February; the lunar new year on 10 February.
    EXPECT_EQ(CnCalendar::GanZhiName(CnCalendar::GanZhiYearIndex(2024, 2, 3)),
              QByteArray("\xb9\xef\xc3\xae"));
    EXPECT_EQ(CnCalendar::GanZhiName(CnCalendar::GanZhiYearIndex(2024, 2, 4)),
              QByteArray("\xbc\xd7\xb3\xbd"));
    EXPECT_EQ(CnCalendar::ZodiacName(CnCalendar::ZodiacIndex(2024)), QByteArray("\xc1\xfa"));
}

}  // namespace
