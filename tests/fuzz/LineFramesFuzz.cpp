// What the line box sends over USB: 8-byte status reports, read one after another, that build a line's
// state, its number and its events; and the running CRC over bytes. Input: a flags byte (bit 0: raw keys),
// then frames of ten bytes: the report and the milliseconds since the previous read (little-endian). The
// CRC runs over the whole input.
#include "LineLibrary.h"
#include "fuzz/support/FuzzSupport.h"
#include "kavrin/Crc16.h"
#include "kavrin/LineStatus.h"

#include <cstring>
#include <vector>

namespace {

constexpr int kLine = 3;
constexpr size_t kFrameSize = 10;

// CRC-16/ARC bit by bit, as the standard defines it.
uint16_t ReferenceCrc(const uint8_t* data, size_t size) {
    uint16_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
}

void CheckCrc(const uint8_t* data, size_t size) {
    uint16_t crc = 0;
    for (size_t i = 0; i < size; ++i) crc = Crc16ArcUpdate(crc, data[i]);
    FUZZ_CHECK(crc == ReferenceCrc(data, size), "the table gives the standard CRC");
    // A message followed by its CRC, low byte first, leaves nothing over.
    uint16_t residue = Crc16ArcUpdate(crc, static_cast<uint8_t>(crc & 0xFF));
    residue = Crc16ArcUpdate(residue, static_cast<uint8_t>(crc >> 8));
    FUZZ_CHECK(residue == 0, "the CRC checks its own message");
}

void CheckNumber(const TNumberRecord& record) {
    TNumberText text;
    text.fill('\x7f');
    const char* number = NumberTextFromRecord(record, text);
    FUZZ_CHECK(number > text.data() && number < text.data() + text.size(), "the number lies in its text");
    const size_t digits = strnlen(number, text.data() + text.size() - number);
    FUZZ_CHECK(number + digits < text.data() + text.size(), "the number is terminated");
    for (size_t i = 0; i < digits; ++i)
        FUZZ_CHECK(number[i] >= '0' && number[i] <= '9', "the number holds digits only");
}

void CheckFrame(const TLineStatus& before, const TLineStatus& status, const TStatusReport& report,
                bool rawKeys, bool burst, const std::vector<uint32_t>& events) {
    FUZZ_CHECK(status.DigitCount >= 0 && status.DigitCount <= 20, "at most twenty keys are counted");
    FUZZ_CHECK(status.RingCount >= 0, "the ring count never goes below zero");
    FUZZ_CHECK(burst == (report[kReportPending] != 0), "data pending means another read soon");
    FUZZ_CHECK((status.State >> 8) == report[kReportStatus], "the state keeps the last status byte");
    FUZZ_CHECK(events.size() <= 5, "one report makes at most five events");
    const int key = report[kReportKey] & 0x0F;
    const bool ringing = (report[kReportStatus] & kStatusRinging) != 0;
    // A raw key report carries the whole key byte, which may look like any other event.
    const auto raw = [&](uint32_t event) { return rawKeys && report[kReportKey] == event ? 1 : 0; };
    int keys = 0, rings = 0;
    for (uint32_t code : events) {
        FUZZ_CHECK((code & 0xFF) == kLine && code >> 16 == 0, "every event names the line");
        const uint32_t event = code >> 8;
        const bool known =
            event == kLineEventNumber || event == kLineEventRinging || (event >= 1 && event <= 12);
        FUZZ_CHECK(known || raw(event), "an event the callback knows");
        if (key >= 1 && key <= 12 && event == static_cast<uint32_t>(key)) ++keys;
        if (event == kLineEventRinging) ++rings;
    }
    if (key >= 1 && key <= 12) {
        FUZZ_CHECK(keys == 1 + raw(key), "a key is posted once");
        FUZZ_CHECK(((status.State >> 4) & 0x0F) == key && (status.State & kStateKey),
                   "the state keeps the key");
    }
    FUZZ_CHECK(rings == (ringing ? 1 : 0) + raw(kLineEventRinging), "a ringing read is posted once");
    if (!ringing)
        FUZZ_CHECK(status.RingCount == 0, "a quiet read ends the ringing");
    else
        FUZZ_CHECK(status.RingCount == before.RingCount + 1, "a ringing read counts");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const TMemoryWatch watch;
    CheckCrc(data, size);
    if (size == 0) return 0;
    const bool rawKeys = data[0] & 1;
    TLineStatus status;
    uint32_t now = 100000;
    std::vector<uint32_t> events;
    for (size_t at = 1; at + kFrameSize <= size; at += kFrameSize) {
        TStatusReport report;
        std::memcpy(report.data(), data + at, report.size());
        now += static_cast<uint32_t>(data[at + 8] | data[at + 9] << 8);
        const TLineStatus before = status;
        events.clear();
        const bool burst = TakeStatusReport(status, kLine, report, now, rawKeys, events);
        CheckFrame(before, status, report, rawKeys, burst, events);
        CheckNumber(status.Record);
    }
    watch.Check(size, 64, "line frames");
    return 0;
}
