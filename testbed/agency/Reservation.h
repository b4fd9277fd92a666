#pragma once

#include "agency/Agency.h"
#include "agency/BuiltinHandlers.h"
#include "agency/Reply.h"
#include "agency/ReservationData.h"
#include "agency/ReservationPnr.h"

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// A small reservation system behind the relay's paths: availability, selling, retrieval, changes and
// cancellation of bookings, pricing, the console lock and help. Bookings live in memory for the run,
// starting with the seeded ones of "reservation.json".
class TReservation {
public:
    // Throws std::runtime_error when "reservation.json" is malformed.
    explicit TReservation(const TAgency& agency);

    // Adds the relay's paths to the table, and a default answer for the other relay commands.
    void AddRoutes(TBuiltinHandlers& handlers);

private:
    enum class TUpdateKind { Plain, Reconfirm, Ticketing };

    TReply Availability(const TRecordedRequest& request) const;
    TReply Sell(const TRecordedRequest& request);
    TReply Retrieve(const std::string& command);
    TReply Update(const TRecordedRequest& request, TUpdateKind kind);
    TReply Cancel(const TRecordedRequest& request);
    // "PAT:A" (quote false) or "QTE:" in the last line, for the booking or the sells of the lines before.
    TReply Pricing(const std::vector<std::string>& lines, bool quote);
    TReply Lock(const TRecordedRequest& request);
    TReply Help(const std::string& command, int page) const;
    // Any command as the terminal takes it, after an optional "RT:<code>" line that names the booking.
    TReply Terminal(const std::string& command, int page);

    // The booked segments of the command's "RT:<code>" line, else those of its sell lines.
    std::vector<TPnrSegment> SegmentsOf(const std::vector<std::string>& lines);
    // The booking of a leading "RT:<code>" line; null (with the reply to give) when there is none.
    TPnr* BookingOf(const std::vector<std::string>& lines, std::string& reply);
    std::string NewCode() const;

    const TAgency& agency;
    TReservationData data;
    std::mutex mutex;
    std::map<std::string, TPnr> pnrs;
    std::set<int> locks;
    int nextLockId = 1001;
};
