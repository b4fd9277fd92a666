#include "console/terminal/LocalPnrCommands.h"

#include "console/base/Gbk.h"
#include "console/base/Log.h"
#include "console/base/Regex.h"
#include "console/base/TextUtil.h"
#include "console/pnr/AvResult.h"
#include "console/pnr/IBEQDateTime.h"
#include "console/pnr/SDList.h"
#include "console/screen/LinkMarkup.h"
#include "console/terminal/CommandTexts.h"

#include <QList>

#include <exception>

namespace {

const char* const kBadCommand = "系统提示：命令输入有误！";
const char* const kBadClass = "系统提示：请输入有效的舱位代码！";
const char* const kNamesIncomplete = "系统提示：姓名组输入不全。";
const char* const kRenameFormat = "系统提示：修改姓名指令格式如下：1/1姓名";
const char* const kRenameByLine = "系统提示：请用1/1等指令修改姓名";

char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
}

// Codes and letters are compared without case; bytes of double-byte characters are left as they are.
bool SameAscii(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    return true;
}

bool StartsWithAscii(const QByteArray& text, const QByteArray& prefix) {
    return SameAscii(text.left(prefix.size()), prefix);
}

// Full-width parentheses typed with an identity number become ASCII ones. The text is walked character by
// character so that a byte pair spanning two characters is never taken for one.
QByteArray AsciiParentheses(const QByteArray& text) {
    static const QByteArray open = Utf8ToGbk("（");
    static const QByteArray close = Utf8ToGbk("）");
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        if (IsGbkLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) {
            const QByteArray pair = text.mid(i, 2);
            out += pair == open ? QByteArray("(") : pair == close ? QByteArray(")") : pair;
            i += 2;
        } else {
            out += text[i++];
        }
    }
    return out;
}

bool Offers(const TAVRESULT_ITEM& item, char classCode) {
    for (const QByteArray& code : item.ClassCodes)
        if (code.size() == 1 && AsciiUpper(code[0]) == AsciiUpper(classCode)) return true;
    return false;
}

int DayOffset(const QByteArray& offset) {
    int days = 0;
    return ParseInteger(offset, days) ? days : 0;
}

// The SD element text of one flight of an availability line booked in the given class.
QByteArray SegmentText(const TAVRESULT& av, const TAVRESULT_ITEM& item, char classCode,
                       const QByteArray& statusAndSeats) {
    const QByteArray subClass =
        classCode >= 'A' && classCode <= 'Z' ? item.SubClasses.value(classCode - 'A') : QByteArray();
    QByteArray date;
    QByteArray departure;
    QByteArray arrival;
    if (!item.DepartureDayOffset.isEmpty()) {
        // The segment is dated on its own departure day; the arrival keeps only the days it lies after that.
        date = TIBEQDateTime::FormatDate(
            "DDMMM", TIBEQDateTime::ParseDateOffset(av.DateText, item.DepartureDayOffset, QByteArray()));
        departure = item.DepartureTime;
        const int arrivalDays = DayOffset(item.ArrivalDayOffset) - DayOffset(item.DepartureDayOffset);
        arrival = item.ArrivalTime + (arrivalDays > 0 ? "+" + QByteArray::number(arrivalDays) : QByteArray());
    } else {
        date = av.DateText;
        departure = item.DepartureTime;
        arrival = item.ArrivalTime + item.ArrivalDayOffset;
    }
    return item.Flight + " " + classCode + "   " + date + "  " + item.FromCity + item.ToCity + " " +
           statusAndSeats + "   " + departure + " " + arrival + " " + item.Aircraft + " " +
           QByteArray::number(item.Stops) + " " + item.DepartureTerminal + " " + item.ArrivalTerminal + " " +
           item.OperatingFlight + " " + subClass;
}

