/*
 * Recognises addresses that begin with a prefix from a fixed table and turns them into a GBK
 * command text or a list of GBK fields. ParsePseudoUrl takes the first row that matches, and the
 * two list functions are built from the same table, so a new row reaches all of them.
 */
#include "PseudoUrl.h"

#include "Gbk.h"
#include "TextUtil.h"

namespace {

struct TPrefix {
    const char* Text;
    TPseudoUrlKind Kind;
};

const TPrefix kPrefixes[] = {
    {"cmd://", TPseudoUrlKind::Cmd},
    {"QKCLIENT:", TPseudoUrlKind::QkClient},
    {"AIRLINEWEB:", TPseudoUrlKind::AirlineWeb},
    {"PNRWIN:", TPseudoUrlKind::PnrWin},
    {"QKPHONE:", TPseudoUrlKind::QkPhone},
};

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%XX" escapes of an address; unlike form decoding, "+" stays a plus sign, and a broken escape stays as
// written.
QByteArray PercentDecode(const QByteArray& text) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An escape needs two characters behind the percent sign. "%41" gives 4 * 16 + 1 = 65, the
        // letter A, while "%4" and "%zz" are copied unchanged.
        const int high = text[i] == '%' && i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
        if (low >= 0) {
            out.append(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            out.append(text[i]);
        }
    }
    return out;
}

}  // namespace

TPseudoUrl ParsePseudoUrl(const QString& address) {
    // An address without a known prefix comes back as this default value.
    TPseudoUrl url;
    for (const TPrefix& prefix : kPrefixes) {
        const QLatin1String text(prefix.Text);
        if (!address.startsWith(text, Qt::CaseInsensitive)) continue;
        url.Kind = prefix.Kind;
        if (url.Kind == TPseudoUrlKind::Cmd) {
            // The engine hands non-ASCII text over percent-encoded as UTF-8.
            url.Command = Utf8ToGbk(PercentDecode(address.mid(text.size()).toUtf8()));
        } else {
            // The whole address is split, prefix included, so the prefix word takes the first
            // field.
            url.Fields = SplitString(QStringToGbk(address), ":");
        }
        break;
    }
    return url;
}

const QList<QByteArray>& PseudoUrlPrefixes() {
    // Built at the first call and kept, so the returned reference stays valid.
    static const QList<QByteArray> prefixes = [] {
        QList<QByteArray> list;
        for (const TPrefix& prefix : kPrefixes) list << prefix.Text;
        return list;
    }();
    return prefixes;
}

const QList<QByteArray>& PseudoUrlSchemes() {
    static const QList<QByteArray> schemes = [] {
        QList<QByteArray> list;
        for (const TPrefix& prefix : kPrefixes) {
            const QByteArray text(prefix.Text);
            list << text.left(text.indexOf(':')).toLower();
        }
        return list;
    }();
    return schemes;
}
