/*
 * Turns a text script into timed calls on a simulated handset. Load checks the file line by line
 * and fills a list of steps; the constructor takes that list over and starts the thread that runs
 * Play. Play waits out each step's delay, then queues key reports or changes the plugged state on
 * the backend. The destructor stops and joins the thread, so the backend must outlive this object.
 */
#include "tessaly/SimHandsetScript.h"

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>

#include "tessaly/SimHandsetBackend.h"

namespace {

// The key byte of a key's character; 0 for a character that is no key.
uint8_t KeyByte(char c) {
    switch (c) {
        case '0':
            return 21;
        case '1':
            return 4;
        case '2':
            return 3;
        case '3':
            return 2;
        case '4':
            return 10;
        case '5':
            return 9;
        case '6':
            return 8;
        case '7':
            return 16;
        case '8':
            return 15;
        case '9':
            return 14;
        case '*':
            return 22;
        case '#':
            return 20;
        case 'H':
            return 1;
        case 'A':
            return 13;
        case 'D':
            return 7;
        default:
            return 0;
    }
}

}  // namespace

// On failure the steps of the earlier lines stay in steps, and the library's loader still plays
// them after printing the error.
bool TSimHandsetScript::Load(const std::string& path, std::vector<TStep>& steps, std::string& error) {
    std::ifstream file(path);
    if (!file) {
        error = path + ": cannot be read";
        return false;
    }
    std::string text;
    for (int number = 1; std::getline(file, text); ++number) {
        std::istringstream words(text);
        std::string after;
        TStep step;
        if (!(words >> after) || after[0] == '#') continue;
        const std::string where = path + ":" + std::to_string(number) + ": ";
        // At most seven digits keep the delay below 10,000,000 ms, so stoul cannot overflow or
        // throw. "1500 lift" passes; "12345678 lift" and "-5 lift" do not.
        if (after.size() > 7 || after.find_first_not_of("0123456789") != std::string::npos ||
            !(words >> step.What)) {
            error = where + "expected <after-ms> <what> [argument]";
            return false;
        }
        step.AfterMs = static_cast<uint32_t>(std::stoul(after));
        words >> step.Argument;
        // Only keys needs an argument; the other steps ignore it.
        const bool keys = step.What == "keys" && !step.Argument.empty() &&
                          step.Argument.find_first_not_of("0123456789*#HAD") == std::string::npos;
        if (!keys && step.What != "lift" && step.What != "hangup" && step.What != "unplug" &&
            step.What != "plug") {
            error = where + "unknown step or bad keys: " + step.What + " " + step.Argument;
            return false;
        }
        steps.push_back(step);
    }
    return true;
}

// player_ is declared last, so handset_ and steps_ are ready before the thread reads them.
TSimHandsetScript::TSimHandsetScript(TSimHandsetBackend& handset, std::vector<TStep> steps)
    : handset_(handset), steps_(std::move(steps)), player_([this](std::stop_token stop) { Play(stop); }) {}

TSimHandsetScript::~TSimHandsetScript() {
    // Without the stop request the join would last until the script had run out.
    player_.request_stop();
    if (player_.joinable()) player_.join();
}

void TSimHandsetScript::Play(std::stop_token stop) {
    std::mutex mutex;
    std::condition_variable_any wake;
    bool lifted = false;
    for (const TStep& step : steps_) {
        {
            std::unique_lock lock(mutex);
            // The predicate never holds, so the wait returns false at the timeout and at a stop
            // alike; the second test tells them apart.
            if (wake.wait_for(lock, stop, std::chrono::milliseconds(step.AfterMs), [] { return false; }) ||
                stop.stop_requested())
                return;
        }
        if (step.What == "lift" || step.What == "hangup") {
            lifted = step.What == "lift";
            handset_.Input(TSimHandsetBackend::KeyReport(0, lifted));
        } else if (step.What == "keys") {
            // Each key is released before the next, so a repeated key counts again.
            for (char c : step.Argument) {
                handset_.Input(TSimHandsetBackend::KeyReport(KeyByte(c), lifted));
                handset_.Input(TSimHandsetBackend::KeyReport(0, lifted));
            }
        } else {
            handset_.Plug(step.What == "plug");
        }
    }
}
