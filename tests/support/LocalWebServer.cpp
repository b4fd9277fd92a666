/*
 * Serves HTTP from the event loop of the thread that made it: bytes are gathered per socket until
 * a whole request is there, then it is parsed, recorded in Requests and answered from the pages
 * map. Every answer closes its connection, so a client connects anew for the next request. A wait
 * that blocks the event loop also stops the server.
 */
#include "support/LocalWebServer.h"

#include <QTcpSocket>

QByteArray TLocalWebRequest::Header(const QByteArray& name) const {
    // The first header of that name wins when it is repeated.
    for (const auto& [key, value] : Headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

TLocalWebServer::TLocalWebServer() {
    // Port 0 lets the system pick a free port, which Port then reports.
    server.listen(QHostAddress::LocalHost, 0);
    connect(&server, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied.
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                // A request can arrive in pieces; the bytes so far are kept as a property of the
                // socket, which ties them to its lifetime.
                QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
                socket->setProperty("buffer", buffer);
                const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
                if (headEnd < 0) return;
                TLocalWebRequest request;
                const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
                // Splitting at line feeds leaves a carriage return on each line, which trimming
                // removes. A malformed request line gives empty values through value() instead of
                // an index out of range.
                const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
                request.Method = first.value(0);
                request.Target = first.value(1);
                for (qsizetype i = 1; i < lines.size(); ++i) {
                    const qsizetype colon = lines[i].indexOf(':');
                    if (colon > 0)
                        request.Headers.append({lines[i].left(colon), lines[i].mid(colon + 1).trimmed()});
                }
                // Without a Content-Length the conversion of the empty text gives 0, so the
                // request ends with its head.
                const qsizetype length = request.Header("Content-Length").toLongLong();
                // The 4 is the blank line's "\r\n\r\n": with headEnd at 100 and a body of 5 bytes,
                // 109 bytes are needed.
                if (buffer.size() < headEnd + 4 + length) return;
                request.Body = buffer.mid(headEnd + 4, length);
                socket->setProperty("buffer", QByteArray());
                // Recording comes before answering, so a client that has its answer can rely on
                // the request being listed.
                Requests.append(request);
                Answer(socket, request);
            });
        }
    });
}

QString TLocalWebServer::Url(const QString& path, const QString& host) const {
    return QStringLiteral("http://%1:%2%3").arg(host).arg(Port()).arg(path);
}

void TLocalWebServer::SetPage(const QByteArray& path, const QByteArray& body, const QByteArray& contentType) {
    pages.insert(path, {contentType, body, "no-store"});
}

void TLocalWebServer::SetCacheablePage(const QByteArray& path, const QByteArray& body) {
    pages.insert(path, {"text/html; charset=utf-8", body, "max-age=3600"});
}

QList<TLocalWebRequest> TLocalWebServer::RequestsFor(const QByteArray& path) const {
    QList<TLocalWebRequest> found;
    for (const TLocalWebRequest& request : Requests)
        if (request.Path() == path) found.append(request);
    return found;
}

void TLocalWebServer::Answer(QTcpSocket* socket, const TLocalWebRequest& request) {
    // The query is left out of the lookup: "/a?x=1" gets the page set for "/a".
    const auto page = pages.constFind(request.Path());
    const bool found = page != pages.constEnd();
    const TPage answer = found ? *page : TPage{"text/plain", "not found", "no-store"};
    socket->write(
        (found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") + QByteArray("Content-Type: ") +
        answer.ContentType + "\r\nContent-Length: " + QByteArray::number(answer.Body.size()) +
        "\r\nCache-Control: " + answer.CacheControl + "\r\nConnection: close\r\n\r\n" + answer.Body);
    // Qt closes the connection only after the written data has been sent.
    socket->disconnectFromHost();
}
