#pragma once

#include <QByteArray>
#include <QByteArrayList>

// The SIP engine runs in a process of its own and speaks with the desk over a local stream socket. A message
// is a list of byte fields; its frame is the payload's length, then each field as its length and its bytes
// (lengths are 4 bytes, most significant first). Numbers travel as decimal text.
namespace SipEngineWire {

// Far above any SIP message a datagram can carry; a longer frame means the stream is broken.
constexpr qsizetype kMaxFrame = 4 * 1024 * 1024;

QByteArray Encode(const QByteArrayList& fields);
QByteArray Number(qint64 value);
// A whole decimal number (optionally negative) that fits an int; nothing else.
bool ToInt(const QByteArray& text, int& value);

}  // namespace SipEngineWire

// Cuts a byte stream into messages; frames may arrive split or joined.
class SipEngineFrameReader {
public:
    enum Result { kMessage, kNeedMore, kMalformed };

    void Append(const QByteArray& bytes);
    // The next whole message. After kMalformed the stream cannot be read on: the reader stays malformed.
    Result Next(QByteArrayList& fields);
    // Bytes held that are not yet a whole frame.
    qsizetype Pending() const { return buffer.size() - start; }

private:
    QByteArray buffer;
    qsizetype start = 0;
    bool malformed = false;
};
