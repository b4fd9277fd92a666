/*
 * Pins the rules of the regular expression helpers, which work on bytes and offer two engines with
 * different defaults. The helpers mostly return whether they matched and hand results back through
 * a reference. The tests therefore preload that argument with old values, to show which calls
 * overwrite it and which leave it alone. Splitting, quoting and tag lookup are covered as well.
 */
#include "console/base/Regex.h"

#include <gtest/gtest.h>

TEST(Regex, DefaultEngineSemantics) {
    struct Case {
        QByteArray pattern, text;
        bool matches;
    };
    const Case cases[] = {
        {"A.B", "A\r\nB", false},  // "." is one byte; CR LF is two
        {"A..B", "A\r\nB", true},  // "." crosses line breaks
        {"A.*B", "A\nxx\nB", true},
        {"^B", "A\nB", false},  // "^" only at the start of the text
        {"A$", "A\n", false},   // "$" only at the very end
        {"A$", "A", true},
        {"(?i)abc", "xABCx", true},
        {"abc", "ABC", false},
        {"\\d+",
         "\xB5\xDA"
         "1",
         true},
        {"[^a]", "\xB5", true},
    };
    for (const auto& c : cases) EXPECT_EQ(RegexTest(c.pattern, c.text), c.matches) << c.pattern.constData();
}

TEST(Regex, PerlEngineUsesPcreDefaults) {
    // The reverse of the default engine: "." does not match a line feed, and "$" also matches
    // before a final one.
    EXPECT_FALSE(RegexTest("A.B", "A\nB", RegexEnginePerl));
    EXPECT_TRUE(RegexTest("A$", "A\n", RegexEnginePerl));
    QByteArray value = "kept";
    EXPECT_FALSE(RegexGroup("x*", "abc", 0, value, RegexEnginePerl));  // empty matches refused
    EXPECT_EQ(value, "kept");
    // An engine number such as 7 gives no match even though the pattern fits the text, and nothing
    // is thrown.
    EXPECT_FALSE(RegexTest("a", "a", 7));
}

TEST(Regex, GroupKeepsValueWithoutMatchAndGivesEmptyForUnusedGroup) {
    QByteArray value = "kept";
    EXPECT_FALSE(RegexGroup("(z)", "abc", 1, value));
    EXPECT_EQ(value, "kept");
    // The second alternative matched, so group 1 took no part. The call still succeeds and
    // overwrites the value with empty text, unlike a failed match.
    ASSERT_TRUE(RegexGroup("(a)|(b)", "b", 1, value));
    EXPECT_EQ(value, "");
    ASSERT_TRUE(RegexGroup("(a)(b)", "xab", 0, value));
    EXPECT_EQ(value, "ab");
}

TEST(Regex, GroupsFillEveryElementAndOnlyWithTheFirstEngine) {
    QList<QByteArray> array(4, "old");
    // Element 0 receives group 1, not the whole match. The two elements beyond the last group are
    // emptied and do not keep "old".
    ASSERT_TRUE(RegexGroups("(\\d)(\\w)", "x1a", array));
    EXPECT_EQ(array, (QList<QByteArray>{"1", "a", "", ""}));
    QList<QByteArray> untouched(2, "old");
    EXPECT_FALSE(RegexGroups("(\\d)", "1", untouched, RegexEnginePerl));
    EXPECT_FALSE(RegexGroups("(\\d)", "x", untouched));
    EXPECT_EQ(untouched, (QList<QByteArray>{"old", "old"}));
}