// Passengers written as "1" and the name, each optionally followed by (UM<age>) and (<birth date>).
QList<QByteArray> NamesOf(const QByteArray& text) {
    static const TRegex kName(
        R"re((?i)1\s*(([^\(\)1]+)\s*(\(UM(\d+)\))?\s*(\(((\d{1,2})(\w{3})(\d{2,4}))\))?))re");
    QList<QByteArray> names;
    for (const TRegexMatch& match : kName.MatchAll(text)) names.append(match.Group(1));
    return names;
}

// The last command of a mark; once it is a deletion the line is already marked for it.
bool MarksDeletion(const QByteArray& mark) {
    const qsizetype lastBreak = mark.lastIndexOf(kCrLf);
    return StartsWithAscii(lastBreak < 0 ? mark : mark.mid(lastBreak + kCrLf.size()), "XE");
}

}  // namespace

TLocalPnrCommands::TLocalPnrCommands(TSDList& pnr, const std::unique_ptr<TAVRESULT>& avResult,
                                     const QByteArray& lastCustomerList, TLog* log)
    : pnr(pnr), avResult(avResult), lastCustomerList(lastCustomerList), log(log) {}

template <typename Body>
void TLocalPnrCommands::Guarded(Body&& body) {
    try {
        body();
    } catch (const std::exception& e) {
        if (log) log->WriteLine(Utf8ToGbk("错误:") + e.what());
        Message(Utf8ToGbk("系统提示：") + e.what());
    }
}

void TLocalPnrCommands::ShowThePnr() {
    if (ShowPnr) ShowPnr(pnr.GetDisplayText());
}

void TLocalPnrCommands::Message(const QByteArray& text) {
    if (ShowMessage) ShowMessage(text);
}

bool TLocalPnrCommands::IsRetrieved() const {
    return pnr.RetrievedCount > 0;
}

bool TLocalPnrCommands::PassengerNumber(const QByteArray& text, int& number) const {
    return ParseInteger(text, number) && number >= 1 && number <= pnr.PassengerCount;
}

QByteArray TLocalPnrCommands::CustomerValue(const char* tag, int n) const {
    // The PNR is shown with link mark-up recognised, so a customer record must not bring its own links.
    return StripLinkMarkup(GetTagValue(tag + QByteArray::number(n), lastCustomerList));
}

void TLocalPnrCommands::CmdSD(const QByteArray& command) {
    Guarded([&] {
        // The seat count may be left out, also behind a status ("SD1Y", "SD1Y/LL"); the second branch only
        // takes a slash and two letters, so every form with a count reads as before.
        static const TRegex kPattern(
            R"re((?i)^SD:?\s*(\d+)([A-Z\$\#\&\*\~\%]+)(?|(/)?(\w{2})?(\d+)|(/)([A-Z]{2})())?$)re");
        TRegexMatch m;
        int line = 0;
        int seats = 1;
        if (!kPattern.Match(command, m) || !ParseInteger(m.Group(1), line) ||
            (!m.Group(5).isEmpty() && !ParseInteger(m.Group(5), seats))) {
            Message(Utf8ToGbk(kBadCommand));
            return;
        }
        const QByteArray classes = m.Group(2);
        const QByteArray statusAndSeats =
            (SameAscii(m.Group(4), "LL") ? "DW" : "DK") + QByteArray::number(seats);

        // Without a seat count, letters after the class would read as more classes ("SD1YLL"): a line
        // takes at most one class letter per segment.
        if (avResult) {
            qsizetype lineSegments = 0;
            for (const TAVRESULT_ITEM& item : avResult->Items)
                if (item.LineNo == line) ++lineSegments;
            if (lineSegments > 0 && classes.size() > lineSegments) {
                Message(Utf8ToGbk(kBadCommand));
                return;
            }
        }

        // Each segment of the line takes the next class letter it offers; the last letter serves the rest.
        QList<QByteArray> segments;
        QByteArray airline;
        if (avResult) {
            qsizetype pos = 0;
            for (const TAVRESULT_ITEM& item : avResult->Items) {
                if (item.LineNo != line || !Offers(item, classes[pos])) continue;
                segments.append(SegmentText(*avResult, item, classes[pos], statusAndSeats));
                airline = item.Flight.left(2);
                if (pos < classes.size() - 1) ++pos;
            }
        }
        if (segments.isEmpty()) {
            Message(Utf8ToGbk(kBadClass));
            return;
        }
        pnr.PassengerCount = seats;
        pnr.Airline = airline;
        for (const QByteArray& segment : segments) pnr.AddElement("SD", segment);
        ShowThePnr();
    });
}

