#pragma once

#include <QByteArray>

class TAirlineWeb;

// The eleven web shops, one per airline section of the settings, each over its entry of Setting.Airlines.
extern TAirlineWeb *AirlineWebMU, *AirlineWebCZ, *AirlineWebCA, *AirlineWebHU, *AirlineWebZH, *AirlineWebFM,
    *AirlineWebKN, *AirlineWebSC, *AirlineWeb3U, *AirlineWebHO, *AirlineWebPN;

// Makes the eleven shops (no tabs) once the settings are loaded; a second call keeps the shops, which keep
// reading their sections. Main thread only.
void CreateAirlineWebs();
// Frees the shops and their tabs.
void FreeAirlineWebs();

// The shop of a settings section ("AIRLINE_MU" ..., any case); null when there is none.
TAirlineWeb* AirlineWebForSection(const QByteArray& section);
// The shop in settings order (0 MU ... 10 PN); null outside 0 to 10 or before CreateAirlineWebs.
TAirlineWeb* AirlineWebAt(int index);
