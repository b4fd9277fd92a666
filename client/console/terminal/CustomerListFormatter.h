#pragma once

#include <QByteArray>

class TLog;

// Turns the tagged customer lists of the ULS and SID commands into console lines with links that run UNM,
// ID and CID. Values from the reply are stripped of link mark-up, so a customer record cannot forge a link.
// Errors are written to the log (which may be null) and give an empty text.
class TCustomerListFormatter {
public:
    TCustomerListFormatter() = delete;

    static QByteArray FormatULSList(const QByteArray& reply, TLog* log);
    static QByteArray FormatSIDList(const QByteArray& reply, TLog* log);
};
