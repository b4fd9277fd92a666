#pragma once

#include "IaxClientApi.h"
#include "SharedLibrary.h"

#include <QByteArray>
#include <QStringList>

// The IAX2 client library loaded at run time and its 49 entries bound by name. The entries the phone cannot
// work without are required: a library that cannot be loaded, or lacks one of them, leaves every entry
// unbound and says why in Error(). Any other entry the library lacks stays null.
class TIaxLibrary {
public:
    static constexpr char kFileName[] = "libiaxclient.so";
    static constexpr int kEntryCount = 49;

    // True for the entries the phone's sign-in, calls and sign-out need.
    static bool IsRequired(const char* name);

    TIaxLibrary() = default;
    ~TIaxLibrary();
    TIaxLibrary(const TIaxLibrary&) = delete;
    TIaxLibrary& operator=(const TIaxLibrary&) = delete;

    // Looks in each folder in turn, then in the system's library paths.
    bool Load(const QStringList& folders);
    bool Loaded() const { return library.Loaded(); }
    QByteArray Error() const { return library.Error(); }
    QByteArray Path() const { return library.Path(); }

#define QK_IAXC_POINTER(name, result, params) result(*name) params = nullptr;
    QK_IAXC_ENTRIES(QK_IAXC_POINTER)
#undef QK_IAXC_POINTER

private:
    bool BindEntries();
    void Unload();

    TSharedLibrary library;
};
