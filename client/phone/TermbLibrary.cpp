#include "TermbLibrary.h"

#include <QDir>
#include <QFileInfo>

#include <type_traits>

#include <dlfcn.h>

TTermbLibrary::~TTermbLibrary() {
    Unload();
}

bool TTermbLibrary::Load(const QStringList& folders) {
    Unload();
    error.clear();
    QByteArrayList failures;
    for (const QString& folder : folders) {
        const QString file = QDir(folder).filePath(QString::fromLatin1(kFileName));
        if (!QFileInfo(file).isFile()) continue;
        path = QFile::encodeName(file);
        handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        if (handle) break;
        failures << dlerror();
    }
    if (!handle) {
        path = kFileName;
        handle = dlopen(kFileName, RTLD_NOW | RTLD_LOCAL);
        if (!handle) failures << dlerror();
    }
    if (!handle) {
        error = QByteArray(kFileName) + " not found or not loadable: " + failures.join("; ");
        path.clear();
        return false;
    }
    return BindEntries();
}

bool TTermbLibrary::BindEntries() {
    QByteArrayList missing;
    auto bind = [&](auto& entry, const char* name) {
        void* address = dlsym(handle, name);
        if (!address) missing << name;
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(address);
    };
#define QK_TERMB_BIND(name, result, params) bind(name, #name);
    QK_TERMB_ENTRIES(QK_TERMB_BIND)
#undef QK_TERMB_BIND
    if (missing.isEmpty()) return true;
    error = path + " lacks " + missing.join(", ");
    Unload();
    return false;
}

void TTermbLibrary::Unload() {
#define QK_TERMB_CLEAR(name, result, params) name = nullptr;
    QK_TERMB_ENTRIES(QK_TERMB_CLEAR)
#undef QK_TERMB_CLEAR
    if (handle) dlclose(handle);
    handle = nullptr;
}
