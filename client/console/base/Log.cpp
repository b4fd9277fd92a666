#include "Log.h"

#include "Gbk.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

TLog* MainLog = nullptr;

TLog::TLog(const QString& path) : path(path) {
    fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    // Another log holding the file keeps it: the second one writes nothing.
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        fd = -1;
    }
}

TLog::~TLog() {
    if (fd >= 0) ::close(fd);
}

void TLog::WriteLine(const QByteArray& text) {
    // A huge server reply keeps only its first part in the log.
    if (text.size() > kMaxEntryBytes)
        WriteWhole(text.left(GbkSafeCutLength(text, 0, kMaxEntryBytes)) + "\r\n... (" +
                   QByteArray::number(text.size()) + " bytes in all)");
    else
        WriteWhole(text);
}

void TLog::WriteWhole(const QByteArray& kept) {
    if (fd < 0) return;
    std::lock_guard lock(writeMutex);
    const std::time_t now = std::time(nullptr);
    if (now != stampSecond) {
        std::tm local{};
        localtime_r(&now, &local);
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
        stampSecond = now;
    }
    QByteArray entry;
    entry.reserve(kept.size() + 40);
    entry.append("===").append(stamp).append("===\r\n").append(kept).append("\r\n");
    const char* data = entry.constData();
    qsizetype left = entry.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
        if (n <= 0) return;
        data += n;
        left -= n;
    }
}
