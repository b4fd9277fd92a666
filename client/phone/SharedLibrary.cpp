/*
 * Loads a shared library at run time and looks up its entries by name. Open drops the library held
 * so far and leaves the search to Load, which can also serve callers without an object. Symbol
 * answers from the handle that Open stored, and Close or the destructor gives it back.
 */
#include "phone/SharedLibrary.h"

#include <QCoreApplication>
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
    path.clear();
    handle = Load(fileName, folders, error, &path);
    return handle != nullptr;
}

void* TSharedLibrary::Load(const char* fileName, const QStringList& folders, QByteArray& error,
                           QByteArray* loadedPath) {
    QByteArrayList failures;
    for (const QString& folder : folders) {
        const QString file = QDir(folder).filePath(QString::fromLatin1(fileName));
        if (!QFileInfo(file).isFile()) continue;
        const QByteArray name = QFile::encodeName(file);
        if (void* handle = dlopen(name.constData(), RTLD_NOW | RTLD_LOCAL)) {
            if (loadedPath) *loadedPath = name;
            return handle;
        }
        // Each failed try adds its text at once, because the next dl call may replace what dlerror
        // returns.
        failures << dlerror();
    }
    // A bare file name makes dlopen search the system's library paths.
    if (void* handle = dlopen(fileName, RTLD_NOW | RTLD_LOCAL)) {
        if (loadedPath) *loadedPath = fileName;
        return handle;
    }
    failures << dlerror();
    error = QByteArray(fileName) + " not found or not loadable: " + failures.join("; ");
    return nullptr;
}

QStringList TSharedLibrary::ProgramFolder(const QString& folder) {
    if (!folder.isEmpty()) return {folder};
    if (QCoreApplication::instance()) return {QCoreApplication::applicationDirPath()};
    return {};
}

void TSharedLibrary::Close() {
    if (handle) dlclose(handle);
    handle = nullptr;
}

void* TSharedLibrary::Symbol(const char* name) const {
    return handle ? dlsym(handle, name) : nullptr;
}