void TLocalPnrCommands::CmdXE(const QByteArray& command) {
    Guarded([&] {
        static const TRegex kCancelPnr(R"re((?i)^XEP:?\s*(.*))re");
        static const TRegex kGroupSeats(R"re((?i)^XEG:?\s*(\d+)\s*)re");
        static const TRegex kLines(R"re((?i)^XE:?\s*(.*)\s*)re");
        TRegexMatch m;
        if (kCancelPnr.Match(command, m)) {
            if (!IsRetrieved()) {
                Message(kNoPnr);
                return;
            }
            pnr.SetElement("XEP", "XEP" + m.Group(1));
        } else if (kGroupSeats.Match(command, m)) {
            pnr.SetElement("XEG", "XEG" + m.Group(1));
        } else if (kLines.Match(command, m)) {
            for (const QByteArray& part : SplitString(m.Group(1), "/")) {
                int n = 0;
                if (ParseInteger(part, n)) DeleteLine(n, part);
            }
        } else {
            Message(Utf8ToGbk(kBadCommand));
            return;
        }
        ShowThePnr();
    });
}

void TLocalPnrCommands::DeleteLine(int n, const QByteArray& part) {
    if (n < 1) return;
    // A retrieval holds only the first page of a booking, so a number beyond its lines goes to the server
    // as a deletion of a line on a later page.
    if (IsRetrieved() && n > pnr.Count()) {
        pnr.AddElement("XE", "XE" + part);
        return;
    }
    if (n > pnr.Count()) return;
    // Lines of a new booking and lines added to a retrieved one go at once, so each later number counts
    // in the list as the earlier deletions left it.
    if (!IsRetrieved() || n > pnr.RetrievedCount) {
        pnr.DeleteLine(n - 1);
        return;
    }
    if (n <= pnr.PassengerCount) return;  // names are changed with "1/1 name", never deleted here

    const QByteArray key = QByteArray::number(n);
    const QByteArray mark = pnr.Marks.GetValue(key);
    const QByteArray deletion = "XE" + part;
    if (mark.isEmpty()) {
        pnr.SetMark(key, deletion);
        return;
    }
    if (MarksDeletion(mark)) return;
    // A changed line is deleted after its change has been sent; the line shows the change it carries.
    pnr.SetMark(key, mark + kCrLf + deletion);
    pnr.SetLineText(n, mark + "[XE]");
}

void TLocalPnrCommands::CmdLineChange(const QByteArray& command) {
    Guarded([&] {
        static const TRegex kPattern(R"re((?i)^(\d+)(/(\d+))?\s*(.*))re");
        TRegexMatch m;
        if (!kPattern.Match(command, m)) {
            Message(Utf8ToGbk(kBadCommand));
            return;
        }
        if (!IsRetrieved()) {
            Message(kNoPnr);
            return;
        }
        int n = 0;
        bool valid = ParseInteger(m.Group(1), n);
        // "1/2 name": the second number picks the name line.
        if (valid && IsDigits(m.Group(3)) && pnr.PassengerCount > n) valid = ParseInteger(m.Group(3), n);
        if (valid && n >= 1 && n <= pnr.Count()) {
            pnr.SetLineText(n, m.Group(4));
            pnr.SetMark(QByteArray::number(n), command);
        }
        ShowThePnr();
    });
}

