/*
 * Finds the cut by lines first, then by bytes, and adds the ellipsis only after a cut.
 */
#include "chat/ShownText.h"

#include "console/base/Gbk.h"

QByteArray ShownText(const QByteArray& text, qsizetype maxBytes, int maxLines) {
    qsizetype end = text.size();
    if (maxLines > 0) {
        // With three one-letter lines and maxLines 2, at goes to 1, then 3, keeping two lines.
        qsizetype at = -1;
        for (int line = 0; line < maxLines && at < end; ++line) {
            at = text.indexOf('\n', at + 1);
            if (at < 0 || at == end - 1) at = end;  // a break that ends the text begins no line
        }
        end = std::min(end, at);
    }
    if (end > maxBytes) end = GbkSafeCutLength(text, 0, maxBytes);
    if (end >= text.size()) return text;
    static const QByteArray kEllipsis = Utf8ToGbk("…");
    return text.left(end) + kEllipsis;
}
