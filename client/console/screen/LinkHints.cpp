#include "console/screen/LinkHints.h"

void TLinkHints::Add(uint64_t tag, const QByteArray& hint) {
    // Most jump links have no hint: those keep no entry.
    if (hint.isEmpty())
        hints.remove(tag);
    else
        hints.insert(tag, hint);
}

QByteArray TLinkHints::Hint(uint64_t tag) const {
    return hints.value(tag);
}
