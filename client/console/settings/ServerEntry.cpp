/*
 * Converts between the "label:host:port" text of a login server and its parts, with the port as
 * the one piece that is checked.
 */
#include "console/settings/ServerEntry.h"

#include "console/base/Gbk.h"
#include "console/base/Regex.h"
#include "console/base/TextUtil.h"

#include <QList>

bool ParseServerEntry(const QByteArray& text, TServerEntry& entry, QByteArray& error) {
    QList<QByteArray> parts(3);
    RegexSplitArray(":", text, parts);
    int port = 0;
    if (!ParseInteger(parts[2], port)) {
        error = "'" + parts[2] + "' is not a valid integer value";
        return false;
    }
    // Filled after the port has parsed, so a failure leaves entry untouched.
    entry.Label = parts[0];
    entry.Host = parts[1];
    entry.Port = port;
    return true;
}

QByteArray DefaultServerEntry(const QByteArray& host, int port) {
    return Utf8ToGbk("缺省:") + host + ":" + QByteArray::number(port);
}
