#pragma once

#include <QByteArray>

// One agency server as the login box lists it: "label:host:port".
struct TServerEntry {
    QByteArray Label;
    QByteArray Host;
    int Port = 0;
};

// Splits the text at ":" into label, host and port; pieces beyond the third are not used. False when the
// third piece is not an integer (also when it is missing); error then names the offending text the way a
// failed integer conversion does.
bool ParseServerEntry(const QByteArray& text, TServerEntry& entry, QByteArray& error);

// The login box's entry for the configured server: "缺省:" + host + ":" + port (GBK).
QByteArray DefaultServerEntry(const QByteArray& host, int port);
