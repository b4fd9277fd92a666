#pragma once

#include <QByteArray>
#include <QString>

#include <ctime>
#include <mutex>

// Time-stamped log file. Each entry is "===yyyy-mm-dd hh:nn:ss===" CRLF text CRLF, appended with one
// write. A log whose file cannot be opened drops its entries silently.
class TLog {
public:
    explicit TLog(const QString& path);
    ~TLog();
    TLog(const TLog&) = delete;
    TLog& operator=(const TLog&) = delete;

    // Entries longer than kMaxEntryBytes keep their first kMaxEntryBytes bytes and a note of their size.
    void WriteLine(const QByteArray& text);
    static constexpr qsizetype kMaxEntryBytes = 64 * 1024;
    // The entry however long: the whole of a text that a window showed only in part.
    void WriteWhole(const QByteArray& text);
    bool IsOpen() const { return fd >= 0; }
    QString Path() const { return path; }

private:
    QString path;
    int fd = -1;
    std::mutex writeMutex;
    // The time stamp of the current second, made once a second (guarded by writeMutex).
    std::time_t stampSecond = -1;
    char stamp[32] = {};
};

// The program's own log, opened by the main window at start-up; null before that and in tools and tests
// that do not set it.
extern TLog* MainLog;
