/*
 * Cuts long displays into pages and recognises the request for the last one, with PageStart doing
 * the arithmetic for flights and text lines alike.
 */
#include "agency/ReservationPaging.h"

#include "agency/ReservationText.h"

std::string WithoutLastPageRequest(const std::string& command, bool& last) {
    std::vector<std::string> lines = CommandLines(command);
    // A lone "PL" has no command to page, so it is passed on unchanged.
    last = lines.size() > 1 && AsciiUpper(lines.back()) == "PL";
    if (!last) return command;
    lines.pop_back();
    std::string rest;
    for (const std::string& line : lines) rest += (rest.empty() ? "" : "\r\n") + line;
    return rest;
}

size_t PageStart(size_t items, size_t perPage, int page, bool last) {
    // Rounds up: 11 items at 5 per page make 3 pages. No items still count as one page, which
    // keeps pages - 1 from wrapping below zero.
    const size_t pages = items == 0 ? 1 : (items + perPage - 1) / perPage;
    // Pages below 1 are caught before the cast, which would turn a negative number into a huge
    // one.
    size_t index = page < 1 ? 0 : static_cast<size_t>(page) - 1;
    if (last || index >= pages) index = pages - 1;
    return index * perPage;
}

std::string PageOfLines(const std::vector<std::string>& lines, size_t perPage, int page, bool last) {
    std::string text;
    const size_t start = PageStart(lines.size(), perPage, page, last);
    for (size_t i = start; i < lines.size() && i < start + perPage; ++i) text += lines[i] + "\r";
    return text;
}
