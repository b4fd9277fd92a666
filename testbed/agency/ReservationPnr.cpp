/*
 * Builds the text a terminal shows for a booking: a ticket banner, a group line, the names, then
 * the numbered elements and the office. A segment has two renderings, and the retrieved one is
 * made by editing the tail of the booking-created one, so both share one column layout. Numbers
 * run on from the names through the elements to the office, and the editor uses the same numbering
 * to find a line again.
 */
#include "agency/ReservationPnr.h"

#include "agency/ReservationText.h"

namespace {

constexpr size_t kWidth = 80;

std::string Numbered(int number, const std::string& text) {
    return PadLeft(std::to_string(number), 2) + "." + text;
}

void AddLine(std::string& display, const std::string& line) {
    for (const std::string& piece : WrapDisplayLine(line, kWidth, "   ")) display += piece + "\r";
}

}  // namespace

std::string TPnrSegment::ArrivalOffsetText() const {
    // Both offsets count from the display date, so their difference is the change of day in
    // flight: 1 and 2 give "+1". Zero or less gives no mark.
    const int offset = Leg.ArrivalOffset - Leg.DepartureOffset;
    return offset > 0 ? "+" + std::to_string(offset) : std::string();
}

std::string TPnrSegment::DisplayText() const {
    std::string text = SoldText();
    if (!Leg.Operating.empty()) text[1] = '*';
    const std::string arrival = Leg.Arrival + ArrivalOffsetText();
    // SoldText must end with exactly this arrival text. It is cut off here and put back padded to
    // six, so "0640+1" and "1010" leave the next column in place.
    text.resize(text.size() - arrival.size());
    text += PadRight(arrival, 6) + "        " + (Leg.ETicket ? "E" : " ");
    const std::string terminals = Leg.Terminals("");
    if (!terminals.empty()) text += " " + terminals;
    if (!Leg.Operating.empty()) text += " OP-" + Leg.Operating;
    return text;
}

std::string TPnrSegment::SoldText() const {
    return "  " + PadRight(Leg.Flight, 6) + " " + std::string(1, Class) + "   " +
           WeekdayName(Date).substr(0, 2) + DayText(Date, false) + "  " + Leg.From + Leg.To + " " +
           PadRight(Status + std::to_string(Seats), 6) + Leg.Departure + " " + Leg.Arrival +
           ArrivalOffsetText();
}

bool TPnr::IsTicketed() const {
    for (const TPnrElement& element : Elements)
        if (!element.Segment && HasPrefix(element.Text, "TN/")) return true;
    return false;
}

std::vector<const TPnrSegment*> TPnr::Segments() const {
    // The pointers lead into Elements, so inserting or erasing an element can make them invalid.
    std::vector<const TPnrSegment*> segments;
    for (const TPnrElement& element : Elements)
        if (element.Segment) segments.push_back(&*element.Segment);
    return segments;
}

std::string TPnr::Display() const {
    std::string display;
    if (IsTicketed()) display += "**ELECTRONIC TICKET PNR**\r";
    if (IsGroup())
        display += " 0." + std::to_string(GroupSize) + GroupName + " NM" + std::to_string(Names.size()) +
                   " " + Code + "\r";
    // Names run on one line, wrapped between two names; a single booking's code follows the last name.
    std::string line;
    for (size_t i = 0; i < Names.size(); ++i) {
        std::string name = std::to_string(i + 1) + "." + Names[i];
        if (i + 1 == Names.size() && !IsGroup()) name += " " + Code;
        if (!line.empty() && line.size() + 1 + name.size() > kWidth) {
            display += line + "\r";
            line.clear();
        }
        // Only the first name of a row gets the blank that lines up 1 to 9 with 10 and above.
        line += line.empty() ? PadLeft(name, name.size() + (i + 1 < 10 ? 1 : 0)) : " " + name;
    }
    if (!line.empty()) display += line + "\r";
    int number = static_cast<int>(Names.size());
    for (const TPnrElement& element : Elements) AddLine(display, Numbered(++number, element.DisplayText()));
    AddLine(display, Numbered(++number, Office));
    return display;
}
