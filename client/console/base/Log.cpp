#include "Log.h"

#include "Gbk.h"

#include <QDateTime>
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
    if (fd < 0) return;
    // A huge server reply keeps only its first part in the log.
    QByteArray kept = text;
    if (text.size() > kMaxEntryBytes)
        kept = text.left(GbkSafeCutLength(text, 0, kMaxEntryBytes)) + "\r\n... (" +
               QByteArray::number(text.size()) + " bytes in all)";
    QByteArray entry = "===" + QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss").toLatin1() +
                       "===\r\n" + kept + "\r\n";
    std::lock_guard lock(writeMutex);
    const char* data = entry.constData();
    qsizetype left = entry.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
        if (n <= 0) return;
        data += n;
        left -= n;
    }
}
