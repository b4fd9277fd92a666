/*
 * Turns one status report into changes of the line's status and a list of events. Keys and
 * caller-ID data fill the same record, and a ring decides whether keys pressed before it count as
 * the caller's number. The caller must hold the line's lock.
 */
#include "kavrin/LineStatus.h"

#include <algorithm>

#include "LineLibrary.h"

namespace {

constexpr int kMaxDigits = 20, kMaxDataPosition = 25;
constexpr uint32_t kKeyGapMs = 1666, kKeysBeforeRingMs = 6666;

}  // namespace

bool TakeStatusReport(TLineStatus& status, int line, const TStatusReport& report, uint32_t now, bool rawKeys,
                      std::vector<uint32_t>& events) {
    // The high byte mirrors the latest status byte; the low byte keeps its flags until they are
    // read.
    status.State = static_cast<uint16_t>((status.State & 0xFF) | report[kReportStatus] << 8);
    if (report[kReportKey] != 0 && rawKeys) events.push_back(LineEventCode(line, report[kReportKey]));
    status.RingCount = (report[kReportStatus] & kStatusRinging) ? status.RingCount + 1 : 0;
    // Pending data falling back to zero marks the end of the hand-over, so the number is announced
    // once.
    if (status.PreviousData != 0 && report[kReportPending] == 0) {
        status.State |= kStateNumber;
        events.push_back(LineEventCode(line, kLineEventNumber));
    }
    status.PreviousData = report[kReportPending];

    const int key = report[kReportKey] & 0x0F;
    if (key >= 1 && key <= 12) {
        // Unsigned subtraction survives the clock's wrap: from 0xFFFFFF9C to 100 is 200 ms.
        if (now - status.LastKeyTime > kKeyGapMs) status.DigitCount = 0;
        // The last digit stored writes up to index 22 of 30; further keys are reported but not
        // kept.
        if (status.DigitCount < kMaxDigits) {
            // 11 and 12 are kept as 0x3B and 0x3C; reading the number turns them into digits.
            status.Record[status.DigitCount + 1] = key == 10 ? '0' : static_cast<uint8_t>(0x30 | key);
            status.Record[status.DigitCount + 2] = 0;
            status.Record[status.DigitCount + 3] = 0;
        }
        status.State = static_cast<uint16_t>((status.State & 0xFF07) | key << 4 | kStateKey);
        events.push_back(LineEventCode(line, key));
        status.DigitCount = std::min(status.DigitCount + 1, kMaxDigits);
        status.LastKeyTime = now;
    }

    bool burst = false;
    if (report[kReportPending] != 0) {
        // Capping at 25 keeps both terminators inside the record.
        const int position = std::min<int>(report[kReportPosition], kMaxDataPosition);
        status.Record[position] = report[kReportData];
        status.Record[position + 1] = 0;
        status.Record[position + 2] = 0;
        burst = true;
    }

    if (status.RingCount > 0) {
        if (now - status.LastKeyTime > kKeysBeforeRingMs) status.DigitCount = 0;
        status.State |= kStateRinging;
        events.push_back(LineEventCode(line, kLineEventRinging));
        if (status.DigitCount > 0) {
            // A number keyed in before the ring is the caller's.
            status.Record[0] = static_cast<uint8_t>(status.DigitCount);
            status.State |= kStateNumber;
            events.push_back(LineEventCode(line, kLineEventNumber));
        }
        // Keeps the next ringing report from announcing the same number again.
        status.DigitCount = 0;
    }
    return burst;
}
