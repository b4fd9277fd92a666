/*
 * Turns the command lines of one request into a changed booking. Apply reads each line and mostly
 * just collects what it asks for: names, elements, line changes and deletions. Finish then carries
 * these out in a fixed order: changes, deletions, reduced seat counts, additions, and last the
 * checks of the whole. Changes and deletions come before additions because their numbers mean
 * positions in the retrieved booking. The first refusal stops the request with its reason, and the
 * working copy may then be half changed.
 */
#include "agency/ReservationPnrEditor.h"

#include "agency/Bytes.h"
#include "agency/ReservationText.h"

#include <algorithm>
#include <regex>

namespace {

// Lines the agency keeps in its own records; the reservation system never sees them as elements.
constexpr const char* kAgencyLines[] = {"ID:", "CID:", "ADDR", "BZ/", "VIP:", "REMARK:", "NOUSE:"};

std::string Format(const std::string& line) {
    return "FORMAT: " + line;
}

// "SSR FOID CA HK/NI110101.../P1" and "SSR FOID CA NI110101.../P1" as the terminal shows them:
// "SSR FOID CA HK1 NI110101.../P1".
std::string FoidElement(const std::string& line) {
    // The action code needs a slash or blank behind it, so the start of NI110101 is not taken for
    // one. Without a document type NI is filled in: "SSR FOID CA HK/123/P1" becomes "SSR FOID CA
    // HK1 NI123/P1". Text that does not match is returned unchanged.
    static const std::regex pattern(
        R"(^SSR\s+FOID\s+(\w{2})\s+(?:[A-Z]{2}\d?(?:/|\s+))?(NI|PP|ID)?([^/\s]+)/P(\d+)$)",
        std::regex::icase);
    std::smatch match;
    if (!std::regex_match(line, match, pattern)) return line;
    const std::string document = match[2].matched ? AsciiUpper(match[2]) : "NI";
    return "SSR FOID " + AsciiUpper(match[1]) + " HK1 " + document + match[3].str() + "/P" + match[4].str();
}

bool IsTicketing(const std::string& text) {
    return HasPrefix(text, "TL/") || text == "T" || HasPrefix(text, "T/");
}

}  // namespace

bool ParseSell(const std::string& line, const TReservationData& data, TDay today, TPnrSegment& segment,
               std::string& error) {
    static const std::regex pattern(
        R"(^SS:?\s*(\w{2})(\w{2,5})\s*/\s*(\w)\s*/\s*(\d{1,2}[A-Z]{3}(?:\d{2,4})?))"
        R"(\s*/\s*([A-Z]{3})([A-Z]{3})\s*/\s*([A-Z]{2})(\d+)(?:/.*)?$)");
    const std::string upper = AsciiUpper(line);
    std::smatch match;
    if (!std::regex_match(upper, match, pattern)) {
        error = Format(line);
        return false;
    }
    const std::string flight = match[1].str() + match[2].str();
    const TFlightLeg* leg = data.FindLeg(flight, match[5], match[6]);
    const auto date = ParseDay(match[4], today);
    if (!leg || !date) {
        error = "NO FLIGHT " + flight + " " + match[4].str() + " " + match[5].str() + match[6].str();
        return false;
    }
    // Days holds the weekdays of the display date, not of the departure. With a DepartureOffset of
    // 1, a sell for Tuesday therefore looks for Monday's digit.
    if (leg->Days.find(static_cast<char>(
            '0' + WeekdayNumber(*date - std::chrono::days(leg->DepartureOffset)))) == std::string::npos) {
        error = flight + " DOES NOT OPERATE ON " + match[4].str();
        return false;
    }
    segment.Leg = *leg;
    segment.Date = *date;
    segment.Class = match[3].str()[0];
    segment.Seats = std::stoi(match[8]);
    const std::string mark = leg->SeatMark(segment.Class);
    const std::string action = match[7];
    if (segment.Seats < 1 || segment.Seats > 99 || mark.empty()) {
        error = "UNABLE - CLASS " + match[3].str() + " NOT OFFERED ON " + flight;
        return false;
    }
    // LL is tested first, so it gives HL even when the mark shows too few seats. Otherwise a mark
    // of "4" confirms three seats and refuses five, while "A" confirms up to the limit of 99.
    if (action == "LL" || mark == "L") {
        segment.Status = "HL";
    } else if (mark == "A" || (AllDigits(mark) && std::stoi(mark) >= segment.Seats)) {
        segment.Status = "HK";
    } else {
        error = "UNABLE - CLASS " + match[3].str() + " CLOSED ON " + flight;
        return false;
    }
    return true;
}

