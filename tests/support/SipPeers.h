#pragma once

#include "phone/SipEngineClient.h"
#include "support/PeerProcess.h"
#include "support/WaitUntil.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <functional>
#include <memory>

// A SIP registrar and proxy (kamailio) on 127.0.0.1 with digest authentication for the given users.
// Calls to number 503 get that answer from the registrar itself; calls to numbers starting with "9" go to
// a scripted peer on forwardPort when one is set.
class TSipRegistrar {
public:
    struct User {
        QByteArray Name;
        QByteArray Password;
    };
    bool Start(const QList<User>& users, int forwardPort = 0);
    int Port() const { return port; }
    // "127.0.0.1:port", the registrar's SIP domain.
    QByteArray Domain() const { return "127.0.0.1:" + QByteArray::number(port); }
    QString Error() const { return error; }

private:
    QTemporaryDir dir;
    TPeerProcess process;
    int port = 0;
    QString error;
};

// A registrar on a plain UDP socket that accepts every REGISTER without a challenge and keeps every datagram
// it gets with the time it came, so tests can see what goes over the wire.
class TSipWireRegistrar {
public:
    struct Datagram {
        qint64 AtMs;  // since Start
        QByteArray Bytes;
    };
    bool Start();
    QByteArray Domain() const { return "127.0.0.1:" + QByteArray::number(socket.localPort()); }
    // Reads what came and answers the registrations among it.
    void Serve();
    // The keep-alive datagrams so far (blank lines only, as a SIP stack sends them over UDP).
    QList<Datagram> KeepAlives() const;

private:
    QUdpSocket socket;
    QElapsedTimer clock;
    QList<Datagram> received;
};

// The other phone (baresip), registered at the registrar and answering calls by itself; driven and watched
// through its control port.
class TSipPeerPhone {
public:
    struct Ports {
        int Sip = 0;  // baresip also takes the next one (SIP over TLS)
        int Control = 0;
    };
    TSipPeerPhone();
    ~TSipPeerPhone();
    // Starts the peer and waits (bounded) until it answers on its control port and is registered.
    bool Start(const QByteArray& domain, const QByteArray& user, const QByteArray& password,
               bool autoAnswer = true);
    // Ports free a moment ago, for each start; another process may take one before baresip binds it.
    std::function<Ports()> PickPorts;
    // Sends a control command ("dial", "hangup", "sndcode", "accept" ...).
    bool Command(const QByteArray& command, const QByteArray& params = {});
    // Waits for an event of the type ("CALL_ESTABLISHED", "CALL_CLOSED", "REGISTER_OK" ...).
    bool WaitForEvent(const QByteArray& type, QJsonObject* event = nullptr);
    QList<QJsonObject> Events() const { return events; }
    QString Error() const { return error; }

private:
    bool Launch(const QByteArray& domain, const QByteArray& user, const QByteArray& password,
                bool autoAnswer);
    bool Connect();
    void Drop();
    void Read();

    QTemporaryDir dir;
    TPeerProcess process;
    int listeningControlPort = 0;
    QTcpSocket control;
    QByteArray buffer;
    QList<QJsonObject> events;
    QString lastResponse;
    int consumed = 0;
    QString error;
};

// A scripted SIP peer (sipp) that answers every INVITE with one final status, or plays a registrar, or sends
// one request and ends; it logs the messages it got.
class TSipScriptedPeer {
public:
    bool StartAnswering(int code, const QByteArray& reason);
    // A registrar without authentication that takes each REGISTER for the given seconds, on the port given
    // or a free one; answering once, it takes one REGISTER and goes away.
    bool StartRegistrar(int expires, bool answerOnce, int onPort = 0);
    // Sends the request (lines of sipp's scenario text: "[local_ip]", "[call_id]", "[len]" ... filled in by
    // sipp) to the port on loopback; true once sipp sent it and ended.
    bool SendOnce(const QByteArray& request, int targetPort);
    int Port() const { return port; }
    QByteArray Messages() const;
    QString Error() const { return error; }

private:
    bool StartScenario(const QByteArray& scenario);

    QTemporaryDir dir;
    TPeerProcess process;
    int port = 0;
    bool once = false;
    QString error;
};

// A second of silence as a 8 kHz mono wave file, the sound a phone without a sound card sends.
bool WriteSilenceWave(const QString& path);

// The desk's SIP user agent with the engine program of this build, its sound from the wave file playFile;
// it checks that the engine still answers every checkEveryMs.
std::unique_ptr<SipEngineClient> MakeTestSipEngine(
    const QString& playFile, int checkEveryMs = SipEngineClient::Options().CheckEveryMs);
