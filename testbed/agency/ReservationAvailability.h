#pragma once

#include "agency/ReservationData.h"
#include "agency/ReservationDate.h"

#include <optional>
#include <string>

// An availability request as the client sends it: "AV:H/PEKSHA/+", "AV:/PEKSHA/20JUN26/CA".
struct TAvQuery {
    std::string Option;  // the letter after "AV:" ("H"), or empty
    std::string From;
    std::string To;
    TDay Date;
    bool WithYear = false;  // the request named the year, so the display does too
    std::string Airline;    // only this airline's flights, or empty
    std::string After;      // only departures from this time on ("hhmm"), or empty
};

std::optional<TAvQuery> ParseAvCommand(const std::string& command, TDay today);

// One page of the availability display. The one-line layout puts each flight on a line of at most 80
// columns, further class/seat pairs and terminals on a tail line that begins with ">"; the two-line layout
// puts five pairs on the flight line and the rest on a continuation line. Sub-class lines follow their
// flight. "NO ROUTING" when the timetable has no such city pair.
std::string AvDisplay(const TReservationData& data, const TAvQuery& query, bool twoLineLayout, int page,
                      bool lastPage);
