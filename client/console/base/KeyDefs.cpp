/*
 * Finds the virtual-key code of a named key by searching a fixed table from the front.
 */
#include "console/base/KeyDefs.h"

const std::array<TKeyDef, 24> KeyDefTable = {{
    {"F1", 112},    {"F2", 113},    {"F3", 114},  {"F4", 115},   {"F5", 116},   {"F6", 117},
    {"F7", 118},    {"F8", 119},    {"F9", 120},  {"F10", 121},  {"F11", 122},  {"F12", 123},
    {"INSERT", 45}, {"DELETE", 46}, {"HOME", 36}, {"END", 35},   {"PGUP", 33},  {"PGDN", 34},
    {"TAB", 9},     {"ENTER", 13},  {"BKSP", 8},  {"PRTSC", 44}, {"SHIFT", 16}, {"ESCAPE", 27},
}};

bool FindKeyDef(const QByteArray& name, uint8_t& code) {
    // The longest table names have six letters, so cutting cannot turn a longer name into a hit:
    // "INSERTED" is sought as "INSERTE".
    const QByteArray key = name.left(7).toUpper();
    for (const TKeyDef& def : KeyDefTable) {
        if (key == def.Name) {
            code = def.Code;
            return true;
        }
    }
    return false;
}
