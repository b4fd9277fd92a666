#include "agency/RequestLog.h"

TRequestLog::TRequestLog(const std::string& path) {
    if (!path.empty()) file = std::fopen(path.c_str(), "a");
}

TRequestLog::~TRequestLog() {
    if (file) std::fclose(file);
}

void TRequestLog::Write(TRecordedRequest& request) {
    std::lock_guard lock(mutex);
    request.Seq = ++lastSeq;
    if (!file) return;
    const std::string line = request.ToJson().dump() + "\n";
    std::fwrite(line.data(), 1, line.size(), file);
    std::fflush(file);
}
