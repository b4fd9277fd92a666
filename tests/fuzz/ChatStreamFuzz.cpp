// The messaging stream: however the bytes of a connection are cut into reads, the reader gives the same
// packets and drops the same bytes at the end; each packet reads into its elements, and notices and chat
// texts read into pieces and links. Input: a byte that seeds the cut, then the stream.
#include "chat/ImPacket.h"
#include "chat/ImStreamReader.h"
#include "chat/NoticeLink.h"
#include "chat/NoticeMarkup.h"
#include "fuzz/support/FuzzSupport.h"

namespace {

// The packets, then the count of bytes dropped as the last entry.
QList<QByteArray> End(TImStreamReader& reader, QList<QByteArray> packets) {
    const QByteArray last = reader.Finish();
    if (!last.isEmpty()) packets.append(last);
    FUZZ_CHECK(!reader.HasPending(), "the end of the stream leaves nothing pending");
    packets.append(QByteArray::number(reader.DroppedBytes()));
    return packets;
}

QList<QByteArray> ReadWhole(const QByteArray& stream) {
    TImStreamReader reader;
    return End(reader, reader.Feed(stream));
}

// Reads of 1 to 16 bytes, their lengths drawn from the seed.
QList<QByteArray> ReadInPieces(const QByteArray& stream, uint32_t seed) {
    TImStreamReader reader;
    QList<QByteArray> packets;
    for (qsizetype at = 0; at < stream.size();) {
        seed = seed * 1103515245u + 12345u;
        const qsizetype length = 1 + (seed >> 16) % 16;
        packets += reader.Feed(stream.mid(at, length));
        at += length;
    }
    return End(reader, packets);
}

void CheckNotice(const QByteArray& text) {
    qsizetype bytes = 0;
    for (const TNoticePiece& piece : ReadNoticeMarkup(text)) {
        bytes += piece.Text.size();
        if (piece.Tag.isEmpty()) continue;
        const TNoticeLink link = RouteNoticeLink(piece.Tag, "http://127.0.0.1:8080/");
        if (link.Kind != TNoticeLink::RunCommand)
            FUZZ_CHECK(link.Url.toLower().startsWith("http://") || link.Url.toLower().startsWith("https://"),
                       "a link opens only an http or https address");
        NoticeLinkTagText(piece.Tag);
    }
    FUZZ_CHECK(bytes <= text.size(), "the pieces' texts come from the text");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const QByteArray stream = FuzzBytes(data + 1, size - 1);
    const TMemoryWatch watch;
    QList<QByteArray> packets = ReadWhole(stream);
    FUZZ_CHECK(ReadInPieces(stream, data[0]) == packets,
               "the packets and the bytes dropped do not depend on how the stream is cut");
    packets.removeLast();
    qsizetype bytes = 0;
    for (const QByteArray& packet : packets) {
        bytes += packet.size();
        const TImPacket read = TImPacket::Read(packet);
        CheckNotice(read.Content);
    }
    FUZZ_CHECK(bytes <= stream.size(), "packets are pieces of the stream");
    CheckNotice(stream);
    watch.Check(size, 64, "messaging stream");
    return 0;
}
