/*
 * Turns an "AV" command into a query and renders one page of the matching flights as fixed-column
 * terminal text. ParseAvCommand fills the query. AvDisplay then looks up the market, filters its
 * entries with Flies, picks the page and passes each leg to one of the two layouts, which share
 * Schedule for the middle columns. The layouts put a CR only between their own lines, and
 * AvDisplay adds the closing one. Nothing is kept between calls.
 */
#include "agency/ReservationAvailability.h"

#include "agency/Bytes.h"
#include "agency/ReservationPaging.h"
#include "agency/ReservationText.h"

#include <regex>

namespace {

// These limits cap what a leg can show: 10 + 16 = 26 pairs in the one-line layout, 5 + 20 = 25 in
// the two-line one.
constexpr size_t kFirstLinePairs = 10;  // one-line layout
constexpr size_t kTailPairs = 16;
constexpr size_t kTwoLineFirstPairs = 5;  // two-line layout
constexpr size_t kContinuationPairs = 20;

std::string Offset(int days) {
    return days > 0 ? "+" + std::to_string(days) : std::string();
}

// Each pair brings its own leading space, so two pairs give " FA YB", and a start past the end
// gives an empty string, which the layouts test for.
std::string Pairs(const std::vector<std::string>& classes, size_t from, size_t count) {
    std::string text;
    for (size_t i = from; i < classes.size() && i < from + count; ++i) text += " " + classes[i];
    return text;
}

// Cities, times, aircraft, stops, service and meal marks: the middle of a flight line in both layouts.
std::string Schedule(const TFlightLeg& leg, bool first) {
    // Later legs get three blanks for the departure city so that the columns stay aligned. Stops %
    // 10 holds the count to one column.
    return (first ? leg.From : "   ") + leg.To + " " + leg.Departure +
           PadRight(Offset(leg.DepartureOffset), 2) + " " + leg.Arrival +
           PadRight(Offset(leg.ArrivalOffset), 2) + " " + PadRight(leg.Aircraft, 3) + " " +
           std::to_string(leg.Stops % 10) + leg.ServiceMark.substr(0, 1) + leg.Meal.substr(0, 1) + "  " +
           (leg.ETicket ? "E" : " ");
}

// The leading CR ends the line before, so callers append the result directly.
std::string SubClassLine(const TFlightLeg& leg) {
    std::string line = "\r               **";
    for (const std::string& entry : leg.SubClasses) line += " " + entry;
    return line;
}

// With fields in their usual widths the first line takes 15 columns before the pairs, 30 for ten
// pairs, 2 blanks, 31 for Schedule and 1 blank: 79 in all.
std::string OneLineLayout(const TFlightLeg& leg, const std::string& number, bool first) {
    std::string line = PadRight(number, 3) + (leg.Operating.empty() ? " " : "*") + PadRight(leg.Flight, 6) +
                       "  " + PadRight(leg.Mark, 3);
    // Missing pairs are filled with blanks, so Schedule starts in the same column however few
    // classes the flight has.
    for (size_t i = 0; i < kFirstLinePairs; ++i)
        line += " " + (i < leg.Classes.size() ? leg.Classes[i] : "  ");
    line += "  " + Schedule(leg, first) + " ";
    const std::string tailPairs = Pairs(leg.Classes, kFirstLinePairs, kTailPairs);
    if (!tailPairs.empty() || !leg.Operating.empty()) {
        // The prefix is 4 + 6 + 5 = 15 columns wide, which puts the tail pairs exactly under those
        // of the first line.
        line += "\r>   " + PadRight(leg.Operating, 6) + "     " + tailPairs;
        // Behind no pair the terminals would read as two more pairs, so they go only after pairs.
        const std::string terminals = leg.Terminals(" ");
        // rfind gives the CR that opens the tail line, so + 67 pads that line to 66 columns.
        // Sixteen pairs end at 15 + 48 = 63, so the terminals start in one fixed column.
        if (!tailPairs.empty() && !terminals.empty())
            line = PadRight(line, line.rfind('\r') + 67) + "  " + terminals;
    }
    if (!leg.SubClasses.empty()) line += SubClassLine(leg);
    return line;
}

std::string TwoLineLayout(const TFlightLeg& leg, const std::string& number, bool first) {
    std::string line = PadRight(number, 3) + (leg.Operating.empty() ? " " : "*") + PadRight(leg.Flight, 6) +
                       " " + Schedule(leg, first) + "  " + PadRight(leg.Mark, 3) +
                       Pairs(leg.Classes, 0, kTwoLineFirstPairs);
    // A sub-class line right after a flight line would be taken for its continuation, so a flight with
    // sub-classes always has one.
    if (leg.Classes.size() > kTwoLineFirstPairs || !leg.Operating.empty() || !leg.SubClasses.empty()) {
        // "CA1234" becomes "CA-CA1234", nine characters in a field of ten.
        const std::string operating =
            leg.Operating.empty() ? "" : leg.Operating.substr(0, 2) + "-" + leg.Operating;
        const std::string pairs = Pairs(leg.Classes, kTwoLineFirstPairs, kContinuationPairs);
        line += "\r    " + PadRight(operating, 10) + "      " + (pairs.empty() ? "  " : pairs);
    }
    if (!leg.SubClasses.empty()) line += SubClassLine(leg);
    return line;
}

// Only the first leg decides for a whole connection: its weekday, airline and departure time.
bool Flies(const TAvEntry& entry, const TAvQuery& query) {
    const TFlightLeg& first = entry.Legs.front();
    // Days holds weekday digits, so a Wednesday looks for '3'. Times compare correctly as strings
    // because both sides are exactly four digits.
    return first.Days.find(static_cast<char>('0' + WeekdayNumber(query.Date))) != std::string::npos &&
           (query.Airline.empty() || first.Airline() == query.Airline) &&
           (query.After.empty() || first.Departure >= query.After);
}

}  // namespace

