#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// What a HID report descriptor says about the reports: their longest input and output report in bytes
// with the report id byte (there is one whether or not the device numbers its reports), and whether it
// numbers them.
struct THidReportLengths {
    size_t Input = 0;
    size_t Output = 0;
    bool Numbered = false;
};

// The longest report hidraw carries, report id byte included. A descriptor that claims a longer one
// describes no device we can talk to: that direction's length is 0 (which a handset must not have), never a
// buffer of the claimed size.
constexpr size_t kMaxHidReportLength = 16384;

THidReportLengths ReportLengthsFromDescriptor(const std::vector<uint8_t>& descriptor);
