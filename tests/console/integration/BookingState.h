#pragma once

#include "console/pnr/SDList.h"
#include "console/terminal/QKClientCmd.h"

// The known booking state of the relay and command tests: record locator HX9Y2, a new booking of two names
// and one segment as the working PNR, the last paging command a PAT.
inline constexpr char kPnrCode[] = "HX9Y2";
inline constexpr char kTimeStamp[] = "0315101112123";
// The working PNR as the relay puts it in front of a command, plain and detailed.
inline constexpr char kPnrText[] = "NM:1ZHANG/SAN 1LI/SI \rSS:CA1501/Y/15MAR/PEKSHA/NN2\r";
inline constexpr char kPnrTextDetailed[] =
    "NM:1ZHANG/SAN 1LI/SI \rSS:CA1501/Y/15MAR/PEKSHA/NN2/ 0800 1010 773 0 T3 T2 \r";

inline void PutBookingState(TQKClientCmd& session) {
    session.PnrCode = kPnrCode;
    session.TimeStamp = kTimeStamp;
    session.LastPagingCommand = "PAT:A";
    session.LastPagingKind = 9;
    session.MemberId.clear();
    TSDList& pnr = *session.WorkingPnr;
    pnr.Clear();
    pnr.PassengerCount = 2;
    pnr.AddElement("SD", "CA1501 Y   15MAR  PEKSHA DK2   0800 1010 773 0 T3 T2  ");
    pnr.AddElement("NM1", "ZHANG/SAN");
    pnr.AddElement("NM2", "LI/SI");
}