void TLocalPnrCommands::CmdNM(const QByteArray& command) {
    Guarded([&] {
        static const TRegex kPattern(R"re((?i)^NM:?\s*(.*))re");
        TRegexMatch m;
        if (!kPattern.Match(command, m)) {
            Message(Utf8ToGbk(kBadCommand));
            return;
        }
        const QList<QByteArray> names = NamesOf(m.Group(1));
        if (!IsRetrieved()) {
            if (pnr.PassengerCount < 1) {
                Message(kNoPnr);
                return;
            }
            if (names.size() != pnr.PassengerCount) {
                Message(Utf8ToGbk(kNamesIncomplete));
                return;
            }
        } else if (!pnr.IsGroup) {
            Message(Utf8ToGbk(kRenameFormat));
            return;
        } else if (names.isEmpty()) {
            return;
        }
        for (qsizetype i = 0; i < names.size(); ++i)
            pnr.SetElement("NM" + QByteArray::number(i + 1), names[i]);
        ShowThePnr();
    });
}

void TLocalPnrCommands::CmdUNM(const QByteArray& command) {
    Guarded([&] {
        static const TRegex kPattern(R"re((?i)^UNM:?\s*(.*))re");
        TRegexMatch m;
        if (!kPattern.Match(command, m)) {
            Message(Utf8ToGbk(kBadCommand));
            return;
        }
        if (IsRetrieved()) {
            Message(Utf8ToGbk(kRenameByLine));
            return;
        }
        const QList<QByteArray> parts = SplitString(m.Group(1), ".");
        if (pnr.PassengerCount < 1) {
            Message(kNoPnr);
            return;
        }
        if (parts.size() != pnr.PassengerCount) {
            Message(Utf8ToGbk(kNamesIncomplete));
            return;
        }
        for (qsizetype i = 0; i < parts.size(); ++i) {
            // Either a number of the last customer list or a name typed with an optional "-" identity number.
            const QList<QByteArray> pieces = SplitString(parts[i], "-");
            QByteArray name;
            QByteArray card;
            int customer = 0;
            if (ParseInteger(pieces[0], customer)) {
                name = CustomerValue("u_name", customer);
                card = CustomerValue("u_card", customer);
            } else {
                name = pieces[0].trimmed();
                if (pieces.size() == 2) card = pieces[1].trimmed();
            }
            if (name.isEmpty()) continue;
            const QByteArray passenger = QByteArray::number(i + 1);
            pnr.SetElement("NM" + passenger, name);
            // Without a number there is no identity element to write; one typed before stays.
            if (!card.isEmpty())
                pnr.SetElement("SSR FOID" + passenger,
                               "SSR FOID " + pnr.Airline + " HK/" + card + "/P" + passenger);
        }
        ShowThePnr();
    });
}

void TLocalPnrCommands::CmdSsrFoid(const QByteArray& command) {
    Guarded([&] {
        static const TRegex kPattern(R"re((?i)^SSR:?\s*FOID\s+(\w{2})\s+(.*))re");
        static const TRegex kForPassenger(R"re((?i)^SSR:?\s*FOID\s+(\w{2})\s+(.*)/P(\d+))re");
        const QByteArray text = AsciiParentheses(command);
        TRegexMatch m;
        if (!kPattern.Match(text, m)) {
            Message(Utf8ToGbk(kBadCommand));
            return;
        }
        const QByteArray airline = m.Group(1);
        // A new booking takes identity numbers for the airline it flies with only.
        if (IsRetrieved() || SameAscii(airline, pnr.Airline)) {
            TRegexMatch p;
            int passenger = 0;
            if (!kForPassenger.Match(text, p)) {
                pnr.SetElement("SSR FOID1", "SSR FOID " + airline + " " + m.Group(2) + "/P1");
            } else if (PassengerNumber(p.Group(3), passenger)) {
                const QByteArray number = QByteArray::number(passenger);
                pnr.SetElement("SSR FOID" + number, "SSR FOID " + airline + " " + p.Group(2) + "/P" + number);
            }
        }
        ShowThePnr();
    });
}

