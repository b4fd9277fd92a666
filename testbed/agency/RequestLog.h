#pragma once

#include "agency/RecordedRequest.h"

#include <cstdio>
#include <mutex>
#include <string>

// Appends one JSON line per request to a file, flushed at once so a reader sees it before the reply.
class TRequestLog {
public:
    explicit TRequestLog(const std::string& path);
    ~TRequestLog();
    TRequestLog(const TRequestLog&) = delete;
    TRequestLog& operator=(const TRequestLog&) = delete;

    bool IsOpen() const { return file != nullptr; }
    // Numbers the request and writes it.
    void Write(TRecordedRequest& request);

private:
    std::FILE* file = nullptr;
    std::mutex mutex;
    long lastSeq = 0;
};
