#pragma once

#include "agency/ReservationData.h"
#include "agency/ReservationPnr.h"

#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

// Reads one sell command "SS:CA1501/Y/17JUN/PEKSHA/NN2[/ times ...]" against the timetable. False with
// the reason when the flight, day, class or seats do not allow it.
bool ParseSell(const std::string& line, const TReservationData& data, TDay today, TPnrSegment& segment,
               std::string& error);

// Applies the command lines of a booking request to a PNR: names, group name, sells, elements, changes and
// deletions of displayed lines, and the end of the transaction. Works on a copy, so a refused request leaves
// the stored booking as it was. Line numbers always mean the lines of the booking as it was retrieved.
class TPnrEditor {
public:
    TPnrEditor(const TPnr& pnr, const TReservationData& data, TDay today);

    // The command lines of one request, then the booking as a whole; false with the reason, also when the
    // lines do not end the transaction ("\" or "@").
    bool ApplyRequest(std::span<const std::string> lines, std::string& error);
    const TPnr& Result() const { return pnr; }

private:
    // One command line; false with the reason when it cannot be applied.
    bool Apply(const std::string& line, std::string& error);
    // Applies what the lines asked and checks the booking as a whole; false with the reason.
    bool Finish(std::string& error);
    // Each is false when the line is malformed.
    bool AddNames(const std::string& text);
    static bool ReadNumbers(const std::string& text, std::set<int>& numbers);
    bool ChangeLine(const std::string& line);
    bool ApplyChanges(std::string& error);
    void ApplyDeletions();
    bool CheckSeats(std::string& error);

    TPnr pnr;
    const TReservationData& data;
    TDay today;
    const bool isNew;
    const int nameLines;     // names of the booking as retrieved
    const int elementLines;  // elements of the booking as retrieved
    bool endOfTransaction = false;
    bool hasContact = false;
    std::vector<std::string> addedNames;
    std::string groupName;
    std::vector<TPnrElement> addedElements;
    std::map<int, std::string> changes;  // line number -> new text
    std::set<int> deletedLines;
    std::set<int> deletedPassengers;
    int cancelledGroupSeats = 0;
};
