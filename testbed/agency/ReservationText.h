#pragma once

#include <string>
#include <vector>

// Text helpers of the reservation simulation. Texts are bytes in the agency's charset; only ASCII is ever
// changed (upper case, trimming), so GBK names pass through untouched.

std::string AsciiUpper(std::string text);
std::string Trim(const std::string& text);
// ASCII prefix test without regard to case.
bool HasPrefix(const std::string& text, const std::string& prefix);
std::string PadRight(const std::string& text, size_t width);
std::string PadLeft(const std::string& text, size_t width);
bool AllDigits(const std::string& text);
// The lines of a command text: split at runs of CR and LF, each trimmed, empty ones dropped.
std::vector<std::string> CommandLines(const std::string& text);
// Cuts a display line into pieces of at most width bytes without splitting a GBK character; the pieces
// after the first are indented so they read as the continuation of the element.
std::vector<std::string> WrapDisplayLine(const std::string& line, size_t width, const std::string& indent);
// "1240.00"
std::string Money(double amount);
// "01" ... "99": the numbers of fare lines.
std::string TwoDigits(int number);
