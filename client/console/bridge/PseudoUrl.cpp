/*
 * Recognises pseudo-addresses by their beginning and takes them apart. One prefix table drives the
 * parser and both public lists, so a new row reaches all three. An address that matches no row
 * comes back with kind None and no contents.
 */
#include "console/bridge/PseudoUrl.h"

#include "console/base/Gbk.h"
#include "console/base/TextUtil.h"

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

}  // namespace

TPseudoUrl ParsePseudoUrl(const QString& address) {
    TPseudoUrl url;
    for (const TPrefix& prefix : kPrefixes) {
        const QLatin1String text(prefix.Text);
        if (!address.startsWith(text, Qt::CaseInsensitive)) continue;
        url.Kind = prefix.Kind;
        if (url.Kind == TPseudoUrlKind::Cmd) {
            // The engine hands non-ASCII text over percent-encoded as UTF-8.
            url.Command = Utf8ToGbk(PercentDecode(address.mid(text.size()).toUtf8()));
        } else {
            // The whole address is split, prefix included, which is why arguments start at field
            // 1: "PNRWIN:MU:ABC123:900:55" gives five fields, the last being "55".
            url.Fields = SplitString(QStringToGbk(address), ":");
        }
        break;
    }
    return url;
}

const QList<QByteArray>& PseudoUrlPrefixes() {
    // Built on the first call and kept, so the returned reference stays valid.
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
