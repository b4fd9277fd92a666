/*
 * Prices booked segments and prints three fare displays. Price adds up fare, tax and fuel over the
 * segments, with one class letter per segment. One display prices the booked classes, another
 * tries each class of the first flight on all segments, and the third lists published fares
 * without needing a booking. Refusals come back as display text too, so a caller can show the
 * result either way.
 */
#include "agency/ReservationPricing.h"

#include "agency/ReservationText.h"

#include <algorithm>
#include <regex>

namespace {

struct TPrice {
    double Fare = 0;
    double Tax = 0;
    double Fuel = 0;
};

// The price of the segments in one class each; false with the segment that has no such fare.
bool Price(const TReservationData& data, const std::vector<TPnrSegment>& segments, const std::string& classes,
           TPrice& price, std::string& error) {
    // classes[i] belongs to segments[i], so classes must be at least as long as segments. On false
    // the price holds the sums up to the failing segment, which is why callers pass a fresh one
    // each time.
    for (size_t i = 0; i < segments.size(); ++i) {
        const TPnrSegment& segment = segments[i];
        const TFare* fare = data.FindFare(segment.Leg.From, segment.Leg.To, segment.Leg.Airline());
        const auto amount = fare ? fare->Classes.find(classes[i]) : std::map<char, double>::const_iterator();
        // Without a fare, amount is an empty iterator that must not be compared, so the null test
        // has to come first.
        if (!fare || amount == fare->Classes.end()) {
            error = "NO FARE FOR " + segment.Leg.Flight + " " + classes[i] + " " + segment.Leg.From +
                    segment.Leg.To + "\r";
            return false;
        }
        price.Fare += amount->second;
        price.Tax += fare->Tax;
        price.Fuel += fare->Fuel;
    }
    return true;
}

std::string ClassList(const std::string& classes) {
    std::string text;
    for (char c : classes) text += (text.empty() ? "" : "+") + std::string(1, c);
    return text;
}

}  // namespace

std::string PatDisplay(const TReservationData& data, const std::vector<TPnrSegment>& segments,
                       const std::string& command) {
    if (segments.empty()) return "NO PNR\r";
    std::string classes;
    for (const TPnrSegment& segment : segments) classes += segment.Class;
    TPrice price;
    std::string error;
    if (!Price(data, segments, classes, price, error)) return error;
    // Without a surcharge this text replaces the amount, while the total still adds the zero: fare
    // 1240, tax 50 and no fuel make 1290.00.
    const std::string fuel = price.Fuel > 0 ? "CNY" + Money(price.Fuel) : "TEXEMPTYQ";
    return ">" + command + "\r01 " + ClassList(classes) + " FARE:CNY" + Money(price.Fare) + " TAX:CNY" +
           Money(price.Tax) + " YQ:" + fuel + "  TOTAL:" + Money(price.Fare + price.Tax + price.Fuel) +
           "\rSFC:01\r";
}

std::string QteDisplay(const TReservationData& data, const std::vector<TPnrSegment>& segments,
                       const std::string& command) {
    if (segments.empty()) return "NO PNR\r";
    std::string display = ">" + command + "\rFSI/" + segments.front().Leg.Airline() + "\r";
    for (const TPnrSegment& segment : segments)
        display += "S " + segment.Leg.Airline() + "   " + segment.Leg.Flight.substr(2) + segment.Class +
                   DayText(segment.Date, false) + " " + segment.Leg.From + segment.Leg.Departure + " " +
                   segment.Leg.Arrival + segment.Leg.To + std::to_string(segment.Leg.Stops) + "S   " +
                   segment.Leg.Aircraft + "\r";
    std::vector<std::pair<double, std::string>> quotes;
    // A class offered on all segments is also among those of the first, so trying these is enough.
    // Two segments and "Y9" give the classes "YY"; one segment without that fare drops the quote
    // and its error text.
    for (const std::string& pair : segments.front().Leg.Classes) {
        TPrice price;
        std::string error;
        const std::string classes(segments.size(), pair[0]);
        if (Price(data, segments, classes, price, error)) quotes.emplace_back(price.Fare, classes);
    }
    std::sort(quotes.begin(), quotes.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    quotes.erase(std::unique(quotes.begin(), quotes.end()), quotes.end());
    if (quotes.empty()) return display + "NO FARE\r";
    for (size_t i = 0; i < quotes.size(); ++i)
        display += TwoDigits(static_cast<int>(i + 1)) + " " + PadRight(ClassList(quotes[i].second), 9) +
                   PadLeft(Money(quotes[i].first), 10) + " CNY\r";
    return display;
}

std::string FdDisplay(const TReservationData& data, const std::string& command) {
    // The airline is read from the third part: "FD:PEKSHA/20JUN/CA" gives CA, while letters in the
    // second part do not narrow the list.
    static const std::regex pattern(R"(^FD:?\s*([A-Z]{3})([A-Z]{3})(?:/([^/]*))?(?:/(\w{2}))?\s*$)");
    const std::string upper = AsciiUpper(Trim(command));
    std::smatch match;
    if (!std::regex_match(upper, match, pattern)) return "FORMAT: " + command + "\r";
    std::string display = ">" + command + "\r";
    int number = 0;
    for (const TFare& fare : data.Fares) {
        if (fare.From != match[1] || fare.To != match[2]) continue;
        // A fare without an airline holds for any, so it passes every airline filter and is shown
        // as YY.
        if (match[4].matched && !fare.Airline.empty() && fare.Airline != match[4]) continue;
        std::vector<std::pair<char, double>> classes(fare.Classes.begin(), fare.Classes.end());
        std::sort(classes.begin(), classes.end(),
                  [](const auto& a, const auto& b) { return a.second > b.second; });
        for (const auto& [letter, amount] : classes) {
            // The number runs on from one fare record to the next. The return fare is twice the
            // one-way fare: 1240.00 is followed by 2480.00.
            display += TwoDigits(++number) + " " + PadRight(fare.Airline.empty() ? "YY" : fare.Airline, 2) +
                       "/" + letter + " " + PadLeft(Money(amount), 10) + "=" +
                       PadLeft(Money(2 * amount), 10) + "/" + letter + "/" + fare.From + fare.To + "\r";
        }
    }
    return number == 0 ? "NO FARE\r" : display;
}
