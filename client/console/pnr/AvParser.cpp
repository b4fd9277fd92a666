#include "console/pnr/AvParser.h"

#include "console/base/Regex.h"
#include "console/base/TextUtil.h"
#include "console/pnr/FlightLineByHand.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using PatternChar::IsDigit;
using PatternChar::IsSpace;

// Display lines of the one-line layout when the text arrives cut by width: pieces of up to 80 characters,
// each with its ">" tail and a trailing ESC "b".
const TRegex& WidthLinePattern() {
    static const TRegex pattern(R"re((?i)[\r\n]?([^\r\n>]{1,80}(>[^\r\n]+)?(\x1Bb)?))re");
    return pattern;
}

// Display lines of the two-line layout: a line starting with a digit or blank, together with the next line
// when that one continues the same flight (at most four blanks, 5 to 10 word characters, dashes or blanks,
// then seven blanks).
const TRegex& TwoLinePattern() {
    static const TRegex pattern(
        R"re((?i)[\r\n]?([\d\s][^\r\n]{1,79}[\r\n]?(\s{0,4}[\w\-\s]{5,10}\s{7}[^\r\n\#\^]{1,76})?))re");
    return pattern;
}

// Day, month, optional year, weekday in parentheses and the city pair; the date may be highlighted.
const TRegex& HeaderPattern() {
    static const TRegex pattern(R"re((?i)\s*\x1c?(\d{2})(\w{3})(\d{2})?\((\w{3})\)\x1d?\s*(\w{3})(\w{3}))re");
    return pattern;
}

const TRegex& SubClassLinePattern() {
    static const TRegex pattern(R"re((?i)\s{3,}\*{2}((\s+\w{3})+))re");
    return pattern;
}

const TRegex& SubClassEntryPattern() {
    static const TRegex pattern(R"re((?i)(\s+\w{3}))re");
    return pattern;
}

// Flight line of the two-line layout (44 groups, case-sensitive).
const TRegex& FlightPattern2() {
    static const TRegex pattern(
        // 1 line number, 2 airline, 3 flight number, 4, 5 cities, 6-9 times and day offsets
        R"re((\d*)[\+-]?\s+\*?(\w{2})(\w{2,5})\s+(\w{3})?(\w{3})\s+(\d{4})(\+\d)?\s+(\d{4})(\+\d)?\s+)re"
        // 10 aircraft, 11 stops, 12 service, 13 meal, 14 e-ticket, 15 flight mark
        R"re((\w{3})\s+(\w)([\s\^])([\w\s])\s+(\w)?\s{1,4}\x1c?(\w|.{1,3})\x1d?\s*\w?)re"
        // 16-20 five pairs, 21 a text in angle brackets, 22, 23 operating airline and flight
        R"re((\s*\w{2})(\s+\w{2})?(\s+\w{2})?(\s+\w{2})?(\s+\w{2})?(\<.*\>)?\s*(\w{2}-)?(\w{5,7})?)re"
        // 24-44 further pairs
        R"re((?>(\s+\w{2})?(\s+\w{2})?(\s+\w{2})?(\s+\w{2})?(\s+\w{2})?(\s+\w{2})?(\s+\w{2})?)re"
        R"re((\s+\w{2})?(\s+\w{2})?(\s+\w{2})?(\s+\w{2})?(\s+\w{2})?(\s+\w{2})?(\s+\w{2})?)re"
        R"re((\s+\w{2})?(\s+\w{2})?(\s+\w{2})?(\s+\w{2})?(\s+\w{2})?(\s+\w{2})?(\s+\w{2})?))re"
        R"re(\s*\*?\s*$)re");
    return pattern;
}

// No display line is longer; a longer line is no flight or sub-class line, and is not searched.
constexpr qsizetype kMaxDisplayLine = 320;

// Reads one-line flight lines by hand, head and tail; the head's pattern when the head is not at the line's
// start or is given up, the whole pattern when the tail does not match or is given up.
class TFlightReader1 {
public:
    TFlightReader1() : head(FlightLineByHand::HeadPattern()), whole(FlightLineByHand::WholePattern()) {}