TEST(Regex, MatchListAndArrayCollectGroupKPlusOne) {
    QList<QByteArray> list;
    // Index 0 stands for group 1, and every match in the text adds one entry.
    ASSERT_TRUE(RegexMatchList("(\\d)(\\w)", "1a 2b 3c", 0, list));
    EXPECT_EQ(list, (QList<QByteArray>{"1", "2", "3"}));
    QList<QByteArray> none;
    EXPECT_FALSE(RegexMatchList("(\\d)", "abc", 0, none));
    EXPECT_TRUE(none.isEmpty());

    QList<QByteArray> array(2);
    // Three matches exist, but the array has two elements; the result counts the values stored.
    EXPECT_EQ(RegexMatchArray("(\\d)(\\w)", "1a 2b 3c", 1, array), 2);  // capacity bounds it
    EXPECT_EQ(array, (QList<QByteArray>{"a", "b"}));
    EXPECT_EQ(RegexMatchArray("(\\d)", "abc", 0, array), 0);
}

TEST(Regex, EmptyMatchesAdvanceOneByte) {
    QList<QByteArray> list;
    // After an empty match the search must move on by a byte or it would stay in place for good.
    // For "ab" it matches at offsets 0, 1 and 2.
    ASSERT_TRUE(RegexMatchList("(x*)", "ab", 0, list));
    EXPECT_EQ(list.size(), 3);  // before a, before b, at the end
}

TEST(Regex, SplitAppendsAndAlwaysAddsTheLastPiece) {
    QList<QByteArray> list{"held"};
    // Empty text fails and adds nothing, not even an empty piece.
    EXPECT_FALSE(RegexSplit(":", "", list));
    EXPECT_EQ(list, QList<QByteArray>{"held"});
    // The text ends with a separator, so an empty last piece follows "b". The pieces are added
    // behind what the list already held.
    ASSERT_TRUE(RegexSplit(":", "a:b:", list));
    EXPECT_EQ(list, (QList<QByteArray>{"held", "a", "b", ""}));
    QList<QByteArray> whole;
    ASSERT_TRUE(RegexSplit(":", "abc", whole));
    EXPECT_EQ(whole, QList<QByteArray>{"abc"});

    QList<QByteArray> array(2, "old");
    ASSERT_TRUE(RegexSplitArray(":", "label:host:80", array));
    EXPECT_EQ(array, (QList<QByteArray>{"label", "host"}));
    QList<QByteArray> later(4, "old");
    // Two pieces fill the first two elements and the rest keep their old content, whereas
    // RegexGroups empties them.
    ASSERT_TRUE(RegexSplitArray(":", "a:b", later));
    EXPECT_EQ(later, (QList<QByteArray>{"a", "b", "old", "old"}));
}

TEST(Regex, MalformedPatternThrowsAndLimitsCountAsNoMatch) {
    EXPECT_THROW(RegexTest("(unclosed", "x"), TRegexError);
    // Catastrophic backtracking hits the match limit: reported as no match, not a hang.
    EXPECT_FALSE(RegexTest("^(a+)+$", QByteArray(40, 'a') + "b"));
}

TEST(Regex, QuotedTextMatchesItselfOnly) {
    // The trailing backslash matters: left unquoted, it would escape the "$" that is appended
    // after it.
    const QByteArray hostile = "AB(C.*[x]$^|\\";
    EXPECT_TRUE(RegexTest("^" + RegexQuote(hostile) + "$", hostile));
    EXPECT_FALSE(RegexTest("^" + RegexQuote("A.C") + "$", "ABC"));
}

TEST(GetTagValue, ShortestContentAcrossLinesWithoutCase) {
    // A greedy match would run on to the last closing tag and take in C; the value ends at the
    // first one.
    EXPECT_EQ(GetTagValue("Name", "<name>A\r\nB</NAME><name>C</name>"), "A\r\nB");
    // The opening tag must be the bare name, so an attribute means no match.
    EXPECT_EQ(GetTagValue("name", "<name attr=1>A</name>"), "");
    EXPECT_EQ(GetTagValue("name", "no element"), "");
    // The dot in the name is taken literally, so the axb element is passed over.
    EXPECT_EQ(GetTagValue("a.b", "<axb>1</axb><a.b>2</a.b>"), "2");
}
