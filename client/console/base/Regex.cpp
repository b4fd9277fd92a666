// Compiles patterns with PCRE2, keeps the results in a process-wide cache and runs searches on
// them. TRegex and TRegexMatcher hold a shared pointer to the same constant Compiled, so an entry
// dropped from the cache lives on while an object still uses it. TRegex copies the groups of a
// match out into a TRegexMatch, whereas TRegexMatcher keeps only offsets in a match block of its
// own. The free functions at the end build a TRegex per call and differ in which groups they store
// and where.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "console/base/Regex.h"

#include <pcre2.h>

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <type_traits>

namespace {

// Bounds the backtracking of one search; going past it makes PCRE2 return a negative code, which
// the callers read as no match.
constexpr uint32_t kMatchLimit = 10'000'000;
// JIT code ignores this limit, so it only bears on patterns run by the interpreter.
constexpr uint32_t kDepthLimit = 100'000;

}  // namespace

struct TRegex::Compiled {
    pcre2_code* Code = nullptr;
    pcre2_match_context* Context = nullptr;
    int Groups = 0;
    qsizetype MinLength = 0;

    // Both free functions accept null, so a partly filled object can be destroyed too.
    ~Compiled() {
        pcre2_match_context_free(Context);
        pcre2_code_free(Code);
    }
};

namespace {

using CompiledPtr = std::shared_ptr<const TRegex::Compiled>;

// The lock is held during compilation as well, so two threads asking for the same new pattern
// compile it once. The engine picks the table, because the same text compiles differently under
// each.
CompiledPtr Compile(const QByteArray& pattern, int engine) {
    static QMutex mutex;
    static QHash<QByteArray, CompiledPtr> cache[2];
    QMutexLocker lock(&mutex);
    auto& table = cache[engine];
    if (auto found = table.constFind(pattern); found != table.constEnd()) return *found;

    // Without DOLLAR_ENDONLY, "a$" would also match "a\n", just before the final line break.
    const uint32_t options = engine == RegexEngineDefault ? (PCRE2_DOTALL | PCRE2_DOLLAR_ENDONLY) : 0;
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code* code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.constData()),
                      static_cast<PCRE2_SIZE>(pattern.size()), options, &errorCode, &errorOffset, nullptr);
    if (!code) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(errorCode, message, sizeof(message));
        // Nothing is cached for a bad pattern, so each use compiles it again and throws again.
        throw TRegexError(std::string("regular expression error at offset ") + std::to_string(errorOffset) +
                          ": " + reinterpret_cast<const char*>(message));
    }
    // The result may be ignored: without JIT code pcre2_match falls back to the interpreter, and
    // TRegexMatcher asks for the JIT size itself.
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    auto compiled = std::make_shared<TRegex::Compiled>();
    compiled->Code = code;
    compiled->Context = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(compiled->Context, kMatchLimit);
    pcre2_set_depth_limit(compiled->Context, kDepthLimit);
    uint32_t captures = 0;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &captures);
    compiled->Groups = static_cast<int>(captures);
    uint32_t minLength = 0;
    pcre2_pattern_info(code, PCRE2_INFO_MINLENGTH, &minLength);
    compiled->MinLength = static_cast<qsizetype>(minLength);
    // Patterns come from the program itself, so the cache stays small; guard against runaway growth anyway.
    if (table.size() > 4096) table.clear();
    table.insert(pattern, compiled);
    return compiled;
}

}  // namespace

TRegex::TRegex(const QByteArray& pattern, int engine) : engine(engine) {
    // Must come before Compile, which uses the engine as an index into an array of two tables.
    if (engine != RegexEngineDefault && engine != RegexEnginePerl) throw TRegexError("unknown engine");
    compiled = Compile(pattern, engine);
}

int TRegex::GroupCount() const {
    return compiled->Groups;
}

qsizetype TRegex::MinLength() const {
    return compiled->MinLength;
}

