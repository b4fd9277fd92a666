#pragma once

#include <Qt>

// Windows virtual-key codes, the codes "keymap.ini" and the key strings use, and the Qt keys of this
// program's keyboard. Keys that type a character follow the desk keyboard's layout (KeyboardLayout.h).

// The Qt key of a virtual key; keypad is set for the number pad's keys. Qt::Key_unknown when the code names
// no key of the keyboard.
int WindowsKeyToQtKey(int windowsKey, bool& keypad);
int WindowsKeyToQtKey(int windowsKey);

// The virtual key of a Qt key as a key event reports it (with its modifiers, for the number pad), or 0
// when the key has none. Shifted characters give the key that types them: Qt::Key_Exclam gives the 1 key.
int QtKeyToWindowsKey(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