// The initializers read the parameter, not the member of the same name. The booking is copied but
// the timetable is only referenced, so data must outlive the editor. Both counts are taken once,
// so line numbers keep their meaning while the copy changes.
TPnrEditor::TPnrEditor(const TPnr& pnr, const TReservationData& data, TDay today)
    : pnr(pnr),
      data(data),
      today(today),
      isNew(pnr.Names.empty() && pnr.Elements.empty()),
      nameLines(static_cast<int>(pnr.Names.size())),
      elementLines(static_cast<int>(pnr.Elements.size())) {}

// What the lines ask for piles up in the members, so one editor serves one request, and Result is
// meaningful only after true.
bool TPnrEditor::ApplyRequest(std::span<const std::string> lines, std::string& error) {
    for (const std::string& line : lines)
        if (!Apply(line, error)) return false;
    if (!endOfTransaction) {
        error = "NO END OF TRANSACTION";
        return false;
    }
    return Finish(error);
}

bool TPnrEditor::Apply(const std::string& line, std::string& error) {
    const std::string upper = AsciiUpper(line);
    if (line.empty()) return true;
    if (line[0] == '\\' || line[0] == '@') {
        endOfTransaction = true;
        return true;
    }
    // The client pages through a long display before it changes lines there; numbers stay absolute here.
    if (upper == "PN" || upper == "PB") return true;
    const auto refuse = [&error, &line] {
        error = Format(line);
        return false;
    };
    // For a bare "NM" index 2 reads the string's terminating null, so the text is empty and
    // AddNames refuses it.
    if (HasPrefix(upper, "NM")) return AddNames(Trim(line.substr(upper[2] == ':' ? 3 : 2))) || refuse();
    if (HasPrefix(upper, "GN")) {
        groupName = Trim(line.substr(upper[2] == ':' ? 3 : 2));
        // A leading head count ("10ABCTOUR") is the seat count of the sell.
        groupName.erase(0, groupName.find_first_not_of("0123456789"));
        return !groupName.empty() || refuse();
    }
    if (HasPrefix(upper, "SS:")) {
        TPnrSegment segment;
        if (!ParseSell(line, data, today, segment, error)) return false;
        addedElements.push_back({segment, {}});
        return true;
    }
    // XEP and XEG have to be tested before XE, which is a prefix of both.
    if (HasPrefix(upper, "XEP")) return ReadNumbers(upper.substr(3), deletedPassengers) || refuse();
    if (HasPrefix(upper, "XEG")) {
        const std::string count = Trim(upper.substr(3));
        if (!AllDigits(count) || count.size() > 3) return refuse();
        cancelledGroupSeats += std::stoi(count);
        return true;
    }
    if (HasPrefix(upper, "XE")) return ReadNumbers(upper.substr(2), deletedLines) || refuse();
    if (HasPrefix(upper, "SP")) {
        error = "SPLIT NOT SUPPORTED";
        return false;
    }
    if (upper[0] >= '0' && upper[0] <= '9') return ChangeLine(line) || refuse();
    for (const char* prefix : kAgencyLines)
        if (HasPrefix(upper, prefix)) return true;

    std::string text = line;
    if (HasPrefix(upper, "CT:")) {
        text = Trim(line.substr(3));
        // This flag is what lets a new booking pass the contact check in Finish, as the stored
        // text has lost its "CT:".
        hasContact = true;
    } else if (HasPrefix(upper, "TKT/")) {
        // Issuing: the time limit gives way to the ticket number.
        const std::string number = Trim(line.substr(4));
        // The rewrite happens at once and in place, so no line number shifts. A change of the same
        // line in this request is applied later and wins.
        for (TPnrElement& element : pnr.Elements)
            if (!element.Segment && HasPrefix(element.Text, "TL/")) element.Text = "T";
        text = "TN/" + number;
    } else if (HasPrefix(upper, "TK:")) {
        text = Trim(line.substr(3));
    } else if (HasPrefix(upper, "TKTL/")) {
        // Dropping two characters turns "TKTL/1300" into "TL/1300", the form IsTicketing accepts.
        text = Trim(line.substr(2));
    } else if (HasPrefix(upper, "SSR")) {
        text = FoidElement(line);
    }
    if (text.empty()) return refuse();
    addedElements.push_back({std::nullopt, text});
    return true;
}

