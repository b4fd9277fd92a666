#include "console/pnr/FlightLineByHand.h"

#include <algorithm>

namespace {

using PatternChar::IsDigit;
using PatternChar::IsSpace;
using PatternChar::IsWord;

bool IsPairMark(char c) {
    return c == '$' || c == '#' || c == '&' || c == '*' || c == '~' || c == '%';
}

// Backtracking over a flight line in the order the pattern engine tries its choices, so the first way found
// is the engine's; one that takes more steps than a plain line needs is given up.
template <typename TMatcher>
class TLineBacktracker {
protected:
    using TStep = bool (TMatcher::*)(qsizetype);
    static constexpr int kMaxSteps = 4000;

    TLineBacktracker(QByteArrayView line, TFlightGroups& g) : s(line.data()), n(line.size()), g(g) {}

    bool Then(TStep next, qsizetype pos) { return (static_cast<TMatcher*>(this)->*next)(pos); }
    bool GaveUp() const { return steps > kMaxSteps; }

    qsizetype SpaceRun(qsizetype pos) const {
        qsizetype end = pos;
        while (end < n && IsSpace(s[end])) ++end;
        return end - pos;
    }
    bool WordsAt(qsizetype pos, qsizetype count) const {
        if (pos + count > n) return false;
        for (qsizetype i = 0; i < count; ++i)
            if (!IsWord(s[pos + i])) return false;
        return true;
    }
    // \s* (least 0) or \s+ (least 1) then next, longest run first.
    bool Blanks(qsizetype pos, TStep next, qsizetype least = 0) {
        for (qsizetype k = SpaceRun(pos); k >= least; --k) {
            if (++steps > kMaxSteps) return false;
            if (Then(next, pos + k)) return true;
        }
        return false;
    }
    // (X)? where X can only end at end (-1: X does not match at pos).
    bool Optional(int group, qsizetype pos, qsizetype end, TStep next) {
        if (end >= 0) {
            g.Set(group, pos, end);
            if (Then(next, end)) return true;
            if (GaveUp()) return false;
        }
        g.Unset(group);
        return Then(next, pos);
    }

    const char* s;
    qsizetype n;
    TFlightGroups& g;
    int steps = 0;
};

// The head of the one-line flight pattern (groups 1 to 25) matched by hand at the line's start. A line whose
// head does not start there, or that takes too many steps, is left to the head's pattern.
class TFlightHead : public TLineBacktracker<TFlightHead> {
public:
    TFlightHead(QByteArrayView line, TFlightGroups& g) : TLineBacktracker(line, g) {}

    // Where the head matched at the line's start, End() is where it ends.
    TByHand MatchAtStart() {
        // (\d*)[\+-]?\s++\*? : no shorter run of digits, left-out sign or star can lead anywhere else, as
        // a digit, sign or star is then where a blank or word character must be.
        qsizetype pos = 0;
        while (pos < n && IsDigit(s[pos])) ++pos;
        g.Set(1, 0, pos);
        if (pos < n && (s[pos] == '+' || s[pos] == '-')) ++pos;
        const qsizetype blanks = SpaceRun(pos);
        if (blanks == 0) return TByHand::NoMatch;
        pos += blanks;
        if (pos < n && s[pos] == '*') ++pos;
        const bool matched = Flight(pos);
        return GaveUp() ? TByHand::GaveUp : matched ? TByHand::Match : TByHand::NoMatch;
    }
    qsizetype End() const { return end; }

private:
    friend class TLineBacktracker<TFlightHead>;

