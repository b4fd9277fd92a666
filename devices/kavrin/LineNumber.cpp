#include "kavrin/LineNumber.h"

#include <algorithm>

const char* NumberTextFromRecord(const TNumberRecord& record, TNumberText& text) {
    constexpr int kMaxLength = 23, kDateDigits = 8;
    std::copy(record.begin(), record.end(), text.begin());
    text[kNumberRecordSize] = text[kNumberRecordSize + 1] = 0;
    // Keys pressed without a ring leave byte 0 as it was: the keyed digits still start at position 1.
    int length = record[0] == 0 ? 1 : 0;
    while (length < kMaxLength && text[length] != 0) ++length;
    for (int i = 1; i < length; ++i) {
        auto c = static_cast<uint8_t>((static_cast<uint8_t>(text[i]) & 0x0F) | 0x30);
        if (c > '9') c &= 0x37;
        text[i] = static_cast<char>(c);
    }
    text[length] = 0;
    const bool dated = (record[0] & 0x80) != 0 && length > 14;
    return text.data() + (dated ? 1 + kDateDigits : 1);
}
