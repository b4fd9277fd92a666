#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// What every fuzz target shares: a check that ends the run with a message (libFuzzer then keeps the input),
// the bound on the memory one input may take, and a client folder of the run's own.

// Ends the run when cond is false; what says which promise broke.
#define FUZZ_CHECK(cond, what)                                    \
    do {                                                          \
        if (!(cond)) FuzzFail(__FILE__, __LINE__, #cond, (what)); \
    } while (false)

[[noreturn]] void FuzzFail(const char* file, int line, const char* condition, const char* what);

// The input as bytes (no copy: valid while the call lasts).
inline QByteArray FuzzBytes(const uint8_t* data, size_t size) {
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Watches the heap while it lives: the highest growth over what was allocated when it began, on every
// thread. The parsers promise a small multiple of their input. Counted in the fuzzing build only.
class TMemoryWatch {
public:
    TMemoryWatch();
    ~TMemoryWatch();
    TMemoryWatch(const TMemoryWatch&) = delete;
    TMemoryWatch& operator=(const TMemoryWatch&) = delete;
    long long Peak() const;
    // Ends the run when the peak passed factor * inputSize + slack.
    void Check(size_t inputSize, long long factor, const char* what, long long slack = kSlack) const;
    static constexpr long long kSlack = 2 * 1024 * 1024;

private:
    bool hooked = false;
};

// Once per run: a core application (sockets, timers), the settings' defaults and a fresh client folder
// ($QKCLIENT_HOME) in the temporary folder, removed at exit.
void FuzzSetUp();
// A file of the run's client folder.
QString FuzzClientFile(const QString& name);
// Writes the file whole (the run ends when it cannot).
void FuzzWriteFile(const QString& path, const QByteArray& content);