    bool Match(QByteArrayView line, TFlightGroups& g) {
        g.Line = line;
        qsizetype headStart = 0;
        qsizetype headEnd = 0;
        if (FlightLineByHand::HeadAtStart(g, headEnd) != TByHand::Match) {
            if (!head.Match(line)) return false;
            g.TakeFrom(head, 1, kFlightHeadGroups);
            headStart = head.Start(0);
            headEnd = head.End(0);
        }
        if (FlightLineByHand::Tail(g, headEnd) == TByHand::Match) {
            g.Set(0, headStart, line.size());
            return true;
        }
        if (!whole.Match(line)) return false;
        g.TakeFrom(whole, 0, kFlightGroups);
        return true;
    }

private:
    TRegexMatcher head;
    TRegexMatcher whole;
};

// Reads two-line flight lines by their pattern.
class TFlightReader2 {
public:
    TFlightReader2() : whole(FlightPattern2()) {}

    bool Match(QByteArrayView line, TFlightGroups& g) {
        g.Line = line;
        if (!whole.Match(line)) return false;
        g.TakeFrom(whole, 0, whole.GroupCount());
        return true;
    }

private:
    TRegexMatcher whole;
};

// A line that cannot be a flight line of either layout: shorter than the patterns' least match (sub-class
// lines, blank lines, short notes).
bool CannotBeFlight(QByteArrayView line, qsizetype leastLength) {
    return line.size() < leastLength;
}

QByteArray Bytes(QByteArrayView view) {
    return QByteArray::fromRawData(view.data(), view.size());
}

// ParseInteger, with the plain case of up to nine digits read in place.
bool ReadNumber(QByteArrayView text, int& value) {
    if (text.isEmpty() || text.size() > 9) return ParseInteger(Bytes(text), value);
    int number = 0;
    for (const char c : text) {
        if (!IsDigit(c)) return ParseInteger(Bytes(text), value);
        number = number * 10 + (c - '0');
    }
    value = number;
    return true;
}

int NumberOr0(QByteArrayView text) {
    int value = 0;
    return ReadNumber(text, value) ? value : 0;
}

bool IsLetter(QByteArrayView text, char letter) {
    return text.size() == 1 && (text[0] | 0x20) == (letter | 0x20);
}

QByteArrayView Trimmed(QByteArrayView text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && IsSpace(text[from])) ++from;
    while (to > from && IsSpace(text[to - 1])) --to;
    return text.sliced(from, to - from);
}

void SetPair(TAVRESULT_ITEM& item, int slot, QByteArrayView group) {
    const QByteArrayView pair = Trimmed(group);
    item.ClassCodes.Set(slot, pair.first(std::min<qsizetype>(1, pair.size())));
    item.SeatMarks.Set(slot, pair.size() > 1 ? pair.sliced(1, 1) : QByteArrayView());
}

// The pair groups of the one-line layout end with their two characters, with only blanks before them.
void SetPair1(TAVRESULT_ITEM& item, int slot, QByteArrayView group) {
    if (group.size() < 2) return SetPair(item, slot, group);
    item.ClassCodes.Set(slot, group.sliced(group.size() - 2, 1));
    item.SeatMarks.Set(slot, group.sliced(group.size() - 1, 1));
}

void SetFlight(TAVRESULT_ITEM& item, QByteArrayView airline, QByteArrayView number) {
    // The patterns read the two side by side: one text of the line.
    if (airline.data() + airline.size() == number.data() && airline.size() <= 8 && number.size() <= 8) {
        item.Flight.Assign(QByteArrayView(airline.data(), airline.size() + number.size()));
        return;
    }
    char flight[16];
    const qsizetype a = std::min<qsizetype>(airline.size(), 8);
    const qsizetype b = std::min<qsizetype>(number.size(), 8);
    std::memcpy(flight, airline.data(), a);
    std::memcpy(flight + a, number.data(), b);
    item.Flight.Assign(QByteArrayView(flight, a + b));
}

void FillFlight1(const TFlightGroups& m, TAVRESULT_ITEM& item) {
    SetFlight(item, m.Group(2), m.Group(3));
    item.FlightMark.Assign(m.Group(4));
    for (int g = 5; g <= 14; ++g) SetPair1(item, g - 5, m.Group(g));
    item.FromCity.Assign(m.Group(15));
    item.ToCity.Assign(m.Group(16));
    item.DepartureTime.Assign(m.Group(17));
    item.DepartureDayOffset.Assign(m.Group(18));
    item.ArrivalTime.Assign(m.Group(19));
    item.ArrivalDayOffset.Assign(m.Group(20));
    item.Aircraft.Assign(m.Group(21));
    item.Stops = NumberOr0(m.Group(22));
    item.ServiceMark.Assign(m.Group(23));
    item.MealM = IsLetter(m.Group(24), 'M');
    item.ETicket = IsLetter(m.Group(25).first(std::min<qsizetype>(1, m.Group(25).size())), 'E');
    item.OperatingFlight.Assign(m.Group(28));
    // The sixteen further pairs are tried one after another at the same place, so those found come first.
    for (int g = 31; g <= 46 && !m.Group(g).isEmpty(); ++g) SetPair1(item, 10 + g - 31, m.Group(g));
    for (int g = 47; g <= 51; ++g)
        if (!m.Group(g).isEmpty()) SetPair1(item, 10 + g - 31, m.Group(g));
    item.DepartureTerminal.Assign(m.Group(53));
    item.ArrivalTerminal.Assign(m.Group(54));
}