namespace {

// One match block per thread, grown to the largest pattern met, so a match allocates nothing.
class TThreadMatchData {
public:
    ~TThreadMatchData() { pcre2_match_data_free(data); }
    // Pair 0 is the whole match, hence groups + 1. With at least 32 pairs, patterns of up to 31
    // groups share the first block; one with 40 groups replaces it by a block of 41. The next
    // match on this thread overwrites the contents.
    pcre2_match_data* For(int groups) {
        const uint32_t pairs = static_cast<uint32_t>(groups) + 1;
        if (!data || pcre2_get_ovector_count(data) < pairs) {
            pcre2_match_data_free(data);
            data = pcre2_match_data_create(std::max<uint32_t>(pairs, 32), nullptr);
        }
        return data;
    }

private:
    pcre2_match_data* data = nullptr;
};

int RunMatch(const TRegex::Compiled& compiled, int engine, QByteArrayView subject, qsizetype offset,
             pcre2_match_data* data) {
    // NOTEMPTY makes the search go on past an empty match: "a*" on "ba" finds the "a" at offset 1
    // instead of nothing at 0.
    const uint32_t options = engine == RegexEnginePerl ? PCRE2_NOTEMPTY : 0;
    // An empty view may have no address; the library wants one.
    const char* bytes = subject.data() ? subject.data() : "";
    return pcre2_match(compiled.Code, reinterpret_cast<PCRE2_SPTR>(bytes),
                       static_cast<PCRE2_SIZE>(subject.size()), static_cast<PCRE2_SIZE>(offset), options,
                       data, compiled.Context);
}

}  // namespace

// The whole text is passed along with the offset, so a lookbehind still sees the bytes before it.
// An offset equal to the size is allowed, since an empty match fits there. On failure the match
// argument keeps its old content.
bool TRegex::Match(const QByteArray& text, qsizetype offset, TRegexMatch& match) const {
    if (offset < 0 || offset > text.size()) return false;
    thread_local TThreadMatchData threadData;
    pcre2_match_data* data = threadData.For(compiled->Groups);
    const int rc = RunMatch(*compiled, engine, text, offset, data);
    if (rc <= 0) return false;
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    match.Groups.clear();
    match.GroupStarts.clear();
    for (int i = 0; i <= compiled->Groups; ++i) {
        // rc is one more than the highest group that took part. "(a)|(b)" on "a" gives 2, so group
        // 2 is filled in here as unset.
        const PCRE2_SIZE s = i < rc ? ovector[2 * i] : PCRE2_UNSET;
        const PCRE2_SIZE e = i < rc ? ovector[2 * i + 1] : PCRE2_UNSET;
        // A \K inside a lookahead can put the start behind the end, and the unsigned difference
        // would then wrap.
        if (s == PCRE2_UNSET || e < s) {
            match.Groups.append(QByteArray());
            match.GroupStarts.append(-1);
        } else {
            match.Groups.append(text.mid(static_cast<qsizetype>(s), static_cast<qsizetype>(e - s)));
            match.GroupStarts.append(static_cast<qsizetype>(s));
        }
    }
    match.Start = static_cast<qsizetype>(ovector[0]);
    match.End = static_cast<qsizetype>(ovector[1]);
    return true;
}

// The initializers rely on the declaration order in the class: compiled before data, and data
// before ovector.
TRegexMatcher::TRegexMatcher(const TRegex& regex)
    : compiled(regex.compiled),
      engine(regex.engine),
      data(pcre2_match_data_create_from_pattern(compiled->Code, nullptr)),
      ovector(pcre2_get_ovector_pointer(static_cast<pcre2_match_data*>(data))) {
    size_t jitSize = 0;
    jit = pcre2_pattern_info(compiled->Code, PCRE2_INFO_JITSIZE, &jitSize) == 0 && jitSize > 0;
    // The header spells these as std::size_t and kUnset to stay free of pcre2.h; this keeps both
    // spellings equal.
    static_assert(std::is_same_v<PCRE2_SIZE, std::size_t> && PCRE2_UNSET == ~std::size_t(0));
}

TRegexMatcher::~TRegexMatcher() {
    pcre2_match_data_free(static_cast<pcre2_match_data*>(data));
}

bool TRegexMatcher::Match(QByteArrayView text, qsizetype offset) {
    // Reset first, so that after a failed match Start gives -1 for every group instead of old
    // offsets.
    matched = 0;
    if (offset < 0 || offset > text.size()) return false;
    subject = text;
    int rc = 0;
    if (jit) {
        // The compiled code is there and the subject is checked above: the direct entry skips the checks.
        rc = pcre2_jit_match(compiled->Code, reinterpret_cast<PCRE2_SPTR>(text.data() ? text.data() : ""),
                             static_cast<PCRE2_SIZE>(text.size()), static_cast<PCRE2_SIZE>(offset),
                             engine == RegexEnginePerl ? PCRE2_NOTEMPTY : 0,
                             static_cast<pcre2_match_data*>(data), compiled->Context);
    } else {
        rc = RunMatch(*compiled, engine, text, offset, static_cast<pcre2_match_data*>(data));
    }
    if (rc <= 0) return false;
    matched = rc;
    return true;
}

QByteArrayView TRegexMatcher::Group(int n) const {
    const qsizetype start = Start(n);
    // Also covers a group number out of range; sliced needs valid bounds.
    if (start < 0) return {};
    return subject.sliced(start, End(n) - start);
}

