#include <gtest/gtest.h>

#include "calendar/ChnCalendarUse.h"
#include "console/base/Gbk.h"

namespace {

QByteArray G(const char* utf8) {
    return Utf8ToGbk(QByteArray(utf8));
}

TChnCal At(int y, int m, int d) {
    TChnCal cal;
    EXPECT_TRUE(cal.Compute(QDate(y, m, d))) << y << "-" << m << "-" << d;
    return cal;
}

TEST(ChnCal, DayTexts) {
    struct Case {
        int Y, M, D;
        const char *Month, *Day, *GanZhi, *Zodiac, *Sign;
    };
    const Case cases[] = {
        {2024, 6, 19, "五月", "十四", "甲辰", "龙", "双子"},
        {2024, 2, 10, "正月", "初一", "甲辰", "龙", "宝瓶"},
        // 立春 2024 is 4 February: the sexagenary year has changed, the lunar year (and animal) not yet.
        {2024, 2, 4, "腊月", "廿五", "甲辰", "兔", "宝瓶"},
        {2024, 2, 3, "腊月", "廿四", "癸卯", "兔", "宝瓶"},
        {2020, 5, 23, "闰四", "初一", "庚子", "鼠", "双子"},
        {2020, 5, 22, "四月", "三十", "庚子", "鼠", "双子"},
        {2023, 11, 13, "十月", "初一", "癸卯", "兔", "天蝎"},
        {2023, 12, 13, "冬月", "初一", "癸卯", "兔", "射手"},
        {2021, 3, 21, "二月", "初九", "辛丑", "牛", "白羊"},
    };
    for (const Case& c : cases) {
        const TChnCal cal = At(c.Y, c.M, c.D);
        EXPECT_EQ(GbkToUtf8(cal.LunarMonthText), QByteArray(c.Month)) << c.Y << "-" << c.M << "-" << c.D;
        EXPECT_EQ(GbkToUtf8(cal.LunarDayText), QByteArray(c.Day)) << c.Y << "-" << c.M << "-" << c.D;
        EXPECT_EQ(GbkToUtf8(cal.YearGanZhi), QByteArray(c.GanZhi)) << c.Y << "-" << c.M << "-" << c.D;
        EXPECT_EQ(GbkToUtf8(cal.Zodiac), QByteArray(c.Zodiac)) << c.Y << "-" << c.M << "-" << c.D;
        EXPECT_EQ(GbkToUtf8(cal.Constellation), QByteArray(c.Sign)) << c.Y << "-" << c.M << "-" << c.D;
    }
}

TEST(ChnCal, TextsDoNotDependOnTheDayComputedBefore) {
    TChnCal cal;
    ASSERT_TRUE(cal.Compute(QDate(2024, 2, 3)));
    ASSERT_TRUE(cal.Compute(QDate(2024, 2, 4)));
    EXPECT_EQ(cal.YearGanZhi, G("甲辰"));
    ASSERT_TRUE(cal.Compute(QDate(1948, 12, 31)));
    ASSERT_TRUE(cal.Compute(QDate(1949, 1, 2)));
    EXPECT_TRUE(cal.EraText.isEmpty());
}

TEST(ChnCal, Festivals) {
    struct Case {
        int Y, M, D;
        const char *Solar, *Lunar, *Term;
    };
    const Case cases[] = {
        {2024, 5, 12, "母亲节", "", ""},
        {2024, 5, 1, "劳动节", "", ""},
        {2024, 5, 19, "", "", ""},
        {2024, 6, 16, "父亲节", "", ""},
        {2024, 11, 28, "感恩节", "", ""},
        {2024, 2, 10, "", "春节", ""},
        {2024, 9, 17, "", "中秋节", ""},
        // 端午 in a leap fifth month: 2009 had 闰五月, its fifth day was 27 June.
        {2009, 6, 27, "", "端午节", ""},
        {2009, 5, 28, "", "端午节", ""},
        // 除夕 on 腊月廿九 (2024, a 29-day 腊月) and on 腊月三十 (2023).
        {2024, 2, 9, "", "除夕", ""},
        {2024, 2, 8, "", "", ""},
        {2023, 1, 21, "", "除夕", ""},
        {2023, 1, 20, "", "", "大寒"},
        {2024, 12, 21, "", "", "冬至"},
        {2024, 12, 20, "", "", ""},
        {2024, 1, 6, "", "", "小寒"},
        {2024, 2, 4, "", "", "立春"},
        {2024, 8, 22, "", "", "处暑"},
    };
    for (const Case& c : cases) {
        const TChnCal cal = At(c.Y, c.M, c.D);
        EXPECT_EQ(GbkToUtf8(cal.SolarFestival), QByteArray(c.Solar)) << c.Y << "-" << c.M << "-" << c.D;
        EXPECT_EQ(GbkToUtf8(cal.LunarFestival), QByteArray(c.Lunar)) << c.Y << "-" << c.M << "-" << c.D;
        EXPECT_EQ(GbkToUtf8(cal.SolarTerm), QByteArray(c.Term)) << c.Y << "-" << c.M << "-" << c.D;
    }
}

TEST(ChnCal, EraTexts) {
    EXPECT_EQ(GbkToUtf8(EraName(1911)), QByteArray("[近、现代]中华民国  民国元年"));
    EXPECT_EQ(GbkToUtf8(EraName(1948)), QByteArray("[近、现代]中华民国  民国38年"));
    EXPECT_TRUE(EraName(1949).isEmpty());
    EXPECT_TRUE(EraName(2024).isEmpty());
    EXPECT_EQ(GbkToUtf8(EraName(1736)), QByteArray("[清]清高宗 弘历 乾隆元年"));
    EXPECT_EQ(GbkToUtf8(EraName(1737)), QByteArray("[清]清高宗 弘历 乾隆2年"));
    EXPECT_EQ(GbkToUtf8(EraName(1910)), QByteArray("[清]清末帝 溥仪 宣统2年"));
    EXPECT_EQ(GbkToUtf8(EraName(1644)), QByteArray("[清]清世祖 福临 顺治元年"));
    EXPECT_EQ(GbkToUtf8(EraName(1643)), QByteArray("[明]明思宗 朱由检 崇祯16年"));
    // Parallel lines: the last Song years, then Yuan's count of 至元.
    EXPECT_EQ(GbkToUtf8(EraName(1279)), QByteArray("[南宋]宋末帝 赵昺 祥兴2年"));
    EXPECT_EQ(GbkToUtf8(EraName(1280)), QByteArray("[元]元世祖 忽必烈 至元17年"));
    EXPECT_EQ(GbkToUtf8(EraName(-139)), QByteArray("[西汉]汉武帝 刘彻 建元元年"));
    EXPECT_EQ(GbkToUtf8(EraName(947)), QByteArray("[五代·后汉]汉高祖 刘知远 天福12年"));
    EXPECT_EQ(GbkToUtf8(EraName(589)), QByteArray("[南朝·陈]陈后主 陈叔宝 祯明3年"));
    EXPECT_EQ(GbkToUtf8(EraName(590)), QByteArray("[隋]隋文帝 杨坚 开皇10年"));
    // Before the first reign the table vouches for there is no text rather than a guess.
    EXPECT_TRUE(EraName(-1000).isEmpty());

    TChnCal cal;
    ASSERT_TRUE(cal.Compute(QDate(1911, 10, 10)));
    EXPECT_EQ(GbkToUtf8(cal.EraText), QByteArray("[近、现代]中华民国  民国元年"));
}

TEST(ChnCal, DatesTheCalendarRefusesLeaveTheTextsAlone) {
    TChnCal cal;
    ASSERT_TRUE(cal.Compute(QDate(2024, 6, 19)));
    EXPECT_FALSE(cal.Compute(QDate(2101, 1, 1)));
    EXPECT_FALSE(cal.Compute(QDate(-851, 1, 1)));
    EXPECT_EQ(cal.LunarDayText, G("十四"));
    EXPECT_EQ(cal.LunarMonthText, G("五月"));
    EXPECT_EQ(cal.YearGanZhi, G("甲辰"));
}

TEST(ChnCal, DelimitedFields) {
    EXPECT_EQ(GetDelimitedField("a, b ,,c", ',', 2, false), QByteArray("b"));
    EXPECT_EQ(GetDelimitedField("a, b ,,c", ',', 3, false), QByteArray(""));
    EXPECT_EQ(GetDelimitedField("a, b ,,c", ',', 3, true), QByteArray("c"));
    EXPECT_EQ(GetDelimitedField("a,b", ',', 5, false), QByteArray());
    EXPECT_EQ(IfThenStr(true, "x", "y"), QByteArray("x"));
    EXPECT_EQ(IfThenStr(false, "x", "y"), QByteArray("y"));
}

}  // namespace
