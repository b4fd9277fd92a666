#pragma once

#include "agency/ReservationPnr.h"
#include "agency/ReservationSchedule.h"

#include <map>
#include <string>
#include <vector>

class TAgency;

// The data folder's "reservation.json": timetable, fares, seeded bookings, help texts. Texts are turned
// into the agency's charset when loaded.
class TReservationData {
public:
    TReservationData() = default;
    // A missing file gives empty data; a malformed one throws std::runtime_error with the reason.
    static TReservationData Load(const std::string& path, const TAgency& agency);

    const TMarket* FindMarket(const std::string& from, const std::string& to) const;
    // The timetable flight with this number between these cities, or null.
    const TFlightLeg* FindLeg(const std::string& flight, const std::string& from,
                              const std::string& to) const;
    // The fare of the airline between the cities, else one for any airline, else null.
    const TFare* FindFare(const std::string& from, const std::string& to, const std::string& airline) const;
    bool AutoTicketing(const std::string& airline) const;

    std::string Office = "PEK123";
    int PageSize = 5;        // availability lines per page
    int HelpPageLines = 15;  // help text lines per page
    std::vector<std::string> AutoTicketingAirlines;
    std::vector<TMarket> Markets;
    std::vector<TFare> Fares;
    std::map<std::string, std::string> Help;  // topic (upper case; "" the index) -> text, lines ended by CR
    std::vector<TPnr> Pnrs;
};
