#pragma once

#include "support/WaitUntil.h"

#include <QProcess>
#include <QStringList>

struct TCurlReply {
    int Status = 0;
    QByteArray ContentType;
    QByteArray Body;
};

// One GET with the curl program, run while the event loop keeps turning (the listener hands its work to
// this thread and answers only then).
inline TCurlReply CurlGet(const QString& url, const QStringList& extra = {}) {
    QProcess curl;
    curl.start("curl", QStringList{"-s", "-g", "--max-time", "60", "-o", "-", "-w",
                                   "\n%{http_code} %{content_type}"} +
                           extra + QStringList{url});
    WaitUntil([&] { return curl.state() == QProcess::NotRunning; }, 90000);
    const QByteArray out = curl.readAllStandardOutput();
    const qsizetype cut = out.lastIndexOf('\n');
    TCurlReply reply;
    reply.Body = out.left(cut);
    const QByteArray tail = out.mid(cut + 1);
    reply.Status = tail.left(tail.indexOf(' ')).toInt();
    reply.ContentType = tail.mid(tail.indexOf(' ') + 1);
    return reply;
}
