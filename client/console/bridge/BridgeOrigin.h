#pragma once

#include <QByteArray>
#include <QString>

// True when a page of this origin may use the pseudo-addresses: the agency server of the session (same
// scheme, host and port as sessionBaseUrl) or one of the comma-separated origins of allowList. origin is
// the page's own origin as the browser reports it ("http://host:port", default ports left out). An opaque
// origin ("null"), an empty one or one without a host is never allowed.
bool IsBridgeOriginAllowed(const QString& origin, const QByteArray& sessionBaseUrl,
                           const QByteArray& allowList);
