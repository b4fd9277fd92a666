#include "KeyMapRows.h"

#include "Gbk.h"
#include "TextUtil.h"

namespace {

constexpr int kFirstFunctionKeyCode = 112;  // F1
constexpr int kFunctionKeyCount = 24;

// The function key number of "F<n>" (1 ... 24), else 0.
int FunctionKeyNumber(const QByteArray& digits) {
    if (digits.isEmpty() || digits.size() > 2) return 0;
    int number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        number = number * 10 + (c - '0');
    }
    return number >= 1 && number <= kFunctionKeyCount ? number : 0;
}

}  // namespace

bool ParseKeyCaption(const QByteArray& caption, KEYMAPING& entry, QString* error) {
    KEYMAPING parsed;
    parsed.Caption = caption;
    parsed.Function = entry.Function;
    for (const QByteArray& raw : SplitString(caption, "+")) {
        const QByteArray part = raw.trimmed();
        if (part.isEmpty()) continue;
        const QByteArray upper = part.toUpper();
        if (upper == "CTRL") {
            parsed.Ctrl = 1;
        } else if (upper == "SHIFT") {
            parsed.Shift = 1;
        } else if (part.size() >= 2 && upper.startsWith('F')) {
            const int number = FunctionKeyNumber(part.mid(1));
            if (number == 0) {
                if (error)
                    *error = QString::fromUtf8("“%1”不是可用的功能键（F1 … F24）").arg(GbkToQString(part));
                return false;
            }
            parsed.Code = kFirstFunctionKeyCode + number - 1;
        } else {
            char c = part.at(0);
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            parsed.Code = static_cast<unsigned char>(c);
        }
    }
    entry = parsed;
    return true;
}

bool KeyMapFromRows(const QList<TKeyMapRow>& rows, QList<KEYMAPING>& map, QString* error) {
    QList<KEYMAPING> parsed;
    parsed.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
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
        if (!key.isEmpty()) keys.append(key);
    }
    return keys;
}
