#pragma once

#include "agency/Bytes.h"

#include <string>

// The answer to one request, before the server writes it.
struct TReply {
    int Status = 200;
    TPairs Headers;  // Set-Cookie may come more than once
    std::string ContentType = "text/html";
    std::string Body;             // bytes as they go out, before any content encoding
    std::string ContentEncoding;  // "deflate" or "gzip" compresses the body
    int DelayMs = 0;              // wait before answering
    bool NeverAnswer = false;     // keep the connection open without a reply until the server stops
    int TrickleMs = 0;            // send the body one byte at a time, this long apart
    bool Endless = false;         // a chunked body that never ends

    static TReply Text(const std::string& body, int status = 200) {
        TReply reply;
        reply.Status = status;
        reply.Body = body;
        return reply;
    }
};
