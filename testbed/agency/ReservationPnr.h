#pragma once

#include "agency/ReservationDate.h"
#include "agency/ReservationSchedule.h"

#include <optional>
#include <string>
#include <vector>

// A booked flight of a PNR.
struct TPnrSegment {
    TFlightLeg Leg;
    char Class = 'Y';
    TDay Date;  // the day this flight departs
    std::string Status = "HK";
    int Seats = 1;

    // The element text of the retrieved display: "  CA1501 Y   SA15MAR  PEKSHA HK2   0800 1010    E T3T2".
    std::string DisplayText() const;
    // The line of the booking-created reply: the segment without its marks and terminals.
    std::string SoldText() const;
    // Days from departure to arrival ("+1"), or empty.
    std::string ArrivalOffsetText() const;
};

// One numbered element after the names: a segment, or any other element as the terminal shows its text.
struct TPnrElement {
    std::optional<TPnrSegment> Segment;
    std::string Text;

    std::string DisplayText() const { return Segment ? Segment->DisplayText() : Text; }
};

// A booking record of the simulated reservation system.
struct TPnr {
    std::string Code;
    std::string Office;
    std::string GroupName;  // not empty for a group booking
    int GroupSize = 0;
    std::vector<std::string> Names;
    std::vector<TPnrElement> Elements;

    bool IsGroup() const { return !GroupName.empty(); }
    bool IsTicketed() const;
    std::vector<const TPnrSegment*> Segments() const;
    // Lines as the display numbers them: the names, the elements, then the office line.
    int LineCount() const { return static_cast<int>(Names.size() + Elements.size()) + 1; }
    // The retrieved-PNR display: lines of at most 80 columns, each ended by CR.
    std::string Display() const;
};
