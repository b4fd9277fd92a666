#pragma once

#include <cstdint>
#include <vector>

#include "kavrin/LineBackend.h"
#include "kavrin/LineNumber.h"

// State word bits, low byte; the high byte is the last status byte the box sent.
constexpr uint16_t kStateNumber = 0x01, kStateRinging = 0x02, kStateDeviceError = 0x04, kStateKey = 0x08;
constexpr uint16_t kStateFlags = 0x0F;  // cleared by a read of the state; bits 4-7 keep the last key

// What the library keeps of one line from the box's status reports: the state word, the number record and
// the key and ring counts that make up a number.
struct TLineStatus {
    uint16_t State = 0;
    TNumberRecord Record{};
    int DigitCount = 0;  // keys stored since the number began, 0 to 20
    uint32_t LastKeyTime = 0;
    uint8_t PreviousData = 0;  // the data-pending byte of the previous report
    int RingCount = 0;         // reports in a row that showed ringing
};

// The line event code of an event on a line.
inline uint32_t LineEventCode(int line, int event) {
    return static_cast<uint32_t>((event & 0xFF) << 8 | line);
}

// Takes one status report of the line, read at tick now: the line's status moves on and the events the
// report makes are appended in posting order. True while caller-ID data is still coming in.
bool TakeStatusReport(TLineStatus& status, int line, const TStatusReport& report, uint32_t now, bool rawKeys,
                      std::vector<uint32_t>& events);
