#include "console/pnr/RetrievedPnrParser.h"

#include "console/base/Regex.h"
#include "console/pnr/FlightLineByHand.h"
#include "console/pnr/SDList.h"

#include <algorithm>
#include <cstring>

namespace {

const QByteArray kCrLf = "\r\n";

// Trims the blanks and control bytes around a display text.
QByteArray Trim(const QByteArray& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
    return text.mid(begin, end - begin);
}

// The decimal number one above the given digits, of any length (element numbers come from the display).
QByteArray NextNumber(QByteArrayView digits) {
    QByteArray result = digits.toByteArray();
    qsizetype i = result.size() - 1;
    for (; i >= 0 && result[i] == '9'; --i) result[i] = '0';
    if (i >= 0)
        ++result[i];
    else
        result.prepend('1');
    qsizetype first = 0;
    while (first + 1 < result.size() && result[first] == '0') ++first;
    return result.mid(first);
}

struct TDisplayParts {
    QByteArray Names;
    qsizetype Body = -1;  // where the elements start in the text
};

enum class TFormResult { Other, Read, Unreadable };

// The forms of a display are read by hand, each in one pass: patterns with open-ended runs on both sides of
// the record locator take time that grows with the square of the display, and a display of some thousand
// lines would run into the match limit. Blanks, word bytes and case follow the patterns the forms came from.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

using PatternChar::IsDigit;

bool IsWordByte(char c) {
    return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

qsizetype SkipBlanks(QByteArrayView text, qsizetype at) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    return at;
}

// The word at the position, ASCII letters without case.
bool SameTextAt(const QByteArray& text, qsizetype at, const QByteArray& word) {
    if (at < 0 || at + word.size() > text.size()) return false;
    for (qsizetype i = 0; i < word.size(); ++i)
        if (AsciiLower(text[at + i]) != AsciiLower(word[i])) return false;
    return true;
}

// Finds the next of two bytes from front to back with memchr, remembering where each was seen, so that no
// byte is looked at twice however often the two alternate.
class TForwardFinder {
public:
    TForwardFinder(QByteArrayView text, char a, char b) : text(text), a(a), b(b) {}

    // The first position from 'from' on that holds either byte; the text's size when none does. 'from'
    // never goes back between calls.
    qsizetype Next(qsizetype from) {
        if (nextA < from) nextA = Find(a, from);
        if (nextB < from) nextB = Find(b, from);
        return std::min(nextA, nextB);
    }

private:
    qsizetype Find(char c, qsizetype from) const {
        if (from >= text.size()) return text.size();
        const void* found = std::memchr(text.data() + from, c, static_cast<std::size_t>(text.size() - from));
        return found ? static_cast<const char*>(found) - text.data() : text.size();
    }

    QByteArrayView text;
    char a;
    char b;
    qsizetype nextA = -1;
    qsizetype nextB = -1;
};

// The same from back to front (memrchr).
class TBackwardFinder {
public:
    TBackwardFinder(QByteArrayView text, char a, char b)
        : text(text), a(a), b(b), lastA(text.size()), lastB(text.size()) {}

    // The last position before 'end' that holds either byte; -1 when none does. 'end' never goes up
    // between calls.
    qsizetype Previous(qsizetype end) {
        if (lastA >= end) lastA = Find(a, end);
        if (lastB >= end) lastB = Find(b, end);
        return std::max(lastA, lastB);
    }

private:
    qsizetype Find(char c, qsizetype end) const {
        if (end <= 0) return -1;
        const void* found = memrchr(text.data(), c, static_cast<std::size_t>(end));
        return found ? static_cast<const char*>(found) - text.data() : -1;
    }

