#pragma once

#include "phone/BoundLibrary.h"
#include "phone/TermbApi.h"

// The identity-card reader library's entries; the reader needs every one of them.
struct TTermbEntries {
    static constexpr char kFileName[] = "libtermb.so";

    static bool IsRequired(const char*) { return true; }

    template <typename Visit>
    static void ForEach(TTermbEntries& entries, Visit visit) {
#define QK_TERMB_VISIT(name, result, params) visit(entries.name, #name);
        QK_TERMB_ENTRIES(QK_TERMB_VISIT)
#undef QK_TERMB_VISIT
    }

#define QK_TERMB_POINTER(name, result, params) result(*name) params = nullptr;
    QK_TERMB_ENTRIES(QK_TERMB_POINTER)
#undef QK_TERMB_POINTER
};

// The identity-card reader library "libtermb.so" loaded at run time with its entries bound by name.
class TTermbLibrary : public TBoundLibrary<TTermbEntries> {};
