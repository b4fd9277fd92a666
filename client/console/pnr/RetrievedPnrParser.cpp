#include "RetrievedPnrParser.h"

#include "Regex.h"
#include "SDList.h"

namespace {

const QByteArray kCrLf = "\r\n";

const TRegex& NumberedElement() {
    static const TRegex regex("(?i)^\\s*(\\d+)\\.(.*)\\s*");
    return regex;
}

// Trims the blanks and control bytes around a display text.
QByteArray Trim(const QByteArray& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
    return text.mid(begin, end - begin);
}

// The decimal number one above the given digits, of any length (element numbers come from the display).
QByteArray NextNumber(const QByteArray& digits) {
    QByteArray result = digits;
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
    QByteArray Body;
};

enum class TFormResult { Other, Read, Unreadable };

// The forms of a display are read by hand, each in one pass: patterns with open-ended runs on both sides of
// the record locator take time that grows with the square of the display, and a display of some thousand
// lines would run into the match limit. Blanks, word bytes and case follow the patterns the forms came from.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsWordByte(char c) {
    return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

qsizetype SkipBlanks(const QByteArray& text, qsizetype at) {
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

// Every run of blanks followed by the code and a locator tail, in order.
QList<TLocator> FindLocators(const QByteArray& text, const QByteArray& code) {
    QList<TLocator> found;
    qsizetype at = 0;
    while (at < text.size()) {
        if (!IsBlank(text[at])) {
            ++at;
            continue;
        }
        TLocator locator;
        if (ReadLocator(text, at, code, locator)) found.append(locator);
        at = SkipBlanks(text, at);
    }
    return found;
}

// The last CR whose line, after blanks, starts at a position that fits; -1 when there is none. lineStart
// is set to that position.
template <typename Fits>
qsizetype LastLineBreak(const QByteArray& text, Fits fits, qsizetype& lineStart) {
    qsizetype nextNonBlank = text.size();
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (!IsBlank(text[i])) {
            nextNonBlank = i;
        } else if (text[i] == '\r' && nextNonBlank < text.size() && fits(nextNonBlank)) {
            lineStart = nextNonBlank;
            return i;
        }
    }
    return -1;
}

// Group form: "0.<size><name> NM<n> <code>" in front of the names: the last such "NM" of the display,
// behind the last line that starts with "0." and a digit. Unreadable when the names cannot be told apart
// from the elements.
TFormResult ReadGroupForm(TSDList& list, const QByteArray& text, const QByteArray& code,
                          TDisplayParts& parts) {
    qsizetype nm = -1;
    QByteArray count;
    TLocator locator;
    for (qsizetype at = text.size() - 2; at >= 0; --at) {
        if (!SameTextAt(text, at, "NM")) continue;
        qsizetype digitsEnd = at + 2;
        while (digitsEnd < text.size() && IsDigit(text[digitsEnd])) ++digitsEnd;
        if (digitsEnd > at + 2 && ReadLocator(text, digitsEnd, code, locator)) {
            nm = at;
            count = text.mid(at + 2, digitsEnd - at - 2);
            break;
        }
    }
    if (nm < 0) return TFormResult::Other;
    qsizetype groupLine = -1;
    const auto startsGroupLine = [&](qsizetype at) {
        return at + 2 < nm && text[at] == '0' && text[at + 1] == '.' && IsDigit(text[at + 2]);
    };
    if (LastLineBreak(text, startsGroupLine, groupLine) < 0) return TFormResult::Other;

    list.IsGroup = true;
    list.Header = text.left(locator.HighlightEnd);
    list.PnrCode = text.mid(locator.Code, code.size());
    const QByteArray rest = text.mid(locator.Elements);
    if (count == "0") {
        parts.Body = kCrLf + rest;
        return TFormResult::Read;
    }
    if (count == "1") {
        // From the first "1." to the line end behind it.
        const qsizetype first = rest.indexOf("1.");
        const qsizetype lineEnd = first < 0 ? -1 : rest.indexOf('\r', first + 2);
        if (lineEnd < 0) return TFormResult::Unreadable;
        parts.Names = rest.mid(first, lineEnd - first);
        parts.Body = kCrLf + rest.mid(lineEnd + 1);
        return TFormResult::Read;
    }
    // From the leading "1" over the first "<n>." up to the first "<n + 1>." behind it.
    if (!rest.startsWith('1')) return TFormResult::Unreadable;
    const qsizetype last = rest.indexOf(count + ".", 1);
    const qsizetype next = last < 0 ? -1 : rest.indexOf(NextNumber(count) + ".", last + count.size() + 1);
    if (next < 0) return TFormResult::Unreadable;
    parts.Names = rest.left(next);
    parts.Body = kCrLf + rest.mid(next);
    return TFormResult::Read;
}

// Single form: the names start on the last line that begins with "1" in front of a record locator, and run
// up to the first locator behind that.
bool ReadSingleForm(TSDList& list, const QByteArray& text, const QByteArray& code, TDisplayParts& parts) {
    const QList<TLocator> locators = FindLocators(text, code);
    if (locators.isEmpty()) return false;
    const qsizetype lastLocator = locators.last().BlanksStart;
    qsizetype names = -1;
    const auto startsNames = [&](qsizetype at) { return at < lastLocator && text[at] == '1'; };
    const qsizetype lineBreak = LastLineBreak(text, startsNames, names);
    if (lineBreak < 0) return false;
    const TLocator* locator = &locators.last();
    for (const TLocator& candidate : locators) {
        if (candidate.BlanksStart > names) {
            locator = &candidate;
            break;
        }
    }
    list.Header = Trim(text.left(lineBreak));
    list.PnrCode = text.mid(locator->Code, code.size());
    parts.Names = text.mid(names, locator->BlanksStart - names);
    parts.Body = kCrLf + text.mid(locator->Elements);
    return true;
}

void AddNames(TSDList& list, const QByteArray& names) {
    list.PassengerCount = 0;
    if (names.isEmpty()) return;
    QList<QByteArray> pieces;
    RegexSplit("(?i)(^|\\s)\\d+\\.?", names, pieces);
    list.PassengerCount = static_cast<int>(pieces.size()) - 1;
    for (qsizetype k = 1; k < pieces.size(); ++k) {
        const QByteArray name = Trim(pieces[k]);
        list.AddElement("RT" + QByteArray::number(k), name);
        list.NameList.append(name);
    }
}

// Files an element of the display under segments, contacts, identity numbers or ticketing.
void ClassifyElement(TSDList& list, const QByteArray& element) {
    static const TRegex kSegment(
        "(?i)^\\s*(\\*)?(\\w{2})(\\w{2,5})\\s*(\\w{1})(\\d+)?\\s*(\\w{2})(\\d{2})(\\w{3})(\\d{2})?\\s*(\\w{3}"
        ")(\\w{3})"
        "\\s*\\x1C?(\\w{2})(\\d+?)\\x1D?\\s*(\\d{4})(\\+\\d+)?\\s*(\\d{4})(\\+(\\d+))?\\s*(\\w{0,1})\\s*([T-]"
        "[\\d-])?"
        "\\s*([T-][\\d-])?\\s*(OP-(\\w{2})(\\w{2,5}))?");
    static const TRegex kContact("(?i)^\\s*[\\d-]{3,}");
    static const TRegex kFoid(
        "(?i)SSR\\s+FOID\\s+(\\w{2})\\s+(\\w{2})(\\d{1})\\s+(\\w{2})(\\w+)\\/(P(\\d+))?");
    static const TRegex kTimeLimit("(?i)^\\s*TL\\/");
    static const TRegex kTicketed("(?i)^\\s*T\\s*$");

    TRegexMatch m;
    if (kSegment.Match(element, m)) {
        // Written as an SD element text, so the segment can be sold again in a new booking.
        list.SegmentList.append(m.Group(2) + m.Group(3) + " " + m.Group(4) + " " + m.Group(7) + m.Group(8) +
                                " " + m.Group(10) + m.Group(11) + " DK" +
                                QByteArray::number(list.PassengerCount) + " " + m.Group(14) + m.Group(15) +
                                " " + m.Group(16) + m.Group(17));
    } else if (kContact.Test(element)) {
        list.ContactList.append(element);
    } else if (kFoid.Match(element, m)) {
        list.FoidList.append("SSR FOID " + m.Group(1) + " " + m.Group(2) + "/NI" + m.Group(5) + "/P" +
                             m.Group(7));
    } else if (kTimeLimit.Test(element) || kTicketed.Test(element)) {
        list.Ticketing = element;
    }
}

// Where a line of 79 or 80 bytes and a blank or "-" ends and the next element (blanks, its number and a
// dot) begins; 0 when the piece does not continue with that element there.
qsizetype SharedLineCut(const QByteArray& piece, const QByteArray& nextNumber) {
    for (const qsizetype width : {80, 79}) {
        if (width >= piece.size() || !(IsBlank(piece[width]) || piece[width] == '-')) continue;
        const qsizetype number = SkipBlanks(piece, width + 1);
        if (piece.mid(number, nextNumber.size() + 1) == nextNumber + ".") return width + 1;
    }
    return 0;
}

}  // namespace

