#pragma once

#include "console/settings/AirlineWebSettings.h"

#include <array>

// The eleven airline web-shop sections in reading order, filled with their design defaults (names, field
// names, addresses on this installation's shop hosts, markers, tab images); accounts empty.
std::array<TAirlineWebSettings, kAirlineCount> DefaultAirlineWebSettings();
