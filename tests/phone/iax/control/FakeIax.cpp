#include "phone/iax/control/FakeIax.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

TFakeIax::TFakeIax(const char* folder) {
    const std::string path = std::string(folder) + "/libiaxclient.so";
    // Kept loaded for the run, so its state is one across tests and nothing of it is lost at unload.
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) throw std::runtime_error(dlerror());
    Bind(reset, "FakeIax_Reset");
    Bind(calls, "FakeIax_Calls");
    Bind(addDevice, "FakeIax_AddDevice");
    Bind(setResult, "FakeIax_SetResult");
    Bind(raiseText, "FakeIax_RaiseText");
    Bind(raiseState, "FakeIax_RaiseState");
    Bind(raiseRegistration, "FakeIax_RaiseRegistration");
    Bind(raiseOther, "FakeIax_RaiseOther");
    Bind(waitDelivered, "FakeIax_WaitDelivered");
    Bind(running, "FakeIax_Running");
    Bind(initialized, "FakeIax_Initialized");
    Bind(misuse, "FakeIax_Misuse");
    reset();
}

TFakeIax::~TFakeIax() {
    reset();
    dlclose(handle);
}

template <typename F>
void TFakeIax::Bind(F& f, const char* name) {
    // A missing symbol throws at construction, so no pointer is left null for a later call.
    f = reinterpret_cast<F>(dlsym(handle, name));
    if (!f) throw std::runtime_error(std::string("fake library lacks ") + name);
}

// The library returns one newline-ended text: "a\nb\n" gives two entries. Empty text gives an
// empty list, where split alone would give one empty entry.
QByteArrayList TFakeIax::Calls() const {
    QByteArray text(calls());
    if (text.endsWith('\n')) text.chop(1);
    return text.isEmpty() ? QByteArrayList() : text.split('\n');
}

// Zero means the event was accepted. A refused one is not counted, or WaitDelivered would wait for
// an event that never comes.
bool TFakeIax::Counted(int result) {
    if (result != 0) return false;
    ++raised;
    return true;
}

bool TFakeIax::RaiseText(int callNo, const QByteArray& message) {
    return Counted(raiseText(0, callNo, message.constData()));
}

bool TFakeIax::RaiseState(int callNo, int state, const char* remote, const char* remoteName) {
    return Counted(raiseState(callNo, state, remote, remoteName));
}

bool TFakeIax::RaiseRegistration(int id, int reply) {
    return Counted(raiseRegistration(id, reply));
}

bool TFakeIax::RaiseOther(int type) {
    return Counted(raiseOther(type));
}
