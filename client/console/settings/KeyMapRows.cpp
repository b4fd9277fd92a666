/*
 * Turns key map entries into editable captions and edited captions back into entries. KeyCaption
 * writes the modifiers and lets KeyName pick the spelling; ParseKeyCaption splits the caption and
 * tries the modifiers, then named keys, then function keys, then a single character. Both
 * directions share kKeyNames and the constants below, so a new spelling has to work in both.
 * KeyMapFromRows parses a whole grid into a local list and hands it over at the end.
 */
#include "console/settings/KeyMapRows.h"

#include "console/base/Gbk.h"
#include "console/base/TextUtil.h"

#include <array>
#include <limits>

namespace {

constexpr int kFirstFunctionKeyCode = 112;  // F1
constexpr int kFunctionKeyCount = 24;
constexpr int kFirstNumberPadCode = 96;  // Num0
constexpr char kCodeName[] = "Key";      // "Key186": a key known by its code only
// The largest int, 2147483647, has ten digits; the limit also keeps the sum in CodeOfName far
// inside a long long.
constexpr int kMaxCodeDigits = 10;       // any code a key map holds

struct TKeyName {
    int Code;
    const char* Name;
};

// Keys whose character would not read back as the key: blanks and control characters, and the number pad
// (whose codes are those of small letters and "`"). "+" separates the parts, so its key goes by its code.
constexpr auto kKeyNames = std::to_array<TKeyName>({
    {8, "Backspace"}, {9, "Tab"},    {13, "Enter"}, {27, "Esc"},   {32, "Space"},    {96, "Num0"},
    {97, "Num1"},     {98, "Num2"},  {99, "Num3"},  {100, "Num4"}, {101, "Num5"},    {102, "Num6"},
    {103, "Num7"},    {104, "Num8"}, {105, "Num9"}, {106, "Num*"}, {107, "NumPlus"}, {108, "NumSep"},
    {109, "Num-"},    {110, "Num."}, {111, "Num/"},
});

// The function key number of "F<n>" (1 ... 24), else 0.
int FunctionKeyNumber(const QByteArray& digits) {
    // Two digits are enough for 24, and the limit keeps the sum below small. A leading zero
    // passes: "05" gives 5.
    if (digits.isEmpty() || digits.size() > 2) return 0;
    int number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        number = number * 10 + (c - '0');
    }
    return number >= 1 && number <= kFunctionKeyCount ? number : 0;
}

// The code of "Key<n>" (any case), else -1.
int CodeOfName(const QByteArray& part) {
    const qsizetype prefix = qstrlen(kCodeName);
    if (part.left(prefix).compare(kCodeName, Qt::CaseInsensitive) != 0) return -1;
    const QByteArray digits = part.mid(prefix);
    if (digits.isEmpty() || digits.size() > kMaxCodeDigits) return -1;
    long long code = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
        code = code * 10 + (c - '0');
    }
    // Ten digits can still exceed an int: "Key2147483648" gives -1, and ParseKeyCaption then goes
    // by its first letter.
    return code <= std::numeric_limits<int>::max() ? static_cast<int>(code) : -1;
}

// The code of a key name of KeyCaption, any case; -1 for none.
int KeyNameCode(const QByteArray& part) {
    for (const TKeyName& name : kKeyNames)
        if (part.compare(name.Name, Qt::CaseInsensitive) == 0) return name.Code;
    return CodeOfName(part);
}

QByteArray KeyName(int code) {
    if (code <= 0) return {};
    if (code >= kFirstFunctionKeyCode && code < kFirstFunctionKeyCode + kFunctionKeyCount)
        return "F" + QByteArray::number(code - kFirstFunctionKeyCode + 1);
    for (const TKeyName& name : kKeyNames)
        if (name.Code == code) return name.Name;
    // Codes 33 to 95 without 43, the "+": 65 gives "A", while 43 and 186 fall through to "Key43"
    // and "Key186".
    if (code > ' ' && code < kFirstNumberPadCode && code != '+')
        return QByteArray(1, static_cast<char>(code));
    return kCodeName + QByteArray::number(code);
}

}  // namespace

QByteArray KeyCaption(const KEYMAPING& entry) {
    QByteArray caption;
    if (entry.Ctrl) caption += "CTRL+";
    if (entry.Shift) caption += "SHIFT+";
    return caption + KeyName(entry.Code);
}

bool ParseKeyCaption(const QByteArray& caption, KEYMAPING& entry, QString* error) {
    KEYMAPING parsed;
    parsed.Caption = caption;
    parsed.Function = entry.Function;
    for (const QByteArray& raw : SplitString(caption, "+")) {
        const QByteArray part = raw.trimmed();
        if (part.isEmpty()) continue;
        const QByteArray upper = part.toUpper();
        // A part of one character skips both the name and the function key test, so a lone "F" is
        // the letter key, code 70.
        if (upper == "CTRL") {
            parsed.Ctrl = 1;
        } else if (upper == "SHIFT") {
            parsed.Shift = 1;
        } else if (const int named = part.size() >= 2 ? KeyNameCode(part) : -1; named >= 0) {
            parsed.Code = named;
        } else if (part.size() >= 2 && upper.startsWith('F')) {
            const int number = FunctionKeyNumber(part.mid(1));
            if (number == 0) {
                if (error)
                    *error = QString::fromUtf8("“%1”不是可用的功能键（F1 … F24）").arg(GbkToQString(part));
                return false;
            }
            // "F5" gives 112 + 5 - 1 = 116, the reverse of the sum in KeyName.
            parsed.Code = kFirstFunctionKeyCode + number - 1;
        } else {
            char c = part.at(0);
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            // By way of unsigned char a byte above 127 gives 128 to 255, not a negative code.
            parsed.Code = static_cast<unsigned char>(c);
        }
    }
    // Assigned in one go after the last part, so a refusal above leaves the caller's entry whole.
    // A caption without a key part is accepted with code 0.
    entry = parsed;
    return true;
}

bool KeyMapFromRows(const QList<TKeyMapRow>& rows, QList<KEYMAPING>& map, QString* error) {
    QList<KEYMAPING> parsed;
    parsed.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i].Kept) {
            // The entry does not pass through its caption, so its stored fields stay exactly as
            // they were.
            parsed.append(*rows[i].Kept);
            continue;
        }
        KEYMAPING entry;
        entry.Function = rows[i].Function;
        QString why;
        if (!ParseKeyCaption(rows[i].Caption, entry, &why)) {
            if (error) *error = QString::fromUtf8("第%1行的快捷键无效：%2").arg(i + 1).arg(why);
            return false;
        }
        parsed.append(entry);
    }
    map = parsed;
    return true;
}

QList<QByteArray> ParseKeyList(const QByteArray& text) {
    QList<QByteArray> keys;
    for (const QByteArray& line : text.split('\n')) {
        const QByteArray key = line.trimmed();
        // trimmed() also takes off the carriage return of a Windows line end.
        if (!key.isEmpty()) keys.append(key);
    }
    return keys;
}
