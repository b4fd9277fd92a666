#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QTcpServer>

// One request as it arrived.
struct TLocalWebRequest {
    QByteArray Method;
    QByteArray Target;  // as on the request line
    QList<QPair<QByteArray, QByteArray>> Headers;
    QByteArray Body;

    QByteArray Path() const { return Target.contains('?') ? Target.left(Target.indexOf('?')) : Target; }
    QByteArray Header(const QByteArray& name) const;  // ignoring case; empty when absent
};

// A small web server on a free loopback port, run by the test's own event loop: serves the pages a test
// sets by path (anything else gets 404) and records every request.
class TLocalWebServer : public QObject {
    Q_OBJECT
public:
    TLocalWebServer();

    int Port() const { return server.serverPort(); }
    // "http://<host>:<port><path>"; another host name for the same server gives another page origin.
    QString Url(const QString& path, const QString& host = QStringLiteral("127.0.0.1")) const;
    void SetPage(const QByteArray& path, const QByteArray& body,
                 const QByteArray& contentType = "text/html; charset=utf-8");
    // A page that browsers may keep in their cache for an hour (every other page: never).
    void SetCacheablePage(const QByteArray& path, const QByteArray& body);

    QList<TLocalWebRequest> Requests;
    QList<TLocalWebRequest> RequestsFor(const QByteArray& path) const;

private:
    void Answer(QTcpSocket* socket, const TLocalWebRequest& request);

    QTcpServer server;
    struct TPage {
        QByteArray ContentType;
        QByteArray Body;
        QByteArray CacheControl;
    };
    QMap<QByteArray, TPage> pages;
};
