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

THidReportLengths ReportLengthsFromDescriptor(const std::vector<uint8_t>& descriptor);