    QByteArrayView text;
    char a;
    char b;
    qsizetype lastA;
    qsizetype lastB;
};

char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// One place where the record locator stands: the blanks in front of it, the locator, and what follows it
// up to the first element number (an airline suffix "/CA", blanks, the highlight end ESC "b", blanks).
struct TLocator {
    qsizetype BlanksStart = -1;
    qsizetype Code = -1;
    qsizetype HighlightEnd = -1;  // behind the suffix, the blanks and the highlight end
    qsizetype Elements = -1;      // the first digit of the elements
};

bool ReadLocatorTail(const QByteArray& text, qsizetype at, TLocator& locator) {
    if (at + 2 < text.size() && text[at] == '/' && IsWordByte(text[at + 1]) && IsWordByte(text[at + 2]))
        at += 3;
    at = SkipBlanks(text, at);
    if (at + 1 < text.size() && text[at] == '\x1B' && AsciiLower(text[at + 1]) == 'b') at += 2;
    locator.HighlightEnd = at;
    at = SkipBlanks(text, at);
    if (at >= text.size() || !IsDigit(text[at])) return false;
    locator.Elements = at;
    return true;
}

// Blanks from "at" on, then the code and a locator tail.
bool ReadLocator(const QByteArray& text, qsizetype at, const QByteArray& code, TLocator& locator) {
    if (at >= text.size() || !IsBlank(text[at])) return false;
    locator.BlanksStart = at;
    locator.Code = SkipBlanks(text, at);
    return SameTextAt(text, locator.Code, code) && ReadLocatorTail(text, locator.Code + code.size(), locator);
}

// A display is read as if it began with a line break (CR LF), as the server's text follows one: positions
// count from the display's first byte, and the line break in front of it stands at -2 and -1.
constexpr qsizetype kLineBreakInFront = -2;

// Every run of blanks followed by the code and a locator tail, in order. The code is looked for by its
// first byte; the blanks in front of it are the run it follows (reaching back into the line break in front
// of the display when they start the display).
QList<TLocator> FindLocators(const QByteArray& text, const QByteArray& code) {
    QList<TLocator> found;
    if (code.isEmpty()) {
        // Every run of blanks is followed by the empty code; the first one starts in front of the display.
        qsizetype runStart = kLineBreakInFront;
        qsizetype at = 0;
        while (true) {
            TLocator locator;
            locator.BlanksStart = runStart;
            locator.Code = SkipBlanks(text, at);
            if (ReadLocatorTail(text, locator.Code, locator)) found.append(locator);
            at = locator.Code;
            while (at < text.size() && !IsBlank(text[at])) ++at;
            if (at >= text.size()) return found;
            runStart = at;
        }
    }
    TForwardFinder first(text, AsciiLower(code[0]), AsciiUpper(code[0]));
    for (qsizetype at = first.Next(0); at < text.size(); at = first.Next(at + 1)) {
        if ((at > 0 && !IsBlank(text[at - 1])) || !SameTextAt(text, at, code)) continue;
        TLocator locator;
        locator.BlanksStart = at - 1;
        while (locator.BlanksStart > 0 && IsBlank(text[locator.BlanksStart - 1])) --locator.BlanksStart;
        if (locator.BlanksStart <= 0) locator.BlanksStart = kLineBreakInFront;
        locator.Code = at;
        if (ReadLocatorTail(text, at + code.size(), locator)) found.append(locator);
    }
    return found;
}

// The last CR whose line, after blanks, starts at a position that fits (the line break in front of the
// display included): its position in lineBreak and that start in lineStart; false when there is none. No
// position from 'limit' on fits, so the search starts there.
template <typename Fits>
bool LastLineBreak(const QByteArray& text, qsizetype limit, Fits fits, qsizetype& lineBreak,
                   qsizetype& lineStart) {
    qsizetype nextNonBlank = limit;
    for (qsizetype i = limit - 1; i >= 0; --i) {
        if (!IsBlank(text[i])) {
            nextNonBlank = i;
        } else if (text[i] == '\r' && nextNonBlank < limit && fits(nextNonBlank)) {
            lineBreak = i;
            lineStart = nextNonBlank;
            return true;
        }
    }
    if (limit > kLineBreakInFront && nextNonBlank < limit && fits(nextNonBlank)) {
        lineBreak = kLineBreakInFront;
        lineStart = nextNonBlank;
        return true;
    }
    return false;
}

// Group form: "0.<size><name> NM<n> <code>" in front of the names: the last such "NM" of the display,
// behind the last line that starts with "0." and a digit. Unreadable when the names cannot be told apart
// from the elements.
TFormResult ReadGroupForm(TSDList& list, const QByteArray& text, const QByteArray& code,
                          TDisplayParts& parts) {
    qsizetype nm = -1;
    QByteArray count;
    TLocator locator;
    // "NM" found by its M, from the back.
    TBackwardFinder m(text, 'm', 'M');
    for (qsizetype at = m.Previous(text.size()) - 1; at >= 0; at = m.Previous(at + 1) - 1) {
        if (AsciiLower(text[at]) != 'n') continue;
        qsizetype digitsEnd = at + 2;
        while (digitsEnd < text.size() && IsDigit(text[digitsEnd])) ++digitsEnd;
        if (digitsEnd > at + 2 && ReadLocator(text, digitsEnd, code, locator)) {
            nm = at;
            count = text.mid(at + 2, digitsEnd - at - 2);
            break;
        }
    }
    if (nm < 0) return TFormResult::Other;
    qsizetype groupBreak = -1;
    qsizetype groupLine = -1;
    const auto startsGroupLine = [&](qsizetype at) {
        return at + 2 < nm && text[at] == '0' && text[at + 1] == '.' && IsDigit(text[at + 2]);
    };
    if (!LastLineBreak(text, nm, startsGroupLine, groupBreak, groupLine)) return TFormResult::Other;

    list.IsGroup = true;
    list.Header = kCrLf + text.left(locator.HighlightEnd);
    list.PnrCode = text.mid(locator.Code, code.size());
    // The names and elements start at the first digit behind the locator.
    const qsizetype rest = locator.Elements;
    if (count == "0") {
        parts.Body = rest;
        return TFormResult::Read;
    }
    if (count == "1") {
        // From the first "1." to the line end behind it.
        const qsizetype first = text.indexOf("1.", rest);
        const qsizetype lineEnd = first < 0 ? -1 : text.indexOf('\r', first + 2);
        if (lineEnd < 0) return TFormResult::Unreadable;
        parts.Names = text.mid(first, lineEnd - first);
        parts.Body = lineEnd + 1;
        return TFormResult::Read;
    }
    // From the leading "1" over the first "<n>." up to the first "<n + 1>." behind it.
    if (text[rest] != '1') return TFormResult::Unreadable;
    const qsizetype last = text.indexOf(count + ".", rest + 1);
    const qsizetype next = last < 0 ? -1 : text.indexOf(NextNumber(count) + ".", last + count.size() + 1);
    if (next < 0) return TFormResult::Unreadable;
    parts.Names = text.mid(rest, next - rest);
    parts.Body = next;
    return TFormResult::Read;
}

// Single form: the names start on the last line that begins with "1" in front of a record locator, and run
// up to the first locator behind that.
bool ReadSingleForm(TSDList& list, const QByteArray& text, const QByteArray& code, TDisplayParts& parts) {
    const QList<TLocator> locators = FindLocators(text, code);
    if (locators.isEmpty()) return false;
    const qsizetype lastLocator = locators.last().BlanksStart;
    qsizetype lineBreak = -1;
    qsizetype names = -1;
    const auto startsNames = [&](qsizetype at) { return at < lastLocator && text[at] == '1'; };
    if (!LastLineBreak(text, lastLocator, startsNames, lineBreak, names)) return false;
    const TLocator* locator = &locators.last();
    for (const TLocator& candidate : locators) {
        if (candidate.BlanksStart > names) {
            locator = &candidate;
            break;
        }
    }
    list.Header = lineBreak < 0 ? QByteArray() : Trim(text.left(lineBreak));
    list.PnrCode = text.mid(locator->Code, code.size());
    parts.Names = text.mid(names, locator->BlanksStart - names);
    parts.Body = locator->Elements;
    return true;
}

// The names of a display, each trimmed.
QList<QByteArray> ReadNames(const QByteArray& names) {
    if (names.isEmpty()) return {};
    QList<QByteArray> pieces;
    RegexSplit("(?i)(^|\\s)\\d+\\.?", names, pieces);
    pieces.removeFirst();
    for (QByteArray& piece : pieces) piece = Trim(piece);
    return pieces;
}

bool IsDigitOrDash(char c) {
    return IsDigit(c) || c == '-';
}

// "(?i)^\s*[\d-]{3,}"
bool StartsLikeContact(QByteArrayView element) {
    qsizetype at = SkipBlanks(element, 0);
    const qsizetype first = at;
    while (at < element.size() && at - first < 3 && IsDigitOrDash(element[at])) ++at;
    return at - first == 3;
}

// "(?i)^\s*TL\/" or "(?i)^\s*T\s*$"
bool IsTicketing(QByteArrayView element) {
    const qsizetype at = SkipBlanks(element, 0);
    if (at >= element.size() || AsciiLower(element[at]) != 't') return false;
    if (at + 2 < element.size() && AsciiLower(element[at + 1]) == 'l' && element[at + 2] == '/') return true;
    return SkipBlanks(element, at + 1) == element.size();
}

// What the segment pattern needs at its start: blanks, an optional "*", then at least four word bytes
// (airline and flight number). Most other elements fail here, before the pattern runs.
bool MayBeSegment(QByteArrayView element) {
    qsizetype at = SkipBlanks(element, 0);
    if (at < element.size() && element[at] == '*') ++at;
    const qsizetype first = at;
    while (at < element.size() && at - first < 4 && IsWordByte(element[at])) ++at;
    return at - first == 4;
}

// What the identity-number pattern needs somewhere: "SSR" in any case.
bool MentionsSsr(QByteArrayView element) {
    for (qsizetype at = 0; at + 2 < element.size(); ++at) {
        if (AsciiLower(element[at]) == 's' && AsciiLower(element[at + 1]) == 's' &&
            AsciiLower(element[at + 2]) == 'r')
            return true;
    }
    return false;
}

// Files the elements of a display under segments, contacts, identity numbers or ticketing. The patterns
// run on the element texts in place, with one match block each; only what is kept is copied.
class TElementClassifier {
public:
    explicit TElementClassifier(TSDList& list) : list(list), segment(SegmentPattern()), foid(FoidPattern()) {}

