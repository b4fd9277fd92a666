#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>

// Writes money amounts in Chinese capital digits (壹仟贰佰叁拾肆元伍角陆分), as the slips print their totals.
// Amounts are fixed-point numbers: the value times 10000. Texts are GBK.
class TCnDigits {
public:
    TCnDigits() = default;

    // Stores the amount and converts it into CnUpperDigits.
    void SetCurrencyValue(int64_t amount);
    int64_t CurrencyValue() const { return currencyValue; }
    // The last converted text.
    const QByteArray& CnUpperDigits() const { return cnUpperDigits; }

    // Name=value lines, sorted, duplicates (ignoring case) dropped; they do not change the conversion.
    void SetAlias(const QList<QByteArray>& lines);
    const QList<QByteArray>& Alias() const { return alias; }
    // Turning the default off removes the blank lines and those that end with "=".
    void SetDefaultAlias(bool value);
    bool DefaultAlias() const { return defaultAlias; }

    // The money text of an amount; stores nothing.
    QByteArray AmountToCnUpper(int64_t amount) const { return CurrencyToCnUpper(amount); }

    // The amount rounded to whole fen (halves away from zero), then yuan, jiao and fen in capitals:
    // 1234.56 gives 壹仟贰佰叁拾肆元伍角陆分, 0 gives 零元整.
    static QByteArray CurrencyToCnUpper(int64_t amount);
    // A whole number with its units: 100010000 gives 壹亿零壹万. Beyond 8e18 in size the text is empty.
    static QByteArray IntToCnUpper(int64_t value);

private:
    static QByteArray UnsignedToCnUpper(uint64_t value);

    int64_t currencyValue = 0;
    QByteArray cnUpperDigits;
    QList<QByteArray> alias;
    bool defaultAlias = true;
};
