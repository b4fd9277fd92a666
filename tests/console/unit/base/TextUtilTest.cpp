/*
 * Checks small text helpers: splitting and wrapping, number tests, URL escapes, host lookup, date
 * texts, an event-loop delay and conversion between UTF-8 and GBK. Most tests run a table of
 * inputs through a function and name the failing input. Texts are byte arrays, so widths and sizes
 * count bytes, and a Chinese character in GBK takes two.
 */
#include "console/base/Gbk.h"
#include "console/base/TextUtil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTimer>

TEST(SplitString, KeepsEmptyPiecesAndWholeTextWithoutSeparator) {
    struct Case {
        QByteArray text, separator;
        QList<QByteArray> expected;
    };
    // There is one more piece than there are separators, so empty text gives one empty piece. An
    // empty separator leaves the text whole, and separators match by exact case.
    const Case cases[] = {
        {"a,b", ",", {"a", "b"}}, {"a,b,", ",", {"a", "b", ""}}, {",a", ",", {"", "a"}}, {"", ",", {""}},
        {"abc", "", {"abc"}},     {"a--b", "--", {"a", "b"}},    {"aXb", "x", {"aXb"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitString(c.text, c.separator), c.expected) << c.text.constData();
}

TEST(ChunkString, CutsAtWidthWithoutTrailingSeparator) {
    // Seven letters at width 3 give pieces of 3, 3 and 1. With six letters the last piece is full,
    // and no separator follows it.
    EXPECT_EQ(ChunkString("ABCDEFG", "|", 3), "ABC|DEF|G");
    EXPECT_EQ(ChunkString("ABCDEF", "|", 3), "ABC|DEF");
    EXPECT_EQ(ChunkString("AB", "|", 3), "AB");
    EXPECT_EQ(ChunkString("", "|", 3), "");
}

TEST(ChunkString, NeverSplitsADoubleByteCharacter) {
    const QByteArray zhang = Utf8ToGbk("张");  // two bytes
    ASSERT_EQ(zhang.size(), 2);
    // "A张B": a cut at 2 would split the character; the piece is shortened instead.
    EXPECT_EQ(ChunkString("A" + zhang + "B", "|", 2), "A|" + zhang + "|B");
    // Width 1 still makes progress and keeps the character whole.
    EXPECT_EQ(ChunkString(zhang + zhang, "|", 1), zhang + "|" + zhang);
}

TEST(WrapText, BreaksOnCrWithOptionalLfOnly) {
    // Each line of the result ends with the break text, the last one included. ABCDE at width 3
    // becomes ABC and DE.
    EXPECT_EQ(WrapText("ABCDE\r\nXY", "(?i)\r\n?", "\r", 3), "ABC\rDE\rXY\r");
    // The break at the end leaves an empty line after it, which gets a CR of its own; hence two.
    EXPECT_EQ(WrapText("AB\r", "(?i)\r\n?", "\r", 3), "AB\r\r");
    // A lone line feed is not matched by the pattern, so it stays inside the line as an ordinary
    // byte.
    EXPECT_EQ(WrapText("A\nB", "(?i)\r\n?", "\r", 80), "A\nB\r");
    EXPECT_EQ(WrapText("", "(?i)\r\n?", "\r", 3), "");
}

TEST(NumberTests, TableOfTexts) {
    struct Case {
        QByteArray text;
        bool isInteger, isFloat, isDigits;
    };
    // A leading space is accepted by the integer and float tests, a trailing one by none.
    // 2147483648 is one above the largest 32-bit int, so it fails as an integer but passes as a
    // float. The hexadecimal forms are integers only.
    const Case cases[] = {
        {"12", true, true, true},           {" 12", true, true, false},   {"12 ", false, false, false},
        {"007", true, true, true},          {"", false, false, false},    {"-5", true, true, false},
        {"$1F", true, false, false},        {"0x10", true, false, false}, {"2147483648", false, true, true},
        {"-2147483648", true, true, false}, {"1.5", false, true, false},  {"1e3", false, true, false},
        {"1.", false, true, false},         {".5", false, true, false},   {"e3", false, false, false},
        {"abc", false, false, false},       {"+", false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsInteger(c.text), c.isInteger) << c.text.constData();
        EXPECT_EQ(IsFloat(c.text), c.isFloat) << c.text.constData();
        EXPECT_EQ(IsDigits(c.text), c.isDigits) << c.text.constData();
    }
    int value = 0;
    ASSERT_TRUE(ParseInteger("0x10", value));
    EXPECT_EQ(value, 16);
    // Hexadecimal may use all 32 bits, and the pattern is taken as signed: eight F digits give -1.
    // A decimal text beyond the range is refused instead.
    ASSERT_TRUE(ParseInteger("$FFFFFFFF", value));
    EXPECT_EQ(value, -1);
}

TEST(IsPrintableChar, CountsDelAsPrintable) {
    EXPECT_TRUE(IsPrintableChar(32));
    EXPECT_TRUE(IsPrintableChar(127));
    EXPECT_FALSE(IsPrintableChar(31));
    EXPECT_FALSE(IsPrintableChar(128));
}

TEST(URLEncode, KeepsOnlyLettersAndDigits) {
    EXPECT_EQ(URLEncode("a b-1"), "a+b%2D1");
    EXPECT_EQ(URLEncode("_.*~&="), "%5F%2E%2A%7E%26%3D");
    // The length is passed explicitly because the array would otherwise end before the zero byte.
    EXPECT_EQ(URLEncode(QByteArray("\xD5\xC5\x00", 3)), "%D5%C5%00");
    // Decoding accepts hex digits in either case and keeps the lone "%" at the end.
    EXPECT_EQ(URLDecode("a+b%2D1%d5%C5%"), QByteArray("a b-1\xD5\xC5%"));
}

TEST(URLDecode, SharesEscapesWithPercentDecodeWhichKeepsThePlusSign) {
    struct Case {
        const char* text;
        QByteArray form;     // URLDecode
        QByteArray address;  // PercentDecode
    };
    // In "%%41" the first percent sign has no two hex digits after it, so it stays and decoding
    // resumes at the next one, where %41 gives A.
    const Case cases[] = {
        {"a+b%2D1", "a b-1", "a+b-1"},
        {"%d5%C5", "\xD5\xC5", "\xD5\xC5"},
        {"%2B", "+", "+"},  // an escaped plus is a plus sign in both
        {"%%41", "%A", "%A"},
        // Broken escapes stay as written.
        {"%", "%", "%"},
        {"100%4", "100%4", "100%4"},
        {"%4G+", "%4G ", "%4G+"},
        {"%ZZ1", "%ZZ1", "%ZZ1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(URLDecode(c.text), c.form) << c.text;
        EXPECT_EQ(PercentDecode(c.text), c.address) << c.text;
    }
}

TEST(ResolveHost, DottedAddressResolvesToItselfAndBadNamesFail) {
    QByteArray address = "untouched";
    ASSERT_TRUE(ResolveHost("127.0.0.1", address));
    EXPECT_EQ(address, "127.0.0.1");
    ASSERT_TRUE(ResolveHost("localhost", address));
    // Any 127 address will do, since the system's own configuration decides what localhost maps
    // to.
    EXPECT_TRUE(address.startsWith("127."));
    address = "untouched";
    // The top-level name .invalid is reserved and never resolves. This failure and the overlong
    // name below must both leave the output argument as it was.
    EXPECT_FALSE(ResolveHost("no-such-host.invalid", address));
    EXPECT_FALSE(ResolveHost(QByteArray(256, 'a'), address));
    EXPECT_EQ(address, "untouched");
}

TEST(DateTexts, HaveTheirFixedShapes) {
    // The clock decides the digits, so only the shape is compared.
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d{2}-\\d{2}$").match(QString(GetDateStr())).hasMatch());
    EXPECT_TRUE(
        QRegularExpression("^\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$").match(QString(GetTimeStr())).hasMatch());
}

TEST(Delay, KeepsTheEventLoopRunning) {
    bool fired = false;
    // A Qt timer fires only when events are dispatched, so the flag shows that Delay runs the loop
    // and does not merely sleep.
    QTimer::singleShot(0, [&] { fired = true; });
    Delay(0);  // one pass at least
    EXPECT_TRUE(fired);
    bool later = false;
    QTimer::singleShot(20, [&] { later = true; });
    Delay(60);
    EXPECT_TRUE(later);
}

TEST(Gbk, ConvertsBothWaysAndMarksBadBytes) {
    const QByteArray gbk = Utf8ToGbk("系统提示：");
    // Five characters of two bytes each; the full-width colon counts as one of them.
    EXPECT_EQ(gbk.size(), 10);
    EXPECT_EQ(GbkToUtf8(gbk), QByteArray("系统提示："));
    EXPECT_EQ(GbkToQString(gbk), QString::fromUtf8("系统提示："));
    EXPECT_EQ(GbkToUtf8(QByteArray("A\xFF", 2)), "A?");
}

TEST(Gbk, ACharacterGbkLacksBecomesOneQuestionMark) {
    const struct {
        QByteArray Utf8;
        const char* Gbk;  // UTF-8 for the readable part
    } cases[] = {
        {"王\xF0\x9F\x98\x80", "王?"},  // four-byte character outside GBK
        {"\xE0\xB8\x81\xE0\xB8\x82"
         "A",
         "??A"},              // two three-byte characters outside GBK
        {"\xC8\x80x", "?x"},  // a two-byte one
        {"a\xE7\x8E", "a?"},  // a sequence cut at the end
        {"a\xE7\x8E"
         "b",
         "a?b"},             // a sequence cut short inside
        {"\x80\x80", "??"},  // stray continuation bytes
        {"\xFF王", "?王"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Gbk);
        // The expected text goes through the same conversion, which keeps the table readable. A
        // truncated sequence gives one mark for its bytes together, so E7 8E becomes a single "?",
        // while two stray continuation bytes give two.
        EXPECT_EQ(Utf8ToGbk(c.Utf8), Utf8ToGbk(c.Gbk));
    }
    // In a QString this character is a surrogate pair, two units, and must still give a single
    // mark.
    EXPECT_EQ(QStringToGbk(QString::fromUtf8("王\xF0\x9F\x98\x80")), Utf8ToGbk("王?"));
}
