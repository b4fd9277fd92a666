#pragma once

#include "IBEQDateTime.h"

#include <QByteArray>
#include <QList>

// One flight of an availability display.
struct TAVRESULT_ITEM {
    int LineNo = 0;  // a connection's further segments carry the number of the line they continue
    QByteArray Flight;
    TDateTime ArrivalDate = 0;
    QByteArray ArrivalTime;
    QByteArray ArrivalDayOffset;
    QByteArray ServiceMark;
    // Class/seat pairs, one slot each (32 in the one-line layout, 27 in the two-line one).
    QList<QByteArray> SeatMarks;
    QList<QByteArray> ClassCodes;
    // Per class letter A to Z (slot = letter - 'A'): sub-class code and its state.
    QList<QByteArray> SubClasses;
    QList<QByteArray> SubClassStates;
    QByteArray OperatingFlight;
    TDateTime DepartureDate = 0;
    QByteArray DepartureTime;
    QByteArray DepartureDayOffset;
    QByteArray ToCity;
    bool ETicket = false;
    QByteArray FlightMark;
    bool MealM = false;
    QByteArray FromCity;
    QByteArray Aircraft;
    int Stops = 0;
    QByteArray DepartureTerminal;
    QByteArray ArrivalTerminal;
};

// One parsed availability display: the header's date and city pair, then the flights in display order.
struct TAVRESULT {
    QByteArray FromCity;
    QByteArray ToCity;
    QByteArray DateText;  // as written: day, month and, when present, the year's two digits
    TDateTime Date = 0;
    QList<TAVRESULT_ITEM> Items;
};
