// The caller-ID listener's request reader: however the bytes of a connection are split, it takes the same
// requests and refuses at the same point with the same status; what it holds never passes what came in,
// and a refusal keeps nothing. Input: one byte for the size of the pieces the rest arrives in.
#include "console/callerid/HttpRequestReader.h"
#include "fuzz/support/FuzzSupport.h"

#include <QStringList>

namespace {

// What the reader makes of the bytes, arriving in pieces of the given size: each request, then the
// refusal or "more".
QStringList Read(const QByteArray& bytes, qsizetype piece) {
    THttpRequestReader reader;
    QStringList seen;
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        reader.Append(bytes.mid(at, piece));
        FUZZ_CHECK(reader.Held() <= at + piece, "the reader holds no more than came in");
        for (;;) {
            THttpRequest request;
            const THttpRequestReader::TState state = reader.Next(request);
            if (state == THttpRequestReader::TState::NeedMore) break;
            if (state == THttpRequestReader::TState::Bad) {
                const int status = reader.Status();
                FUZZ_CHECK(status == 400 || status == 413 || status == 414 || status == 431 ||
                               status == 501 || status == 505,
                           "a refusal says why with a status of its own");
                FUZZ_CHECK(reader.Held() == 0, "a refusal keeps nothing");
                FUZZ_CHECK(reader.Next(request) == THttpRequestReader::TState::Bad, "a refusal stays");
                return seen << "bad " + QString::number(status);
            }
            FUZZ_CHECK(!request.Method.isEmpty() && request.Path.startsWith('/'), "a request has its line");
            FUZZ_CHECK(request.Path.size() <= THttpRequestReader::kMaxHead, "the path came in the head");
            QString line = QString::fromLatin1(request.Method.toHex() + " " + request.Path.toHex());
            for (const auto& [name, value] : request.Query) {
                FUZZ_CHECK(name.size() + value.size() <= THttpRequestReader::kMaxHead,
                           "values came in the head");
                line += " " + QString::fromLatin1(name.toHex() + "=" + value.toHex());
            }
            seen << line + (request.KeepAlive ? " keep" : " close");
        }
    }
    return seen << "more";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const QByteArray bytes = FuzzBytes(data + 1, size - 1);
    const TMemoryWatch watch;
    const QStringList whole = Read(bytes, qMax<qsizetype>(1, bytes.size()));
    const QStringList pieces = Read(bytes, 1 + data[0] % 16);
    FUZZ_CHECK(whole == pieces, "the same requests however the bytes are split");
    watch.Check(size, 64, "HTTP request reader");
    return 0;
}
