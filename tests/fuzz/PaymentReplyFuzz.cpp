// The payment gateway's replies: the length-framed answer as it arrives over TCP, and the XML reply read
// into the payment window's texts. Input: a selector byte, then the reply (framed for the exchange).
#include "console/payment/ChinaPNR.h"
#include "console/payment/GatewayReply.h"
#include "console/payment/GatewayRequest.h"
#include "fuzz/support/FuzzSupport.h"
#include "fuzz/support/ReplyServer.h"

namespace {

// Created once in LLVMFuzzerInitialize and never deleted, so one port and one thread serve each
// input that asks for an exchange.
TReplyServer* server = nullptr;

// The size bound holds whether or not the reply could be read: for 100 bytes of reply, at most 8 *
// 100 + 4096 = 4896 bytes of text.
void CheckParsed(bool parsed, const QByteArray& raw, const QByteArray& text, const QByteArray& error) {
    if (!parsed) FUZZ_CHECK(!error.isEmpty(), "a reply that cannot be read says why");
    FUZZ_CHECK(text.size() <= 8 * raw.size() + 4096, "the texts stay a small multiple of the reply");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSetUp();
    // Raw mode sends the bytes exactly as set, with no HTTP head, so the input itself decides
    // whether the framing is right.
    server = new TReplyServer(TReplyServer::Raw);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const QByteArray raw = FuzzBytes(data + 1, size - 1);
    const TMemoryWatch watch;
    QByteArray text, error;
    // A selector of 7 gives 7 % 5 = 2 and so TChinaPNR::ParseReply; a remainder of 4 runs the
    // exchange over the socket.
    switch (data[0] % 5) {
        case 0:
            CheckParsed(TGatewayReply::Parse(raw, text, error), raw, text, error);
            break;
        case 1:
            CheckParsed(TGatewayReply::ParseDraw(raw, text, error), raw, text, error);
            break;
        case 2:
            CheckParsed(TChinaPNR::ParseReply(raw, text, error), raw, text, error);
            break;
        case 3:
            CheckParsed(TChinaPNR::ParseDrawReply(raw, text, error), raw, text, error);
            break;
        default: {
            // A deep copy: raw only points into the fuzzer's buffer, while the server keeps the
            // body after this call ends.
            server->SetReply(QByteArray(raw.constData(), raw.size()));
            TChinaPNR gateway("127.0.0.1", QByteArray::number(server->Port()));
            gateway.TimeoutMs = 5000;
            QByteArray reply;
            const bool answered = gateway.Exchange(TGatewayRequest::Frame("TEST"), reply);
            if (!answered) FUZZ_CHECK(!gateway.Error().isEmpty(), "a failed exchange says why");
            if (answered)
                FUZZ_CHECK(!reply.isEmpty() && reply.size() <= raw.size(), "the reply is the framed body");
            break;
        }
    }
    watch.Check(size, 64, "payment gateway reply");
    return 0;
}
