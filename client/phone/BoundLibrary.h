#pragma once

#include "phone/SharedLibrary.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QStringList>

#include <type_traits>

// A shared library loaded at run time with its entries bound by name. Entries is a struct of function
// pointers that names the library's file (kFileName), visits each pointer with its name (ForEach) and
// says which entries the library cannot go without (IsRequired). A library that cannot be loaded, or lacks
// a required entry, leaves every entry null and says why in Error(); any other entry it lacks stays null.
template <typename Entries>
class TBoundLibrary : public Entries {
public:
    TBoundLibrary() = default;
    ~TBoundLibrary() { Unload(); }
    TBoundLibrary(const TBoundLibrary&) = delete;
    TBoundLibrary& operator=(const TBoundLibrary&) = delete;

    // Looks in each folder in turn, then in the system's library paths.
    bool Load(const QStringList& folders) {
        Unload();
        return library.Open(Entries::kFileName, folders) && BindEntries();
    }
    bool Loaded() const { return library.Loaded(); }
    QByteArray Error() const { return library.Error(); }
    QByteArray Path() const { return library.Path(); }

private:
    bool BindEntries() {
        QByteArrayList missing;
        Entries::ForEach(*this, [&](auto& entry, const char* name) {
            void* address = library.Symbol(name);
            if (!address && Entries::IsRequired(name)) missing << name;
            entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(address);
        });
        if (missing.isEmpty()) return true;
        const QByteArray lacks = library.Path() + " lacks " + missing.join(", ");
        Unload();
        library.SetError(lacks);
        return false;
    }

    void Unload() {
        Entries::ForEach(*this, [](auto& entry, const char*) { entry = nullptr; });
        library.Close();
    }

    TSharedLibrary library;
};
