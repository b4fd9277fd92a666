#pragma once

#include <QByteArray>

class TGatewayRequest;
class TLog;

// The client of the payment gateway: the policy (I), pay (P), draw (D) and combined (Q) requests over TCP,
// one connection each. Request I fixes the current order; P, D and Q act on it until the next I. Texts are
// GBK. A request that cannot be sent or answered returns false and says why in Error(); an empty or short
// reply is such a failure, never an empty success.
class TChinaPNR {
public:
    TChinaPNR(const QByteArray& host, const QByteArray& port);
    TChinaPNR(const TChinaPNR&) = delete;
    TChinaPNR& operator=(const TChinaPNR&) = delete;

    // The gateway address for the following requests.
    void SetServer(const QByteArray& host, const QByteArray& port);
    QByteArray Host() const { return host; }
    QByteArray Port() const { return port; }

    // The check key the installation shares with the gateway; without it no request is sent.
    QByteArray CheckKey;
    // The longest one exchange (connect, send, reply) may take.
    int TimeoutMs = 30000;
    // Where requests and failures are noted (passwords only as present or not); may be null.
    TLog* Log = nullptr;

    // The current order.
    QByteArray Guid, Airlines, PnrNo, UserName, B2bPassword, FaceValue;

    // Request I; stores the order fields; reply is the readable text of the gateway's answer.
    bool RequestPolicy(const QByteArray& guid, const QByteArray& airline, const QByteArray& pnr,
                       const QByteArray& faceValue, const QByteArray& agentPct, const QByteArray& user,
                       const QByteArray& b2bPassword, QByteArray& reply);
    // Request P for the current order; payType "1" credit account, "2" payment account. Raw reply.
    bool RequestPay(const QByteArray& payType, const QByteArray& account, const QByteArray& password,
                    QByteArray& reply);
    // Request D for the current order. Raw reply.
    bool RequestDraw(QByteArray& reply);
    // Request Q for the current order. Raw reply ("QUERY_VALID" when the job was accepted).
    bool RequestQuery(const QByteArray& agentPct, const QByteArray& payType, const QByteArray& account,
                      const QByteArray& password, const QByteArray& returnUrl, const QByteArray& airlineInfo,
                      QByteArray& reply);
    // One framed request and its reply body over a new connection.
    bool Exchange(const QByteArray& frame, QByteArray& reply);

    // True when requests can be sent at all (check key and host set); else false with Error() set.
    bool Ready();
    // Why the last request failed (GBK).
    QByteArray Error() const { return error; }

    static bool ParseReply(const QByteArray& raw, QByteArray& text, QByteArray& error);
    static bool ParseDrawReply(const QByteArray& raw, QByteArray& text, QByteArray& error);

private:
    bool Send(const TGatewayRequest& request, const QByteArray& passwordNote, QByteArray& reply);
    bool Fail(const QByteArray& message);
    void WriteLog(const QByteArray& text) const;

    QByteArray host, port;
    QByteArray error;
};
