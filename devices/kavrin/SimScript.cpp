/*
 * Turns a text script into schedules on a simulated box. Each step is checked in full, converted
 * to status reads and queued at a running tick, so steps before a malformed line are already on
 * the box when the load fails.
 */
#include "kavrin/SimScript.h"

#include <fstream>
#include <sstream>

#include "kavrin/SimLineBackend.h"

namespace {

// Zero gets code 10 because an idle report carries 0 in the key byte, so code 0 would look like no
// key.
bool KeyCode(char c, int& key) {
    if (c >= '1' && c <= '9')
        key = c - '0';
    else if (c == '0')
        key = 10;
    else if (c == '*')
        key = 11;
    else if (c == '#')
        key = 12;
    else
        return false;
    return true;
}

bool AllDigits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

bool LoadSimScript(const std::string& path, TSimLineBackend& box, std::string& error) {
    std::ifstream file(path);
    if (!file) {
        error = path + ": cannot be read";
        return false;
    }
    // Delays add up from here: steps of 500 and 200 loaded at tick T fall due at T+500 and T+700.
    uint32_t at = box.TickCount();
    std::string text;
    for (int number = 1; std::getline(file, text); ++number) {
        std::istringstream words(text);
        std::string first, what, argument;
        // Skipped lines still count in number, so error messages give the line as an editor shows
        // it.
        if (!(words >> first) || first[0] == '#') continue;
        const std::string where = path + ":" + std::to_string(number) + ": ";
        if (first == "boxes") {
            int boxes = 0;
            if (!(words >> boxes) || boxes < 0 || boxes > 128) {
                error = where + "boxes takes a count from 0 to 128";
                return false;
            }
            box.SetBoxes(boxes);
            continue;
        }
        int line = -1;
        // The digit check keeps signs and letters from std::stoul, and seven digits always fit its
        // result.
        if (!AllDigits(first) || first.size() > 7 || !(words >> line >> what >> argument) || line < 0 ||
            line > 127) {
            error = where + "expected <after-ms> <line> <what> <argument>";
            return false;
        }
        at += static_cast<uint32_t>(std::stoul(first));
        std::vector<TSimLineBackend::TRead> reads;
        // Four digits cap a step at 9999 reads. A count of 0 queues nothing, yet its delay still
        // moves the later steps.
        if ((what == "ring" || what == "fail") && AllDigits(argument) && argument.size() < 5) {
            const int count = std::stoi(argument);
            reads = what == "ring" ? TSimLineBackend::Ring(count) : TSimLineBackend::Failures(count);
        } else if ((what == "cid" || what == "cidt") && AllDigits(argument) && argument.size() <= 22) {
            const auto length = static_cast<uint8_t>(argument.size());
            // The low bits of the format byte hold the character count and 0x80 marks the dated
            // form: 18 characters give 0x92 with cidt, 0x12 with cid.
            reads = TSimLineBackend::CallerId(what == "cidt" ? 0x80 | length : length, argument);
        } else if (what == "keys") {
            for (char c : argument) {
                int key = 0;
                if (!KeyCode(c, key)) {
                    error = where + "keys are 0-9, * and #";
                    return false;
                }
                // The keys of a step share one schedule, so "12#" plays as codes 1, 2 and 12 on
                // three successive due reads.
                for (const auto& read : TSimLineBackend::Key(key)) reads.push_back(read);
            }
        } else {
            error = where + "unknown step or bad argument: " + what + " " + argument;
            return false;
        }
        box.ScheduleAt(line, at, std::move(reads));
    }
    return true;
}
