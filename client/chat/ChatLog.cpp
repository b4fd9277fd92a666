#include "ChatLog.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>
#include <ctime>

bool TChatLog::Append(const QByteArray& text) const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32] = {};
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    QByteArray entry;
    entry.reserve(text.size() + 40);
    entry.append("===").append(stamp).append("===\r\n").append(text).append("\r\n");

    // One write of the whole entry at the end: another writer of the same file never splits it.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const char* data = entry.constData();
    qsizetype left = entry.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
        if (n <= 0) break;
        data += n;
        left -= n;
    }
    return ::close(fd) == 0 && left == 0;
}
