#include "AvParser.h"

#include "Regex.h"
#include "TextUtil.h"

namespace {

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

// Flight line of the one-line layout (55 groups).
const TRegex& FlightPattern() {
    static const TRegex pattern(
        // 1 line number, 2 airline, 3 flight number, 4 flight mark
        R"re((?i)(\d*)[\+-]?\s++\*?(\w{2})(\w{2,5})(?>\s*\x1c?(.{1,2}[#\*!]?)?\x1d?\s*)re"
        // 5-14 ten class/seat pairs
        R"re((\w{2})?\s+(\w{2})?\s+(\w{2})?\s+(\w{2})?\s+(\w{2})?\s+)re"
        R"re((\w{2})?\s+(\w{2})?\s+(\w{2})?\s+(\w{2})?\s+(\w{2})?\s+))re"
        // 15, 16 cities; 17-20 times and day offsets; 21 aircraft; 22 stops; 23 service; 24 meal;
        // 25 e-ticket; 26, 27 percentages
        R"re((\w{3})?(\w{3})\s+(\d{4})(\+\d)?\s+(\d{4})(\+\d)?\s+)re"
        R"re((\w{3})\s+(\w)([\s\^\'])([\w\s])\s+(\w\s)?)re"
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

// A piece every flight line of either layout holds: a city, the two times, the aircraft and the stop count.
// Lines without it cannot match a flight pattern, so they are passed over before the long pattern. The long
// patterns keep their runs of optional pairs atomic, so a line that fails is given up without trying every
// way of sharing its blanks among the pairs.
const TRegex& TimesPattern() {
    static const TRegex pattern(R"re(\w{3}\s++\d{4}(\+\d)?\s++\d{4}(\+\d)?\s++\w{3}\s++\w)re");
    return pattern;
}

// No display line is longer; a longer line is no flight or sub-class line, and is not searched.
constexpr qsizetype kMaxDisplayLine = 320;

void SetPair(TAVRESULT_ITEM& item, int slot, const QByteArray& group) {
    const QByteArray pair = group.trimmed();
    item.ClassCodes[slot] = pair.left(1);
    item.SeatMarks[slot] = pair.mid(1, 1);
}

TAVRESULT_ITEM NewItem(int slotCount) {
    TAVRESULT_ITEM item;
    for (QList<QByteArray>* array :
         {&item.SeatMarks, &item.ClassCodes, &item.SubClasses, &item.SubClassStates})
        array->resize(slotCount);
    return item;
}

int NumberOr0(const QByteArray& text) {
    int value = 0;
    return ParseInteger(text, value) ? value : 0;
}

bool IsLetter(const QByteArray& text, char letter) {
    return text.size() == 1 && (text[0] | 0x20) == (letter | 0x20);
}

void FillFlight1(const TRegexMatch& m, TAVRESULT_ITEM& item) {
    item.Flight = m.Group(2) + m.Group(3);
    item.FlightMark = m.Group(4);
    for (int g = 5; g <= 14; ++g) SetPair(item, g - 5, m.Group(g));
    item.FromCity = m.Group(15);
    item.ToCity = m.Group(16);
    item.DepartureTime = m.Group(17);
    item.DepartureDayOffset = m.Group(18);
    item.ArrivalTime = m.Group(19);
    item.ArrivalDayOffset = m.Group(20);
    item.Aircraft = m.Group(21);
    item.Stops = NumberOr0(m.Group(22));
    item.ServiceMark = m.Group(23);
    item.MealM = IsLetter(m.Group(24), 'M');
    item.ETicket = IsLetter(m.Group(25).left(1), 'E');
    item.OperatingFlight = m.Group(28);
    for (int g = 31; g <= 51; ++g)
        if (!m.Group(g).isEmpty()) SetPair(item, 10 + g - 31, m.Group(g));
    item.DepartureTerminal = m.Group(53);
    item.ArrivalTerminal = m.Group(54);
}

void FillFlight2(const TRegexMatch& m, TAVRESULT_ITEM& item) {
    item.Flight = m.Group(2) + m.Group(3);
    item.FromCity = m.Group(4);
    item.ToCity = m.Group(5);
    item.DepartureTime = m.Group(6);
    item.DepartureDayOffset = m.Group(7);
    item.ArrivalTime = m.Group(8);
    item.ArrivalDayOffset = m.Group(9);
    item.Aircraft = m.Group(10);
    item.Stops = NumberOr0(m.Group(11));
    item.ServiceMark = m.Group(12);
    item.MealM = IsLetter(m.Group(13), 'M');
    item.ETicket = IsLetter(m.Group(14), 'E');
    item.FlightMark = m.Group(15);
    for (int g = 16; g <= 21; ++g) SetPair(item, g - 16, m.Group(g));
    item.OperatingFlight = m.Group(23);
    for (int g = 24; g <= 43; ++g)
        if (!m.Group(g).isEmpty()) SetPair(item, 5 + g - 24, m.Group(g));
}

void ApplySubClasses(const QByteArray& entries, TAVRESULT_ITEM& item) {
    for (const TRegexMatch& m : SubClassEntryPattern().MatchAll(entries)) {
        const QByteArray entry = m.Group(1).trimmed();
        if (entry.isEmpty() || entry[0] < 'A' || entry[0] > 'Z') continue;
        const int slot = entry[0] - 'A';
        item.SubClasses[slot] = entry.left(2);
        item.SubClassStates[slot] = entry.right(1);
    }
}

using TFillFlight = void (*)(const TRegexMatch&, TAVRESULT_ITEM&);

bool ParseLines(const QList<QByteArray>& lines, const TRegex& flightPattern, TFillFlight fillFlight,
                int slotCount, std::unique_ptr<TAVRESULT>& result) {
    TRegexMatch header;
    if (lines.isEmpty() || lines[0].size() > kMaxDisplayLine || !HeaderPattern().Match(lines[0], header))
        return false;

    auto av = std::make_unique<TAVRESULT>();
    av->DateText = header.Group(1) + header.Group(2) + header.Group(3);
    av->Date = TIBEQDateTime::ParseDate(av->DateText, QByteArray());
    av->FromCity = header.Group(5);
    av->ToCity = header.Group(6);

    int lastNo = 1;
    QByteArray lastTo;
    TRegexMatch m;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].size() > kMaxDisplayLine) continue;
        if (TimesPattern().Test(lines[i]) && flightPattern.Match(lines[i], m)) {
            TAVRESULT_ITEM item = NewItem(slotCount);
            fillFlight(m, item);
            if (item.FromCity.isEmpty()) item.FromCity = lastTo;
            int lineNo = 0;
            if (ParseInteger(m.Group(1), lineNo)) {
                item.LineNo = lastNo = lineNo;
                lastTo = item.ToCity;
            } else {
                item.LineNo = lastNo;
            }
            item.DepartureDate = av->Date + (item.DepartureDayOffset == "+1" ? 1 : 0);
            item.ArrivalDate = av->Date + (item.ArrivalDayOffset == "+1" ? 1 : 0);
            av->Items.append(std::move(item));
        } else if (!av->Items.isEmpty() && SubClassLinePattern().Match(lines[i], m)) {
            ApplySubClasses(m.Group(1), av->Items.last());
        }
    }
    result = std::move(av);
    return true;
}

}  // namespace

bool TAvParser::ParseAV(const QByteArray& text, bool cutByWidth, std::unique_ptr<TAVRESULT>& result) {
    const QByteArray joined = QByteArray(text).replace("\r>", ">");
    QList<QByteArray> lines;
    if (cutByWidth) {
        for (const TRegexMatch& m : WidthLinePattern().MatchAll(joined)) lines.append(m.Group(1));
    } else {
        lines = SplitString(joined, "\r");
    }
    return ParseLines(lines, FlightPattern(), FillFlight1, kSlots, result);
}

bool TAvParser::ParseAV2(const QByteArray& text, std::unique_ptr<TAVRESULT>& result) {
    const QByteArray joined = QByteArray(text).replace("\r>", ">");
    QList<QByteArray> lines;
    for (const TRegexMatch& m : TwoLinePattern().MatchAll(joined)) lines.append(m.Group(1));
    return ParseLines(lines, FlightPattern2(), FillFlight2, kSlots2, result);
}