    bool DigitsAt(qsizetype pos, qsizetype count) const {
        if (pos + count > n) return false;
        for (qsizetype i = 0; i < count; ++i)
            if (!IsDigit(s[pos + i])) return false;
        return true;
    }
    // (\w{2})(\w{2,5}), the longest number first, then the mark and the pairs, then the rest.
    bool Flight(qsizetype pos) {
        if (!WordsAt(pos, 2)) return false;
        g.Set(2, pos, pos + 2);
        qsizetype word = 0;
        while (pos + 2 + word < n && word < 5 && IsWord(s[pos + 2 + word])) ++word;
        for (qsizetype number = word; number >= 2; --number) {
            g.Set(3, pos + 2, pos + 2 + number);
            if (Blanks(pos + 2 + number, &TFlightHead::MarkOpen) && Cities(pairsEnd)) return true;
            if (GaveUp()) return false;
        }
        return false;
    }
    // The mark and the ten pairs are one atomic group,
    //   (?>\s*\x1c?(.{1,2}[#\*!]?)?\x1d?\s*(\w{2})?\s+ … (\w{2})?\s+)
    // so its first way is kept (pairsEnd) and not tried again when the rest does not match.
    bool MarkOpen(qsizetype pos) {
        if (pos < n && s[pos] == '\x1c') {
            if (MarkText(pos + 1)) return true;
            if (GaveUp()) return false;
        }
        return MarkText(pos);
    }
    // (.{1,2}[#\*!]?)? : any byte (the patterns match "." across line ends too), two first.
    bool MarkText(qsizetype pos) {
        for (qsizetype length = std::min<qsizetype>(2, n - pos); length >= 1; --length) {
            const qsizetype end = pos + length;
            if (end < n && (s[end] == '#' || s[end] == '*' || s[end] == '!')) {
                g.Set(4, pos, end + 1);
                if (MarkClose(end + 1)) return true;
                if (GaveUp()) return false;
            }
            g.Set(4, pos, end);
            if (MarkClose(end)) return true;
            if (GaveUp()) return false;
        }
        g.Unset(4);
        return MarkClose(pos);
    }
    bool MarkClose(qsizetype pos) {
        if (pos < n && s[pos] == '\x1d') {
            if (Blanks(pos + 1, &TFlightHead::FirstPair)) return true;
            if (GaveUp()) return false;
        }
        return Blanks(pos, &TFlightHead::FirstPair);
    }
    bool FirstPair(qsizetype pos) { return TakenAsFarAsTheyGo(pos) || Pair(0, pos); }
    // The engine's first try at the pairs: each pair taken when it is there, every run of blanks whole. When
    // that reaches the end it is the first way; otherwise the pairs are tried one way after another.
    bool TakenAsFarAsTheyGo(qsizetype pos) {
        for (int group = 5; group <= 14; ++group) {
            if (WordsAt(pos, 2)) {
                g.Set(group, pos, pos + 2);
                pos += 2;
            } else {
                g.Unset(group);
            }
            const qsizetype blanks = SpaceRun(pos);
            if (blanks == 0) return false;
            pos += blanks;
        }
        pairsEnd = pos;
        return true;
    }
    // The ten (\w{2})?\s+ of the class/seat pairs (groups 5 to 14).
    bool Pair(int index, qsizetype pos) {
        const int group = 5 + index;
        if (WordsAt(pos, 2)) {
            g.Set(group, pos, pos + 2);
            if (PairBlanks(index, pos + 2)) return true;
            if (GaveUp()) return false;
        }
        g.Unset(group);
        return PairBlanks(index, pos);
    }
    bool PairBlanks(int index, qsizetype pos) {
        const qsizetype blanks = SpaceRun(pos);
        if (index == 9) {
            pairsEnd = pos + blanks;
            return blanks > 0;
        }
        for (qsizetype k = blanks; k >= 1; --k) {
            if (++steps > kMaxSteps) return false;
            if (Pair(index + 1, pos + k)) return true;
        }
        return false;
    }
    // (\w{3})?(\w{3})\s+
    bool Cities(qsizetype pos) { return Optional(15, pos, WordsAt(pos, 3) ? pos + 3 : -1, &TFlightHead::ToCity); }
    bool ToCity(qsizetype pos) {
        if (!WordsAt(pos, 3)) return false;
        g.Set(16, pos, pos + 3);
        return Blanks(pos + 3, &TFlightHead::Departure, 1);
    }
    qsizetype DayOffsetEnd(qsizetype pos) const {
        return pos + 1 < n && s[pos] == '+' && IsDigit(s[pos + 1]) ? pos + 2 : -1;
    }
    // (\d{4})(\+\d)?\s+ twice.
    bool Departure(qsizetype pos) {
        if (!DigitsAt(pos, 4)) return false;
        g.Set(17, pos, pos + 4);
        return Optional(18, pos + 4, DayOffsetEnd(pos + 4), &TFlightHead::AfterDeparture);
    }
    bool AfterDeparture(qsizetype pos) { return Blanks(pos, &TFlightHead::Arrival, 1); }
    bool Arrival(qsizetype pos) {
        if (!DigitsAt(pos, 4)) return false;
        g.Set(19, pos, pos + 4);
        return Optional(20, pos + 4, DayOffsetEnd(pos + 4), &TFlightHead::AfterArrival);
    }
    bool AfterArrival(qsizetype pos) { return Blanks(pos, &TFlightHead::Aircraft, 1); }
    // (\w{3})\s+(\w)([\s\^\'])([\w\s])\s+
    bool Aircraft(qsizetype pos) {
        if (!WordsAt(pos, 3)) return false;
        g.Set(21, pos, pos + 3);
        return Blanks(pos + 3, &TFlightHead::Service, 1);
    }
    bool Service(qsizetype pos) {
        if (pos + 2 >= n || !IsWord(s[pos])) return false;
        const char service = s[pos + 1];
        if (!IsSpace(service) && service != '^' && service != '\'') return false;
        if (!IsWord(s[pos + 2]) && !IsSpace(s[pos + 2])) return false;
        g.Set(22, pos, pos + 1);
        g.Set(23, pos + 1, pos + 2);
        g.Set(24, pos + 2, pos + 3);
        return Blanks(pos + 3, &TFlightHead::ETicket, 1);
    }
    // (\w\s)? ends the head: taken when it is there.
    bool ETicket(qsizetype pos) {
        if (pos + 1 < n && IsWord(s[pos]) && IsSpace(s[pos + 1])) {
            g.Set(25, pos, pos + 2);
            end = pos + 2;
        } else {
            g.Unset(25);
            end = pos;
        }
        return true;
    }

