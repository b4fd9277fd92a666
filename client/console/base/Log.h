#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>

// Time-stamped log file. Each entry is "===yyyy-mm-dd hh:nn:ss===" CRLF text CRLF, stamped when it is
// written. Entries are held and reach the file together, each whole and in order: at the latest
// kFlushInterval after the first one held, at Flush, when kHeldBytes are held, and when the log closes. A
// log whose file cannot be opened drops its entries silently.
class TLog {
public:
    explicit TLog(const QString& path);
    // Writes what is held.
    ~TLog();
    TLog(const TLog&) = delete;
    TLog& operator=(const TLog&) = delete;

    // Entries longer than kMaxEntryBytes keep their first kMaxEntryBytes bytes and a note of their size.
    void WriteLine(const QByteArray& text);
    static constexpr qsizetype kMaxEntryBytes = 64 * 1024;
    // The entry however long: the whole of a text that a window showed only in part.
    void WriteWhole(const QByteArray& text);
    // Writes the entries held so far to the file now (before the file is read, for one).
    void Flush();
    static constexpr std::chrono::milliseconds kFlushInterval{1000};
    static constexpr qsizetype kHeldBytes = 64 * 1024;
    bool IsOpen() const { return fd >= 0; }
    QString Path() const { return path; }

private:
    // Writes the held entries (writeMutex held).
    void WriteHeld();
    // The writer thread: writes the entries kFlushInterval after the first of them came.
    void WriteLater();

    QString path;
    int fd = -1;
    std::mutex writeMutex;
    // The time stamp of the current second, made once a second (guarded by writeMutex).
    std::time_t stampSecond = -1;
    char stamp[32] = {};
    // Entries not yet written, and what the writer thread waits for (guarded by writeMutex).
    QByteArray held;
    std::condition_variable heldChanged;
    bool closing = false;
    std::thread writer;
};

// The program's own log, opened by the main window at start-up; null before that and in tools and tests
// that do not set it.
extern TLog* MainLog;