    void Classify(QByteArrayView element) {
        if (MayBeSegment(element) && segment.Match(element)) {
            // Written as an SD element text, so the segment can be sold again in a new booking.
            const QByteArray passengers = QByteArray::number(list.PassengerCount);
            QByteArray text;
            text.reserve(40 + passengers.size());
            text.append(segment.Group(2)).append(segment.Group(3)).append(' ').append(segment.Group(4));
            text.append(' ').append(segment.Group(7)).append(segment.Group(8));
            text.append(' ').append(segment.Group(10)).append(segment.Group(11));
            text.append(" DK").append(passengers);
            text.append(' ').append(segment.Group(14)).append(segment.Group(15));
            text.append(' ').append(segment.Group(16)).append(segment.Group(17));
            list.SegmentList.append(text);
        } else if (StartsLikeContact(element)) {
            list.ContactList.append(element.toByteArray());
        } else if (MentionsSsr(element) && foid.Match(element)) {
            QByteArray text = "SSR FOID ";
            text.append(foid.Group(1)).append(' ').append(foid.Group(2)).append("/NI").append(foid.Group(5));
            text.append("/P").append(foid.Group(7));
            list.FoidList.append(text);
        } else if (IsTicketing(element)) {
            list.Ticketing = element.toByteArray();
        }
    }

private:
    static const TRegex& SegmentPattern() {
        static const TRegex regex(
            "(?i)^\\s*(\\*)?(\\w{2})(\\w{2,5})\\s*(\\w{1})(\\d+)?\\s*(\\w{2})(\\d{2})(\\w{3})(\\d{2})?\\s*(\\w{"
            "3})(\\w{3})"
            "\\s*\\x1C?(\\w{2})(\\d+?)\\x1D?\\s*(\\d{4})(\\+\\d+)?\\s*(\\d{4})(\\+(\\d+))?\\s*(\\w{0,1})\\s*(["
            "T-][\\d-])?"
            "\\s*([T-][\\d-])?\\s*(OP-(\\w{2})(\\w{2,5}))?");
        return regex;
    }
    static const TRegex& FoidPattern() {
        static const TRegex regex(
            "(?i)SSR\\s+FOID\\s+(\\w{2})\\s+(\\w{2})(\\d{1})\\s+(\\w{2})(\\w+)\\/(P(\\d+))?");
        return regex;
    }

