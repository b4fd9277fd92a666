#include "SharedLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

TSharedLibrary::~TSharedLibrary() {
    Close();
}

bool TSharedLibrary::Open(const char* fileName, const QStringList& folders) {
    Close();
    error.clear();
    QByteArrayList failures;
    for (const QString& folder : folders) {
        const QString file = QDir(folder).filePath(QString::fromLatin1(fileName));
        if (!QFileInfo(file).isFile()) continue;
        path = QFile::encodeName(file);
        handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        if (handle) return true;
        failures << dlerror();
    }
    path = fileName;
    handle = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (handle) return true;
    failures << dlerror();
    error = QByteArray(fileName) + " not found or not loadable: " + failures.join("; ");
    path.clear();
    return false;
}

void TSharedLibrary::Close() {
    if (handle) dlclose(handle);
    handle = nullptr;
}

void* TSharedLibrary::Symbol(const char* name) const {
    return handle ? dlsym(handle, name) : nullptr;
}
