#pragma once

#include <QByteArray>

// Splits "host[:port]"; the host may hold letters, digits, '.' and '-' only, so it is a plain host name or
// IPv4 address and never carries URI syntax. port is 0 when the text names none.
bool SplitSipHostPort(const QByteArray& text, QByteArray& host, int& port);

// The local IPv4 address the system would send from toward host ("host[:port]"); a host name is looked up.
// Without a route: the first address of a network interface, else 127.0.0.1.
QByteArray LocalAddressToward(const QByteArray& host);