void FillFlight2(const TFlightGroups& m, TAVRESULT_ITEM& item) {
    SetFlight(item, m.Group(2), m.Group(3));
    item.FromCity.Assign(m.Group(4));
    item.ToCity.Assign(m.Group(5));
    item.DepartureTime.Assign(m.Group(6));
    item.DepartureDayOffset.Assign(m.Group(7));
    item.ArrivalTime.Assign(m.Group(8));
    item.ArrivalDayOffset.Assign(m.Group(9));
    item.Aircraft.Assign(m.Group(10));
    item.Stops = NumberOr0(m.Group(11));
    item.ServiceMark.Assign(m.Group(12));
    item.MealM = IsLetter(m.Group(13), 'M');
    item.ETicket = IsLetter(m.Group(14), 'E');
    item.FlightMark.Assign(m.Group(15));
    for (int g = 16; g <= 21; ++g) SetPair(item, g - 16, m.Group(g));
    item.OperatingFlight.Assign(m.Group(23));
    for (int g = 24; g <= 43; ++g)
        if (!m.Group(g).isEmpty()) SetPair(item, 5 + g - 24, m.Group(g));
}

void ApplySubClasses(QByteArrayView entries, TRegexMatcher& entry, TAVRESULT_ITEM& item) {
    qsizetype offset = 0;
    while (offset <= entries.size() && entry.Match(entries, offset)) {
        offset = entry.End(0) > entry.Start(0) ? entry.End(0) : entry.End(0) + 1;
        const QByteArrayView text = Trimmed(entry.Group(1));
        if (text.isEmpty() || text[0] < 'A' || text[0] > 'Z') continue;
        const int slot = text[0] - 'A';
        item.SubClasses.Set(slot, text.first(std::min<qsizetype>(2, text.size())));
        item.SubClassStates.Set(slot, text.last(1));
    }
}

// The display's lines, as views into the text or into the reader's copy of it.
using TLines = std::vector<QByteArrayView>;

template <typename TReader, typename TFill>
bool ParseLines(const TLines& lines, TReader& reader, TFill fillFlight, int slotCount,
                std::unique_ptr<TAVRESULT>& result) {
    TRegexMatcher header(HeaderPattern());
    if (lines.empty() || lines[0].size() > kMaxDisplayLine || !header.Match(lines[0])) return false;

    auto av = std::make_unique<TAVRESULT>();
    av->DateText =
        header.Group(1).toByteArray() + header.Group(2).toByteArray() + header.Group(3).toByteArray();
    av->Date = TIBEQDateTime::ParseDate(av->DateText, QByteArray());
    av->FromCity = header.Group(5).toByteArray();
    av->ToCity = header.Group(6).toByteArray();

    // Room for every line that may be a flight, so the list is made once.
    const qsizetype leastLength =
        std::min(FlightLineByHand::WholePattern().MinLength(), FlightPattern2().MinLength());
    qsizetype room = 0;
    for (qsizetype i = 1; i < qsizetype(lines.size()); ++i)
        if (lines[i].size() >= leastLength && lines[i].size() <= kMaxDisplayLine) ++room;
    av->Items.reserve(room);

    TRegexMatcher subClassLine(SubClassLinePattern());
    TRegexMatcher subClassEntry(SubClassEntryPattern());
    TFlightGroups m;
    int lastNo = 1;
    TAvText<3> lastTo;
    for (qsizetype i = 1; i < qsizetype(lines.size()); ++i) {
        const QByteArrayView line = lines[i];
        if (line.size() > kMaxDisplayLine) continue;
        if (!CannotBeFlight(line, leastLength) && reader.Match(line, m)) {
            TAVRESULT_ITEM& item = av->Items.emplaceBack();
            item.ClassCodes.Resize(slotCount);
            item.SeatMarks.Resize(slotCount);
            item.SubClasses.Resize(slotCount);
            item.SubClassStates.Resize(slotCount);
            fillFlight(m, item);
            if (item.FromCity.isEmpty()) item.FromCity = lastTo;
            int lineNo = 0;
            if (ReadNumber(m.Group(1), lineNo)) {
                item.LineNo = lastNo = lineNo;
                lastTo = item.ToCity;
            } else {
                item.LineNo = lastNo;
            }
            item.DepartureDate = av->Date + (item.DepartureDayOffset == "+1" ? 1 : 0);
            item.ArrivalDate = av->Date + (item.ArrivalDayOffset == "+1" ? 1 : 0);
        } else if (!av->Items.isEmpty() && subClassLine.Match(line)) {
            ApplySubClasses(subClassLine.Group(1), subClassEntry, av->Items.last());
        }
    }
    result = std::move(av);
    return true;
}

