#pragma once

#include <array>
#include <cstdint>
#include <memory>

// What the line box library needs of the box: per line, a device that answers an 8-byte status read and
// takes a vendor request, plus the clock the library's waits and key time-outs run on (a simulator runs
// them on its own clock).

using TStatusReport = std::array<uint8_t, 8>;

// Status report fields.
constexpr int kReportStatus = 0;   // bit 0x40: ringing
constexpr int kReportPending = 1;  // non-zero while caller-ID data is being handed over
constexpr int kReportPosition = 2;
constexpr int kReportData = 3;
constexpr int kReportQueryValid = 4;
constexpr int kReportQueryLow = 5;
constexpr int kReportQueryHigh = 6;
constexpr int kReportKey = 7;
constexpr uint8_t kStatusRinging = 0x40;

// A vendor request to the box; on USB it is a control transfer without data.
struct TVendorRequest {
    uint8_t Code = 0;
    uint16_t Value = 0;
    uint16_t Index = 0;
    bool operator==(const TVendorRequest&) const = default;
};

// The USB setup packet of a request: host to device, vendor type, endpoint recipient, no data stage.
std::array<uint8_t, 8> SetupPacket(const TVendorRequest& request);

// One opened line device; closed when destroyed.
class TLineDevice {
public:
    virtual ~TLineDevice() = default;
    // True only when exactly 8 bytes came back.
    virtual bool ReadStatus(TStatusReport& report) = 0;
    virtual bool SendRequest(const TVendorRequest& request) = 0;
};

class TLineBackend {
public:
    virtual ~TLineBackend() = default;
    // Null when the line's device cannot be opened (no box for it, unplugged, no access).
    virtual std::unique_ptr<TLineDevice> Open(int line) = 0;
    // Milliseconds of a monotonic clock, wrapping at 32 bits.
    virtual uint32_t TickCount() = 0;
    virtual void Pause(uint32_t ms) = 0;
};
