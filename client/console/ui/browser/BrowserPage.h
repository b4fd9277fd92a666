#pragma once

#include <QObject>
#include <QWebEnginePage>

class IBrowserPageHost;

// The page of a browser host: refuses the pseudo-address schemes (the bridge script hands those over
// before the engine sees them), lets the host decide every other navigation and where new windows open,
// and keeps page scripts from closing the host.
class TBrowserPage : public QWebEnginePage {
    Q_OBJECT
public:
    TBrowserPage(IBrowserPageHost& owner, QWebEngineProfile* profile, QObject* parent);

    // Script errors are dropped instead of written to the error output.
    bool Silent = false;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                  const QString& sourceID) override;

private:
    IBrowserPageHost& owner;
};

// The object "qkclient" of a page's web channel: the bridge script reports pseudo-addresses to it.
class TBrowserBridgeEndpoint : public QObject {
    Q_OBJECT
public:
    TBrowserBridgeEndpoint(IBrowserPageHost& owner, QObject* parent);

    Q_INVOKABLE void navigate(const QString& url, const QString& origin);
    Q_INVOKABLE void openWindow(const QString& url, const QString& origin);
    Q_INVOKABLE void loaded(const QString& url, const QString& origin, const QString& html);

private:
    IBrowserPageHost& owner;
};
