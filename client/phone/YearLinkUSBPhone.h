#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

// The adapter of the vendor USB handset: loads the vendor's library ("libYLUSBTEL.so", supplied by a
// site, not by us) at seat sign-in and hands each event of it to the main thread, where the event routine
// is called with it. Without the library or its entry there is no such handset and every later call does
// nothing.

using TYearLinkEventRoutine = std::function<void(int event, int key)>;

// True when the handset was opened.
bool OpenYearLinkHandset(TYearLinkEventRoutine eventRoutine);
// The library's answer to the close; 0, sending nothing, when the handset is not open.
int CloseYearLinkHandset();
// Rings showing the number (GBK), or puts the ringer off; the library's answer, 0 when not open.
int SetYearLinkHandsetRing(bool on, const QByteArray& number);
// The event callback given to the library (called on whatever thread it uses).
void YearLinkHandsetEvent(int32_t event, uint8_t key);

// Why the last OpenYearLinkHandset failed, for the log; empty after a success.
QString YearLinkHandsetError();
// The folder looked in first for the library (default: the program's folder); then the system's paths.
void SetYearLinkHandsetFolder(const QString& folder);
