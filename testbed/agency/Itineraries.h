#pragma once

#include <string>

// The stand-in agency's A4 itineraries (act=vouchercmd): the demo ticket 7840000000001 as an electronic
// ticket ("ET=Y") or an ordinary itinerary ("ET=N") and the booking NCEFZ ("OPENPNR"), in Chinese or English,
// as UTF-8 XML led by a byte-order mark like the agency's server sends it. Other tickets of the demo range
// 784... are answered with an ErrorReason. Empty for any other command.
std::string ItineraryReply(const std::string& command);