std::optional<TAvQuery> ParseAvCommand(const std::string& command, TDay today) {
    // The whole text must match, so backtracking settles the optional letter: "AVPEKSHA" has none,
    // while "AVHPEKSHA" has "H".
    static const std::regex pattern(R"(^AV:?([A-Z])?/?\s*([A-Z]{3})([A-Z]{3})((?:/[^/]*)*)$)");
    const std::string upper = AsciiUpper(Trim(command));
    std::smatch match;
    if (!std::regex_match(upper, match, pattern)) return std::nullopt;
    TAvQuery query;
    query.Option = match[1];
    query.From = match[2];
    query.To = match[3];
    query.Date = today;
    // The fields after the city pair, each behind a "/"; empty ones say nothing.
    for (const std::string& field : Split(match[4], '/')) {
        // ParseDay must come first, or "+3" would pass for a two-character airline. "0830" and
        // "CA" are no days and fall through to the later tests. When a kind of field is repeated,
        // the last one wins.
        const std::string token = Trim(field);
        if (const auto day = ParseDay(token, today)) {
            query.Date = *day;
            // The shortest day with a year, "1JUN26", has six characters; "20JUN" and "+90" are
            // too short to count.
            query.WithYear = token.size() > 5 && AllDigits(token.substr(token.size() - 2));
        } else if (token.size() == 4 && AllDigits(token)) {
            query.After = token;
        } else if (token.size() == 2) {
            query.Airline = token;
        } else if (!token.empty()) {
            return std::nullopt;
        }
    }
    return query;
}

std::string AvDisplay(const TReservationData& data, const TAvQuery& query, bool twoLineLayout, int page,
                      bool lastPage) {
    const TMarket* market = data.FindMarket(query.From, query.To);
    // A known city pair without a matching flight is different: it gives the header line alone.
    if (!market) return "NO ROUTING\r";
    std::vector<const TAvEntry*> entries;
    for (const TAvEntry& entry : market->Entries)
        if (Flies(entry, query)) entries.push_back(&entry);

    std::string display = " " + DayText(query.Date, query.WithYear) + "(" + WeekdayName(query.Date) + ")  " +
                          query.From + query.To + "\r";
    // A page counts entries, not lines, so a connection takes up one place however many legs it
    // prints.
    const size_t perPage = static_cast<size_t>(data.PageSize);
    const size_t start = PageStart(entries.size(), perPage, page, lastPage);
    for (size_t i = start; i < entries.size() && i < start + perPage; ++i) {
        const std::vector<TFlightLeg>& legs = entries[i]->Legs;
        for (size_t leg = 0; leg < legs.size(); ++leg) {
            // Numbers restart at 1 on each page. A connection shows "2+" on its first leg and a
            // blank number on the others.
            const std::string number =
                leg == 0 ? std::to_string(i - start + 1) + (legs.size() > 1 ? "+" : " ") : std::string();
            display += (twoLineLayout ? TwoLineLayout(legs[leg], number, leg == 0)
                                      : OneLineLayout(legs[leg], number, leg == 0)) +
                       "\r";
        }
    }
    return display;
}
