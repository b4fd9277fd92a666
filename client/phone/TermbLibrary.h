#pragma once

#include "SharedLibrary.h"
#include "TermbApi.h"

#include <QByteArray>
#include <QStringList>

// The identity-card reader library "libtermb.so" loaded at run time with its entries bound by name. A
// library that cannot be loaded, or lacks an entry, leaves every entry unbound and says why in Error().
class TTermbLibrary {
public:
    static constexpr char kFileName[] = "libtermb.so";

    TTermbLibrary() = default;
    ~TTermbLibrary();
    TTermbLibrary(const TTermbLibrary&) = delete;
    TTermbLibrary& operator=(const TTermbLibrary&) = delete;

    // Looks in each folder in turn, then in the system's library paths.
    bool Load(const QStringList& folders);
    bool Loaded() const { return library.Loaded(); }
    QByteArray Error() const { return library.Error(); }
    QByteArray Path() const { return library.Path(); }

#define QK_TERMB_POINTER(name, result, params) result(*name) params = nullptr;
    QK_TERMB_ENTRIES(QK_TERMB_POINTER)
#undef QK_TERMB_POINTER

private:
    bool BindEntries();
    void Unload();

    TSharedLibrary library;
};