// "1ZHANG/SAN 1LI/SI(UM8)": every "1" outside parentheses starts the next name.
bool TPnrEditor::AddNames(const std::string& text) {
    std::vector<std::string> names;
    int depth = 0;
    for (char c : text) {
        // Digits in parentheses belong to the name: "1LI/SI(UM11)" is one name.
        if (c == '1' && depth == 0) {
            names.emplace_back();
            continue;
        }
        if (names.empty()) break;
        if (c == '(') ++depth;
        if (c == ')' && depth > 0) --depth;
        names.back() += c;
    }
    for (std::string& name : names) name = Trim(name);
    // Nothing is added unless the whole text is good. "11LI/SI" gives an empty first name and is
    // refused, as is text that does not start with "1".
    if (names.empty() || text[0] != '1' || std::find(names.begin(), names.end(), "") != names.end())
        return false;
    addedNames.insert(addedNames.end(), names.begin(), names.end());
    return true;
}

// The set drops repeats and sorts the numbers, which ApplyDeletions relies on. ":3/5" gives 3 and
// 5; three digits at most keep stoi in range, and whether such a line exists is checked later, in
// ApplyChanges.
bool TPnrEditor::ReadNumbers(const std::string& text, std::set<int>& numbers) {
    const std::string list = Trim(text.size() > 0 && text[0] == ':' ? text.substr(1) : text);
    for (const std::string& piece : Split(list, '/')) {
        const std::string number = Trim(piece);
        if (!AllDigits(number) || number.size() > 3) return false;
        numbers.insert(std::stoi(number));
    }
    return true;
}

// "5TL/1300/15JUN/PEK123" changes line 5; "1/2LI/SI" changes passenger 2, as the client's line-change
// command does when the second number addresses a name.
bool TPnrEditor::ChangeLine(const std::string& line) {
    size_t at = line.find_first_not_of("0123456789");
    if (at == std::string::npos || at > 3) return false;
    int number = std::stoi(line.substr(0, at));
    std::string text = line.substr(at);
    if (text[0] == '/') {
        const size_t end = text.find_first_not_of("0123456789", 1);
        const std::string second = text.substr(1, end == std::string::npos ? std::string::npos : end - 1);
        // With two names, "1/2LI/SI" moves on to passenger 2 with the text "LI/SI". If the first
        // number is not below the count of names, the slash stays part of the new text.
        if (AllDigits(second) && second.size() <= 3 && nameLines > number) {
            number = std::stoi(second);
            text = end == std::string::npos ? std::string() : text.substr(end);
        }
    }
    text = Trim(text);
    if (text.empty()) return false;
    changes[number] = text;
    return true;
}

bool TPnrEditor::ApplyChanges(std::string& error) {
    const int officeLine = nameLines + elementLines + 1;
    // The numbers to delete are checked here because ApplyDeletions indexes without a test.
    for (int number : deletedLines) {
        if (number >= 1 && number <= nameLines) {
            error = "USE XEP TO CANCEL PASSENGER " + std::to_string(number);
            return false;
        }
        if (number < 1 || number >= officeLine) {
            error = "CHECK LINE " + std::to_string(number);
            return false;
        }
    }
    for (int number : deletedPassengers) {
        if (number < 1 || number > nameLines) {
            error = "CHECK PASSENGER " + std::to_string(number);
            return false;
        }
    }
    for (const auto& [number, text] : changes) {
        if (number < 1 || number >= officeLine) {
            error = "CHECK LINE " + std::to_string(number);
            return false;
        }
        // A line changed and then deleted in the same request is simply deleted.
        if (deletedLines.count(number)) continue;
        if (number <= nameLines) {
            pnr.Names[number - 1] = text;
            continue;
        }
        TPnrElement& element = pnr.Elements[number - nameLines - 1];
        if (!element.Segment) {
            element.Text = text;
        } else if (AsciiUpper(text) == "RR") {
            element.Segment->Status = "RR";
        } else {
            error = "SEGMENT CHANGE NOT SUPPORTED - LINE " + std::to_string(number);
            return false;
        }
    }
    return true;
}

