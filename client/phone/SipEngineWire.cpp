/*
 * Packs lists of byte fields into length-prefixed frames and cuts them out of a stream again. The
 * reader keeps the unread bytes from start onwards; after an Append, call Next until it stops
 * returning kMessage, since one read may bring several frames.
 */
#include "phone/SipEngineWire.h"

#include <QtEndian>

namespace {

void AppendLength(QByteArray& out, qsizetype length) {
    char bytes[4];
    qToBigEndian(quint32(length), bytes);
    out.append(bytes, 4);
}

quint32 LengthAt(const char* data) {
    return qFromBigEndian<quint32>(data);
}

}  // namespace

QByteArray SipEngineWire::Encode(const QByteArrayList& fields) {
    qsizetype payload = 0;
    // "ping" and "7" make a payload of 8 + 5 = 13 bytes, so a frame of 17.
    for (const QByteArray& field : fields) payload += 4 + field.size();
    QByteArray frame;
    frame.reserve(4 + payload);
    AppendLength(frame, payload);
    for (const QByteArray& field : fields) {
        AppendLength(frame, field.size());
        frame += field;
    }
    return frame;
}

QByteArray SipEngineWire::Number(qint64 value) {
    return QByteArray::number(value);
}

bool SipEngineWire::ToInt(const QByteArray& text, int& value) {
    // The longest int, "-2147483648", has 11 characters.
    if (text.isEmpty() || text.size() > 11) return false;
    qsizetype i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    // toInt alone would also take a plus sign or surrounding spaces.
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    bool ok = false;
    const int parsed = text.toInt(&ok);
    if (!ok) return false;
    value = parsed;
    return true;
}

void SipEngineFrameReader::Append(const QByteArray& bytes) {
    if (malformed) return;
    // Drop what was read before growing, so a long session does not keep every frame.
    if (start > 0 && start >= buffer.size() / 2) {
        buffer.remove(0, start);
        start = 0;
    }
    buffer += bytes;
}

SipEngineFrameReader::Result SipEngineFrameReader::Next(QByteArrayList& fields) {
    if (malformed) return kMalformed;
    if (Pending() < 4) return kNeedMore;
    const quint32 payload = LengthAt(buffer.constData() + start);
    if (payload > quint32(SipEngineWire::kMaxFrame)) {
        malformed = true;
        return kMalformed;
    }
    // Nothing is consumed yet, so the next call reads the same length again.
    if (Pending() - 4 < qsizetype(payload)) return kNeedMore;
    QByteArrayList parsed;
    const char* data = buffer.constData() + start + 4;
    qsizetype at = 0;
    while (at < qsizetype(payload)) {
        if (qsizetype(payload) - at < 4) {
            malformed = true;
            return kMalformed;
        }
        const quint32 length = LengthAt(data + at);
        at += 4;
        // Compared with what is left rather than added to the position, so a huge length cannot
        // overflow.
        if (length > quint32(qsizetype(payload) - at)) {
            malformed = true;
            return kMalformed;
        }
        parsed << QByteArray(data + at, qsizetype(length));
        at += qsizetype(length);
    }
    // Position and output change only once the whole frame has parsed.
    start += 4 + qsizetype(payload);
    fields = std::move(parsed);
    return kMessage;
}
