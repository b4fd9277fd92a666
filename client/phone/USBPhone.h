#pragma once

#include <QString>

#include <cstdint>
#include <functional>

// The adapter of the system's own USB handset: loads the handset library ("libTessaly.so") at seat
// sign-in, hands every key code of it to the main thread, where the key routine is called with it, and
// switches the handset's ringer. A missing library or handset means no handset: the ring and close calls
// then do nothing.

using TUSBHandsetKeyRoutine = std::function<void(int code)>;

// Loads the library and opens the handset; the routine gets the key codes (0-9, 20 "*", 21 "#", 30 40 50
// the function keys, 70 put down, 80 lifted). Nothing is reported: see USBHandsetOpened and
// USBHandsetError.
void OpenUSBHandset(TUSBHandsetKeyRoutine keyRoutine);
// Stops the ringer, closes the handset and releases the library; codes still on their way are dropped.
void CloseUSBHandset();
// The ringer on or off; a report is sent only when that changes its state.
void SetUSBHandsetRing(bool on);
// The key callback given to the library (called on its poll thread).
void USBHandsetKeyEvent(int32_t code);

bool USBHandsetOpened();
// Why the last OpenUSBHandset found no handset, for the log; empty after a success.
QString USBHandsetError();
// The folder looked in first for the library (default: the program's folder); then the system's paths.
void SetUSBHandsetFolder(const QString& folder);