    qsizetype pairsEnd = -1;
    qsizetype end = -1;
};

// The tail of the one-line flight pattern (groups 26 to 55, behind the head's end), matched by hand. A tail
// that does not match, or is given up, is left to the whole pattern.
class TFlightTail : public TLineBacktracker<TFlightTail> {
public:
    TFlightTail(QByteArrayView line, TFlightGroups& g) : TLineBacktracker(line, g) {}

    TByHand Match(qsizetype pos) {
        // At the line's end every group of the tail is left out and "$" matches.
        if (pos == n) {
            for (int group = 26; group <= kFlightGroups; ++group) g.Unset(group);
            return TByHand::Match;
        }
        const bool matched = Blanks(pos, &TFlightTail::Percent1);
        return GaveUp() ? TByHand::GaveUp : matched ? TByHand::Match : TByHand::NoMatch;
    }

private:
    friend class TLineBacktracker<TFlightTail>;

    // (\d+\.?\d*\%)? at pos: its one possible end, or -1.
    qsizetype PercentEnd(qsizetype pos) const {
        qsizetype j = pos;
        if (j >= n || !IsDigit(s[j])) return -1;
        while (j < n && IsDigit(s[j])) ++j;
        if (j < n && s[j] == '.') ++j;
        while (j < n && IsDigit(s[j])) ++j;
        return j < n && s[j] == '%' ? j + 1 : -1;
    }
    bool Percent1(qsizetype pos) { return Optional(26, pos, PercentEnd(pos), &TFlightTail::Blanks2); }
    bool Blanks2(qsizetype pos) { return Blanks(pos, &TFlightTail::Percent2); }
    bool Percent2(qsizetype pos) { return Optional(27, pos, PercentEnd(pos), &TFlightTail::Blanks3); }
    bool Blanks3(qsizetype pos) { return Blanks(pos, &TFlightTail::Joint); }
    // >?
    bool Joint(qsizetype pos) {
        if (pos < n && s[pos] == '>' && Blanks4(pos + 1)) return true;
        if (steps > kMaxSteps) return false;
        return Blanks4(pos);
    }
    bool Blanks4(qsizetype pos) { return Blanks(pos, &TFlightTail::Operating); }
    // ((\w{2})(\w{2,5}))?, the longest number first.
    bool Operating(qsizetype pos) {
        qsizetype word = 0;
        while (pos + word < n && word < 7 && IsWord(s[pos + word])) ++word;
        for (qsizetype number = word - 2; number >= 2; --number) {
            g.Set(28, pos, pos + 2 + number);
            g.Set(29, pos, pos + 2);
            g.Set(30, pos + 2, pos + 2 + number);
            if (Blanks5(pos + 2 + number)) return true;
            if (steps > kMaxSteps) return false;
        }
        g.Unset(28), g.Unset(29), g.Unset(30);
        return Blanks5(pos);
    }
    bool Blanks5(qsizetype pos) { return Blanks(pos, &TFlightTail::Pairs); }
    // The atomic run of sixteen (\s\w{2})?: each taken when it can be, never tried otherwise.
    // Once one is left out the next are tried where it was, so they are left out too.
    bool Pairs(qsizetype pos) {
        for (int group = 31; group <= 46; ++group) g.Unset(group);
        for (int group = 31;
             group <= 46 && pos + 2 < n && IsSpace(s[pos]) && IsWord(s[pos + 1]) && IsWord(s[pos + 2]);
             ++group, pos += 3)
            g.Set(group, pos, pos + 3);
        return Marked1(pos);
    }
    // (\s*[$#&*~%]\w)?
    bool Marked1(qsizetype pos) {
        const qsizetype at = pos + SpaceRun(pos);
        const bool found = at + 1 < n && IsPairMark(s[at]) && IsWord(s[at + 1]);
        return Optional(47, pos, found ? at + 2 : -1, &TFlightTail::AfterMarked1);
    }
    // \s*(G48)?\s*(G49)?\s*(G50)?\s*(G51)?\s*(G52)?$ over a run of blanks that no pair mark follows: no
    // marked pair can match, so the engine's first way is known: the line's end right behind the blanks, or
    // the rest group starting two blanks before their end, or no match.
    bool AfterMarked1(qsizetype pos) {
        const qsizetype blanks = SpaceRun(pos);
        const qsizetype at = pos + blanks;
        if (at < n && IsPairMark(s[at])) return Blanks6(pos);
        for (int group = 48; group <= 51; ++group) g.Unset(group);
        if (at == n) {
            for (int group = 52; group <= 55; ++group) g.Unset(group);
            return true;
        }
        return blanks >= 2 && Rest(at - 2);
    }
    qsizetype MarkedEnd(qsizetype pos) const {
        return pos + 1 < n && IsPairMark(s[pos]) && IsWord(s[pos + 1]) ? pos + 2 : -1;
    }
    bool Blanks6(qsizetype pos) { return Blanks(pos, &TFlightTail::Marked2); }
    bool Marked2(qsizetype pos) { return Optional(48, pos, MarkedEnd(pos), &TFlightTail::Blanks7); }
    bool Blanks7(qsizetype pos) { return Blanks(pos, &TFlightTail::Marked3); }
    bool Marked3(qsizetype pos) { return Optional(49, pos, MarkedEnd(pos), &TFlightTail::Blanks8); }
    bool Blanks8(qsizetype pos) { return Blanks(pos, &TFlightTail::Marked4); }
    bool Marked4(qsizetype pos) { return Optional(50, pos, MarkedEnd(pos), &TFlightTail::Blanks9); }
    bool Blanks9(qsizetype pos) { return Blanks(pos, &TFlightTail::Marked5); }
    bool Marked5(qsizetype pos) { return Optional(51, pos, MarkedEnd(pos), &TFlightTail::Blanks10); }
    bool Blanks10(qsizetype pos) { return Blanks(pos, &TFlightTail::Rest); }
    // (T\d|--)? at pos (T in either case): its end, or -1.
    qsizetype TerminalEnd(qsizetype pos) const {
        if (pos + 1 >= n) return -1;
        if ((s[pos] == 'T' || s[pos] == 't') && IsDigit(s[pos + 1])) return pos + 2;
        if (s[pos] == '-' && s[pos + 1] == '-') return pos + 2;
        return -1;
    }
    // (\s{2,}(T\d|--)?\s*(T\d|--)?(.*))?$ : once two blanks are there the group always reaches the end, so
    // its first way is the match; without them only the line's end will do.
    bool Rest(qsizetype pos) {
        const qsizetype blanks = SpaceRun(pos);
        if (blanks < 2) {
            for (int group = 52; group <= 55; ++group) g.Unset(group);
            return pos == n;
        }
        qsizetype at = pos + blanks;
        g.Set(52, pos, n);
        if (const qsizetype end = TerminalEnd(at); end >= 0) {
            g.Set(53, at, end);
            at = end;
        } else {
            g.Unset(53);
        }
        at += SpaceRun(at);
        if (const qsizetype end = TerminalEnd(at); end >= 0) {
            g.Set(54, at, end);
            at = end;
        } else {
            g.Unset(54);
        }
        g.Set(55, at, n);
        return true;
    }
};

}  // namespace

