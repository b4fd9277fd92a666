#pragma once

#include "agency/ReservationData.h"
#include "agency/ReservationPnr.h"

#include <string>
#include <vector>

// Fare displays from the published fares of the data file.

// "PAT:A": the fare of the booked classes of all segments, with tax, fuel surcharge and total.
std::string PatDisplay(const TReservationData& data, const std::vector<TPnrSegment>& segments,
                       const std::string& command);
// "QTE:/CA": the segments, then every class that all segments offer, dearest first.
std::string QteDisplay(const TReservationData& data, const std::vector<TPnrSegment>& segments,
                       const std::string& command);
// "FD:PEKSHA/20JUN/CA": one airline's (or every) fare of a city pair, one-way and return.
std::string FdDisplay(const TReservationData& data, const std::string& command);
