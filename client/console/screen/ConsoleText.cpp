/*
 * Keeps the console text as one byte array beside three sorted tables of offsets into it: line
 * starts, style runs and cuts. Output enters through Append, which may drop the oldest lines and
 * forgets the history. Edits enter through Insert, Remove and Replace, which align positions to
 * characters, ask the protection rules, then call InsertRaw or RemoveRaw and keep a TEdit that
 * Undo and Redo replay through Apply. A change to the bytes has to shift the tables in the same
 * call and end in Changed(), since item lookups resume from a cached line. Items are not stored;
 * WalkItems derives them from lines and runs.
 */
#include "console/screen/ConsoleText.h"

#include "console/base/ConsoleStyle.h"
#include "console/base/Gbk.h"

#include <algorithm>

namespace {

// Room for `extra` more: at least an eighth more than now, so appending stays linear while the room left
// unused stays small.
void GrowFor(QByteArray& bytes, qsizetype extra) {
    const qsizetype need = bytes.size() + extra;
    if (need <= bytes.capacity()) return;
    // With 800 bytes held in a full buffer and 10 more to come, this reserves 964 (800 + 100 + 64)
    // rather than 810, so the next small appends need no new block.
    bytes.reserve(std::max(need, bytes.size() + bytes.size() / 8 + 64));
}

// Counts elements, not bytes. It may move the storage, so callers work out an index before the
// call and build their iterators after it.
template <typename T>
void GrowFor(std::vector<T>& items, std::size_t extra) {
    const std::size_t need = items.size() + extra;
    if (need <= items.capacity()) return;
    items.reserve(std::max(need, items.size() + items.size() / 8 + 16));
}

// The range overlaps both ASCII letters and lead bytes, so a byte's role depends on what stands in
// front of it. LF and digits lie below 0x40, so a lone lead byte never swallows a line break.
bool IsGbkTrailByte(unsigned char b) {
    return b >= 0x40 && b <= 0xFE && b != 0x7F;
}

// Ownership is not stored but read off the run: a link is protected even in the Command style,
// while plain text in that style can be edited whichever way it came in.
bool IsOwn(const TConsoleText::TRun& run) {
    return run.Style == ConsoleStyle::Command && !run.Link;
}

// Links never join, not even with an equal tag, so two links side by side remain two items.
bool Joinable(const TConsoleText::TRun& a, const TConsoleText::TRun& b) {
    return !a.Link && !b.Link && a.Style == b.Style;
}

// CR, LF and CR LF each become one LF.
QByteArray WithLineFeeds(const QByteArray& text) {
    // Text without a CR is handed back as a shared copy, with no rebuilding.
    if (!text.contains('\r')) return text;
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            // The LF of a pair is skipped here: "a\r\nb\rc" becomes "a\nb\nc". Each call stands
            // alone, so a pair split over two appends gives two breaks.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

TConsoleText::TConsoleText(int mostBytes) : mostBytes(std::max(1, mostBytes)) {
    lineStarts.push_back(0);
}

// Has to follow each change to bytes, line starts or runs; otherwise ItemSpan and ItemAt would
// resume from a line and item number that no longer match.
void TConsoleText::Changed() {
    cachedLine = -1;
    cachedIndex = -1;
    cachedItemCount = -1;
}

int TConsoleText::Append(const QByteArray& text, int style, bool link, uint64_t tag) {
    if (text.isEmpty()) return 0;
    // Stored edits hold absolute positions, which a drop from the front would shift. The history
    // goes even when nothing is dropped; only an empty piece leaves it alone.
    ClearHistory();
    QByteArray lines = WithLineFeeds(text);
    int dropped = 0;
    // The room left can be negative, because the edits are not held to mostBytes. The signed
    // comparison then still leads to a drop.
    if (lines.size() > mostBytes - Size()) {
        if (lines.size() > mostBytes) {
            qsizetype from = lines.size() - mostBytes;
            // The search starts one byte early so that a tail already at a line start is kept
            // whole: with room for 5, "ab\ncd\nef" gives from = 3, finds the LF at 2 and keeps
            // "cd\nef". Without a usable break the line is cut in its middle.
            const qsizetype lineEnd = lines.indexOf('\n', from - 1);
            if (lineEnd >= 0 && lineEnd + 1 < lines.size()) from = lineEnd + 1;
            lines = lines.mid(from);
        }
        // The piece fits by now, so the need is at most Size(). With a limit of 10, 8 bytes held
        // and 5 coming, at least 3 must go. Bytes cut from the piece itself are not counted in the
        // result.
        dropped = DropFront(static_cast<int>(lines.size() - (mostBytes - Size())));
    }
    const int start = Size();
    // Only an edit leaves the flag at -1. DropFront keeps the end of the text, or sets 0 when
    // nothing stays, so a known value still holds here.
    if (endsInLoneLead < 0) endsInLoneLead = start > 0 && LeadsBefore(start) % 2 == 1 ? 1 : 0;
    const bool cut = endsInLoneLead == 1 && IsGbkTrailByte(static_cast<unsigned char>(lines[0]));
    GrowFor(bytes, lines.size());
    bytes.append(lines);
    if (cut) AddCut(start);
    // The piece is read on its own from its start: only its own lead bytes at its end count.
    qsizetype leads = 0;
    while (leads < lines.size() && IsGbkLeadByte(static_cast<unsigned char>(lines[lines.size() - 1 - leads])))
        ++leads;
    // Three lead bytes at the end are a pair and a lone one, two are just a pair.
    endsInLoneLead = leads % 2 == 1 ? 1 : 0;
    const auto breaks = static_cast<std::size_t>(lines.count('\n'));
    if (breaks > 0) {
        GrowFor(lineStarts, breaks);
        // A line starts behind its LF, so "ab\n" in an empty store gives the starts 0 and 3: text
        // that ends in a break has an empty last line.
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines[i] == '\n') lineStarts.push_back(start + static_cast<int32_t>(i) + 1);
    }
    TRun run;
    run.Start = start;
    run.Style = static_cast<uint8_t>(std::clamp(style, 0, 255));
    run.Link = link;
    run.Tag = link ? tag : 0;
    // A run ends where the next one starts, so text that continues the last run's style needs no
    // entry at all.
    if (runs.empty() || !Joinable(runs.back(), run)) {
        GrowFor(runs, 1);
        runs.push_back(run);
    }
    Changed();
    return dropped;
}

int TConsoleText::DropFront(int need) {
    if (need <= 0) return 0;
    // Rounds up to a line start: with starts 0, 4 and 9, a need of 5 drops 9 bytes and a need of 4
    // drops 4. Where no line starts that far in, everything goes.
    const auto kept = std::lower_bound(lineStarts.begin(), lineStarts.end(), need);
    if (kept == lineStarts.end()) {
        const int all = Size();
        bytes.clear();
        lineStarts.assign(1, 0);
        runs.clear();
        cuts.clear();
        endsInLoneLead = 0;
        Changed();
        return all;
    }
    const int n = *kept;
    // A run that crosses the new front has to start there before the older runs are erased, or its
    // remaining text would lose its style.
    SplitRunAt(n);
    const auto firstRun = std::lower_bound(runs.begin(), runs.end(), n,
                                           [](const TRun& run, int value) { return run.Start < value; });
    runs.erase(runs.begin(), firstRun);
    for (TRun& run : runs) run.Start -= n;
    bytes.remove(0, n);
    lineStarts.erase(lineStarts.begin(), kept);
    for (int32_t& start : lineStarts) start -= n;
    // A cut exactly at n goes too: that byte becomes the first one, with no lead byte in front of
    // it.
    cuts.erase(cuts.begin(), std::upper_bound(cuts.begin(), cuts.end(), n));
    for (int32_t& cut : cuts) cut -= n;
    Changed();
    return n;
}

void TConsoleText::Clear() {
    bytes = QByteArray();
    lineStarts.assign(1, 0);
    // Clearing a vector keeps its block, so each is shrunk as well to give the memory back.
    lineStarts.shrink_to_fit();
    runs.clear();
    runs.shrink_to_fit();
    cuts.clear();
    cuts.shrink_to_fit();
    endsInLoneLead = 0;
    ClearHistory();
    Changed();
}

QByteArray TConsoleText::Slice(int from, int to) const {
    from = std::clamp(from, 0, Size());
    // The end is clamped to no less than the start, so a reversed range gives empty text.
    to = std::clamp(to, from, Size());
    return bytes.mid(from, to - from);
}

std::size_t TConsoleText::Capacity() const {
    std::size_t history = steps.capacity() * sizeof(TStep);
    for (const TStep& step : steps)
        for (const TEdit& edit : step.Edits)
            history += sizeof(TEdit) + static_cast<std::size_t>(edit.Text.capacity()) +
                       edit.Slices.capacity() * sizeof(TSlice) + edit.Cuts.capacity() * sizeof(int32_t);
    return static_cast<std::size_t>(bytes.capacity()) + lineStarts.capacity() * sizeof(int32_t) +
           runs.capacity() * sizeof(TRun) + cuts.capacity() * sizeof(int32_t) + history;
}

int TConsoleText::LineEnd(int line) const {
    return line + 1 < LineCount() ? LineStart(line + 1) - 1 : Size();
}

int TConsoleText::LineOf(int position) const {
    const auto it = std::upper_bound(lineStarts.begin(), lineStarts.end(), position);
    return std::max(0, static_cast<int>(it - lineStarts.begin()) - 1);
}

int TConsoleText::RunEnd(int index) const {
    return index + 1 < RunCount() ? Run(index + 1).Start : Size();
}

int TConsoleText::RunAt(int position) const {
    if (position < 0 || position >= Size()) return -1;
    // Finds the last run starting at or before position. The first run starts at 0, so any byte in
    // range has one.
    const auto it = std::upper_bound(runs.begin(), runs.end(), position,
                                     [](int value, const TRun& run) { return value < run.Start; });
    return static_cast<int>(it - runs.begin()) - 1;
}

std::vector<TConsoleText::TItemSpan> TConsoleText::LineSpans(int line) const {
    std::vector<TItemSpan> spans;
    const int end = LineEnd(line);
    int position = LineStart(line);
    int run = RunAt(position);
    while (position < end && run >= 0) {
        const int to = std::min(end, RunEnd(run));
        const TRun& r = Run(run);
        spans.push_back({position, to, r.Style, r.Link, r.Tag, spans.empty()});
        position = to;
        ++run;
    }
    return spans;
}

// Calls visit for each item in order until it returns false. fromIndex must be the number of the
// first item on fromLine, or all numbers after it are wrong. "ab\n\ncd" in one style gives three
// items, the middle one empty.
template <typename Visit>
void TConsoleText::WalkItems(int fromLine, int fromIndex, Visit visit) const {
    if (bytes.isEmpty()) return;
    int index = fromIndex;
    // The run index only moves forward, so one walk costs lines plus runs. The -1 of an empty last
    // line becomes 0, which does no harm as that line reads no run through it.
    int run = std::max(0, RunAt(LineStart(fromLine)));
    for (int line = fromLine; line < LineCount(); ++line) {
        const int start = LineStart(line);
        const int end = LineEnd(line);
        if (start == end) {
            // An empty line is one empty item in the style of the break that started it.
            const int style = line == 0 ? 0 : Run(RunAt(start - 1)).Style;
            if (!visit(index++, line, TItemSpan{start, start, style, false, 0, true})) return;
            continue;
        }
        int position = start;
        bool first = true;
        while (position < end) {
            while (run + 1 < RunCount() && Run(run + 1).Start <= position) ++run;
            const TRun& r = Run(run);
            const int to = std::min(end, RunEnd(run));
            if (!visit(index++, line, TItemSpan{position, to, r.Style, r.Link, r.Tag, first})) return;
            first = false;
            position = to;
        }
    }
}

int TConsoleText::ItemCount() const {
    if (cachedItemCount < 0) {
        int count = 0;
        WalkItems(0, 0, [&](int, int, const TItemSpan&) {
            ++count;
            return true;
        });
        cachedItemCount = count;
    }
    return cachedItemCount;
}

TConsoleText::TItemSpan TConsoleText::ItemSpan(int index) const {
    TItemSpan found;
    if (index < 0) return found;
    const bool resume = cachedIndex >= 0 && cachedIndex <= index;
    int lineFirst = resume ? cachedIndex : 0;
    WalkItems(resume ? cachedLine : 0, lineFirst, [&](int at, int line, const TItemSpan& span) {
        if (span.ParagraphStart) lineFirst = at;
        if (at < index) return true;
        found = span;
        cachedLine = line;
        cachedIndex = lineFirst;
        return false;
    });
    return found;
}

TConsoleItem TConsoleText::Item(int index) const {
    if (index < 0 || index >= ItemCount()) return {};
    const TItemSpan span = ItemSpan(index);
    TConsoleItem item;
    item.Text = Slice(span.From, span.To);
    item.Style = span.Style;
    item.LinkTag = span.Link ? span.Tag : 0;
    item.ParagraphStart = span.ParagraphStart;
    return item;
}

int TConsoleText::ItemAt(int position) const {
    if (bytes.isEmpty()) return -1;
    position = CharacterStart(position);
    const int targetLine = LineOf(position);
    const int start = LineStart(targetLine);
    // A caret between two items belongs to the left one, so the byte in front is looked for. At a
    // line start that byte is the LF of the line before, so the line's own first byte is taken.
    const int target = position > start ? position - 1 : start;
    const bool resume = cachedIndex >= 0 && cachedLine <= targetLine;
    int lineFirst = resume ? cachedIndex : 0;
    int found = -1;
    WalkItems(resume ? cachedLine : 0, lineFirst, [&](int at, int line, const TItemSpan& span) {
        if (span.ParagraphStart) lineFirst = at;
        if (line < targetLine) return true;
        // The item of an empty line holds no byte and could never pass the range test, so it is
        // accepted by its equal ends.
        if (span.From == span.To || (span.From <= target && target < span.To) || line > targetLine) {
            found = at;
            cachedLine = line;
            cachedIndex = lineFirst;
            return false;
        }
        return true;
    });
    return found;
}

bool TConsoleText::IsCut(int position) const {
    return !cuts.empty() && std::binary_search(cuts.begin(), cuts.end(), position);
}

void TConsoleText::AddCut(int position) {
    // Kept as an index because GrowFor may move the storage. The list stays sorted and free of
    // duplicates, as the binary searches need.
    const auto at = std::lower_bound(cuts.begin(), cuts.end(), position) - cuts.begin();
    if (at < static_cast<std::ptrdiff_t>(cuts.size()) && cuts[static_cast<std::size_t>(at)] == position) return;
    GrowFor(cuts, 1);
    cuts.insert(cuts.begin() + at, position);
}

int TConsoleText::LeadsBefore(int position) const {
    int stop = 0;
    if (!cuts.empty()) {
        // A cut at position itself does not stop the count, since the bytes in front of it are
        // what is asked about; only earlier cuts do.
        const auto next = std::lower_bound(cuts.begin(), cuts.end(), position);
        if (next != cuts.begin()) stop = *(next - 1);
    }
    // Lead bytes are trail bytes too, so from a character start a row of them pairs off from its front:
    // only the count says whether the last one stands alone.
    int at = position;
    while (at > stop && IsGbkLeadByte(static_cast<unsigned char>(bytes[at - 1]))) --at;
    return position - at;
}

bool TConsoleText::NeedsCut(int position, unsigned char next) const {
    return position > 0 && IsGbkTrailByte(next) &&
           IsGbkLeadByte(static_cast<unsigned char>(bytes[position - 1])) && LeadsBefore(position) % 2 == 1;
}

// Right only from a character start: asked at the trail byte of a pair, it could take that byte
// for a lead.
int TConsoleText::CharacterLength(int position) const {
    if (position >= 0 && position + 1 < Size() && IsGbkLeadByte(static_cast<unsigned char>(bytes[position])) &&
        IsGbkTrailByte(static_cast<unsigned char>(bytes[position + 1])) && !IsCut(position + 1))
        return 2;
    return 1;
}

int TConsoleText::CharacterStart(int position) const {
    position = std::clamp(position, 0, Size());
    // For the bytes B0 A1 41, position 1 has one lead byte in front and moves back to 0, while
    // position 2 has two, already paired, and stays. At most one byte is stepped back.
    if (position == 0 || position == Size() || LeadsBefore(position) % 2 == 0) return position;
    // The lone lead byte in front takes this byte when it can be its trail.
    return IsGbkTrailByte(static_cast<unsigned char>(bytes[position])) && !IsCut(position) ? position - 1
                                                                                          : position;
}

int TConsoleText::NextCharacter(int position) const {
    const int at = CharacterStart(position);
    return at >= Size() ? Size() : at + CharacterLength(at);
}

int TConsoleText::StepBack(int position, int& leads) const {
    if (position <= 0) return 0;
    int back = position - 1;
    if (leads % 2 == 1) {
        leads -= 1;  // a lone lead byte
    } else if (leads >= 2) {
        back = position - 2;  // two lead bytes, paired
        leads -= 2;
    } else {
        // No lead byte in front: a character of one byte, or the trail of a pair.
        const int before = LeadsBefore(position - 1);
        // For B0 41 with position 2, no lead byte stands directly in front, but one stands before
        // the 41. The odd count makes them a pair, and the step goes back two bytes.
        const bool pair = before % 2 == 1 &&
                          IsGbkTrailByte(static_cast<unsigned char>(bytes[position - 1])) && !IsCut(position - 1);
        back = pair ? position - 2 : position - 1;
        leads = pair ? before - 1 : before;
    }
    // The count held so far stopped at this cut, so on reaching it the lead bytes in front of it
    // have to be counted anew.
    if (IsCut(back)) leads = LeadsBefore(back);
    return back;
}

int TConsoleText::PreviousCharacter(int position) const {
    const int at = CharacterStart(position);
    int leads = LeadsBefore(at);
    return StepBack(at, leads);
}

// Takes a character start below Size(). Any double-byte character counts, punctuation included.
bool TConsoleText::IsWordCharacter(int position) const {
    const auto b = static_cast<unsigned char>(bytes[position]);
    return CharacterLength(position) == 2 || (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') ||
           (b >= 'a' && b <= 'z') || b == '_';
}

// Passes the rest of the word, then the gap, line breaks included: in "go north" 0 leads to 3.
int TConsoleText::NextWord(int position) const {
    int at = CharacterStart(position);
    while (at < Size() && IsWordCharacter(at)) at += CharacterLength(at);
    while (at < Size() && !IsWordCharacter(at)) at += CharacterLength(at);
    return at;
}

int TConsoleText::PreviousWord(int position) const {
    // Steps back keep count of the lead bytes in front, so a long stretch costs its length once.
    int at = CharacterStart(position);
    int leads = LeadsBefore(at);
    // The first pass crosses the gap, the second the word: in "go north" 8 leads to 3, and 3 to 0.
    for (const bool word : {false, true}) {
        while (at > 0) {
            // The step works on a copy, so when the character is refused the count still belongs
            // to the old position.
            int left = leads;
            const int back = StepBack(at, left);
            if (IsWordCharacter(back) != word) break;
            at = back;
            leads = left;
        }
    }
    return at;
}

std::pair<int, int> TConsoleText::WordAt(int position) const {
    int from = CharacterStart(position);
    // At the end of the text or on a line break the range is empty, not one character.
    if (from >= Size() || bytes[from] == '\n') return {from, from};
    int to = from + CharacterLength(from);
    if (!IsWordCharacter(from)) return {from, to};
    while (to < Size() && IsWordCharacter(to)) to += CharacterLength(to);
    int leads = LeadsBefore(from);
    while (from > 0 && bytes[from - 1] != '\n') {
        int left = leads;
        const int back = StepBack(from, left);
        if (!IsWordCharacter(back)) break;
        from = back;
        leads = left;
    }
    return {from, to};
}

bool TConsoleText::IsEditableAt(int position) const {
    if (position < 0 || position >= Size() || bytes[position] == '\n') return true;
    return IsOwn(Run(RunAt(position)));
}

bool TConsoleText::CanInsertAt(int position) const {
    const int line = LineOf(position);
    if (position <= LineStart(line) || position >= LineEnd(line)) return true;
    // Text may go next to protected text, but never into the middle of a protected run.
    const int run = RunAt(position - 1);
    // A run that ends at position is only touched, not split, so text may go there whatever its
    // style.
    return RunEnd(run) > position ? IsOwn(Run(run)) : true;
}

bool TConsoleText::CanRemove(int from, int to) const {
    from = std::clamp(from, 0, Size());
    to = std::clamp(to, 0, Size());
    if (from >= to) return true;
    for (int run = RunAt(from); run >= 0 && run < RunCount() && Run(run).Start < to; ++run) {
        if (IsOwn(Run(run))) continue;
        // Line breaks are no run's text: only removing what stands on a line is refused here.
        const int end = std::min(to, RunEnd(run));
        for (int at = std::max(from, static_cast<int>(Run(run).Start)); at < end; ++at)
            if (bytes[at] != '\n') return false;
    }
    // Removing a line break joins two lines; protected text on either side must not be joined.
    const int first = LineOf(from);
    const int last = LineOf(to);
    if (first != last) {
        // Either side alone is enough to refuse: the break behind a protected "reply" cannot go,
        // and neither can an empty line's break in front of one.
        if (from > LineStart(first) && !IsEditableAt(from - 1)) return false;
        if (to < LineEnd(last) && !IsEditableAt(to)) return false;
    }
    return true;
}

void TConsoleText::SplitRunAt(int position) {
    const int run = RunAt(position);
    // At a run's start or outside the text nothing happens. Otherwise both halves keep style and
    // tag, and a run now starts exactly at position, which the searches after this call count on.
    if (run < 0 || Run(run).Start == position) return;
    TRun second = Run(run);
    second.Start = position;
    GrowFor(runs, 1);
    runs.insert(runs.begin() + run + 1, second);
}

void TConsoleText::Normalize(int from, int to) {
    // Empty runs go; runs that read alike on both sides of a changed stretch become one.
    if (runs.empty()) return;
    // Starts one byte early to include the left neighbour. The text must not be empty here, or the
    // upper bound of the clamp would be below its lower one.
    const int first = std::max(0, RunAt(std::clamp(from - 1, 0, Size() - 1)));
    int last = std::max(first, RunAt(std::clamp(to, 0, Size() - 1))) + 1;
    for (int i = std::max(1, first); i <= last && i < RunCount();) {
        const auto at = runs.begin() + i;
        // Erasing is enough to merge, as the run in front then reaches to the next start. Own text
        // of 3 bytes put in at 2 of an own run makes runs at 0, 2 and 5, which fold back into one.
        if (at->Start >= RunEnd(i) || Joinable(*(at - 1), *at)) {
            runs.erase(at);
            --last;
            continue;
        }
        ++i;
    }
    // The loop compares each run with the one before it, so an empty first run is left for here.
    // RunAt relies on the first start being 0.
    if (runs.front().Start >= RunEnd(0) && RunCount() > 1) runs.erase(runs.begin());
    runs.front().Start = 0;
}

void TConsoleText::InsertRaw(int position, const QByteArray& text, const std::vector<TSlice>& slices,
                             const std::vector<int32_t>& innerCuts) {
    const auto n = static_cast<int32_t>(text.size());
    // The inserted text is read on its own: cut in front of it where a lone lead byte would take its first
    // byte, and behind it where its own last lead byte would take the next.
    const bool cutBefore = n > 0 && NeedsCut(position, static_cast<unsigned char>(text[0]));
    endsInLoneLead = -1;
    // A cut at position stays, as it belongs to the lead byte in front. The byte that moves behind
    // the new text is tested again further down.
    for (auto it = std::upper_bound(cuts.begin(), cuts.end(), position); it != cuts.end(); ++it) *it += n;
    SplitRunAt(position);
    auto first = std::lower_bound(runs.begin(), runs.end(), position,
                                  [](const TRun& run, int value) { return run.Start < value; });
    for (auto it = first; it != runs.end(); ++it) it->Start += n;
    const auto index = first - runs.begin();
    GrowFor(runs, slices.size());
    std::vector<TRun> added;
    added.reserve(slices.size());
    int offset = position;
    // Slice lengths must add up to the text's size; their stored starts are ignored. Lengths 3 and
    // 2 at position 10 give runs at 10 and 13, and the run that was at 10 now starts at 15.
    for (const TSlice& slice : slices) {
        TRun run = slice.Run;
        run.Start = offset;
        added.push_back(run);
        offset += slice.Length;
    }
    runs.insert(runs.begin() + index, added.begin(), added.end());

    GrowFor(bytes, n);
    bytes.insert(position, text);

    // A line starting at position keeps its start and takes in the new text. With starts 0, 4 and
    // 9, putting "x\ny" at 4 moves 9 to 12 and adds 6.
    auto line = std::upper_bound(lineStarts.begin(), lineStarts.end(), position);
    for (auto it = line; it != lineStarts.end(); ++it) *it += n;
    std::vector<int32_t> newStarts;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == '\n') newStarts.push_back(position + static_cast<int32_t>(i) + 1);
    if (!newStarts.empty()) {
        const auto lineIndex = line - lineStarts.begin();
        GrowFor(lineStarts, newStarts.size());
        lineStarts.insert(lineStarts.begin() + lineIndex, newStarts.begin(), newStarts.end());
    }
    if (cutBefore) AddCut(position);
    for (const int32_t cut : innerCuts) AddCut(position + cut);
    const int end = position + n;
    // Tested last, because the count of lead bytes reads both the new bytes and the cuts inside
    // them.
    if (end < Size() && NeedsCut(end, static_cast<unsigned char>(bytes[end]))) AddCut(end);
    Normalize(position, position + n);
    Changed();
}

std::vector<TConsoleText::TSlice> TConsoleText::RemoveRaw(int from, int to, std::vector<int32_t>* innerCuts) {
    std::vector<TSlice> removed;
    const int n = to - from;
    if (n <= 0) return removed;
    // With a split at each end, the stretch consists of whole runs that can be handed back as
    // slices and erased.
    SplitRunAt(from);
    SplitRunAt(to);
    auto first = std::lower_bound(runs.begin(), runs.end(), from,
                                  [](const TRun& run, int value) { return run.Start < value; });
    auto last = first;
    while (last != runs.end() && last->Start < to) {
        const int end = last + 1 != runs.end() ? (last + 1)->Start : Size();
        removed.push_back({end - last->Start, *last});
        ++last;
    }
    // Later runs are shifted before the erase, which would invalidate these iterators.
    for (auto it = last; it != runs.end(); ++it) it->Start -= n;
    runs.erase(first, last);

    bytes.remove(from, n);
    endsInLoneLead = -1;
    // Cuts at the removed text's ends go with it; the text that now meets is read as it was.
    const auto firstCut = std::lower_bound(cuts.begin(), cuts.end(), from);
    const auto keptCut = std::upper_bound(firstCut, cuts.end(), to);
    // Only cuts strictly inside are handed back, counted from the stretch's start: removing 10..20
    // with a cut at 13 gives 3. Those at the ends depend on the neighbours, and InsertRaw works
    // them out again.
    if (innerCuts)
        for (auto it = firstCut; it != keptCut; ++it)
            if (*it > from && *it < to) innerCuts->push_back(*it - from);
    for (auto it = keptCut; it != cuts.end(); ++it) *it -= n;
    cuts.erase(firstCut, keptCut);
    if (from < Size() && NeedsCut(from, static_cast<unsigned char>(bytes[from]))) AddCut(from);

    // The breaks in from..to started the lines at from + 1 up to to, so exactly those starts go:
    // removing 2..3 from "ab\ncd" takes out the start 3.
    auto gone = std::upper_bound(lineStarts.begin(), lineStarts.end(), from);
    auto kept = std::upper_bound(gone, lineStarts.end(), to);
    for (auto it = kept; it != lineStarts.end(); ++it) *it -= n;
    lineStarts.erase(gone, kept);
    if (bytes.isEmpty())
        runs.clear();
    else
        Normalize(from, from);
    Changed();
    return removed;
}

void TConsoleText::Record(TEdit edit, bool typing) {
    // A new edit ends the chance to redo: the steps taken back described a text that no longer
    // follows.
    steps.erase(steps.end() - static_cast<std::ptrdiff_t>(undone), steps.end());
    undone = 0;
    if (typing && typingOpen && !steps.empty()) {
        TStep& last = steps.back();
        TEdit& previous = last.Edits.back();
        if (last.Typing && previous.Insert && edit.Insert &&
            previous.Position + static_cast<int>(previous.Text.size()) == edit.Position) {
            // The edit is already in the text, so a cut between the two insertions shows here. It
            // becomes an inner cut of the joined step, or a redo would pair the bytes.
            if (IsCut(edit.Position)) previous.Cuts.push_back(static_cast<int32_t>(previous.Text.size()));
            previous.Text += edit.Text;
            previous.Slices.back().Length += static_cast<int>(edit.Text.size());
            return;
        }
    }
    typingOpen = typing;
    TStep step;
    step.Typing = typing;
    step.Edits.push_back(std::move(edit));
    GrowFor(steps, 1);
    steps.push_back(std::move(step));
}

int TConsoleText::CharacterEnd(int position) const {
    const int start = CharacterStart(position);
    // Ends move outward as starts move back, so removing 0..1 of a double-byte character takes
    // both bytes.
    return start < position ? NextCharacter(start) : start;
}

TConsoleText::TEdit TConsoleText::InsertOwnText(int position, const QByteArray& text) {
    TEdit edit;
    edit.Insert = true;
    edit.Position = position;
    // The edit keeps the text with its breaks converted, since Apply takes the end from its size.
    // The default run has style 0 and no link, which makes the text the agent's own.
    edit.Text = WithLineFeeds(text);
    edit.Slices.push_back({static_cast<int>(edit.Text.size()), TRun{}});
    InsertRaw(position, edit.Text, edit.Slices);
    return edit;
}

TConsoleText::TEdit TConsoleText::RemoveText(int from, int to) {
    TEdit edit;
    edit.Position = from;
    // Copied first, as the next call takes the bytes away.
    edit.Text = Slice(from, to);
    edit.Slices = RemoveRaw(from, to, &edit.Cuts);
    return edit;
}

bool TConsoleText::Insert(int position, const QByteArray& text, bool typing) {
    position = CharacterStart(position);
    if (!CanInsertAt(position)) return false;
    if (text.isEmpty()) return true;
    Record(InsertOwnText(position, text), typing);
    return true;
}

bool TConsoleText::Remove(int from, int to) {
    from = CharacterStart(from);
    to = CharacterEnd(to);
    if (!CanRemove(from, to)) return false;
    if (from >= to) return true;
    Record(RemoveText(from, to), false);
    return true;
}

bool TConsoleText::Replace(int from, int to, const QByteArray& text) {
    from = CharacterStart(from);
    to = CharacterEnd(to);
    // With nothing to remove, the place itself has to allow text; otherwise the removal check
    // decides alone. Nothing has changed yet when this refuses.
    if (from < to ? !CanRemove(from, to) : !CanInsertAt(from)) return false;
    TStep step;
    if (from < to) step.Edits.push_back(RemoveText(from, to));
    if (!text.isEmpty()) step.Edits.push_back(InsertOwnText(from, text));
    // Nothing removed and nothing inserted leaves the history alone, redo steps included.
    if (step.Edits.empty()) return true;
    steps.erase(steps.end() - static_cast<std::ptrdiff_t>(undone), steps.end());
    undone = 0;
    typingOpen = false;
    GrowFor(steps, 1);
    steps.push_back(std::move(step));
    return true;
}

void TConsoleText::Apply(const TEdit& edit, bool forward, int& caret) {
    const int end = edit.Position + static_cast<int>(edit.Text.size());
    // Redoing an insertion and undoing a removal both put text in; the other two cases take it
    // out. The saved slices and cuts bring back styles, links and characters.
    if (edit.Insert == forward) {
        InsertRaw(edit.Position, edit.Text, edit.Slices, edit.Cuts);
        caret = end;
    } else {
        RemoveRaw(edit.Position, end);
        caret = edit.Position;
    }
}

bool TConsoleText::Undo(int& caret) {
    if (!CanUndo()) return false;
    ++undone;
    typingOpen = false;
    const TStep& step = steps[steps.size() - undone];
    // Backwards, because each edit's position holds only in the text its predecessors left: a
    // replacement first loses its new text, then regains the old.
    for (auto it = step.Edits.rbegin(); it != step.Edits.rend(); ++it) Apply(*it, false, caret);
    return true;
}

bool TConsoleText::Redo(int& caret) {
    if (!CanRedo()) return false;
    // Read before the counter drops: with 3 steps and 1 undone this is step 2, the one Undo took
    // back last.
    const TStep& step = steps[steps.size() - undone];
    --undone;
    typingOpen = false;
    for (const TEdit& edit : step.Edits) Apply(edit, true, caret);
    return true;
}

void TConsoleText::ClearHistory() {
    steps.clear();
    steps.shrink_to_fit();
    undone = 0;
    typingOpen = false;
}
