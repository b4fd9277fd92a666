/*
 * Registers each pseudo-address scheme with the web engine and passes over those already
 * registered, so a repeated call adds nothing.
 */
#include "console/ui/browser/BrowserSchemes.h"

#include "console/bridge/PseudoUrl.h"

#include <QWebEngineUrlScheme>

void RegisterBrowserSchemes() {
    for (const QByteArray& name : PseudoUrlSchemes()) {
        if (QWebEngineUrlScheme::schemeByName(name).name() == name) continue;
        QWebEngineUrlScheme scheme(name);
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
        QWebEngineUrlScheme::registerScheme(scheme);
    }
}
