#pragma once

#include <QByteArray>
#include <QHash>

#include <cstdint>

// The hover hints of the console's jump links, by link tag, for as long as the session lives. The hashed
// table grows with the links shown, so a look-up stays short however many replies came before.
class TLinkHints {
public:
    // A tag given a hint again has the newest; an empty hint is the same as none.
    void Add(uint64_t tag, const QByteArray& hint);
    // Empty for a tag without a hint.
    QByteArray Hint(uint64_t tag) const;
    qsizetype Count() const { return hints.size(); }

private:
    QHash<uint64_t, QByteArray> hints;
};
