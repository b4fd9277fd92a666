#pragma once

#include <QString>

class QWebEnginePage;

// A navigation about to happen: the address as the engine reports it (a pseudo-address exactly as the page
// wrote it) and the origin of the page that asked for it.
struct TBrowserNavigation {
    QString Url;
    QString Origin;
};

// What a browser's page and its bridge endpoint report to the browser that hosts them.
class IBrowserPageHost {
public:
    virtual ~IBrowserPageHost() = default;
    // true: cancel
    virtual bool BeforeNavigate(const TBrowserNavigation& navigation) = 0;
    virtual QWebEnginePage* NewWindowPage() = 0;
    // A new window asked for with a pseudo-address: the browser the new-window handler names gets it as
    // its first navigation.
    virtual void OpenWindowFor(const TBrowserNavigation& navigation) = 0;
    virtual void PageCloseRequested() = 0;
    virtual void FrameLoaded(const QString& url, const QString& html) = 0;
};
