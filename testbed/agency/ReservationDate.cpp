/*
 * Converts between calendar days and the terminal's short texts. ParseDay takes the reference day
 * as an argument, normally from Today, so its result depends only on its input. TDay counts whole
 * days, so relative forms cross month and year ends without special care.
 */
#include "agency/ReservationDate.h"

#include "agency/ReservationText.h"

#include <ctime>

namespace {

// The index is the month number minus one, for reading and writing alike. Entries must stay upper
// case, as ParseDay compares them with upper-cased text.
constexpr const char* kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                   "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
// Sunday comes first to match c_encoding, which counts from 0 for Sunday.
constexpr const char* kWeekdays[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};

}  // namespace

TDay Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's struct instead of a shared buffer, so concurrent calls do not
    // disturb each other. tm_year counts from 1900 and tm_mon from 0: June 2026 is 126 and 5.
    localtime_r(&now, &local);
    return std::chrono::year_month_day(std::chrono::year(local.tm_year + 1900),
                                       std::chrono::month(static_cast<unsigned>(local.tm_mon + 1)),
                                       std::chrono::day(static_cast<unsigned>(local.tm_mday)));
}

std::optional<TDay> ParseDay(const std::string& text, TDay today) {
    using namespace std::chrono;
    if (text == ".") return today;
    if (text == "+") return today + days(1);
    if (text == "-") return today - days(1);
    // "+90": days from today, so seeded data never goes stale.
    if (text.size() >= 2 && text.size() <= 4 && (text[0] == '+' || text[0] == '-') &&
        AllDigits(text.substr(1))) {
        // The length test above leaves at most three digits, so stoi cannot overflow.
        const int count = std::stoi(text.substr(1));
        return text[0] == '+' ? today + days(count) : today - days(count);
    }
    const std::string upper = AsciiUpper(text);
    size_t digits = 0;
    while (digits < upper.size() && digits < 2 && upper[digits] >= '0' && upper[digits] <= '9') ++digits;
    // A month needs three characters after the digits. "0830" stops here, which lets
    // ParseAvCommand read it as a time.
    if (digits == 0 || upper.size() < digits + 3) return std::nullopt;
    const std::string monthText = upper.substr(digits, 3);
    unsigned monthNumber = 0;
    for (unsigned i = 0; i < 12; ++i)
        if (monthText == kMonths[i]) monthNumber = i + 1;
    const std::string yearText = upper.substr(digits + 3);
    if (monthNumber == 0 ||
        !(yearText.empty() || (AllDigits(yearText) && (yearText.size() == 2 || yearText.size() == 4))))
        return std::nullopt;
    int yearNumber = static_cast<int>(year_month_day(today).year());
    // Two digits always mean this century: "26" is 2026 and "99" is 2099.
    if (yearText.size() == 2) yearNumber = 2000 + std::stoi(yearText);
    if (yearText.size() == 4) yearNumber = std::stoi(yearText);
    const year_month_day date(year(yearNumber), month(monthNumber),
                              day(static_cast<unsigned>(std::stoi(upper.substr(0, digits)))));
    // Rejects days such as 31JUN, which sys_days would otherwise roll over to 1 July.
    if (!date.ok()) return std::nullopt;
    return sys_days(date);
}

std::string DayText(TDay day, bool withYear) {
    const std::chrono::year_month_day date(day);
    std::string text = PadLeft(std::to_string(static_cast<unsigned>(date.day())), 2);
    // Turns the padding blank into a zero, so the 7th reads "07".
    if (text[0] == ' ') text[0] = '0';
    text += kMonths[static_cast<unsigned>(date.month()) - 1];
    if (withYear) {
        const int year = static_cast<int>(date.year()) % 100;
        text += (year < 10 ? "0" : "") + std::to_string(year);
    }
    return text;
}

std::string WeekdayName(TDay day) {
    return kWeekdays[std::chrono::weekday(day).c_encoding()];
}

// ISO numbering makes Sunday 7 rather than 0, as the timetable's day digits expect.
int WeekdayNumber(TDay day) {
    return static_cast<int>(std::chrono::weekday(day).iso_encoding());
}