    TSDList& list;
    TRegexMatcher segment;
    TRegexMatcher foid;
};

// "^\s*(\d+)\.(.*)\s*" read by hand: the number's digits and where the element text behind its dot starts.
bool ReadElementNumber(QByteArrayView entry, QByteArrayView& digits, qsizetype& textStart) {
    const qsizetype first = SkipBlanks(entry, 0);
    qsizetype at = first;
    while (at < entry.size() && IsDigit(entry[at])) ++at;
    if (at == first || at >= entry.size() || entry[at] != '.') return false;
    digits = entry.sliced(first, at - first);
    textStart = at + 1;
    return true;
}

// Where a line of 79 or 80 bytes and a blank or "-" ends and the next element (blanks, its number and a
// dot) begins; 0 when the piece does not continue with that element there.
qsizetype SharedLineCut(QByteArrayView piece, QByteArrayView digits) {
    QByteArray next;
    for (const qsizetype width : {80, 79}) {
        if (width >= piece.size() || !(IsBlank(piece[width]) || piece[width] == '-')) continue;
        const qsizetype number = SkipBlanks(piece, width + 1);
        if (next.isEmpty()) next = NextNumber(digits);
        if (piece.sliced(number).startsWith(next) && number + next.size() < piece.size() &&
            piece[number + next.size()] == '.')
            return width + 1;
    }
    return 0;
}

// The element texts of a display: views into the display, and joined copies for the elements that run on
// over several lines.
class TElementLines {
public:
    // Reads every line of the text (runs of CR and LF end a line).
    explicit TElementLines(QByteArrayView text) {
        TForwardFinder lineBreaks(text, '\r', '\n');
        qsizetype at = 0;
        while (at < text.size()) {
            const qsizetype end = lineBreaks.Next(at);
            if (end > at) ReadLine(text.sliced(at, end - at));
            at = end + 1;
        }
    }

