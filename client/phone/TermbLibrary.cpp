/*
 * Binds the reader's entries by name once the library is open. One macro list drives both the
 * binding and the clearing, so an entry added to it takes part in both. Loading is all or nothing:
 * one missing entry unloads the library again.
 */
#include "TermbLibrary.h"

#include <type_traits>

TTermbLibrary::~TTermbLibrary() {
    Unload();
}

bool TTermbLibrary::Load(const QStringList& folders) {
    Unload();
    return library.Open(kFileName, folders) && BindEntries();
}

bool TTermbLibrary::BindEntries() {
    QByteArrayList missing;
    auto bind = [&](auto& entry, const char* name) {
        void* address = library.Symbol(name);
        if (!address) missing << name;
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(address);
    };
#define QK_TERMB_BIND(name, result, params) bind(name, #name);
    QK_TERMB_ENTRIES(QK_TERMB_BIND)
#undef QK_TERMB_BIND
    if (missing.isEmpty()) return true;
    // The path is read before Unload and the error is set after it, so neither depends on what
    // closing does.
    const QByteArray lacks = library.Path() + " lacks " + missing.join(", ");
    Unload();
    library.SetError(lacks);
    return false;
}

void TTermbLibrary::Unload() {
#define QK_TERMB_CLEAR(name, result, params) name = nullptr;
    QK_TERMB_ENTRIES(QK_TERMB_CLEAR)
#undef QK_TERMB_CLEAR
    library.Close();
}
