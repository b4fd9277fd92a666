// One flight line of the one-line availability layout, read by hand and by the patterns the hand reading
// follows: a head or a whole line the hand reading finds is the patterns' first match, group by group, and
// a head it finds missing at the line's start is missing there. Giving up is always allowed.
#include "console/pnr/FlightLineByHand.h"
#include "fuzz/support/FuzzSupport.h"

namespace {

bool SameGroups(const TFlightGroups& g, const TRegexMatcher& m, int first, int last) {
    for (int n = first; n <= last; ++n) {
        if (g.Start[n] < 0 ? m.Start(n) >= 0 : g.Start[n] != m.Start(n) || g.End[n] != m.End(n)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray line = FuzzBytes(data, size);
    TRegexMatcher head(FlightLineByHand::HeadPattern());
    TRegexMatcher whole(FlightLineByHand::WholePattern());
    TFlightGroups g;
    g.Line = line;
    qsizetype headEnd = -1;
    TByHand byHand;
    TByHand tail = TByHand::GaveUp;
    {
        const TMemoryWatch watch;
        byHand = FlightLineByHand::HeadAtStart(g, headEnd);
        if (byHand == TByHand::Match) tail = FlightLineByHand::Tail(g, headEnd);
        watch.Check(size, 4, "flight line read by hand");
    }

    const bool headFound = head.Match(line);
    if (byHand == TByHand::NoMatch)
        FUZZ_CHECK(!headFound || head.Start(0) > 0, "a head missing at the line's start is missing there");
    if (byHand != TByHand::Match) return 0;
    FUZZ_CHECK(headFound && head.Start(0) == 0 && head.End(0) == headEnd &&
                   SameGroups(g, head, 1, kFlightHeadGroups),
               "a head read by hand is the pattern's");

    // A tail missing behind the head's first way is left to the whole pattern, which may still match by
    // another way through the head (a shorter run of blanks, groups all alike): nothing to compare then.
    const bool wholeFound = whole.Match(line);
    if (tail == TByHand::Match) {
        g.Set(0, 0, line.size());
        FUZZ_CHECK(wholeFound && SameGroups(g, whole, 0, kFlightGroups), "a line read by hand is the pattern's");
    }
    return 0;
}