// The text with every CR right before ">" taken out, so a continuation joins the line before it.
QByteArray Joined(const QByteArray& text) {
    const char* const begin = text.constData();
    const char* const end = begin + text.size();
    QByteArray joined;
    const char* from = begin;
    for (const char* cr = static_cast<const char*>(std::memchr(from, '\r', end - from)); cr;
         cr = static_cast<const char*>(std::memchr(cr + 1, '\r', end - cr - 1))) {
        if (cr + 1 == end) break;
        if (cr[1] != '>') continue;
        if (joined.isNull()) joined.reserve(text.size());
        joined.append(from, cr - from);
        from = cr + 1;
    }
    if (joined.isNull()) return text;
    joined.append(from, end - from);
    return joined;
}

// The text's lines split at CR, where a CR right before ">" joins the next line to the line before it (as
// Joined and a split at CR give them): views into the text, or for joined lines into joinedLines, which
// gets room for the whole text once so its views stay valid.
TLines SplitLines(const QByteArray& text, QByteArray& joinedLines) {
    TLines lines;
    const char* const end = text.constData() + text.size();
    const char* lineStart = text.constData();
    const char* pieceStart = lineStart;  // the part of the line not yet copied, once it is being joined
    qsizetype joinedStart = -1;          // where the line starts in joinedLines, once it is being joined
    for (const char* cr = text.constData();; ++cr) {
        cr = static_cast<const char*>(std::memchr(cr, '\r', size_t(end - cr)));
        if (cr && cr + 1 < end && cr[1] == '>') {
            if (joinedLines.isNull()) joinedLines.reserve(text.size());
            if (joinedStart < 0) joinedStart = joinedLines.size();
            joinedLines.append(pieceStart, cr - pieceStart);
            pieceStart = cr + 1;
            continue;
        }
        const char* lineEnd = cr ? cr : end;
        if (joinedStart < 0) {
            lines.emplace_back(lineStart, lineEnd - lineStart);
        } else {
            joinedLines.append(pieceStart, lineEnd - pieceStart);
            lines.emplace_back(joinedLines.constData() + joinedStart, joinedLines.size() - joinedStart);
            joinedStart = -1;
        }
        if (!cr) break;
        lineStart = pieceStart = cr + 1;
    }
    return lines;
}

// Group 1 of every match of a line pattern over the text, as views into it.
TLines MatchedLines(const TRegex& pattern, const QByteArray& text) {
    TLines lines;
    TRegexMatcher m(pattern);
    qsizetype offset = 0;
    while (offset <= text.size() && m.Match(text, offset)) {
        offset = m.End(0) > m.Start(0) ? m.End(0) : m.End(0) + 1;
        lines.push_back(m.Group(1));
    }
    return lines;
}

}  // namespace

bool TAvParser::ParseAV(const QByteArray& text, bool cutByWidth, std::unique_ptr<TAVRESULT>& result) {
    TFlightReader1 reader;
    if (cutByWidth)
        return ParseLines(MatchedLines(WidthLinePattern(), Joined(text)), reader, FillFlight1, kSlots,
                          result);
    QByteArray joinedLines;
    return ParseLines(SplitLines(text, joinedLines), reader, FillFlight1, kSlots, result);
}

bool TAvParser::ParseAV2(const QByteArray& text, std::unique_ptr<TAVRESULT>& result) {
    const QByteArray joined = Joined(text);
    TFlightReader2 reader;
    return ParseLines(MatchedLines(TwoLinePattern(), joined), reader, FillFlight2, kSlots2, result);
}
