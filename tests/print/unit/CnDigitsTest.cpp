/*
 * Compares the Chinese capitals TCnDigits writes with tables of expected text, for money and for
 * whole numbers. Both functions return GBK bytes, which Text turns back into Unicode so that a
 * failure prints readable characters.
 */
#include "console/base/Gbk.h"
#include "print/CnDigits.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

QString Text(const QByteArray& gbk) {
    return GbkToQString(gbk);
}

}  // namespace

TEST(CnDigitsTest, AmountsInCapitals) {
    const struct {
        // 12345600 stands for 1234.56. Rounding to fen can carry into the yuan: 19940 is 1.994 and
        // gives 1.99, while 19960 is 1.996 and gives 2.00.
        int64_t Amount;  // x 10000
        const char* Text;
    } cases[] = {
        {0, "零元整"},
        {500, "伍分"},
        {5000, "伍角整"},
        {5500, "伍角伍分"},
        {10000, "壹元整"},
        {100000, "壹拾元整"},
        {100500, "壹拾元零伍分"},
        {105000, "壹拾元零伍角整"},
        {120500, "壹拾贰元零伍分"},
        {10050000, "壹仟零伍元整"},
        {12345600, "壹仟贰佰叁拾肆元伍角陆分"},
        {1000050000, "壹拾万零伍元整"},
        {-125000, "负壹拾贰元伍角整"},
        {-500, "负伍分"},
        {24200000, "贰仟肆佰贰拾元整"},
        // More than two decimals: rounded to fen once, then split.
        {19940, "壹元玖角玖分"},
        {20040, "贰元整"},
        {19960, "贰元整"},
        {99995, "壹拾元整"},
        {50, "壹分"},
        {49, "零元整"},
        {-40, "零元整"},  // rounds to nothing: no sign
        {1000000000000000, "壹仟亿元整"},
        {std::numeric_limits<int64_t>::max(),
         "玖佰贰拾贰万叁仟叁佰柒拾贰亿零叁佰陆拾捌万伍仟肆佰柒拾柒元伍角捌分"},
        {std::numeric_limits<int64_t>::min(),
         "负玖佰贰拾贰万叁仟叁佰柒拾贰亿零叁佰陆拾捌万伍仟肆佰柒拾柒元伍角捌分"},
    };
    // The lowest int64_t has no positive counterpart in the type, so its sign cannot simply be
    // flipped before the digits are written.
    for (const auto& c : cases)
        EXPECT_EQ(Text(TCnDigits::CurrencyToCnUpper(c.Amount)), QString::fromUtf8(c.Text)) << c.Amount;
}

TEST(CnDigitsTest, WholeNumbersInCapitals) {
    const struct {
        int64_t Value;
        const char* Text;
    } cases[] = {
        {0, "零"},
        {7, "柒"},
        {10, "壹拾"},
        {10000, "壹万"},
        {100010000, "壹亿零壹万"},
        {101000000, "壹亿零壹佰万"},
        {1000000000000, "壹万亿"},
        {10000000000000000, "壹兆"},
        {1001, "壹仟零壹"},
        {10010, "壹万零壹拾"},
        {-305, "负叁佰零伍"},
        {8000000000000000000, "捌佰兆"},
        {8000000000000000001, ""},
        {std::numeric_limits<int64_t>::min(), ""},
    };
    // A number too large to write gives empty text, not a wrong one: 8000000000000000000 still
    // works and one more does not.
    for (const auto& c : cases)
        EXPECT_EQ(Text(TCnDigits::IntToCnUpper(c.Value)), QString::fromUtf8(c.Text)) << c.Value;
}
