/*
 * Turns numbers into Chinese capitals by walking twenty decimal digits from the left and adding a
 * unit by position. The currency form rounds first, writes the yuan through that walk and then
 * appends jiao and fen.
 */
#include "print/CnDigits.h"

#include "console/base/Gbk.h"

namespace {

const char* const kDigits[] = {"零", "壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖"};
const char* const kUnits[] = {"点", "拾", "佰", "仟", "万", "拾", "佰", "仟", "亿", "拾",
                              "佰", "仟", "万", "拾", "佰", "仟", "兆", "拾", "佰", "仟"};
constexpr char kNegative[] = "负";
constexpr char kYuan[] = "元";
constexpr char kJiao[] = "角";
constexpr char kFen[] = "分";
constexpr char kWhole[] = "整";
constexpr uint64_t kLargest = 8000000000000000000ULL;

QByteArray G(const char* utf8) {
    return Utf8ToGbk(utf8);
}

// The size of a signed value, also of the most negative one.
uint64_t Magnitude(int64_t value) {
    // Negating in unsigned arithmetic avoids the overflow that the most negative value would
    // cause.
    return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

}  // namespace

QByteArray TCnDigits::IntToCnUpper(int64_t value) {
    const uint64_t size = Magnitude(value);
    if (size > kLargest) return {};
    return (value < 0 ? G(kNegative) : QByteArray()) + UnsignedToCnUpper(size);
}

QByteArray TCnDigits::UnsignedToCnUpper(uint64_t value) {
    QByteArray digits = QByteArray::number(value);
    // Twenty places hold any 64-bit value, and kUnits has one entry for each.
    digits = QByteArray(20 - digits.size(), '0') + digits;
    QByteArray text;
    bool seen = false;
    int last = 0;
    char previous = '\0';
    for (int i = 0; i < 20; ++i) {
        const int p = 19 - i;
        const char c = digits[i];
        if (c != '0') {
            // A run of zeros is read as one 零 before the next digit, but not before a thousands
            // digit: 101000 is 壹拾万壹仟.
            if (seen && previous == '0' && p % 4 != 3) text += G(kDigits[0]);
            text += G(kDigits[c - '0']);
            if (p > 0) text += G(kUnits[p]);
            seen = true;
            last = p;
        } else if (seen && p % 4 == 0 && p > 0) {
            // A group's unit is written on a zero only if the group had a digit: 100000 gives 壹拾万,
            // while 100000000 gives 壹亿 without 万.
            if ((p % 8 == 0 && last - p < 8) || (p % 8 == 4 && last - p < 4)) text += G(kUnits[p]);
        }
        previous = c;
    }
    return text.isEmpty() ? G(kDigits[0]) : text;
}

QByteArray TCnDigits::CurrencyToCnUpper(int64_t amount) {
    // Rounded to fen once; yuan, jiao and fen all come from that (1.996 is 贰元整).
    const uint64_t fen = (Magnitude(amount) + 50) / 100;
    const uint64_t v = fen / 100;
    const int c = static_cast<int>(fen % 100);
    const int j = c / 10, f = c % 10;
    // Below one yuan the yuan part is dropped, so 0.03 is just 叁分.
    QByteArray text = v == 0 && c != 0 ? QByteArray() : UnsignedToCnUpper(v) + G(kYuan);
    // Yuan ending in zero take a 零 before jiao: 10.50 is 壹拾元零伍角整.
    if (v % 10 == 0 && v > 0 && c >= 10) text += G(kDigits[0]);
    if (c == 0) {
        text += G(kWhole);
    } else if (c < 10) {
        if (v != 0) text += G(kDigits[0]);
        text += G(kDigits[f]) + G(kFen);
    } else {
        text += G(kDigits[j]) + G(kJiao) + (f != 0 ? G(kDigits[f]) + G(kFen) : G(kWhole));
    }
    // An amount that rounds to nothing has no sign.
    return amount < 0 && fen != 0 ? G(kNegative) + text : text;
}
