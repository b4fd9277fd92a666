#pragma once

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

class TSimHandsetBackend;

// Plays a simulated handset's doings from a text file, one step a line ("#" starts a comment):
//   <after-ms> lift             the handset is lifted
//   <after-ms> hangup           the handset is put down
//   <after-ms> keys <keys>      keys pressed and released in turn (0-9 * #, H hang-up, A answer, D dial)
//   <after-ms> unplug | plug    the handset is pulled out or plugged in
// after-ms counts from the step before (the first step from the start of the play).
class TSimHandsetScript {
public:
    struct TStep {
        uint32_t AfterMs = 0;
        std::string What;
        std::string Argument;
    };

    // False, with the reason in error, when the file cannot be read or a line is malformed.
    static bool Load(const std::string& path, std::vector<TStep>& steps, std::string& error);

    // Starts playing at once on a thread of its own; it stops when this is destroyed.
    TSimHandsetScript(TSimHandsetBackend& handset, std::vector<TStep> steps);
    ~TSimHandsetScript();

private:
    void Play(std::stop_token stop);

    TSimHandsetBackend& handset_;
    const std::vector<TStep> steps_;
    std::jthread player_;
};
