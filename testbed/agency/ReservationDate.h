#pragma once

#include <chrono>
#include <optional>
#include <string>

// Days as the reservation terminal writes them: "17JUN", "17JUN26", and the relative forms ".", "+", "-".
using TDay = std::chrono::sys_days;

// The local date of the machine.
TDay Today();
// "." today, "+" tomorrow, "-" yesterday, "+90" or "-3" days from today, or a day and month with an optional year of two or four digits
// (without one, the current year). Empty when the text is none of these or names no real day.
std::optional<TDay> ParseDay(const std::string& text, TDay today);
// "17JUN", or "17JUN26" with the year.
std::string DayText(TDay day, bool withYear);
// "WED" for the availability header; the first two letters ("WE") stand in booked segments.
std::string WeekdayName(TDay day);
// 1 for Monday ... 7 for Sunday.
int WeekdayNumber(TDay day);
