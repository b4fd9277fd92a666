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

// Group form: "0.<size><name> NM<n> <code>" in front of the names. Unreadable when the names cannot be
// told apart from the elements.
TFormResult ReadGroupForm(TSDList& list, const QByteArray& text, const QByteArray& code,
                          TDisplayParts& parts) {
    TRegexMatch m;
    if (!TRegex("(?i)((.*)\\r\\s*0\\.(\\d+)(.*)\\s*NM(\\d+)\\s+(" + code +
                ")(\\/\\w{2})?\\s*(\\x1Bb)?)\\s*(\\d+.*)")
             .Match(text, m))
        return TFormResult::Other;
    list.IsGroup = true;
    list.Header = m.Group(1);
    list.PnrCode = m.Group(6);
    const QByteArray count = m.Group(5);
    const QByteArray rest = m.Group(9);
    if (count == "0") {
        parts.Body = kCrLf + rest;
        return TFormResult::Read;
    }
    const QByteArray pattern = count == "1"
                                   ? QByteArray("(?i)(1\\..*?)\\r(.*)")
                                   : "(?i)(^1\\.?.*?" + count + "\\..*?)(" + NextNumber(count) + "\\..*)";
    if (!TRegex(pattern).Match(rest, m)) return TFormResult::Unreadable;
    parts.Names = m.Group(1);
    parts.Body = kCrLf + m.Group(2);
    return TFormResult::Read;
}

bool ReadSingleForm(TSDList& list, const QByteArray& text, const QByteArray& code, TDisplayParts& parts) {
    TRegexMatch m;
    if (!TRegex("(?i)(.*)\\r\\s*(1\\.?.*?)\\s+(" + code + ")(\\/\\w{2})?\\s*(\\x1Bb)?\\s*(\\d+.*)")
             .Match(text, m))
        return false;
    list.Header = Trim(m.Group(1));
    list.PnrCode = m.Group(3);
    parts.Names = m.Group(2);
    parts.Body = kCrLf + m.Group(6);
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

}  // namespace

QList<QByteArray> SplitPnrElementLines(const QByteArray& text) {
    QList<QByteArray> pieces;
    RegexSplit("(?i)[\\r\\n]+", text, pieces);
    QList<QByteArray> entries;
    TRegexMatch numbered;
    TRegexMatch shared;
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
        while (TRegex("(?i)^(.{79,80}[\\s-])(\\s*" + NextNumber(numbered.Group(1)) + "\\..*)")
                   .Match(piece, shared)) {
            entries.append(shared.Group(1));
            piece = shared.Group(2);
            if (!NumberedElement().Match(piece, numbered)) break;
        }
        entries.append(piece);
    }
    return entries;
}

bool ParseRetrievedPnr(TSDList& list, const QByteArray& pnrCode, const QByteArray& reply) {
    // The code comes from the agent's command: trimmed, and quoted so it is matched as plain text.
    const QByteArray code = RegexQuote(Trim(pnrCode));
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