QList<QByteArray> SplitPnrElementLines(const QByteArray& text) {
    QList<QByteArray> pieces;
    RegexSplit("(?i)[\\r\\n]+", text, pieces);
    QList<QByteArray> entries;
    TRegexMatch numbered;
    // The first piece is what stands in front of the first line break.
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        QByteArray piece = pieces[i];
        // A display that ends with a line break leaves an empty last piece; as a continuation it would
        // only hang a stray CR on the last element.
        if (piece.isEmpty()) continue;
        if (!NumberedElement().Match(piece, numbered)) {
            if (!entries.isEmpty()) entries.last() += '\r' + piece;
            continue;
        }
        // An element that fills the 80-column line up to its end may share the line with the next element.
        // Anchored at the line start: a cut further in would drop the bytes in front of it.
        qsizetype cut = SharedLineCut(piece, NextNumber(numbered.Group(1)));
        while (cut > 0) {
            entries.append(piece.left(cut));
            piece = piece.mid(cut);
            if (!NumberedElement().Match(piece, numbered)) break;
            cut = SharedLineCut(piece, NextNumber(numbered.Group(1)));
        }
        entries.append(piece);
    }
    return entries;
}

bool ParseRetrievedPnr(TSDList& list, const QByteArray& pnrCode, const QByteArray& reply) {
    // The code comes from the agent's command, trimmed; it is matched as plain text without case.
    const QByteArray code = Trim(pnrCode);
    const QByteArray text = kCrLf + reply;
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
    AddNames(list, parts.Names);

    const QList<QByteArray> entries = SplitPnrElementLines(parts.Body);
    TRegexMatch m;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QByteArray element = NumberedElement().Match(entries[i], m) ? m.Group(2) : entries[i];
        list.AddElement("RT" + QByteArray::number(list.PassengerCount + i + 1), element);
        ClassifyElement(list, element);
    }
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