void TPnrEditor::ApplyDeletions() {
    for (auto it = deletedLines.rbegin(); it != deletedLines.rend(); ++it)
        pnr.Elements.erase(pnr.Elements.begin() + (*it - nameLines - 1));
    for (auto it = deletedPassengers.rbegin(); it != deletedPassengers.rend(); ++it)
        pnr.Names.erase(pnr.Names.begin() + (*it - 1));
}

bool TPnrEditor::CheckSeats(std::string& error) {
    const std::vector<const TPnrSegment*> segments = pnr.Segments();
    if (pnr.IsGroup()) {
        if (pnr.GroupSize < 1 || static_cast<int>(pnr.Names.size()) > pnr.GroupSize) {
            error = "CHECK GROUP SIZE";
            return false;
        }
    }
    // A group's segments must match its size, which may exceed the names given so far. Other
    // bookings need one seat per name, so two seats for three names give "CHECK SEATS: 2 SOLD, 3
    // NAMES".
    const int seats = pnr.IsGroup() ? pnr.GroupSize : static_cast<int>(pnr.Names.size());
    for (const TPnrSegment* segment : segments) {
        if (segment->Seats != seats) {
            error = "CHECK SEATS: " + std::to_string(segment->Seats) + " SOLD, " + std::to_string(seats) +
                    (pnr.IsGroup() ? " IN GROUP" : " NAMES");
            return false;
        }
    }
    return true;
}

bool TPnrEditor::Finish(std::string& error) {
    if (!ApplyChanges(error)) return false;
    const bool passengersCancelled = !deletedPassengers.empty();
    ApplyDeletions();

    if (!groupName.empty()) {
        if (!pnr.IsGroup() && !isNew) {
            error = "NOT A GROUP PNR";
            return false;
        }
        pnr.GroupName = groupName;
    }
    // What was booked before shrinks with the cancelled passengers or group seats.
    for (TPnrElement& element : pnr.Elements) {
        // This runs before names and segments are added, so a new segment keeps the count it was
        // sold with. Cancelling one of three passengers leaves two seats on the segments booked
        // before.
        if (!element.Segment) continue;
        if (passengersCancelled && !pnr.IsGroup())
            element.Segment->Seats = static_cast<int>(pnr.Names.size());
        if (pnr.IsGroup()) element.Segment->Seats -= cancelledGroupSeats;
    }
    pnr.GroupSize -= cancelledGroupSeats;
    pnr.Names.insert(pnr.Names.end(), addedNames.begin(), addedNames.end());
    for (const TPnrElement& element : addedElements) {
        if (!element.Segment) {
            pnr.Elements.push_back(element);
            continue;
        }
        // Segments stay together, in front of the other elements.
        auto at = pnr.Elements.begin();
        // The place is searched again for each element because insert invalidates iterators. A
        // segment goes right behind the last one, or to the front if there is none, so added
        // segments keep their order.
        for (auto it = pnr.Elements.begin(); it != pnr.Elements.end(); ++it)
            if (it->Segment) at = it + 1;
        pnr.Elements.insert(at, element);
    }
    // A new group takes its size from the seats of its first segment, and CheckSeats then holds
    // the other segments to it.
    if (isNew && pnr.IsGroup() && !pnr.Segments().empty()) pnr.GroupSize = pnr.Segments().front()->Seats;

    if (pnr.Segments().empty()) {
        error = isNew ? "SEGMENT ELEMENT MISSING" : "NO SEGMENT LEFT - USE XEPNR";
        return false;
    }
    if (isNew && !pnr.IsGroup() && pnr.Names.empty()) {
        error = "NAME ELEMENT MISSING";
        return false;
    }
    if (!CheckSeats(error)) return false;
    // Contact and ticketing are demanded of new bookings only, so a later request need not repeat
    // them.
    if (isNew && !hasContact) {
        error = "CONTACT ELEMENT MISSING";
        return false;
    }
    if (isNew && std::none_of(pnr.Elements.begin(), pnr.Elements.end(), [](const TPnrElement& element) {
            return !element.Segment && IsTicketing(element.Text);
        })) {
        error = "TICKETING ELEMENT MISSING";
        return false;
    }
    return true;
}
