#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A shared library loaded at run time by its file name: from the given folders in turn, then from the
// system's library paths. Closing keeps the last error, so a caller can unload and still say why.
class TSharedLibrary {
public:
    TSharedLibrary() = default;
    ~TSharedLibrary();
    TSharedLibrary(const TSharedLibrary&) = delete;
    TSharedLibrary& operator=(const TSharedLibrary&) = delete;

    bool Open(const char* fileName, const QStringList& folders);
    // The search of Open for callers that keep the handle themselves: the handle (and the file it came
    // from), or null with error set.
    static void* Load(const char* fileName, const QStringList& folders, QByteArray& error,
                      QByteArray* loadedPath = nullptr);
    // Where a device library is looked for first: the given folder, else the program's folder.
    static QStringList ProgramFolder(const QString& folder);
    void Close();
    bool Loaded() const { return handle != nullptr; }
    // The entry's address, or null when the library has no entry of that name.
    void* Symbol(const char* name) const;
    QByteArray Error() const { return error; }
    QByteArray Path() const { return path; }
    void SetError(const QByteArray& text) { error = text; }

private:
    void* handle = nullptr;
    QByteArray error;
    QByteArray path;
};
