#pragma once

#include "phone/BoundLibrary.h"
#include "phone/IaxClientApi.h"

// The IAX2 client library's 49 entries. The entries the phone cannot work without are required: a library
// that lacks one of them is not used at all.
struct TIaxEntries {
    static constexpr char kFileName[] = "libiaxclient.so";

    // True for the entries the phone's sign-in, calls and sign-out need.
    static bool IsRequired(const char* name);

    template <typename Visit>
    static void ForEach(TIaxEntries& entries, Visit visit) {
#define QK_IAXC_VISIT(name, result, params) visit(entries.name, #name);
        QK_IAXC_ENTRIES(QK_IAXC_VISIT)
#undef QK_IAXC_VISIT
    }

#define QK_IAXC_POINTER(name, result, params) result(*name) params = nullptr;
    QK_IAXC_ENTRIES(QK_IAXC_POINTER)
#undef QK_IAXC_POINTER
};

// The IAX2 client library loaded at run time with its entries bound by name.
class TIaxLibrary : public TBoundLibrary<TIaxEntries> {};
