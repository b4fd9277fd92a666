#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

// One request as the local HTTP listener reads it.
struct THttpRequest {
    QByteArray Method;
    QByteArray Path;                             // percent-decoded
    QList<QPair<QByteArray, QByteArray>> Query;  // names and values form-decoded, in the order sent
    bool KeepAlive = false;

    // The value of the first query parameter whose name matches ignoring case; empty when there is none.
    QByteArray Parameter(const QByteArray& name) const;
};

// Reads HTTP/1.0 and 1.1 requests from a connection's bytes however they are split, one after the other.
// What it holds is bounded: a head of kMaxHead bytes, a body of kMaxBody bytes (read and dropped: the
// listener's requests carry their values in the address). Bytes of the next request stay for the next call.
class THttpRequestReader {
public:
    enum class TState { NeedMore, Complete, Bad };

    static constexpr int kMaxHead = 8192;
    static constexpr int kMaxBody = 4096;

    // Adds the bytes that arrived.
    void Append(const QByteArray& bytes);
    // Complete: request is the next whole request, and its bytes are used up. NeedMore: it is not whole
    // yet. Bad: the bytes are no request this reader takes; Status() gives the HTTP status that says why
    // (400, 413, 414, 431, 501 or 505), and the reader stays Bad.
    TState Next(THttpRequest& request);
    int Status() const { return status; }
    // Bytes held: the part of a request read so far, and any that followed it.
    qsizetype Held() const { return buffer.size(); }
    // True once the current request's head is whole and its body is being read.
    bool InBody() const { return phase == TPhase::Body; }

private:
    enum class TPhase { RequestLine, Headers, Body };

    TState Fail(int httpStatus);
    bool Refuse(int httpStatus);  // always false
    bool ReadRequestLine(const QByteArray& line);
    bool ReadHeader(const QByteArray& line);
    void Reset();

    QByteArray buffer;
    qsizetype scanned = 0;  // bytes of the buffer known to hold no line end
    TPhase phase = TPhase::RequestLine;
    int headBytes = 0;
    qint64 bodyLeft = 0;
    int status = 0;
    bool http10 = false;
    bool closeAsked = false;
    bool keepAliveAsked = false;
    bool lengthSeen = false;
    THttpRequest current;
};
