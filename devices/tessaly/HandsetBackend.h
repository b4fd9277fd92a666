#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// What the handset library needs of the system: finding the handset among the HID devices, its reports,
// and word of HID devices coming and going.

// Reports start with the report id (0 for a device without numbered reports).
using THidReport = std::vector<uint8_t>;

class THandsetDevice {
public:
    virtual ~THandsetDevice() = default;
    // Report lengths, the report id byte included.
    virtual size_t InputLength() const = 0;
    virtual size_t OutputLength() const = 0;
    // Where the device lives, to tell whether a removal is this device's.
    virtual std::string Node() const = 0;
    // True only when the whole report was written.
    virtual bool Write(const THidReport& report) = 0;
    // 1: a report came; 0: none within the time; -1: the device failed.
    virtual int Read(THidReport& report, int timeoutMs) = 0;
};

class THandsetBackend {
public:
    // A HID device came (true) or went (false), with its node.
    using TChange = std::function<void(bool arrived, const std::string& node)>;

    virtual ~THandsetBackend() = default;
    // The first present HID device with the ids; null when there is none.
    virtual std::unique_ptr<THandsetDevice> Find(uint16_t vendor, uint16_t product) = 0;
    // Reports changes until Unwatch; a second Watch replaces the first.
    virtual void Watch(TChange changed) = 0;
    virtual void Unwatch() = 0;
};
