#pragma once

#include <QByteArray>

#include <cstdint>

// Writes money amounts in Chinese capital digits (壹仟贰佰叁拾肆元伍角陆分), as the slips print their totals.
// Amounts are fixed-point numbers: the value times 10000. Texts are GBK.
class TCnDigits {
public:
    TCnDigits() = delete;

    // The amount rounded to whole fen (halves away from zero), then yuan, jiao and fen in capitals:
    // 1234.56 gives 壹仟贰佰叁拾肆元伍角陆分, 0 gives 零元整.
    static QByteArray CurrencyToCnUpper(int64_t amount);
    // A whole number with its units: 100010000 gives 壹亿零壹万. Beyond 8e18 in size the text is empty.
    static QByteArray IntToCnUpper(int64_t value);

private:
    static QByteArray UnsignedToCnUpper(uint64_t value);
};
