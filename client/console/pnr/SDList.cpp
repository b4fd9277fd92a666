/*
 * Keeps a booking as text lines such as "11002NM2:<text>": a two-digit group code, an index of at
 * least three digits, the element name, a colon and the text. Sorting the lines as plain text,
 * without case, puts the elements in group order, and the other functions rely on that order when
 * they count from the front. A positive RetrievedCount switches the display and the relay text
 * from a new booking to changes on a retrieved one: its lines stand first and are not sent again,
 * and the lines behind them are additions. The flag "sorted" records whether the order holds;
 * functions that edit or append without sorting clear it, and the next InsertLine,
 * AddRetrievedLines or DeleteLine restores the order.
 */
#include "console/pnr/SDList.h"

#include "console/base/Gbk.h"
#include "console/base/Regex.h"

#include <algorithm>
#include <cstdint>
#include <vector>
#include <cstring>

namespace {

const QByteArray kLineEnd = "\r\n";
// The console shows text between these two bytes highlighted.
constexpr char kHighlightOn = '\x1C';
constexpr char kHighlightOff = '\x1D';

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

// Text order without regard to case, as the element lines are sorted.
int CompareText(const QByteArray& a, const QByteArray& b) {
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        // Compared as unsigned bytes, so bytes from 0x80 up sort behind ASCII whatever the sign of
        // char is.
        const auto x = static_cast<unsigned char>(LowerAscii(a[i]));
        const auto y = static_cast<unsigned char>(LowerAscii(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    // With equal common bytes the shorter text comes first, so a prefix sorts in front of the
    // longer text.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool LessText(const QByteArray& a, const QByteArray& b) {
    return CompareText(a, b) < 0;
}

bool SameText(const QByteArray& a, const QByteArray& b) {
    return CompareText(a, b) == 0;
}

bool StartsWithText(const QByteArray& text, const QByteArray& prefix) {
    return text.size() >= prefix.size() && SameText(text.left(prefix.size()), prefix);
}

// A decimal index written with at least three digits. Worked on the digits themselves, so an index too
// large for an integer still gives a prefix instead of overflowing.
QByteArray FormatIndex(const QByteArray& digits) {
    // Leading zeros go, but the last digit stays, so "0" is still a digit: "0012" becomes "012",
    // "7" becomes "007", "0" becomes "000" and "1234" stays.
    qsizetype first = 0;
    while (first + 1 < digits.size() && digits[first] == '0') ++first;
    const QByteArray significant = digits.mid(first);
    return significant.size() >= 3 ? significant : QByteArray(3 - significant.size(), '0') + significant;
}

// "%2d": right-aligned in two characters.
QByteArray Number2(int number) {
    const QByteArray text = QByteArray::number(number);
    return text.size() < 2 ? ' ' + text : text;
}

// The order of the heads "01<index>RT<n>:" of retrieved lines as one number: the index digits (the number
// with at least three digits) in base 11, each digit as itself and every place behind the last digit as 10,
// since there the head goes on with "RT", which sorts after every digit. Lines of different numbers are
// ordered by their heads alone.
std::uint64_t RetrievedOrderKey(int number) {
    char digits[12];
    int count = 0;
    // The digits are stored from the lowest place up, and the second condition gives the number 0
    // one digit.
    for (unsigned value = static_cast<unsigned>(number); value > 0 || count == 0; value /= 10)
        digits[count++] = static_cast<char>(value % 10);
    const int width = std::max(count, 3);
    constexpr int kPlaces = 11;  // more than the digits of any int
    std::uint64_t key = 0;
    // 100 gives the places 1,0,0,10,... and 1000 gives 1,0,0,0,10,..., so 1000 has the smaller
    // key, just as "1000RT" sorts in front of "100RT". Eleven places in base 11 stay below 2^38
    // and fit the key.
    for (int place = 0; place < kPlaces; ++place) {
        int digit = 10;
        if (place < width - count)
            digit = 0;
        else if (place < width)
            digit = digits[width - 1 - place];
        key = key * 11 + static_cast<std::uint64_t>(digit);
    }
    return key;
}

// ElementCode("RT<n>") + "RT<n>:" + text, written directly: "01", the number with at least three digits,
// the name, the colon and the text.
QByteArray RetrievedLine(int number, QByteArrayView text) {
    char digits[12];
    int count = 0;
    for (unsigned value = static_cast<unsigned>(number); value > 0 || count == 0; value /= 10)
        digits[count++] = static_cast<char>('0' + value % 10);
    const int index = std::max(count, 3);
    // The size must equal what is written below, since the buffer starts uninitialized. Number 7
    // with the text "AB" takes 2 + 3 + 2 + 1 + 1 + 2 = 11 bytes: "01007RT7:AB".
    QByteArray line(2 + index + 2 + count + 1 + text.size(), Qt::Uninitialized);
    char* out = line.data();
    *out++ = '0';
    *out++ = '1';
    for (int i = index; i > count; --i) *out++ = '0';
    for (int i = count; i > 0; --i) *out++ = digits[i - 1];
    *out++ = 'R';
    *out++ = 'T';
    for (int i = count; i > 0; --i) *out++ = digits[i - 1];
    *out++ = ':';
    // An empty view may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!text.isEmpty()) std::memcpy(out, text.data(), static_cast<std::size_t>(text.size()));
    return line;
}

QByteArray Highlighted(const QByteArray& text, const char* tag) {
    return kHighlightOn + text + tag + kHighlightOff;
}

}  // namespace

TSDList::TSDList() {
    // The codes set the order of the elements in the list, the display and the commands. Names in
    // one entry share a group, as SA and SN do under 14.
    static const struct {
        const char* Code;
        QList<const char*> Names;
    } kCodes[] = {{"01", {"RT"}},       {"11", {"NM"}},  {"12", {"GN"}},       {"13", {"SD"}},
                  {"14", {"SA", "SN"}}, {"15", {"CT"}},  {"16", {"SSR FOID"}}, {"17", {"TK"}},
                  {"18", {"ADDR"}},     {"19", {"ID"}},  {"20", {"OSI"}},      {"21", {"TC"}},
                  {"22", {"RMK"}},      {"23", {"FC"}},  {"24", {"FN"}},       {"25", {"FP"}},
                  {"26", {"EI"}},       {"27", {"TKT"}}, {"28", {"BZ"}},       {"29", {"CID"}},
                  {"30", {"CMT"}},      {"31", {"XN"}},  {"32", {"SP"}},       {"33", {"XEP"}},
                  {"34", {"VIP"}},      {"35", {"XEG"}}};
    for (const auto& entry : kCodes) {
        for (const char* name : entry.Names) CodeTable.Add(name, entry.Code);
    }
}

TSDList::~TSDList() = default;

// Copies only the lines, their sort state and RetrievedCount. Marks, header, PnrCode, passenger
// count and the parsed lists stay as a new list has them.
std::unique_ptr<TSDList> TSDList::CreateCopy(const TSDList& source) {
    auto copy = std::make_unique<TSDList>();
    copy->RetrievedCount = source.RetrievedCount;
    copy->lines = source.lines;
    copy->sorted = source.sorted;
    return copy;
}

// Leaves Header and the parsed lists (NameList, SegmentList, ContactList, FoidList, Ticketing)
// alone, so TakeAll can still fill the emptied list from them.
void TSDList::Clear() {
    PassengerCount = 0;
    Airline.clear();
    Marks.Clear();
    PnrCode.clear();
    RetrievedCount = 0;
    IsGroup = false;
    lines.clear();
    sorted = true;
}

// The group code and a three-digit index fill the first five bytes. Only the first colon separates
// name and text, so the text may hold colons itself; a line without one is all name and has no
// text.
QByteArray TSDList::ElementName(const QByteArray& line) {
    const qsizetype colon = line.indexOf(':');
    return colon < 0 ? line.mid(5) : line.mid(5, colon - 5);
}

QByteArray TSDList::ElementText(const QByteArray& line) {
    const qsizetype colon = line.indexOf(':');
    return colon < 0 ? QByteArray() : line.mid(colon + 1);
}

// Numbered names take their number as the index: "NM2" gives "11002". Other names get the index
// 000, as in "27000" for TKT, and a name for which the table yields nothing gets "99000", behind
// the groups of the table.
QByteArray TSDList::ElementCode(const QByteArray& name) const {
    static const struct {
        TRegex Pattern;
        const char* Code;
    } kNumbered[] = {{TRegex("RT(\\d+)"), "01"},
                     {TRegex("NM(\\d+)"), "11"},
                     {TRegex("SD(\\d+)"), "13"},
                     {TRegex("OSI(\\d+)"), "20"},
                     {TRegex("SSR\\s+FOID(\\d+)"), "16"}};
    TRegexMatch match;
    for (const auto& numbered : kNumbered) {
        if (numbered.Pattern.Match(name, match)) return numbered.Code + FormatIndex(match.Group(1));
    }
    const QByteArray code = CodeTable.GetValue(name);
    return (code.isEmpty() ? QByteArray("99") : code) + "000";
}

void TSDList::Sort() {
    // The whole line is compared, so lines with the same code and name are ordered by their text
    // and not by when they were added.
    std::stable_sort(lines.begin(), lines.end(), LessText);
    sorted = true;
}

void TSDList::InsertLine(const QByteArray& line) {
    // On a sorted list this is what appending and sorting gives, without sorting the whole list for a line.
    if (sorted) {
        // upper_bound puts the line behind its equals, where the stable sort would leave an
        // appended line.
        lines.insert(std::upper_bound(lines.cbegin(), lines.cend(), line, LessText), line);
        return;
    }
    lines.append(line);
    Sort();
}

// Adds the lines RT<firstNumber> onwards; textOf gets offsets from 0 to count - 1, one call per
// line. On a sorted list the calls come in the order of the heads and not in rising order, so
// textOf must not depend on the sequence.
void TSDList::AddRetrievedLines(int firstNumber, int count, const std::function<QByteArrayView(int)>& textOf) {
    if (count <= 0) return;
    const qsizetype before = lines.size();
    lines.reserve(before + count);
    if (!sorted) {
        for (int i = 0; i < count; ++i) lines.append(RetrievedLine(firstNumber + i, textOf(i)));
        Sort();
        return;
    }
    // Inserting each line behind its equals is a stable sort of the new lines merged behind their equals
    // among the old ones. The new lines' heads differ and alone order them. The numbers of each index
    // width come in the heads' order, so the lines are made in order by merging those runs.
    struct TRun {
        // The next number to write, the last number of the run, and the order key of the next
        // number.
        int Next;
        int Last;
        std::uint64_t Key;
    };
    // Numbers up to 999 share the three-digit width and form one run; the widths from 4 to 10
    // digits add seven more, so eight is enough for any int.
    TRun runs[8];
    int runCount = 0;
    // Counted in 64 bits, because the last number and the width limit 9999999999 can pass the
    // range of int.
    const std::int64_t last = static_cast<std::int64_t>(firstNumber) + count - 1;
    std::int64_t from = firstNumber;
    for (std::int64_t widthEnd = 999; from <= last; widthEnd = widthEnd * 10 + 9) {
        if (from > widthEnd) continue;
        const auto runLast = static_cast<int>(std::min(last, widthEnd));
        runs[runCount++] = {static_cast<int>(from), runLast, RetrievedOrderKey(static_cast<int>(from))};
        from = static_cast<std::int64_t>(runLast) + 1;
    }
    // For 1 to 1001 the runs are 1-999 and 1000-1001. The merge writes 1 to 99, then 1000 and
    // 1001, then 100 to 999.
    for (int made = 0; made < count; ++made) {
        int first = 0;
        for (int r = 1; r < runCount; ++r)
            if (runs[r].Key < runs[first].Key) first = r;
        TRun& run = runs[first];
        lines.append(RetrievedLine(run.Next, textOf(run.Next - firstNumber)));
        // A used-up run is overwritten by the last one; the order of the runs in the array does
        // not matter, as the smallest key is searched each time.
        if (run.Next == run.Last)
            run = runs[--runCount];
        else
            run.Key = RetrievedOrderKey(++run.Next);
    }
    // Both halves are in order here, which the merge requires, and on a tie the older line stays
    // in front.
    if (before > 0) std::inplace_merge(lines.begin(), lines.begin() + before, lines.end(), LessText);
}

bool TSDList::AddElement(const QByteArray& name, const QByteArray& text) {
    if (SameText(name, "SD")) {
        // Segments keep the name SD; the index counts them in the order they were added.
        const QByteArray number = QByteArray::number(CountElement("SD") + 1);
        // The number goes into the code only: the third segment becomes "13003SD:<text>". Without
        // it, segments would be sorted by their text.
        InsertLine(ElementCode("SD" + number) + name + ":" + text);
    } else {
        InsertLine(ElementCode(name) + name + ":" + text);
    }
    return true;
}

// Rewrites every line with exactly this name, case included, and returns whether there was one.
bool TSDList::ReplaceElement(const QByteArray& name, const QByteArray& text) {
    bool replaced = false;
    for (auto& line : lines) {
        if (ElementName(line) != name) continue;
        line = ElementCode(name) + name + ":" + text;
        replaced = true;
        // The text is part of the sort order, so the line may now stand in the wrong place. The
        // flag is cleared and the sorting left to the next insertion, which also keeps the loop
        // from moving lines under itself.
        sorted = false;
    }
    return replaced;
}

// Returns true when existing lines were replaced and false when a new line was added.
bool TSDList::SetElement(const QByteArray& name, const QByteArray& text) {
    if (ReplaceElement(name, text)) return true;
    AddElement(name, text);
    return false;
}

// Takes the lines over with their codes and behind those already here; the list stays unsorted
// until the next call that sorts.
void TSDList::CopyElements(const TSDList& source, const QByteArray& name) {
    for (const auto& line : source.lines) {
        if (ElementName(line) != name) continue;
        lines.append(line);
        sorted = false;
    }
}

// The index counts from 0. The sort also settles earlier edits that left the list unsorted, so
// positions taken before the call may no longer fit.
bool TSDList::DeleteLine(int index) {
    if (index < 0 || index >= Count()) return false;
    lines.removeAt(index);
    Sort();
    return true;
}

// Searches the element texts, not the names, and returns the position of the first match from 0
// on, or -1. SetLineText counts from 1.
int TSDList::FindLine(const QByteArray& pattern) const {
    const TRegex regex(pattern);
    for (int i = 0; i < Count(); ++i) {
        if (regex.Test(ElementText(lines[i]))) return i;
    }
    return -1;
}

int TSDList::CountElement(const QByteArray& name) const {
    return static_cast<int>(std::count_if(lines.cbegin(), lines.cend(),
                                          [&](const QByteArray& line) { return ElementName(line) == name; }));
}

int TSDList::CountNumbered(const QByteArray& name) const {
    return static_cast<int>(std::count_if(lines.cbegin(), lines.cend(), [&](const QByteArray& line) {
        const QByteArray element = ElementName(line);
        // At least one digit, and nothing but digits, must follow the name: "NM" counts NM1 and
        // NM12 but not a plain NM.
        return element.size() > name.size() && element.startsWith(name) &&
               std::all_of(element.cbegin() + name.size(), element.cend(),
                           [](char c) { return c >= '0' && c <= '9'; });
    }));
}

bool TSDList::IsComplete() const {
    if (RetrievedCount > 0) return true;
    return CountNumbered("NM") > 0 && CountElement("SD") > 0 && CountElement("CT") > 0 &&
           CountElement("TK") > 0;
}

// Like IsComplete with a GN element in place of the numbered names, but it also sets IsGroup when
// all four elements are there. A retrieved booking passes without them and then leaves IsGroup as
// it was.
bool TSDList::IsGroupComplete() {
    if (CountElement("GN") > 0 && CountElement("SD") > 0 && CountElement("CT") > 0 &&
        CountElement("TK") > 0) {
        IsGroup = true;
        return true;
    }
    return RetrievedCount > 0;
}

QByteArray TSDList::GetDisplayText() const {
    QByteArray text;
    if (lines.isEmpty()) text = kHighlightOn + QByteArray("NO PNR") + kHighlightOff;

    if (RetrievedCount < 1) {
        const int names = CountNumbered("NM");
        // Reads the names from the front of the list, which works because NM has the lowest code
        // after the retrieved lines. Two names "A" and "B" give " 1.A  2.B " on one line, and the
        // first element below gets number 3.
        for (int i = 1; i <= names; ++i) text += Number2(i) + "." + ElementText(lines[i - 1]) + " ";
        text += kLineEnd;
        for (int i = names + 1; i <= Count(); ++i)
            text += Number2(i) + "." + ElementText(lines[i - 1]) + kLineEnd;
        return text;
    }

    if (!Header.isEmpty()) text += Header + kLineEnd;
    // Deleting lines does not lower RetrievedCount, so the list may hold fewer lines than it says.
    const int retrieved = std::min(RetrievedCount, Count());
    for (int i = 0; i < retrieved; ++i) {
        // The display number comes from the name, "12" from "RT12", and the same digits are the
        // key of the mark.
        const QByteArray number = ElementName(lines[i]).mid(2);
        const int n = number.toInt();
        QByteArray element = ElementText(lines[i]);
        const QByteArray mark = Marks.GetValue(number);
        if (StartsWithText(mark, "XE"))
            element = Highlighted(element, " [DELETE]");
        else if (!mark.isEmpty())
            element = Highlighted(element, " [REPLACE]");

        if (n >= 1 && n < PassengerCount)
            text += Number2(n) + "." + element + " ";  // names share a line
        else if (n == PassengerCount)
            text += Number2(n) + "." + element + " " + PnrCode + kLineEnd;
        else
            text += Number2(n) + "." + element + kLineEnd;
    }
    // Lines behind the retrieved ones are the additions; they are numbered by position, as they
    // have no number from the display.
    for (int i = retrieved + 1; i <= Count(); ++i)
        text += Number2(i) + "." + Highlighted(ElementText(lines[i - 1]), " [ADD]") + kLineEnd;
    return text;
}

// Turns a segment text into a sell command: "XY1301 Y 05MAY26 AAABBB DK2 0800 1110" gives
// "SS:XY1301/Y/05MAY26/AAABBB/NN2". With "detailed" and a first time present, the times and later
// fields follow; an absent field leaves just its blank. A text that does not match gives an empty
// command, which the callers leave out.
QByteArray TSDList::SegmentToSell(const QByteArray& segment, bool detailed) {
    static const TRegex kSegment(
        "\\s*(\\w{2}\\w{2,5})\\s*([\\w\\$\\#\\&\\*\\~\\%]{1})\\s*(\\d{2})(\\w{3})(\\d{2,4})?\\s*(\\w{3})(\\w{"
        "3})"
        "\\s*(\\w{2})(\\d+)[\\s\\/]*(\\d{4})?(\\+\\d+)?\\s*(\\d{4})?(\\+\\d+)?\\s*(\\w{3})?\\s*(\\d+)?"
        "\\s*(T\\d+|--)?\\s*(T\\d+|--)?\\s*(\\w{2}\\w{2,5})?\\s*(\\w\\d)?");
    TRegexMatch m;
    if (!kSegment.Match(segment, m)) return {};
    // A waitlisted segment is requested again as waitlist.
    const QByteArray action = SameText(m.Group(8), "DW") ? "LL" : "NN";
    QByteArray command = "SS:" + m.Group(1) + "/" + m.Group(2) + "/" + m.Group(3) + m.Group(4) + m.Group(5) +
                         "/" + m.Group(6) + m.Group(7) + "/" + action + m.Group(9);
    if (detailed && !m.Group(10).isEmpty()) {
        command += "/ " + m.Group(10) + m.Group(11) + " " + m.Group(12) + m.Group(13);
        command +=
            " " + m.Group(14) + " " + m.Group(15) + " " + m.Group(16) + " " + m.Group(17) + " " + m.Group(18);
        if (!m.Group(19).isEmpty()) command += " " + m.Group(19);
    }
    return command;
}

QByteArray TSDList::ElementCommand(const QByteArray& name, const QByteArray& text, bool detailed,
                                   QByteArray& names) {
    static const TRegex kName("NM(\\d+)");
    static const TRegex kNumberedText("OSI(\\d+)|XN(\\d+)|SSR\\s+FOID(\\d+)");
    // Elements whose text is already the whole command the agent typed.
    static const QList<QByteArray> kWholeCommands = {"SA", "SN",  "SP",  "XEP",  "RMK", "FC",
                                                     "FN", "FP",  "EI",  "ADDR", "BZ",  "XE",
                                                     "ID", "CID", "VIP", "XEG",  "TC"};
    if (SameText(name, "SD")) return SegmentToSell(text, detailed);
    if (kName.Test(name)) {
        // Names are collected instead of returned, so that one NM command can carry them all: "A"
        // and "B" become "1A 1B ". The empty result tells the caller that there is no command of
        // its own.
        names += "1" + text + " ";
        return {};
    }
    if (kNumberedText.Test(name)) return text;
    if (std::any_of(kWholeCommands.cbegin(), kWholeCommands.cend(),
                    [&](const QByteArray& command) { return SameText(name, command); }))
        return text;
    // The ticketing text lacks the command word: "TL/1200" becomes "TKTL/1200".
    if (name == "TKT") return "TK" + text;
    return name + ":" + text;
}

void TSDList::AppendElementCommands(int from, const QByteArray& separator, bool detailed,
                                    QByteArray& commands, QByteArray& names) const {
    for (int i = from; i < Count(); ++i) {
        const QByteArray command =
            ElementCommand(ElementName(lines[i]), ElementText(lines[i]), detailed, names);
        if (!command.isEmpty()) commands += command + separator;
    }
}

QByteArray TSDList::BuildCommandText(const QByteArray& name, const QByteArray& separator,
                                     bool detailed) const {
    // The lines of a retrieved booking are already on the server, so there is nothing to build.
    if (RetrievedCount > 0) return {};
    QByteArray commands;
    QByteArray names;
    for (const auto& line : lines) {
        if (ElementName(line) != name) continue;
        const QByteArray command = ElementCommand(name, ElementText(line), detailed, names);
        if (!command.isEmpty()) commands += command + separator;
    }
    return commands;
}

const QByteArray& TSDList::PageSpanError() {
    // Converted once, on the first call. It says that only a single page, or the first page and
    // one later page, can be handled.
    static const QByteArray text = Utf8ToGbk("只能处理单独某一页或者第一页和其后的某一页（共两页）。");
    return text;
}

// Builds everything to send: all elements of a new booking, or the marks and additions of a
// retrieved one. On false only "error" is set and "text" keeps its old value.
bool TSDList::BuildRelayText(const QByteArray& separator, bool detailed, QByteArray& text,
                             QByteArray& error) const {
    QByteArray commands;
    QByteArray names;
    if (RetrievedCount <= 0) {
        AppendElementCommands(0, separator, detailed, commands, names);
        text = names.isEmpty() ? commands : "NM:" + names + separator + commands;
        return true;
    }

    const int retrieved = std::min(RetrievedCount, Count());
    // A "+" at the end of a line closes the first page of a display that has more pages.
    int firstPageEnd = 0;
    for (int i = 0; i < retrieved && firstPageEnd == 0; ++i) {
        if (lines[i].endsWith('+')) firstPageEnd = i + 1;
    }
    // The changes go out from the bottom up; once a page end ("-") has been passed, every change above it
    // needs a page back, and the whole block one page forward per such line.
    QByteArray marks;
    QByteArray pages;
    QByteArray back;
    for (int number = retrieved; number >= 1; --number) {
        const QByteArray mark = Marks.GetValue(QByteArray::number(number));
        if (!mark.isEmpty()) {
            if (!back.isEmpty() && number > firstPageEnd) {
                error = PageSpanError();
                return false;
            }
            marks += back + mark + kLineEnd;
        }
        // Tested after the line's own mark, so a mark on the "-" line still belongs to the page
        // below the break. Breaks under which nothing is marked add no page step.
        if (lines[number - 1].endsWith('-') && !marks.isEmpty()) {
            pages += "PN" + kLineEnd;
            back = "PB" + kLineEnd;
        }
    }
    if (!marks.isEmpty()) commands = pages + marks;
    // Starts behind the retrieved lines, so only added elements are sent.
    AppendElementCommands(retrieved, separator, detailed, commands, names);
    text = names.isEmpty() ? commands : "NM:" + names + kLineEnd + commands;
    return true;
}

void TSDList::TakeSegments() {
    PassengerCount = static_cast<int>(NameList.size());
    // Segments are added and not replaced, so a second call without Clear doubles them; the same
    // holds for the contacts in TakeAll.
    for (const auto& segment : SegmentList) AddElement("SD", segment);
}

void TSDList::TakeSegmentsAndNames() {
    TakeSegments();
    for (qsizetype i = 0; i < NameList.size(); ++i) SetElement("NM" + QByteArray::number(i + 1), NameList[i]);
}

void TSDList::TakeAll() {
    static const TRegex kFoid("(?i)^SSR:?\\s*FOID\\s+(\\w{2})\\s+(.*)/P(\\d+)");
    TakeSegmentsAndNames();
    for (const auto& contact : ContactList) AddElement("CT", contact);
    TRegexMatch m;
    for (const auto& foid : FoidList) {
        // The passenger number behind "/P" becomes part of the name: "/P2" gives "SSR FOID2" with
        // the code 16002. A later entry for the same passenger replaces the earlier one, and an
        // entry without a number is left out.
        if (kFoid.Match(foid, m)) SetElement("SSR FOID" + m.Group(3), foid);
    }
    if (!Ticketing.isEmpty()) SetElement("TKT", Ticketing);
}

// The number must be plain decimal digits without leading zeros, the form in which BuildRelayText
// looks the marks up.
void TSDList::SetMark(const QByteArray& lineNumber, const QByteArray& command) {
    Marks.Add(lineNumber, command);
}

// Lines count from 1, and a number outside the list is ignored. Code and name stay; only the text
// behind the first colon changes, and the list is not sorted again here.
void TSDList::SetLineText(int lineNumber, const QByteArray& text) {
    if (lineNumber < 1 || lineNumber > Count()) return;
    QByteArray& line = lines[lineNumber - 1];
    const qsizetype colon = line.indexOf(':');
    line = (colon < 0 ? line : line.left(colon)) + ":" + text;
    sorted = false;
}