void TLocalPnrCommands::CmdCT(const QByteArray& command) {
    Guarded([&] {
        static const TRegex kPattern(R"re((?i)^CT:?\s*(.*))re");
        static const TRegex kNumber(R"re((?i)((\w*?)(\d{3,4}-)?\d{3,12}(-\d{3,8})?(\w*)?))re");
        TRegexMatch m;
        if (!kPattern.Match(command, m)) {
            Message(Utf8ToGbk(kBadCommand));
            return;
        }
        QList<QByteArray> numbers;
        for (const TRegexMatch& number : kNumber.MatchAll(m.Group(1))) numbers.append(number.Group(1));
        if (numbers.isEmpty()) return;
        pnr.AddElement("CT", numbers.join('/'));
        ShowThePnr();
    });
}

void TLocalPnrCommands::SetPassengerElement(const QByteArray& command, const TRegex& pattern,
                                            const TRegex& forPassenger, const QByteArray& code,
                                            const QByteArray& head, const QByteArray& firstTail) {
    TRegexMatch m;
    if (!pattern.Match(command, m)) {
        Message(Utf8ToGbk(kBadCommand));
        return;
    }
    TRegexMatch p;
    int passenger = 0;
    if (!forPassenger.Match(command, p)) {
        pnr.SetElement(code + "1", head + m.Group(1) + firstTail);
    } else if (PassengerNumber(p.Group(2), passenger)) {
        const QByteArray number = QByteArray::number(passenger);
        pnr.SetElement(code + number, head + p.Group(1) + "/P" + number);
    }
    ShowThePnr();
}

void TLocalPnrCommands::CmdOSI(const QByteArray& command) {
    Guarded([&] {
        static const TRegex kPattern(R"re((?i)^OSI:?\s*(.*))re");
        static const TRegex kForPassenger(R"re((?i)^OSI:?\s*(.*)/P(\d+))re");
        SetPassengerElement(command, kPattern, kForPassenger, "OSI", "OSI ", "");
    });
}

void TLocalPnrCommands::CmdXN(const QByteArray& command) {
    Guarded([&] {
        static const TRegex kPattern(R"re((?i)^XN[:/]?\s*(.*))re");
        static const TRegex kForPassenger(R"re((?i)^XN[:/]?\s*(.*)/P(\d+))re");
        SetPassengerElement(command, kPattern, kForPassenger, "XN", "XN/", "/P1");
    });
}

void TLocalPnrCommands::CmdSS(const QByteArray& command) {
    Guarded([&] {
        // 1 airline, 2 flight number, 3 class, 4 date (5 ".", "+" or "-"; 6 day, month and year),
        // 8 and 9 cities, 10 action, 11 seats.
        static const TRegex kPattern(
            R"re((?i)SS:\s*(\w{2})(\w{2,5})\s*\/\s*(\w{1})\s*\/\s*(([\.\+\-])|(\d{2}\w{3}(\d{2,4})?)))re"
            R"re(\s*\/\s*(\w{3})(\w{3})\s*\/\s*(\w{2})\s*(\d+))re");
        TRegexMatch m;
        int seats = 0;
        if (!kPattern.Match(command, m) || !ParseInteger(m.Group(11), seats)) {
            Message(Utf8ToGbk(kBadCommand));
            return;
        }
        const QByteArray status = SameAscii(m.Group(10), "LL") ? "DW" : "DK";
        pnr.Airline = m.Group(1);
        pnr.PassengerCount = seats;
        pnr.AddElement("SD", m.Group(1) + m.Group(2) + " " + m.Group(3) + "   " + m.Group(6) + "  " +
                                 m.Group(8) + m.Group(9) + " " + status + m.Group(11) + "   ");
        ShowThePnr();
    });
}
