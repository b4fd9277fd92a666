/*
 * Builds and reads the tagged elements of the chat protocol and turns a byte stream into whole
 * packets. The cutter keeps unfinished bytes between calls, finds the operation at the front of
 * its buffer, and waits for the closing tag that ends that operation. Tags match in either case
 * because searches compare upper-cased copies. The remaining helpers convert between GBK and UTF-8
 * and hash passwords.
 */
#include "chat/Wire.h"

#include <QCryptographicHash>

#include <iconv.h>

namespace Wire {

namespace {

qsizetype FindIgnoringCase(const QByteArray& text, const QByteArray& what, qsizetype from = 0) {
    // Upper-casing keeps the byte count, so the position found also holds in the original text.
    return text.toUpper().indexOf(what.toUpper(), from);
}

constexpr qsizetype kMaxBuffered = 4 * 1024 * 1024;

// Decides where a packet ends: a MSG is whole at "</F>", while an operation not listed here ends
// at "</C>".
char LastElementOf(const QByteArray& operation) {
    const QByteArray op = operation.toUpper();
    if (op == "LOGIN") return 'M';
    if (op == "LOGOUT") return 'U';
    if (op == "MSG") return 'F';
    return 'C';
}

QByteArray Convert(const QByteArray& text, const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1)) return text;
    QByteArray out(text.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(text.constData());
    size_t inLeft = size_t(text.size());
    char* outPtr = out.data();
    size_t outLeft = size_t(out.size());
    while (inLeft > 0) {
        // On failure iconv has moved in and inLeft up to the offending byte, so the loop replaces
        // that byte and carries on behind it.
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != size_t(-1)) break;
        if (errno == E2BIG) break;
        // A byte that does not convert becomes '?'.
        ++in, --inLeft;
        if (outLeft > 0) *outPtr++ = '?', --outLeft;
    }
    iconv_close(cd);
    // outLeft is the unused room, so this cuts the buffer to what was written.
    out.truncate(out.size() - qsizetype(outLeft));
    return out;
}

}  // namespace

QByteArray Element(char name, const QByteArray& value) {
    return QByteArray("<") + name + ">" + value + "</" + name + ">";
}

QByteArray Value(const QByteArray& packet, char name) {
    const QByteArray open = QByteArray("<") + name + ">";
    const QByteArray close = QByteArray("</") + name + ">";
    const qsizetype begin = FindIgnoringCase(packet, open);
    if (begin < 0) return {};
    // The 3 is the length of an opening tag such as "<O>".
    const qsizetype end = FindIgnoringCase(packet, close, begin + 3);
    if (end < 0) return {};
    return packet.mid(begin + 3, end - begin - 3);
}

QList<QByteArray> TPacketCutter::Feed(const QByteArray& bytes) {
    QList<QByteArray> packets;
    buffer.append(bytes);
    // A client that never closes its packet does not make the server grow without bound.
    if (buffer.size() > kMaxBuffered) buffer.clear();
    for (;;) {
        const qsizetype start = FindIgnoringCase(buffer, "<O>");
        if (start < 0) {
            // Keep a possible start of "<O>" at the end.
            buffer = buffer.right(2);
            return packets;
        }
        buffer.remove(0, start);
        const QByteArray op = Value(buffer, 'O');
        // An empty value has two causes. Without "</O>" the operation is still arriving and the
        // bytes stay buffered; with it, the operation really is empty and the packet ends at
        // "</C>".
        if (op.isEmpty() && FindIgnoringCase(buffer, "</O>") < 0) return packets;
        const QByteArray close = QByteArray("</") + LastElementOf(op) + ">";
        const qsizetype end = FindIgnoringCase(buffer, close);
        if (end < 0) return packets;
        packets.append(buffer.left(end + close.size()));
        buffer.remove(0, end + close.size());
    }
}

QByteArray Utf8ToGbk(const QByteArray& utf8) {
    return Convert(utf8, "GBK", "UTF-8");
}

QByteArray GbkToUtf8(const QByteArray& gbk) {
    return Convert(gbk, "UTF-8", "GBK");
}

QByteArray Md5HexUpper(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper();
}

}  // namespace Wire
