#pragma once

#include <QByteArray>

// Address and marker tests of the airline web shops. Texts are GBK bytes.

// Two addresses name the same page: equal ignoring case, after the engine's normal form (default port
// dropped, an empty path taken as "/").
bool SameAddress(const QByteArray& a, const QByteArray& b);

// "scheme://host:port" of an absolute http or https address, the port always written out; empty for
// anything else.
QByteArray AddressOrigin(const QByteArray& url);

// The marker occurs in the GBK text at a character boundary (a double-byte character is never matched
// by its trail byte and the next lead byte).
bool GbkContains(const QByteArray& text, const QByteArray& marker);
