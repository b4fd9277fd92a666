/*
 * Reduces addresses to a common spelling and searches GBK text character by character. NormalForm
 * and AddressOrigin both parse the bytes with QUrl and write the port out through EffectivePort,
 * so an address with its default port equals one without. Nothing here keeps state.
 */
#include "console/airline/AirlineAddress.h"

#include "console/base/Gbk.h"

#include <QUrl>

namespace {

int EffectivePort(const QUrl& url) {
    if (url.port() >= 0) return url.port();
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return 443;
    if (scheme == QLatin1String("http")) return 80;
    return -1;
}

QString NormalForm(const QByteArray& address) {
    const QUrl url(GbkToQString(address));
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()) return GbkToQString(address).toLower();
    QString path = url.path(QUrl::FullyEncoded);
    if (path.isEmpty()) path = QStringLiteral("/");
    // An https address with neither port nor path ends in ":443/" here; a fragment or user name is
    // left out of the comparison.
    QString form = url.scheme().toLower() + QStringLiteral("://") + url.host().toLower() + QLatin1Char(':') +
                   QString::number(EffectivePort(url)) + path;
    if (url.hasQuery()) form += QLatin1Char('?') + url.query(QUrl::FullyEncoded);
    return form.toLower();
}

}  // namespace

bool SameAddress(const QByteArray& a, const QByteArray& b) {
    if (a.compare(b, Qt::CaseInsensitive) == 0) return true;
    return NormalForm(a) == NormalForm(b);
}

QByteArray AddressOrigin(const QByteArray& address) {
    const QUrl url(GbkToQString(address));
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return (scheme + QStringLiteral("://") + url.host().toLower() + QLatin1Char(':') +
            QString::number(EffectivePort(url)))
        .toLatin1();
}

bool GbkContains(const QByteArray& text, const QByteArray& marker) {
    if (marker.isEmpty()) return false;
    qsizetype at = 0;
    while (at + marker.size() <= text.size()) {
        if (text.at(at) == marker.at(0) && text.sliced(at, marker.size()) == marker) return true;
        // A lead byte takes its trail byte along, so the next test starts on a character again. A
        // lead byte that ends the text counts as one byte.
        at += IsGbkLeadByte(static_cast<unsigned char>(text.at(at))) && at + 1 < text.size() ? 2 : 1;
    }
    return false;
}
