/*
 * Passes what happens in a web page to the IBrowserPageHost that owns it, along two paths. The
 * engine calls the page's overrides for ordinary navigations, new windows and close requests; the
 * page's bridge script calls the endpoint for pseudo-addresses and finished loads. Both paths fill
 * the same TBrowserNavigation, so the host decides in one place. Page and endpoint hold the host
 * by reference, so it must outlive their calls.
 */
#include "console/ui/browser/BrowserPage.h"

#include "console/bridge/PseudoUrl.h"
#include "console/ui/browser/BrowserPageHost.h"

namespace {

// Leaves scheme, host and port, in encoded form.
QString OriginOf(const QUrl& url) {
    return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
        .toString(QUrl::FullyEncoded);
}

}  // namespace

TBrowserPage::TBrowserPage(IBrowserPageHost& owner, QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent), owner(owner) {
    // A page's window.close() must not take the host's view away.
    connect(this, &QWebEnginePage::windowCloseRequested, this, [this] { this->owner.PageCloseRequested(); });
}

bool TBrowserPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
    // The engine mangles "cmd://…" into a host name, so these never count as what the page wrote.
    if (PseudoUrlSchemes().contains(url.scheme().toLatin1())) return false;
    TBrowserNavigation navigation;
    navigation.Url = url.toString(QUrl::FullyEncoded);
    // url() still names the page being left, hence the origin that asked.
    navigation.Origin = OriginOf(this->url());
    // The host answers true to cancel, the engine expects true to go on.
    return !owner.BeforeNavigate(navigation);
}

QWebEnginePage* TBrowserPage::createWindow(WebWindowType) {
    return owner.NewWindowPage();
}

void TBrowserPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                            int lineNumber, const QString& sourceID) {
    if (Silent) return;
    QWebEnginePage::javaScriptConsoleMessage(level, message, lineNumber, sourceID);
}

TBrowserBridgeEndpoint::TBrowserBridgeEndpoint(IBrowserPageHost& owner, QObject* parent)
    : QObject(parent), owner(owner) {}

void TBrowserBridgeEndpoint::navigate(const QString& url, const QString& origin) {
    TBrowserNavigation navigation;
    navigation.Url = url;
    navigation.Origin = origin;
    // The answer is dropped: the script has already stopped this navigation in the page.
    owner.BeforeNavigate(navigation);
}

void TBrowserBridgeEndpoint::loaded(const QString& url, const QString&, const QString& html) {
    owner.FrameLoaded(url, html);
}

void TBrowserBridgeEndpoint::openWindow(const QString& url, const QString& origin) {
    TBrowserNavigation navigation;
    navigation.Url = url;
    navigation.Origin = origin;
    owner.OpenWindowFor(navigation);
}
