/*
 * Builds SIP requests as raw text, sends them over a loopback UDP socket and matches the answers
 * to them by Call-ID. Open and Aim must come before Build, because both ports are written into the
 * request. Arrived datagrams are collected only when AnswerTo is called, and that call also ends
 * the repeats of a probe once its answer is there.
 */
#include "support/HostileSipPeer.h"

#include <QRandomGenerator>

namespace {

QByteArray Token() {
    // A random 64-bit number in base 36 is at most 13 digits and lower-case letters, which fit in
    // a tag, branch or Call-ID without quoting.
    return QByteArray::number(QRandomGenerator::global()->generate64(), 36);
}

// The status code of an answer whose Call-ID is callId; 0 when the datagram is no such answer.
int StatusOf(const QByteArray& answer, const QByteArray& callId) {
    if (!answer.startsWith("SIP/2.0 ")) return 0;
    // The line ends on both sides make the whole header value match, not just a part of it; "i" is
    // the compact form of Call-ID.
    if (!answer.contains("\r\nCall-ID: " + callId + "\r\n") && !answer.contains("\r\ni: " + callId + "\r\n"))
        return 0;
    // The prefix takes 8 characters, so "SIP/2.0 200 OK" gives 200.
    return answer.mid(8, 3).toInt();
}

// SIP's retransmission timers over UDP: the first wait and the longest.
constexpr int kFirstResendMs = 500;
constexpr int kLongestResendMs = 4000;

}  // namespace

THostileSipPeer::THostileSipPeer() {
    probeAgain.setSingleShot(true);
    QObject::connect(&probeAgain, &QTimer::timeout, [this] {
        Send(probe);
        // Starting with a new interval also stores it for the next doubling: the waits run 500,
        // 1000, 2000, 4000 and then stay at 4000 ms.
        probeAgain.start(qMin(probeAgain.interval() * 2, kLongestResendMs));
    });
}

bool THostileSipPeer::Open() {
    return socket.bind(QHostAddress::LocalHost, 0);
}

QByteArray THostileSipPeer::Build(const Request& request, QByteArray* callId) const {
    const QByteArray seat = "sip:1001@127.0.0.1:" + QByteArray::number(target);
    const QByteArray us = "127.0.0.1:" + QByteArray::number(Port());
    const QByteArray id = Token() + "@hostile";
    QByteArray body = request.Body;
    QByteArray contentType = request.ContentType;
    // The offer replaces both the body and the content type of the request.
    if (request.WithOffer) {
        body =
            "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
            "m=audio 40000 RTP/AVP 0 8\r\na=rtpmap:0 PCMU/8000\r\na=rtpmap:8 PCMA/8000\r\n";
        contentType = "application/sdp";
    }
    const QByteArray from = (request.FromName.isEmpty() ? QByteArray() : "\"" + request.FromName + "\" ") +
                            "<sip:" + request.FromUser + "@" + us + ">;tag=" + Token();
    QByteArray datagram = request.Method + " " + seat + " SIP/2.0\r\n" + "Via: SIP/2.0/UDP " + us +
                          ";branch=z9hG4bK" + Token() + ";rport\r\n" + "Max-Forwards: 70\r\n" +
                          "From: " + from + "\r\n" + "To: <" + seat + ">\r\n" + "Call-ID: " + id + "\r\n" +
                          "CSeq: 1 " + request.Method + "\r\n" + "Contact: <sip:" + request.FromUser + "@" +
                          us + ">\r\n";
    // Extra headers go in unchecked after the generated ones, so a test can repeat a header or
    // break one.
    for (const QByteArray& header : request.Headers) datagram += header + "\r\n";
    if (!contentType.isEmpty()) datagram += "Content-Type: " + contentType + "\r\n";
    datagram += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    if (callId) *callId = id;
    return datagram;
}

void THostileSipPeer::Send(const QByteArray& datagram) {
    socket.writeDatagram(datagram, QHostAddress::LocalHost, quint16(target));
}

void THostileSipPeer::Read() {
    while (socket.hasPendingDatagrams()) {
        QByteArray datagram(int(socket.pendingDatagramSize()), '\0');
        const qint64 size = socket.readDatagram(datagram.data(), datagram.size());
        if (size >= 0) answers << datagram.left(int(size));
    }
}

int THostileSipPeer::AnswerTo(const QByteArray& callId) {
    Read();
    int status = 0;
    // Later answers override earlier ones: after 100, 180 and 200 the result is 200.
    for (const QByteArray& answer : answers)
        if (const int code = StatusOf(answer, callId)) status = code;
    if (status != 0 && callId == probeCallId) probeAgain.stop();
    return status;
}

QByteArray THostileSipPeer::SendProbe() {
    probe = Build({.Method = "OPTIONS"}, &probeCallId);
    Send(probe);
    // Restarting sets the interval back to the first wait, even if an earlier probe had stretched
    // it. The repeats send the same bytes, so they count as retransmissions rather than new
    // requests.
    probeAgain.start(kFirstResendMs);
    return probeCallId;
}
