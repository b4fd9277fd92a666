/*
 * Walks a HID report descriptor item by item and works out the longest input and output report.
 * Size, count and id stay in force until an item changes them, and each input or output item adds
 * size times count bits to the report of the current id. The totals become byte lengths at the
 * end. An item cut short ends the walk, and what was counted before it still stands.
 */
#include "tessaly/HidDescriptor.h"

#include <algorithm>
#include <map>

namespace {

struct TGlobals {
    uint32_t Size = 0, Count = 0, Id = 0;
};

// Counted up to one bit past the longest report: the claimed sizes may add up beyond any integer.
constexpr uint64_t kBitsBeyond = kMaxHidReportLength * 8 + 1;

// The product and the sum are both capped at 131073 bits, so repeated huge claims cannot wrap
// round to a small length.
void AddBits(uint64_t& bits, const TGlobals& globals) {
    bits = std::min(kBitsBeyond, bits + std::min(kBitsBeyond, uint64_t{globals.Size} * globals.Count));
}

size_t LongestReport(const std::map<uint32_t, uint64_t>& bitsById) {
    size_t longest = 0;
    // Bits round up to whole bytes plus the id byte: 17 bits give 3 + 1 = 4. No report at all
    // gives 0.
    for (const auto& [id, bits] : bitsById) longest = std::max<size_t>(longest, 1 + (bits + 7) / 8);
    return longest > kMaxHidReportLength ? 0 : longest;
}

}  // namespace

THidReportLengths ReportLengthsFromDescriptor(const std::vector<uint8_t>& descriptor) {
    TGlobals globals;
    std::vector<TGlobals> stack;
    std::map<uint32_t, uint64_t> inputBits, outputBits;
    THidReportLengths lengths;
    size_t i = 0;
    while (i < descriptor.size()) {
        const uint8_t prefix = descriptor[i];
        if (prefix == 0xFE) {  // a long item: its data length is in the next byte
            if (i + 1 >= descriptor.size()) break;
            i += 3 + descriptor[i + 1];
            continue;
        }
        static constexpr size_t kDataSizes[] = {0, 1, 2, 4};
        const size_t size = kDataSizes[prefix & 0x03];
        if (i + 1 + size > descriptor.size()) break;
        uint32_t value = 0;
        // Data bytes are little-endian: 0x2C 0x01 gives 300.
        for (size_t b = 0; b < size; ++b) value |= static_cast<uint32_t>(descriptor[i + 1 + b]) << (8 * b);
        // The two size bits are masked off, so an item matches whatever its data length.
        switch (prefix & 0xFC) {
            case 0x74:
                globals.Size = value;
                break;
            case 0x94:
                globals.Count = value;
                break;
            case 0x84:
                globals.Id = value;
                lengths.Numbered = true;
                break;
            case 0xA4:
                stack.push_back(globals);
                break;
            case 0xB4:
                if (!stack.empty()) {
                    globals = stack.back();
                    stack.pop_back();
                }
                break;
            case 0x80:
                AddBits(inputBits[globals.Id], globals);
                break;
            case 0x90:
                AddBits(outputBits[globals.Id], globals);
                break;
            default:
                break;
        }
        i += 1 + size;
    }
    lengths.Input = LongestReport(inputBits);
    lengths.Output = LongestReport(outputBits);
    return lengths;
}
