// What the phone devices report: a HID report descriptor (the handset's report lengths come from it), the
// handset's key bytes, and the line box's number records. Input: a selector byte, then the report.
#include "fuzz/support/FuzzSupport.h"
#include "kavrin/LineNumber.h"
#include "tessaly/HandsetKeys.h"
#include "tessaly/HidDescriptor.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Feeds one fuzzed report to one of three parsers and checks the result's bounds. The first byte
// modulo 3 picks the parser, so 5 picks the number record; the rest is the report, which may be
// empty.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Without a selector byte there is nothing to choose by, and size - 1 would wrap around.
    if (size == 0) return 0;
    const uint8_t* report = data + 1;
    const size_t length = size - 1;
    const TMemoryWatch watch;
    switch (data[0] % 3) {
        case 0: {
            const THidReportLengths lengths =
                ReportLengthsFromDescriptor(std::vector<uint8_t>(report, report + length));
            FUZZ_CHECK(lengths.Input <= kMaxHidReportLength && lengths.Output <= kMaxHidReportLength,
                       "no report longer than hidraw carries");
            break;
        }
        case 1:
            for (size_t i = 0; i < length; ++i) {
                const int32_t code = HandsetKeyCode(report[i]);
                FUZZ_CHECK(code == kHandsetNoKey || (code >= 0 && code < kHandsetNoKey),
                           "a key code or none");
            }
            break;
        default: {
            // Zeroed first, because a short report fills only the front of the record; bytes
            // beyond the record's size are dropped.
            TNumberRecord record{};
            std::memcpy(record.data(), report, std::min(length, record.size()));
            TNumberText text;
            // The filler is neither a digit nor NUL, so a terminator or digit that was not written
            // shows up below.
            text.fill('\x7f');
            const char* number = NumberTextFromRecord(record, text);
            FUZZ_CHECK(number >= text.data() && number < text.data() + text.size(),
                       "the number lies in its text");
            // The search stops at the end of the text; with no NUL it returns the whole remainder
            // and the next check fails.
            const size_t digits = strnlen(number, text.data() + text.size() - number);
            FUZZ_CHECK(number + digits < text.data() + text.size(), "the number is terminated");
            for (size_t i = 0; i < digits; ++i)
                FUZZ_CHECK(number[i] >= '0' && number[i] <= '9', "the number holds digits only");
            break;
        }
    }
    watch.Check(size, 64, "device report");
    return 0;
}
