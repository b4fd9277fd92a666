#pragma once

#include <string>

// The agency's tab pages (menu, booking, ticketing ... customer): a small page per tab whose links use the
// desk client's pseudo-addresses, so the demo and the tests can watch the client act on them. UTF-8.
// caption and who are plain text; target is the request line's target.
std::string TabPage(const std::string& caption, const std::string& who, const std::string& target);

// The agency's online help ("/qkair/help/index.html"): what the demo agency holds. UTF-8.
std::string HelpPage();
