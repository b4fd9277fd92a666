#pragma once

#include <QByteArray>
#include <QList>

// Date and time texts of the local clock.
QByteArray GetDateStr();  // "yyyy-mm-dd"
QByteArray GetTimeStr();  // "mm-dd hh:nn:ss"

// Waits at least ms milliseconds while the event loop keeps running (main thread only). Events are
// processed at least once, so ms <= 0 returns after one pass.
void Delay(int ms);

// Pieces between occurrences of a literal separator; the rest after the last one is always added.
QList<QByteArray> SplitString(const QByteArray& text, const QByteArray& separator);
// Pieces of at most width bytes joined by separator; a double-byte character is never split.
QByteArray ChunkString(const QByteArray& text, const QByteArray& separator, int width);
// Splits at every match of breakPattern, chunks each piece and ends each with the separator.
QByteArray WrapText(const QByteArray& text, const QByteArray& breakPattern, const QByteArray& separator,
                    int width);

bool IsFloat(const QByteArray& text);
bool IsInteger(const QByteArray& text);
bool IsDigits(const QByteArray& text);
bool IsPrintableChar(unsigned char c);
// Converts like IsInteger accepts (decimal, or hex behind "$", "x", "0x"); false when it is no integer.
bool ParseInteger(const QByteArray& text, int& value);

// Form encoding: digits and ASCII letters kept, blank as "+", every other byte as "%XX" (upper case).
QByteArray URLEncode(const QByteArray& text);
// Percent-decoding of "%XX" and "+" (for addresses that pages hand to the client).
QByteArray URLDecode(const QByteArray& text);
// Percent-decoding of "%XX" only, as in an address: "+" stays a plus sign. A broken escape stays as written.
QByteArray PercentDecode(const QByteArray& text);
// The value of a hexadecimal digit of either case; -1 for any other character.
int HexDigitValue(char c);

// Resolves a host name to its first IPv4 address as a dotted text. False leaves address untouched.
bool ResolveHost(const QByteArray& host, QByteArray& address);
