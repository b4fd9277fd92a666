/*
 * String helpers that the displays and the command parser build on. They work on bytes, keep no
 * state and leave their arguments as they were, so calls can be nested freely.
 */
#include "agency/ReservationText.h"

#include <cstdio>

std::string AsciiUpper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string Trim(const std::string& text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t from = 0;
    size_t to = text.size();
    while (from < to && blank(text[from])) ++from;
    while (to > from && blank(text[to - 1])) --to;
    return text.substr(from, to - from);
}

bool HasPrefix(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && AsciiUpper(text.substr(0, prefix.size())) == AsciiUpper(prefix);
}

std::string PadRight(const std::string& text, size_t width) {
    // Longer text is not cut, so it pushes the columns behind it to the right.
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

std::string PadLeft(const std::string& text, size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

bool AllDigits(const std::string& text) {
    // Empty text does not count as a number, so a caller may pass the text to stoi after this test
    // if it also limits the length.
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

std::vector<std::string> CommandLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // A CR LF pair yields an empty piece, which is dropped below. When no line end is left, start
    // moves past the size and the loop ends.
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const std::string line = Trim(text.substr(start, end - start));
        if (!line.empty()) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> WrapDisplayLine(const std::string& line, size_t width, const std::string& indent) {
    std::vector<std::string> pieces;
    std::string rest = line;
    size_t room = width;
    while (rest.size() > room) {
        size_t cut = 0;
        // Step over whole characters: a GBK lead byte takes its trail byte with it.
        while (cut < rest.size()) {
            const size_t step =
                static_cast<unsigned char>(rest[cut]) >= 0x81 && cut + 1 < rest.size() ? 2 : 1;
            if (cut + step > room) break;
            cut += step;
        }
        pieces.push_back(rest.substr(0, cut));
        // The indent uses up width, so it must leave room for at least a two-byte character or the
        // loop would not end. 170 single-byte characters at width 80 with an indent of 3 give
        // pieces of 80, 80 and 16.
        rest = indent + rest.substr(cut);
        room = width;
    }
    pieces.push_back(rest);
    return pieces;
}

std::string Money(double amount) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", amount);
    return text;
}

std::string TwoDigits(int number) {
    return (number < 10 ? "0" : "") + std::to_string(number);
}
