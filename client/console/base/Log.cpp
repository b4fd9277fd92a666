#include "console/base/Log.h"

#include "console/base/Gbk.h"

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
    if (fd >= 0) writer = std::thread([this] { WriteLater(); });
}

TLog::~TLog() {
    if (writer.joinable()) {
        {
            std::lock_guard lock(writeMutex);
            closing = true;
        }
        heldChanged.notify_one();
        writer.join();
    }
    if (fd >= 0) {
        WriteHeld();
        ::close(fd);
    }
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
    const bool first = held.isEmpty();
    held.append("===").append(stamp).append("===\r\n").append(kept).append("\r\n");
    if (held.size() >= kHeldBytes)
        WriteHeld();
    else if (first)
        heldChanged.notify_one();
}

void TLog::Flush() {
    if (fd < 0) return;
    std::lock_guard lock(writeMutex);
    WriteHeld();
}

void TLog::WriteHeld() {
    const char* data = held.constData();
    qsizetype left = held.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
        if (n <= 0) break;
        data += n;
        left -= n;
    }
    // The room stays for the next entries, unless a large entry took more.
    held.resize(0);
    if (held.capacity() > 2 * kHeldBytes) held.squeeze();
}

void TLog::WriteLater() {
    std::unique_lock lock(writeMutex);
    while (!closing) {
        heldChanged.wait(lock, [this] { return closing || !held.isEmpty(); });
        if (closing) break;
        // The entries that come within the interval go out with the first one.
        heldChanged.wait_for(lock, kFlushInterval, [this] { return closing; });
        WriteHeld();
    }
}
