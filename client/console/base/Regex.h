#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <cstddef>
#include <memory>
#include <stdexcept>

// Regular expressions over PCRE2 (8-bit, bytes, no UTF).
//
// Engine 0, the default one, behaves the way the program's patterns expect: "." crosses line breaks,
// "$" matches only at the very end, "(?i)" switches case off inline, a group that did not take part reads
// as empty, and after an empty match the search goes on one byte further.
// Engine 1 is plain PCRE2 with its defaults, and refuses empty matches.
enum TRegexEngine { RegexEngineDefault = 0, RegexEnginePerl = 1 };

// A pattern that does not compile.
class TRegexError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TRegexMatch {
    qsizetype Start = -1;          // offset of the whole match
    qsizetype End = -1;            // offset just behind it
    QList<QByteArray> Groups;      // [0] whole match, [i] group i; empty for groups that did not take part
    QList<qsizetype> GroupStarts;  // -1 for groups that did not take part

    QByteArray Group(int n) const { return n >= 0 && n < Groups.size() ? Groups[n] : QByteArray(); }
};

// A compiled pattern. Compilation is cached process-wide, so constructing one for a known pattern is cheap;
// matching is safe from several threads. Hitting the match or depth limit counts as no match.
class TRegex {
public:
    explicit TRegex(const QByteArray& pattern, int engine = RegexEngineDefault);

    bool Match(const QByteArray& text, qsizetype offset, TRegexMatch& match) const;
    bool Match(const QByteArray& text, TRegexMatch& match) const { return Match(text, 0, match); }
    bool Test(const QByteArray& text) const;
    // Every match from the start, each following one searched from the end of the previous one.
    QList<TRegexMatch> MatchAll(const QByteArray& text) const;
    int GroupCount() const;
    // The least number of bytes a match can take.
    qsizetype MinLength() const;

    struct Compiled;

private:
    friend class TRegexMatcher;
    std::shared_ptr<const Compiled> compiled;
    int engine;
};

// Matches one pattern over many subjects with one match block, for loops over lines: the groups are views
// into the subject (valid while it is), nothing is copied. Same results as TRegex::Match. One thread only.
class TRegexMatcher {
public:
    explicit TRegexMatcher(const TRegex& regex);
    ~TRegexMatcher();
    TRegexMatcher(const TRegexMatcher&) = delete;
    TRegexMatcher& operator=(const TRegexMatcher&) = delete;

    bool Match(QByteArrayView subject, qsizetype offset = 0);
    // Group n of the last match (0 = whole match); empty when it did not take part.
    QByteArrayView Group(int n) const;
    // Offsets in the subject; -1 when group n did not take part.
    qsizetype Start(int n) const {
        if (n < 0 || n >= matched || ovector[2 * n] == kUnset || ovector[2 * n + 1] < ovector[2 * n])
            return -1;
        return static_cast<qsizetype>(ovector[2 * n]);
    }
    qsizetype End(int n) const { return Start(n) < 0 ? -1 : static_cast<qsizetype>(ovector[2 * n + 1]); }
    int GroupCount() const;

private:
    static constexpr std::size_t kUnset = ~std::size_t(0);

    std::shared_ptr<const TRegex::Compiled> compiled;
    int engine;
    void* data;                  // the match block
    const std::size_t* ovector;  // its offsets, start and end of every group
    int matched = 0;
    bool jit = false;  // the pattern has JIT code
    QByteArrayView subject;
};

// Quotes every byte that has a meaning in a pattern, so outside text can go into one.
QByteArray RegexQuote(const QByteArray& text);

bool RegexTest(const QByteArray& pattern, const QByteArray& text, int engine = RegexEngineDefault);
// Group n of the first match into value (0 = whole match). No match: false, value untouched.
bool RegexGroup(const QByteArray& pattern, const QByteArray& text, int n, QByteArray& value,
                int engine = RegexEngineDefault);
// Element i of the array (its size is the capacity) := group i + 1 of the first match. First engine only.
bool RegexGroups(const QByteArray& pattern, const QByteArray& text, QList<QByteArray>& array,
                 int engine = RegexEngineDefault);
// Group k + 1 of every match; no match gives false and leaves list untouched.
bool RegexMatchList(const QByteArray& pattern, const QByteArray& text, int k, QList<QByteArray>& list);
// Group k + 1 of every match into the array, up to its size; returns the number of matches stored.
int RegexMatchArray(const QByteArray& pattern, const QByteArray& text, int k, QList<QByteArray>& array);
// Appends the pieces between matches to list (the last piece always). Empty text: false.
bool RegexSplit(const QByteArray& pattern, const QByteArray& text, QList<QByteArray>& list);
// Splits like RegexSplit and copies the pieces into the array from element 0, up to its size.
bool RegexSplitArray(const QByteArray& pattern, const QByteArray& text, QList<QByteArray>& array);

// Content of the first <name>...</name> element (tag names without case, shortest content, across lines).
QByteArray GetTagValue(const QByteArray& name, const QByteArray& text);