    const QList<QByteArrayView>& Entries() const { return entries; }

private:
    void ReadLine(QByteArrayView piece) {
        QByteArrayView digits;
        qsizetype textStart = 0;
        if (!ReadElementNumber(piece, digits, textStart)) {
            Continue(piece);
            return;
        }
        // An element that fills the 80-column line up to its end may share the line with the next element.
        // Anchored at the line start: a cut further in would drop the bytes in front of it.
        qsizetype cut = SharedLineCut(piece, digits);
        while (cut > 0) {
            Append(piece.first(cut));
            piece = piece.sliced(cut);
            if (!ReadElementNumber(piece, digits, textStart)) break;
            cut = SharedLineCut(piece, digits);
        }
        Append(piece);
    }

    void Append(QByteArrayView entry) {
        entries.append(entry);
        lastJoined = false;
    }

    // A line without an element number continues the element before it (none before: dropped).
    void Continue(QByteArrayView piece) {
        if (entries.isEmpty()) return;
        if (!lastJoined) {
            QByteArray text;
            text.reserve(entries.last().size() + 1 + piece.size());
            text.append(entries.last());
            joined.append(std::move(text));
            lastJoined = true;
        }
        joined.last().append('\r').append(piece);
        entries.last() = joined.last();
    }

    QList<QByteArrayView> entries;
    QList<QByteArray> joined;
    bool lastJoined = false;
};

// The element text of an entry: behind its number and dot (an entry without a number is its own text).
QByteArrayView ElementText(QByteArrayView entry) {
    QByteArrayView digits;
    qsizetype textStart = 0;
    return ReadElementNumber(entry, digits, textStart) ? entry.sliced(textStart) : entry;
}

}  // namespace

QList<QByteArray> SplitPnrElementLines(const QByteArray& text) {
    // The first line is what stands in front of the first line break.
    qsizetype lineBreak = 0;
    while (lineBreak < text.size() && text[lineBreak] != '\r' && text[lineBreak] != '\n') ++lineBreak;
    const TElementLines lines(QByteArrayView(text).sliced(lineBreak));
    QList<QByteArray> entries;
    entries.reserve(lines.Entries().size());
    for (const QByteArrayView entry : lines.Entries()) entries.append(entry.toByteArray());
    return entries;
}

bool ParseRetrievedPnr(TSDList& list, const QByteArray& pnrCode, const QByteArray& reply) {
    // The code comes from the agent's command, trimmed; it is matched as plain text without case.
    const QByteArray code = Trim(pnrCode);
    const QByteArray& text = reply;
    list.RetrievedCount = 0;

    TDisplayParts parts;
    const TFormResult group = ReadGroupForm(list, text, code, parts);
    if (group == TFormResult::Unreadable) return false;
    if (group == TFormResult::Other && !ReadSingleForm(list, text, code, parts)) return false;

    list.NameList.clear();
    list.SegmentList.clear();
    list.ContactList.clear();
    list.FoidList.clear();
    list.Ticketing.clear();
    const QList<QByteArray> names = ReadNames(parts.Names);
    const TElementLines lines(QByteArrayView(text).sliced(parts.Body));
    const QList<QByteArrayView>& entries = lines.Entries();
    list.PassengerCount = static_cast<int>(names.size());
    list.NameList = names;

    TElementClassifier classifier(list);
    for (const QByteArrayView entry : entries) classifier.Classify(ElementText(entry));
    const int nameCount = list.PassengerCount;
    list.AddRetrievedLines(1, nameCount + static_cast<int>(entries.size()), [&](int i) {
        return i < nameCount ? QByteArrayView(names[i]) : ElementText(entries[i - nameCount]);
    });
    list.RetrievedCount = list.PassengerCount + static_cast<int>(entries.size());
    return true;
}

// The list's own reading of a display lives here with the parser, so the list itself knows no display.
QList<QByteArray> TSDList::SplitElementLines(const QByteArray& text) {
    return SplitPnrElementLines(text);
}

bool TSDList::ParseRT(const QByteArray& pnrCode, const QByteArray& reply) {
    return ParseRetrievedPnr(*this, pnrCode, reply);
}
