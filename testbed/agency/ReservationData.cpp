/*
 * Reads the timetable, fares, help texts and seeded bookings from JSON and answers lookups on them
 * by linear search. Load relies on its order: the office and markets come before the bookings,
 * because each booking takes the office and each booked segment copies its leg from the timetable
 * through FindLeg. The Read helpers throw on bad items, and Load adds the path to the reason. The
 * Find methods return pointers into the vectors, so a pointer holds only while its vector is
 * unchanged.
 */
#include "agency/ReservationData.h"

#include "agency/Agency.h"
#include "agency/ReservationText.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <stdexcept>

namespace {

using TJson = nlohmann::ordered_json;

// Splits at blanks and skips runs of them, so " F8  YA " gives "F8" and "YA".
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    size_t start = 0;
    while ((start = text.find_first_not_of(' ', start)) != std::string::npos) {
        const size_t end = text.find(' ', start);
        // For the last word end is npos: substr clips the oversized length, and the next search
        // from npos finds nothing and ends the loop.
        words.push_back(text.substr(start, end - start));
        start = end;
    }
    return words;
}

// "0115+1" into the time and its day offset.
void ReadTime(const TJson& item, const char* key, std::string& time, int& offset) {
    const std::string text = item.at(key).get<std::string>();
    time = text.substr(0, 4);
    // The length is tested too, since substr returns fewer than four characters for a short text
    // such as "115". Flies depends on four digits when it compares times.
    if (time.size() != 4 || !AllDigits(time)) throw std::runtime_error(std::string("bad time in ") + key);
    // The offset needs at least one character after the "+", so "0115" and "0115+" both give 0.
    offset = text.size() > 5 && text[4] == '+' ? std::stoi(text.substr(5)) : 0;
}

// The from and to passed in are only defaults that the item can override. The flight number and
// both times must be present, while most other fields have a fallback.
TFlightLeg ReadLeg(const TJson& item, const std::string& from, const std::string& to) {
    TFlightLeg leg;
    leg.Flight = item.at("flight").get<std::string>();
    leg.From = item.value("from", from);
    leg.To = item.value("to", to);
    ReadTime(item, "depart", leg.Departure, leg.DepartureOffset);
    ReadTime(item, "arrive", leg.Arrival, leg.ArrivalOffset);
    leg.Aircraft = item.value("aircraft", "320");
    leg.Stops = item.value("stops", 0);
    leg.ServiceMark = item.value("service", " ");
    leg.Meal = item.value("meal", " ");
    leg.ETicket = item.value("eticket", true);
    leg.Mark = item.value("mark", "DS#");
    leg.Classes = Words(item.value("classes", ""));
    leg.SubClasses = Words(item.value("subclasses", ""));
    leg.Operating = item.value("operating", "");
    // "T3 T2" gives departure then arrival; a single word sets only the departure terminal.
    const std::vector<std::string> terminals = Words(item.value("terminals", ""));
    if (!terminals.empty()) leg.DepartureTerminal = terminals[0];
    if (terminals.size() > 1) leg.ArrivalTerminal = terminals[1];
    // The digits follow WeekdayNumber, 1 for Monday to 7 for Sunday, so the default flies daily.
    leg.Days = item.value("days", "1234567");
    // This also catches a leg inside a connection that names no arrival city, because ReadMarket
    // passes an empty default for it.
    if (leg.Flight.size() < 4 || leg.From.size() != 3 || leg.To.size() != 3 || leg.Classes.empty())
        throw std::runtime_error("incomplete flight " + leg.Flight);
    return leg;
}

// An entry is either a connection with a "legs" list or a single flight written directly as the
// entry.
TMarket ReadMarket(const TJson& item) {
    TMarket market;
    market.From = item.at("from").get<std::string>();
    market.To = item.at("to").get<std::string>();
    for (const TJson& entryItem : item.at("entries")) {
        TAvEntry entry;
        if (entryItem.contains("legs")) {
            // Carries each leg's arrival city into the next leg as its default departure. For PEK
            // to SHA by way of CAN, the first leg must name CAN; the second then defaults to CAN
            // and SHA.
            std::string from = market.From;
            const TJson& legs = entryItem.at("legs");
            for (size_t i = 0; i < legs.size(); ++i) {
                entry.Legs.push_back(ReadLeg(legs[i], from, i + 1 == legs.size() ? market.To : ""));
                from = entry.Legs.back().To;
            }
        } else {
            entry.Legs.push_back(ReadLeg(entryItem, market.From, market.To));
        }
        market.Entries.push_back(entry);
    }
    return market;
}

TFare ReadFare(const TJson& item) {
    TFare fare;
    fare.From = item.at("from").get<std::string>();
    fare.To = item.at("to").get<std::string>();
    // An empty airline makes this the fare FindFare falls back on for any airline.
    fare.Airline = item.value("airline", "");
    fare.Tax = item.value("tax", 0.0);
    fare.Fuel = item.value("fuel", 0.0);
    for (const auto& [letter, amount] : item.at("classes").items())
        if (letter.size() == 1) fare.Classes[letter[0]] = amount.get<double>();
    return fare;
}

// Help and other multi-line texts are written with "\n" in the file; the terminal ends lines with CR.
std::string TerminalLines(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c == '\n') c = '\r';
    return out;
}

}  // namespace

