// The stream between the desk and its SIP engine: however the bytes are cut, the reader gives the same
// messages and each is the frame it was read from; an event message calls the listener at most once, and
// the engine answers any request with a reply to the same number. Input: a byte that seeds the cut, then
// the stream.
#include "fuzz/support/FuzzSupport.h"
#include "phone/SipEngineEvents.h"
#include "phone/SipEngineServer.h"
#include "phone/SipEngineWire.h"
#include "support/FakeSipUserAgent.h"
#include "support/RecordingSipListener.h"

#include <vector>

namespace {

struct Read {
    std::vector<QByteArrayList> Messages;
    bool Malformed = false;
};

// Reads of 1 to 64 bytes, their lengths drawn from the seed (0: the whole stream at once).
Read ReadInPieces(const QByteArray& stream, uint32_t seed) {
    SipEngineFrameReader reader;
    Read read;
    QByteArrayList message;
    for (qsizetype at = 0; at < stream.size();) {
        seed = seed * 1103515245u + 12345u;
        const qsizetype length = seed == 12345u ? stream.size() : 1 + (seed >> 16) % 64;
        reader.Append(stream.mid(at, length));
        at += length;
        SipEngineFrameReader::Result result;
        while ((result = reader.Next(message)) == SipEngineFrameReader::kMessage)
            read.Messages.push_back(message);
        read.Malformed = result == SipEngineFrameReader::kMalformed;
    }
    return read;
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
    const Read whole = ReadInPieces(stream, 0);
    const Read pieces = ReadInPieces(stream, data[0]);
    FUZZ_CHECK(pieces.Messages == whole.Messages && pieces.Malformed == whole.Malformed,
               "the messages do not depend on how the stream is cut");
    QByteArray frames;
    for (const QByteArrayList& message : whole.Messages) frames += SipEngineWire::Encode(message);
    FUZZ_CHECK(stream.startsWith(frames), "each message is the frame it was read from");

    TRecordingSipListener listener;
    TFakeSipUserAgent agent;
    SipEngineServer server(agent);
    for (const QByteArrayList& message : whole.Messages) {
        const qsizetype before = listener.Heard.size();
        const bool delivered = SipEngineEvents::Deliver(message, listener);
        FUZZ_CHECK(listener.Heard.size() == before + (delivered ? 1 : 0), "one event, or none, per message");
        const QByteArrayList reply = server.Answer(message);
        FUZZ_CHECK(reply.size() >= 4 && reply[0] == "reply" && reply[1] == message.value(1),
                   "every request gets a reply to its number");
    }
    watch.Check(size, 16, "SIP engine stream");
    return 0;
}
