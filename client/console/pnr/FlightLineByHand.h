#pragma once

#include "console/base/Regex.h"

#include <QByteArrayView>

// Character classes as the display patterns see them: the engine's own tables, ASCII only.
namespace PatternChar {
inline bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
inline bool IsWord(char c) {
    return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
}  // namespace PatternChar

// Groups of the one-line flight pattern: 1-25 its head (up to the e-ticket mark), 26-55 its tail.
constexpr int kFlightGroups = 55;
constexpr int kFlightHeadGroups = 25;

// The groups of a flight line as offsets into it (-1: the group did not take part).
struct TFlightGroups {
    QByteArrayView Line;
    qsizetype Start[kFlightGroups + 1];
    qsizetype End[kFlightGroups + 1];

    void Set(int n, qsizetype start, qsizetype end) {
        Start[n] = start;
        End[n] = end;
    }
    void Unset(int n) { Start[n] = End[n] = -1; }
    QByteArrayView Group(int n) const {
        return Start[n] < 0 ? QByteArrayView() : Line.sliced(Start[n], End[n] - Start[n]);
    }
    void TakeFrom(const TRegexMatcher& m, int first, int last) {
        for (int n = first; n <= last; ++n) Set(n, m.Start(n), m.End(n));
    }
};

// The one-line flight pattern read by hand, trying its choices in the order the pattern engine does, so what
// is found is what the pattern finds. A line that takes more steps than a plain one needs is given up; the
// caller then asks the pattern.
enum class TByHand { Match, NoMatch, GaveUp };

namespace FlightLineByHand {
// The head (groups 1 to 25, g.Line set) at the line's start; where it ends in end. NoMatch says only that
// the head does not match there: it may match further on.
TByHand HeadAtStart(TFlightGroups& g, qsizetype& end);
// The tail (groups 26 to 55) behind the head's end, up to the line's end.
TByHand Tail(TFlightGroups& g, qsizetype headEnd);

// The patterns read: the whole flight line (55 groups) and its head alone (groups 1 to 25).
const TRegex& WholePattern();
const TRegex& HeadPattern();
}  // namespace FlightLineByHand
