#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

// The caller-ID box adapter: loads the line multiplexer ("libSolvek.so") at run time, opens one line in
// caller-ID mode and hands the number of every number-ready event of it to the main thread, where the
// number routine is called with it (GBK bytes).

using TLaiDianTongNumberRoutine = std::function<void(const QByteArray& number)>;

// True exactly when the line was opened. The library stays loaded, with the callback registered, until
// CloseLaiDianTong even when the line could not be opened.
bool OpenLaiDianTong(int line, TLaiDianTongNumberRoutine numberRoutine);
// Closes the line and releases the library; numbers still on their way to the main thread are dropped.
void CloseLaiDianTong(int line);
// The callback given to the multiplexer: one line event code.
void LaiDianTongCallback(uint32_t code);

// Why the last OpenLaiDianTong failed, for the log; empty after a success.
QString LaiDianTongError();
// The folder looked in first for the multiplexer (default: the program's folder); then the system's paths.
void SetLaiDianTongFolder(const QString& folder);
