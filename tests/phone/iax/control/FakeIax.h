#pragma once

#include <QByteArray>
#include <QByteArrayList>

// The stand-in IAX client library's control functions, reached in the same loaded copy the phone uses.
class TFakeIax {
public:
    explicit TFakeIax(const char* folder);
    ~TFakeIax();

    void Reset() const { reset(); }
    QByteArrayList Calls() const;
    void AddDevice(const char* name, long capabilities, int id) const { addDevice(name, capabilities, id); }
    void SetResult(const char* entry, int result) const { setResult(entry, result); }
    // Each raises one event from the library's thread; false when that thread is not running.
    bool RaiseText(int callNo, const QByteArray& message);
    bool RaiseState(int callNo, int state, const char* remote = "", const char* remoteName = "");
    bool RaiseRegistration(int id, int reply);
    bool RaiseOther(int type);
    // Waits until the library has handed over every event raised so far.
    bool WaitDelivered() const { return waitDelivered(raised, 10000) == 1; }
    bool Running() const { return running() == 1; }
    bool Initialized() const { return initialized() == 1; }
    QByteArray Misuse() const { return misuse(); }

private:
    template <typename F>
    void Bind(F& f, const char* name);
    bool Counted(int result);

    void* handle = nullptr;
    int raised = 0;
    void (*reset)() = nullptr;
    const char* (*calls)() = nullptr;
    void (*addDevice)(const char*, long, int) = nullptr;
    void (*setResult)(const char*, int) = nullptr;
    int (*raiseText)(int, int, const char*) = nullptr;
    int (*raiseState)(int, int, const char*, const char*) = nullptr;
    int (*raiseRegistration)(int, int) = nullptr;
    int (*raiseOther)(int) = nullptr;
    int (*waitDelivered)(int, int) = nullptr;
    int (*running)() = nullptr;
    int (*initialized)() = nullptr;
    const char* (*misuse)() = nullptr;
};
