#pragma once

#include <map>
#include <string>
#include <vector>

// One flight of the timetable between two cities, as the availability display shows it.
struct TFlightLeg {
    std::string Flight;  // airline and number: "CA1501"
    std::string From;
    std::string To;
    std::string Departure;  // "hhmm"
    std::string Arrival;
    int DepartureOffset = 0;  // days after the display date
    int ArrivalOffset = 0;
    std::string Aircraft;
    int Stops = 0;
    std::string ServiceMark = " ";  // " " or "^"
    std::string Meal = " ";         // "M", "S" or " "
    bool ETicket = true;
    std::string Mark = "DS#";             // shown after the flight number
    std::vector<std::string> Classes;     // class and seat mark: "FA", "Y9", "BL"
    std::vector<std::string> SubClasses;  // sub-class, digit and state: "M1S"
    std::string Operating;                // the flight that really flies, for a shared flight
    std::string DepartureTerminal;        // "T2", "--" or empty
    std::string ArrivalTerminal;
    std::string Days = "1234567";  // weekdays it flies, Monday = 1

    std::string Airline() const { return Flight.substr(0, 2); }
    // The seat mark of a class letter; empty when the flight does not offer it.
    std::string SeatMark(char classCode) const;
    // Both terminals with the separator between, "--" for one not known ("T3 T2", "--T2"); empty when
    // neither is known.
    std::string Terminals(const std::string& separator) const;
};

// One line of an availability display: a direct flight, or the flights of a connection in order.
struct TAvEntry {
    std::vector<TFlightLeg> Legs;
};

// The availability of one city pair.
struct TMarket {
    std::string From;
    std::string To;
    std::vector<TAvEntry> Entries;
};

// Published one-way fares of one airline (or "" for any) between two cities, by class letter.
struct TFare {
    std::string From;
    std::string To;
    std::string Airline;
    std::map<char, double> Classes;
    double Tax = 0;   // airport tax per segment
    double Fuel = 0;  // fuel surcharge per segment (YQ); 0: exempt
};
