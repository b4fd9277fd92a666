#include "chat/ChatLog.h"

#include <QFile>

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <ctime>

bool TChatLog::Append(const QByteArray& text) const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32] = {};
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    const QByteArray head = QByteArray("===") + stamp + "===\r\n";
    static const char kTail[] = "\r\n";

    // One write of the whole entry at the end, from its pieces as they are (a text may be megabytes):
    // another writer of the same file never splits it.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    iovec pieces[] = {{const_cast<char*>(head.constData()), size_t(head.size())},
                      {const_cast<char*>(text.constData()), size_t(text.size())},
                      {const_cast<char*>(kTail), 2}};
    iovec* next = pieces;
    int count = 3;
    while (count > 0) {
        const ssize_t n = ::writev(fd, next, count);
        if (n <= 0) break;
        // A short write goes on from where it stopped.
        size_t done = size_t(n);
        while (count > 0 && done >= next->iov_len) {
            done -= next->iov_len;
            ++next;
            --count;
        }
        if (count > 0) {
            next->iov_base = static_cast<char*>(next->iov_base) + done;
            next->iov_len -= done;
        }
    }
    return ::close(fd) == 0 && count == 0;
}
