#pragma once

#include "GlobalSetting.h"

#include <QByteArray>
#include <QList>
#include <QString>

// One row of the hotkey grid: the command text and the key caption, as GBK bytes.
struct TKeyMapRow {
    QByteArray Function;
    QByteArray Caption;
};

// Fills entry's modifiers and code from a caption such as "CTRL+SHIFT+A" or "ctrl+f5". Parts are split at
// "+" and trimmed; "CTRL" and "SHIFT" set the modifiers, "F1" ... "F24" a function key, any other part the
// code of its first character (a-z taken as their capitals). A later part overrides an earlier code. False
// (entry untouched, error set) for an "F" part that is no function key number.
bool ParseKeyCaption(const QByteArray& caption, KEYMAPING& entry, QString* error = nullptr);

// The key map of the grid rows. Every row is parsed before anything is returned: on a bad row map is left
// as it was and error names the row (counted from 1).
bool KeyMapFromRows(const QList<TKeyMapRow>& rows, QList<KEYMAPING>& map, QString* error = nullptr);

// The key captions of a "keys.dat" text, one a line in file order; blank lines are skipped.
QList<QByteArray> ParseKeyList(const QByteArray& text);
