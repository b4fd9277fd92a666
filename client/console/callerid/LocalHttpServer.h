#pragma once

#include "console/callerid/HttpRequestReader.h"

#include <QByteArray>
#include <QObject>

#include <functional>
#include <map>
#include <memory>

class QSocketNotifier;
class QTimer;

// A small HTTP/1.x server that lives on the thread owning it and never blocks it: sockets are non-blocking,
// every request must arrive whole within a deadline, a reply must be taken within one, and connections are
// bounded (at the bound, the oldest connection that is still reading or closing makes room). A request is
// handed to Request, which answers it at once or later through Reply. The port is bound exclusively: a
// port another socket holds, shared or not, fails to bind.
class TLocalHttpServer : public QObject {
    Q_OBJECT
public:
    struct TReply {
        int Status = 200;
        QByteArray ContentType;
        QByteArray Body;
    };
    // Final: the reply goes out now. Otherwise the request waits for Reply (at most WaitMs; then, or when
    // the server goes, this reply is sent).
    struct TAnswer {
        TReply Reply;
        bool Final = true;
    };
    using TRequestHandler = std::function<TAnswer(quint64 id, const THttpRequest& request)>;

    struct TLimits {
        int MaxConnections = 256;
        int HeadMs = 3000;     // from the start of a request (or of the wait for one) to the end of its head
        int RequestMs = 5000;  // to the end of its body
        int WaitMs = 90000;    // for a reply that comes later
        int WriteMs = 5000;    // for the client to take the reply
        int LingerMs = 1000;   // for the client to close after the last reply
        int MaxRequestsPerConnection = 20;
    };

    explicit TLocalHttpServer(const TLimits& limits, QObject* parent = nullptr);
    explicit TLocalHttpServer(QObject* parent = nullptr) : TLocalHttpServer(TLimits(), parent) {}
    // Requests still waiting get their stand-in reply, written as far as the client takes it at once;
    // every connection is closed without waiting for its client.
    ~TLocalHttpServer() override;

    // address: a numeric IPv4 or IPv6 address, or a host name. False with the reason in error when it
    // cannot be taken.
    bool Listen(const QByteArray& address, int port, QString& error);
    int Port() const { return port; }
    // Answers a waiting request; a request already answered or whose connection is gone is skipped.
    void Reply(quint64 id, const TReply& reply);
    int Connections() const { return int(connections.size()); }

    TRequestHandler Request;

private:
    struct TConnection;

    void Accept();
    void MakeRoom();
    void ReadFrom(TConnection& connection);
    void TakeRequests(TConnection& connection);
    void Send(TConnection& connection, const TReply& reply, bool close);
    void WriteTo(TConnection& connection);
    void Linger(TConnection& connection);
    void AwaitRequest(TConnection& connection);
    void Expired(TConnection& connection);
    void Close(quint64 connectionId);

    TLimits limits;
    int listenFd = -1;
    int port = 0;
    QSocketNotifier* acceptNotifier = nullptr;
    QTimer* acceptPause = nullptr;
    std::map<quint64, std::unique_ptr<TConnection>> connections;  // keyed in the order they came
    quint64 nextConnectionId = 1;
    quint64 nextRequestId = 1;
};
