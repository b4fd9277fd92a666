#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>

#include <functional>

// Runs the event loop until the condition holds (or a generous bound passes, so a broken build fails
// instead of hanging). The bound is a safety net, not what the test measures.
inline bool WaitUntil(const std::function<bool()>& done, int boundMs = 30000) {
    QDeadlineTimer deadline(boundMs);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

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
