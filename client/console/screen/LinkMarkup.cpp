/*
 * Puts link mark-up around values and strips that mark-up from values that come from outside.
 * JumpLink inserts its arguments as they are, so an outside value must go through StripLinkMarkup
 * first. Control bytes are dropped before the tags, since one inside a tag would hide it from the
 * comparison.
 */
#include "console/screen/LinkMarkup.h"

#include <array>

namespace {

constexpr std::array<const char*, 10> kMarkupTags = {"<a>",    "<href>",  "<jump>", "</jump>", "<alt>",
                                                     "</alt>", "</href>", "<tag>",  "</tag>",  "</a>"};

bool RemoveTags(QByteArray& text) {
    bool removed = false;
    for (const char* tag : kMarkupTags) {
        const QByteArray t(tag);
        for (qsizetype at = text.indexOf('<'); at >= 0 && at + t.size() <= text.size();
             at = text.indexOf('<', at)) {
            if (text.mid(at, t.size()).compare(t, Qt::CaseInsensitive) == 0) {
                text.remove(at, t.size());
                removed = true;
            } else {
                ++at;
            }
        }
    }
    return removed;
}

}  // namespace

QByteArray JumpLink(const QByteArray& target, const QByteArray& hint, const QByteArray& text) {
    return "<a><href><jump>" + target + "</jump><alt>" + hint + "</alt></href><tag>" + text + "</tag></a>";
}

QByteArray StripLinkMarkup(const QByteArray& value) {
    QByteArray text;
    text.reserve(value.size());
    for (char c : value) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x1B || b > 0x1E) text.append(c);
    }
    // "<<a>a>" needs the repeat: the first pass takes out the inner tag and leaves "<a>", the
    // second removes that, the third finds nothing.
    bool removed = true;
    while (removed) removed = RemoveTags(text);
    return text;
}
