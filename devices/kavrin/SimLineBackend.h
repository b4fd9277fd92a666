#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "kavrin/LineBackend.h"

// A line box in the process, for tests and demonstrations: lines that are present, status reads played
// from a schedule (idle reports in between), and a log of the requests the box received. Its clock is
// either the real one or a virtual one that a pause moves forward at once.
class TSimLineBackend : public TLineBackend {
public:
    // One status read: a report, or a failed read.
    struct TRead {
        bool Ok = true;
        TStatusReport Report{};
    };
    struct TRequest {
        int Line = 0;
        std::array<uint8_t, 8> Packet{};
        uint32_t Tick = 0;
    };

    explicit TSimLineBackend(bool virtualClock);

    // Lines 0 .. boxes - 1 are present.
    void SetBoxes(int boxes);
    void SetPresent(int line, bool present);
    // The reads are played one per status read of the line, starting with the first read at or after the
    // tick; schedules of a line play in the order they were given.
    void ScheduleAt(int line, uint32_t tick, std::vector<TRead> reads);
    void Schedule(int line, uint32_t afterMs, std::vector<TRead> reads) {
        ScheduleAt(line, TickCount() + afterMs, std::move(reads));
    }
    // The answer to the next query request of the line.
    void SetQueryAnswer(int line, uint16_t answer);
    std::vector<TRequest> Requests();
    // True when every schedule of the line has been played.
    bool Played(int line);

    // Reads that make up the box's signals.
    static std::vector<TRead> Ring(int reads);
    static std::vector<TRead> Key(int key);
    static std::vector<TRead> Failures(int reads);
    // Caller-ID data: the format byte, then the characters, one read each, then the fall that ends them.
    static std::vector<TRead> CallerId(uint8_t format, const std::string& characters);

    std::unique_ptr<TLineDevice> Open(int line) override;
    uint32_t TickCount() override;
    void Pause(uint32_t ms) override;

private:
    class TDevice;
    struct TSchedule {
        uint32_t Tick = 0;
        std::deque<TRead> Reads;
    };

    bool Read(int line, TStatusReport& report);
    bool Receive(int line, const TVendorRequest& request);

    const bool virtualClock_;
    std::mutex mutex_;
    uint32_t virtualNow_ = 100000;
    std::array<bool, 128> present_{};
    std::array<std::deque<TSchedule>, 128> schedules_;
    std::map<int, uint16_t> queryAnswers_;
    std::map<int, uint16_t> pendingAnswers_;
    std::vector<TRequest> requests_;
};
