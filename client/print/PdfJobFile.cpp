#include "print/PdfJobFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The most names a job tries within one second before giving up.
constexpr int kMaxNumbers = 10000;

QString SystemError(const char* what, const QString& file) {
    return QString::fromUtf8(what) + " " + file + ": " + QString::fromLocal8Bit(std::strerror(errno));
}

// Moves from to to unless to exists; errno EEXIST when it does.
bool RenameNoReplace(const QByteArray& from, const QByteArray& to) {
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: a hard link fails on an existing name just the same.
    if (::link(from.constData(), to.constData()) != 0) return false;
    ::unlink(from.constData());
    return true;
}

bool SyncFile(const QByteArray& file) {
    const int fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

}  // namespace

TPdfJobFile::TPdfJobFile(const QString& settingPath) : settingPath(settingPath) {}

TPdfJobFile::~TPdfJobFile() {
    Discard();
}

QString TPdfJobFile::JobName(const QString& settingPath, const QString& stamp, int number) {
    const QFileInfo setting(settingPath);
    QString name = setting.completeBaseName() + "-" + stamp;
    if (number > 1) name += "-" + QString::number(number);
    if (!setting.suffix().isEmpty()) name += "." + setting.suffix();
    return setting.dir().filePath(name);
}

bool TPdfJobFile::Open() {
    Discard();
    const QFileInfo setting(settingPath);
    // Hidden, and named so that no job name can be one.
    QTemporaryFile file(setting.dir().filePath("." + setting.fileName() + ".XXXXXX.part"));
    file.setAutoRemove(false);
    if (!file.open()) {
        error = "cannot create a file in " + setting.absolutePath() + ": " + file.errorString();
        return false;
    }
    // QTemporaryFile makes its files for their owner alone; said here as well, since passenger data goes in.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    temporaryPath = file.fileName();
    return true;
}

bool TPdfJobFile::Commit() {
    if (temporaryPath.isEmpty()) {
        error = "no job file was opened";
        return false;
    }
    const QByteArray from = QFile::encodeName(temporaryPath);
    if (QFileInfo(temporaryPath).size() <= 0) {
        error = "nothing was written to " + temporaryPath;
        return false;
    }
    if (!SyncFile(from)) {
        error = SystemError("cannot write", temporaryPath);
        return false;
    }
    const QString stamp = QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
    for (int number = 1; number <= kMaxNumbers; ++number) {
        const QString candidate = JobName(settingPath, stamp, number);
        if (RenameNoReplace(from, QFile::encodeName(candidate))) {
            temporaryPath.clear();
            path = candidate;
            return true;
        }
        if (errno != EEXIST) {
            error = SystemError("cannot name", candidate);
            return false;
        }
    }
    error = "every name for the job is taken: " + JobName(settingPath, stamp, kMaxNumbers);
    return false;
}

void TPdfJobFile::Discard() {
    if (temporaryPath.isEmpty()) return;
    QFile::remove(temporaryPath);
    temporaryPath.clear();
}
