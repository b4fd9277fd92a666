#pragma once

#include "console/settings/KeyMapEntry.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// One row of the hotkey grid: the command text and the key caption, as GBK bytes, and the key map entry the
// row was filled from while it still shows that entry unchanged.
struct TKeyMapRow {
    QByteArray Function;
    QByteArray Caption;
    std::optional<KEYMAPING> Kept = std::nullopt;
};

// The caption of a key map entry: "CTRL+", "SHIFT+", then the key. A key that types a character other than
// a small letter, a blank or "+" is that character (its code is the character's); F1 ... F24 are "F" and
// their number; the number pad, Space, Enter, Tab, Backspace and Esc have names ("Num1", "Space" ...); any
// other key is "Key" and its code. Code 0 gives no key. ParseKeyCaption reads every caption back.
QByteArray KeyCaption(const KEYMAPING& entry);

// Fills entry's modifiers and code from a caption such as "CTRL+SHIFT+A", "ctrl+f5" or "CTRL+Space". Parts
// are split at "+" and trimmed; "CTRL" and "SHIFT" set the modifiers, "F1" ... "F24" a function key, a key
// name of KeyCaption its key (any case), any other part the code of its first character (a-z, as typed by the
// agent, taken as their capitals). A later part overrides an earlier code. False (entry untouched, error set)
// for an "F" part that is no function key number.
bool ParseKeyCaption(const QByteArray& caption, KEYMAPING& entry, QString* error = nullptr);

// The key map of the grid rows: a row with a kept entry gives that entry as it is, the others are parsed.
// Every row is parsed before anything is returned: on a bad row map is left as it was and error names the
// row (counted from 1).
bool KeyMapFromRows(const QList<TKeyMapRow>& rows, QList<KEYMAPING>& map, QString* error = nullptr);

// The key captions of a "keys.dat" text, one a line in file order; blank lines are skipped.
QList<QByteArray> ParseKeyList(const QByteArray& text);
