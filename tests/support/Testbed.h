#pragma once

#include "support/PeerProcess.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

#include <initializer_list>
#include <utility>

using TBytePairs = QList<QPair<QByteArray, QByteArray>>;

struct TTestbedPart {
    QByteArray Name;
    QByteArray FileName;
    QByteArray ContentType;
    QByteArray Data;
};

// One request as the testbed recorded it; every text is the bytes that arrived (values decoded).
struct TTestbedRequest {
    int Seq = 0;
    QByteArray Method;
    QByteArray Target;  // as on the request line
    QByteArray Path;
    TBytePairs Query;
    TBytePairs Headers;
    QByteArray Body;
    TBytePairs Form;
    QList<TTestbedPart> Parts;
    QByteArray RemoteAddr;
    int RemotePort = 0;
    bool Tls = false;
    QByteArray AuthUser;
    bool AuthOk = false;

    QByteArray Header(const QByteArray& name) const;  // ignoring case; empty when absent
    QByteArray QueryValue(const QByteArray& name) const;
    QByteArray FormValue(const QByteArray& name) const;
};

// The stand-in agency server "qk-testbed" run for one test: a private copy of a data folder, a request log,
// a free port (or a given one) on a loopback address, optionally TLS.
class TTestbed {
public:
    struct TOptions {
        QString DataFolder;  // default: the demo data folder of the source tree
        QByteArray Bind = "127.0.0.1";
        int Port = 0;  // 0: a free one
        QString TlsCert;
        QString TlsKey;
    };

    TTestbed();
    explicit TTestbed(const TOptions& options);
    ~TTestbed() { Stop(); }

    bool Start();
    void Stop() { process.Stop(); }
    QString Error() const { return error; }
    int Port() const { return port; }
    QByteArray Bind() const { return options.Bind; }
    QString DataPath() const { return dataDir.path(); }

    // Replaces or extends the scripted replies ("replies.json" of the copy); the running server picks them
    // up with its next request.
    void SetReplies(const QJsonArray& replies);
    void AddReply(const QJsonObject& reply);
    // Every request recorded so far, oldest first.
    QList<TTestbedRequest> Requests() const;
    // The last recorded request (an empty one when there is none).
    TTestbedRequest LastRequest() const;

    static QString Program();

private:
    TOptions options;
    QTemporaryDir dataDir;
    bool copied = false;
    TPeerProcess process;
    int port = 0;
    QString error;
};

// A scripted reply for a route such as "qkair/index.php?ctl=client&act=login" with a text body (sent as GBK).
QJsonObject ScriptedReply(const QByteArray& route, const QString& body, int status = 200);

// The "headers" of a scripted reply, from name and value pairs. (An array of one array written in braces
// is read by some compilers as a copy of the inner array.)
QJsonArray ReplyHeaders(std::initializer_list<std::pair<QString, QString>> headers);