int TRegexMatcher::GroupCount() const {
    return compiled->Groups;
}

bool TRegex::Test(const QByteArray& text) const {
    TRegexMatch m;
    return Match(text, 0, m);
}

QList<TRegexMatch> TRegex::MatchAll(const QByteArray& text) const {
    QList<TRegexMatch> result;
    qsizetype offset = 0;
    TRegexMatch m;
    while (offset <= text.size() && Match(text, offset, m)) {
        // An empty match must move on by one byte or the loop would never end. "x*" on "axb"
        // matches empty at 0, "x" at 1, empty at 2 and empty at 3; the offset then becomes 4 and
        // the loop stops.
        offset = m.End > m.Start ? m.End : m.End + 1;
        result.append(m);
    }
    return result;
}

QByteArray RegexQuote(const QByteArray& text) {
    static const QByteArray special = "\\^$.|?*+()[]{}-/#";
    QByteArray out;
    out.reserve(text.size() * 2);
    for (char c : text) {
        if (c == '\0') {
            // Exactly two hex digits, the most \x takes, so a digit following in the text is not
            // drawn into the escape.
            out.append("\\x00");
            continue;
        }
        if (special.contains(c)) out.append('\\');
        out.append(c);
    }
    return out;
}

bool RegexTest(const QByteArray& pattern, const QByteArray& text, int engine) {
    // An unknown engine gives false here, whereas the TRegex constructor throws. A bad pattern
    // still throws TRegexError.
    if (engine != RegexEngineDefault && engine != RegexEnginePerl) return false;
    return TRegex(pattern, engine).Test(text);
}

bool RegexGroup(const QByteArray& pattern, const QByteArray& text, int n, QByteArray& value, int engine) {
    if (engine != RegexEngineDefault && engine != RegexEnginePerl) return false;
    TRegexMatch m;
    if (!TRegex(pattern, engine).Match(text, m)) return false;
    value = m.Group(n);
    return true;
}

bool RegexGroups(const QByteArray& pattern, const QByteArray& text, QList<QByteArray>& array, int engine) {
    if (engine != RegexEngineDefault) return false;
    TRegexMatch m;
    if (!TRegex(pattern, engine).Match(text, m)) return false;
    // Elements beyond the pattern's last group are set to empty.
    for (int i = 0; i < array.size(); ++i) array[i] = m.Group(i + 1);
    return true;
}

bool RegexMatchList(const QByteArray& pattern, const QByteArray& text, int k, QList<QByteArray>& list) {
    const auto matches = TRegex(pattern).MatchAll(text);
    if (matches.isEmpty()) return false;
    // k counts groups from 0, so -1 selects the whole match.
    for (const auto& m : matches) list.append(m.Group(k + 1));
    return true;
}

int RegexMatchArray(const QByteArray& pattern, const QByteArray& text, int k, QList<QByteArray>& array) {
    const auto matches = TRegex(pattern).MatchAll(text);
    int stored = 0;
    for (const auto& m : matches) {
        if (stored >= array.size()) break;
        array[stored++] = m.Group(k + 1);
    }
    // Elements from this index on keep what they held before.
    return stored;
}

// "a,b," split at "," gives "a", "b" and an empty last piece. Empty matches cut between bytes:
// "x*" on "ab" gives an empty piece, "a" and "b".
bool RegexSplit(const QByteArray& pattern, const QByteArray& text, QList<QByteArray>& list) {
    if (text.isEmpty()) return false;
    qsizetype pieceStart = 0;
    for (const auto& m : TRegex(pattern).MatchAll(text)) {
        // An empty match at the very end adds nothing the final piece would not add.
        if (m.Start == m.End && m.Start >= text.size()) break;
        list.append(text.mid(pieceStart, m.Start - pieceStart));
        pieceStart = m.End;
    }
    list.append(text.mid(pieceStart));
    return true;
}

bool RegexSplitArray(const QByteArray& pattern, const QByteArray& text, QList<QByteArray>& array) {
    QList<QByteArray> pieces;
    if (!RegexSplit(pattern, text, pieces)) return false;
    for (qsizetype i = 0; i < pieces.size() && i < array.size(); ++i) array[i] = pieces[i];
    return true;
}

QByteArray GetTagValue(const QByteArray& name, const QByteArray& text) {
    QByteArray value;
    const QByteArray quoted = RegexQuote(name);
    // The opening tag must be bare, as one with attributes does not match. The result is ignored
    // because value stays empty without a match, so a missing element and an empty one look the
    // same to the caller.
    RegexGroup("(?i)<" + quoted + ">(.*?)</" + quoted + ">", text, 1, value);
    return value;
}
