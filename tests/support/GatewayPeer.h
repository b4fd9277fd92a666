#pragma once

#include "support/PeerProcess.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QTemporaryDir>

// One request as the stand-in gateway received it; texts are the bytes that arrived.
struct TGatewayRecord {
    QByteArray Type;
    QByteArray Frame;
    QByteArray Body;
    QList<QPair<QByteArray, QByteArray>> Fields;
    bool FrameOk = false;
    bool CheckOk = false;
    QByteArray Problem;

    QByteArray Value(const QByteArray& name) const;
};

// The stand-in payment gateway "qk-gateway" run for one test on a free loopback port, with its own check
// key, a script of how it answers each request type, and the record of what it received.
class TGatewayPeer {
public:
    explicit TGatewayPeer(const QByteArray& checkKey = "123456");
    ~TGatewayPeer() { Stop(); }

    bool Start();
    void Stop() { process.Stop(); }
    QString Error() const { return error; }
    int Port() const { return port; }
    QByteArray CheckKey() const { return checkKey; }

    // How the gateway answers a request type ("I", "P", "D", "Q"): "outcome" ("success", "refusal"),
    // "status" (code), "body" (a text of its own, UTF-8), "shape" ("normal", "blanks", "slow", "truncated",
    // "garbage", "empty", "stall", "silent", "close"). Takes effect with the next request.
    void Script(const QByteArray& type, const QJsonObject& answer);
    void ClearScript();
    QList<TGatewayRecord> Requests() const;
    TGatewayRecord LastRequest() const;

    static QString Program();

private:
    void WriteScript() const;

    QByteArray checkKey;
    QTemporaryDir dir;
    QJsonObject script;
    TPeerProcess process;
    int port = 0;
    QString error;
};
