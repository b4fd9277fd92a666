#pragma once

#include <string>
#include <vector>

// Paging of long displays: the client repeats the command with the page number in the field "pg", and asks
// for the last page by sending the command followed by a line "PL".

// The command without a trailing "PL" line; last tells whether it had one.
std::string WithoutLastPageRequest(const std::string& command, bool& last);
// The 0-based index of the first item of a page: a page before the first shows the first, one after the
// last (or the last-page request) shows the last.
size_t PageStart(size_t items, size_t perPage, int page, bool last);
// One page of a text made of lines.
std::string PageOfLines(const std::vector<std::string>& lines, size_t perPage, int page, bool last);
