#include "IaxLibrary.h"

#include <type_traits>

TIaxLibrary::~TIaxLibrary() {
    Unload();
}

bool TIaxLibrary::Load(const QStringList& folders) {
    Unload();
    return library.Open(kFileName, folders) && BindEntries();
}

bool TIaxLibrary::BindEntries() {
    QByteArrayList missing;
    auto bind = [&](auto& entry, const char* name) {
        void* address = library.Symbol(name);
        if (!address) missing << name;
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(address);
    };
#define QK_IAXC_BIND(name, result, params) bind(name, #name);
    QK_IAXC_ENTRIES(QK_IAXC_BIND)
#undef QK_IAXC_BIND
    if (missing.isEmpty()) return true;
    const QByteArray lacks = library.Path() + " lacks " + missing.join(", ");
    Unload();
    library.SetError(lacks);
    return false;
}

void TIaxLibrary::Unload() {
#define QK_IAXC_CLEAR(name, result, params) name = nullptr;
    QK_IAXC_ENTRIES(QK_IAXC_CLEAR)
#undef QK_IAXC_CLEAR
    library.Close();
}