namespace FlightLineByHand {

// Flight line of the one-line layout (55 groups): the head, up to the e-ticket mark, and the tail. The atomic
// group opened before the flight mark closes behind the tenth pair.
#define QK_AV_FLIGHT_HEAD                                          \
    /* 1 line number, 2 airline, 3 flight number, 4 flight mark */ \
    R"re((?i)(\d*)[\+-]?\s++\*?(\w{2})(\w{2,5})(?>\s*\x1c?(.{1,2}[#\*!]?)?\x1d?\s*)re"                          \
    /* 5-14 ten class/seat pairs */                                                                         \
    R"re((\w{2})?\s+(\w{2})?\s+(\w{2})?\s+(\w{2})?\s+(\w{2})?\s+)re"                                             \
    R"re((\w{2})?\s+(\w{2})?\s+(\w{2})?\s+(\w{2})?\s+(\w{2})?\s+))re"                                            \
    /* 15, 16 cities; 17-20 times and day offsets; 21 aircraft; 22 stops; 23 service; 24 meal; */           \
    /* 25 e-ticket */                                                                                       \
    R"re((\w{3})?(\w{3})\s+(\d{4})(\+\d)?\s+(\d{4})(\+\d)?\s+)re"                                                \
    R"re((\w{3})\s+(\w)([\s\^\'])([\w\s])\s+(\w\s)?)re"

const TRegex& WholePattern() {
    static const TRegex pattern(
        QK_AV_FLIGHT_HEAD
        // 26, 27 percentages
        R"re(\s*(\d+\.?\d*\%)?\s*(\d+\.?\d*\%)?)re"
        // 28 operating flight (29 airline, 30 number) behind the ">" that joined the next display line
        R"re(\s*>?\s*((\w{2})(\w{2,5}))?\s*)re"
        // 31-46 sixteen further pairs, 47-51 five pairs marked with $ # & * ~ %
        R"re((?>(\s\w{2})?(\s\w{2})?(\s\w{2})?(\s\w{2})?(\s\w{2})?(\s\w{2})?(\s\w{2})?(\s\w{2})?)re"
        R"re((\s\w{2})?(\s\w{2})?(\s\w{2})?(\s\w{2})?(\s\w{2})?(\s\w{2})?(\s\w{2})?(\s\w{2})?))re"
        R"re((\s*[\$\#\&\*\~\%]\w)?\s*([\$\#\&\*\~\%]\w)?\s*([\$\#\&\*\~\%]\w)?\s*([\$\#\&\*\~\%]\w)?)re"
        R"re(\s*([\$\#\&\*\~\%]\w)?)re"
        // 52 the rest behind at least two blanks, with 53, 54 the terminals
        R"re(\s*(\s{2,}(T\d|--)?\s*(T\d|--)?(.*))?$)re");
    return pattern;
}

// The head alone: its first match is where the whole pattern's first match starts and the head's groups
// are the same, whenever the tail then matches.
const TRegex& HeadPattern() {
    static const TRegex pattern(QK_AV_FLIGHT_HEAD);
    return pattern;
}
#undef QK_AV_FLIGHT_HEAD


TByHand HeadAtStart(TFlightGroups& g, qsizetype& end) {
    TFlightHead head(g.Line, g);
    const TByHand result = head.MatchAtStart();
    if (result == TByHand::Match) end = head.End();
    return result;
}

TByHand Tail(TFlightGroups& g, qsizetype headEnd) {
    return TFlightTail(g.Line, g).Match(headEnd);
}

}  // namespace FlightLineByHand
