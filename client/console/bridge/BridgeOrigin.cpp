/*
 * Decides whether a page's origin matches the session's server or an entry of the allow list. Each
 * text is reduced to scheme, host and port, and a path behind them plays no part in the
 * comparison.
 */
#include "console/bridge/BridgeOrigin.h"

#include <QUrl>

namespace {

struct TOrigin {
    QString Scheme;
    QString Host;
    int Port = -1;
    bool Valid = false;

    bool operator==(const TOrigin& other) const {
        // Both sides must be valid, or two unreadable texts would compare equal by their empty
        // fields.
        return Valid && other.Valid && Scheme == other.Scheme && Host == other.Host && Port == other.Port;
    }
};

int DefaultPort(const QString& scheme) {
    if (scheme == QLatin1String("http")) return 80;
    if (scheme == QLatin1String("https")) return 443;
    return -1;
}

// QUrl lower-cases scheme and host; a port equal to the scheme's default counts as that default.
TOrigin ToOrigin(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    TOrigin origin;
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) return origin;
    origin.Scheme = url.scheme();
    origin.Host = url.host(QUrl::FullyEncoded);
    // An http address without a port and one with ":80" both give 80; a scheme without a known
    // default gives -1.
    origin.Port = url.port(DefaultPort(origin.Scheme));
    origin.Valid = true;
    return origin;
}

}  // namespace

bool IsBridgeOriginAllowed(const QString& origin, const QByteArray& sessionBaseUrl,
                           const QByteArray& allowList) {
    const TOrigin page = ToOrigin(origin);
    if (!page.Valid) return false;
    if (!sessionBaseUrl.isEmpty() && page == ToOrigin(QString::fromLatin1(sessionBaseUrl))) return true;
    // An empty list or a stray comma yields an empty entry, which is invalid and matches nothing.
    for (const QByteArray& entry : allowList.split(','))
        if (page == ToOrigin(QString::fromLatin1(entry))) return true;
    return false;
}