TReservationData TReservationData::Load(const std::string& path, const TAgency& agency) {
    TReservationData data;
    std::ifstream in(path);
    // The member defaults then stand, such as five entries per page.
    if (!in) return data;
    try {
        const TJson file = TJson::parse(in);
        data.Office = agency.Encode(file.value("office", data.Office));
        // PageStart divides by the page size, so zero must not get through, and a negative value
        // would turn huge when cast to size_t.
        data.PageSize = std::max(1, file.value("page_size", data.PageSize));
        data.HelpPageLines = std::max(1, file.value("help_page_lines", data.HelpPageLines));
        data.AutoTicketingAirlines = file.value("auto_ticketing_airlines", std::vector<std::string>());
        for (const TJson& item : file.value("markets", TJson::array()))
            data.Markets.push_back(ReadMarket(item));
        for (const TJson& item : file.value("fares", TJson::array())) data.Fares.push_back(ReadFare(item));
        // items() only refers to its object, so the result of value() needs a name that outlives
        // the loop.
        const TJson help = file.value("help", TJson::object());
        for (const auto& [topic, text] : help.items())
            data.Help[AsciiUpper(topic)] = agency.Encode(TerminalLines(text.get<std::string>()));
        for (const TJson& item : file.value("pnrs", TJson::array())) {
            TPnr pnr;
            pnr.Code = AsciiUpper(item.at("code").get<std::string>());
            pnr.Office = data.Office;
            pnr.GroupName = agency.Encode(item.value("group", ""));
            for (const TJson& name : item.value("names", TJson::array()))
                pnr.Names.push_back(agency.Encode(name.get<std::string>()));
            // The names must be read by now, as their number is the default size.
            pnr.GroupSize = item.value("group_size", static_cast<int>(pnr.Names.size()));
            for (const TJson& segmentItem : item.value("segments", TJson::array())) {
                TPnrSegment segment;
                const std::string flight = segmentItem.at("flight").get<std::string>();
                const TFlightLeg* leg = data.FindLeg(flight, segmentItem.at("from").get<std::string>(),
                                                     segmentItem.at("to").get<std::string>());
                const auto date = ParseDay(segmentItem.at("date").get<std::string>(), Today());
                // One bad segment fails the whole load rather than leaving a booking incomplete.
                if (!leg || !date) throw std::runtime_error("unknown flight or date in PNR " + pnr.Code);
                // The leg is copied, so the booking does not point into Markets.
                segment.Leg = *leg;
                segment.Date = *date;
                // An empty class text makes at(0) throw, which ends as a load error like any
                // other.
                segment.Class = segmentItem.value("class", "Y").at(0);
                segment.Status = segmentItem.value("status", "HK");
                // A group of 20 with three names so far still takes 20 seats; other bookings take
                // one per name.
                segment.Seats = pnr.IsGroup() ? pnr.GroupSize : static_cast<int>(pnr.Names.size());
                pnr.Elements.push_back({segment, {}});
            }
            // Text elements carry no segment and follow all the segments in the booking's order.
            for (const TJson& element : item.value("elements", TJson::array()))
                pnr.Elements.push_back({std::nullopt, agency.Encode(element.get<std::string>())});
            data.Pnrs.push_back(pnr);
        }
    } catch (const std::exception& e) {
        // JSON errors, failed number conversions and the helpers' own errors all leave as one
        // type, for example with ": bad time in depart" after the path.
        throw std::runtime_error(path + ": " + e.what());
    }
    return data;
}

// The direction counts, so PEK to SHA does not find SHA to PEK. Of duplicate markets only the
// first is found.
const TMarket* TReservationData::FindMarket(const std::string& from, const std::string& to) const {
    for (const TMarket& market : Markets)
        if (market.From == from && market.To == to) return &market;
    return nullptr;
}

// Searches the legs of connections as well as single flights and takes the first match, without
// looking at the days it flies.
const TFlightLeg* TReservationData::FindLeg(const std::string& flight, const std::string& from,
                                            const std::string& to) const {
    for (const TMarket& market : Markets)
        for (const TAvEntry& entry : market.Entries)
            for (const TFlightLeg& leg : entry.Legs)
                if (leg.Flight == flight && leg.From == from && leg.To == to) return &leg;
    return nullptr;
}

// An exact airline match returns at once, while the first general fare is only remembered. A
// general fare listed earlier therefore never hides the airline's own.
const TFare* TReservationData::FindFare(const std::string& from, const std::string& to,
                                        const std::string& airline) const {
    const TFare* any = nullptr;
    for (const TFare& fare : Fares) {
        if (fare.From != from || fare.To != to) continue;
        if (fare.Airline == airline) return &fare;
        if (fare.Airline.empty() && !any) any = &fare;
    }
    return any;
}

bool TReservationData::AutoTicketing(const std::string& airline) const {
    for (const std::string& code : AutoTicketingAirlines)
        if (code == airline) return true;
    return false;
}

// With "YA" in the list, 'Y' gives "A". The result is empty when the class is not listed as a
// two-character pair.
std::string TFlightLeg::SeatMark(char classCode) const {
    for (const std::string& pair : Classes)
        if (pair.size() == 2 && pair[0] == classCode) return pair.substr(1);
    return {};
}

// One unknown terminal shows as "--", as in "T3 --". With neither known the result is empty, and
// OneLineLayout then leaves the column out.
std::string TFlightLeg::Terminals(const std::string& separator) const {
    if (DepartureTerminal.empty() && ArrivalTerminal.empty()) return {};
    const auto known = [](const std::string& terminal) { return terminal.empty() ? "--" : terminal; };
    return known(DepartureTerminal) + separator + known(ArrivalTerminal);
}
