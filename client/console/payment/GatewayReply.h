#pragma once

#include <QByteArray>

// Reads the gateway's XML replies (GBK text) into the readable texts the payment window shows. The gateway
// does not escape its values, so every "&" is dropped before parsing. Parsing never reaches the network and
// never expands external entities.
class TGatewayReply {
public:
    // Every known element from the root's first child on, one "name:value" line each (CR LF). False with a
    // message in error when the reply is not well-formed XML.
    static bool Parse(const QByteArray& raw, QByteArray& text, QByteArray& error);
    // The issued tickets: ticket number, a blank, the passenger and ";" for each.
    static bool ParseDraw(const QByteArray& raw, QByteArray& text, QByteArray& error);
};
