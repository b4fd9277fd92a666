#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QTimer>
#include <QUdpSocket>

// A SIP sender on loopback that talks straight to a seat's SIP port, past the registrar, with whatever it
// is given: well-formed requests with odd values, broken ones or plain garbage. It keeps every answer.
class THostileSipPeer {
public:
    struct Request {
        QByteArray Method = "INVITE";
        QByteArray FromName;  // the display name, quoted; empty: none
        QByteArray FromUser = "6000";
        QByteArrayList Headers;  // further header lines, without line ends
        QByteArray ContentType;
        QByteArray Body;
        bool WithOffer = false;  // an audio offer (SDP) as the body
    };

    THostileSipPeer();

    bool Open();
    int Port() const { return socket.localPort(); }
    void Aim(int seatPort) { target = seatPort; }

    // The request as a datagram to the seat, with a fresh branch, tag and Call-ID; callId receives the last.
    QByteArray Build(const Request& request, QByteArray* callId = nullptr) const;
    void Send(const QByteArray& datagram);

    // The status code of the seat's last answer so far to the call; 0 while none came.
    int AnswerTo(const QByteArray& callId);
    // Sends an OPTIONS, which a seat whose engine runs answers, and sends it again while the event loop runs
    // until its answer is read, as a SIP peer over UDP does (after half a second, then twice as long each
    // time up to four seconds): the seat's SIP stack may drop one datagram after garbage from the same
    // sender. Its Call-ID.
    QByteArray SendProbe();
    QByteArrayList Answers() const { return answers; }

private:
    void Read();

    QUdpSocket socket;
    int target = 0;
    QByteArrayList answers;
    QTimer probeAgain;
    QByteArray probe, probeCallId;
};
