#pragma once

#include "console/session/BrowserNavigator.h"
#include "console/ui/browser/BrowserPageHost.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <stdexcept>

class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;
class QWidget;
class TBrowserPage;

// An operation on the page failed: no such element, no form, or the page did not answer.
class TBrowserError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The focused element of a page, as GetActiveElement found it.
struct TPageElement {
    int Id = 0;
    QString TagName;
    QString Type;
};

// One embedded browser in a tab sheet. Both engine kinds, "IE" and "FIREFOX", run on the same web engine
// here; the kind keeps its meaning for the callers (the form and source operations work with "IE" only).
// Every browser uses BrowserProfile(), so cookies (the session cookie above all) reach every tab.
class TBrowser : public QObject, public IBrowserNavigator, public IBrowserPageHost {
    Q_OBJECT
public:
    // (sender, navigation, in/out cancel)
    using TBeforeNavigate2 = std::function<void(TBrowser*, const TBrowserNavigation&, bool&)>;
    // (sender, address of the loaded page, GBK)
    using TNavigateComplete2 = std::function<void(TBrowser*, const QByteArray&)>;
    // (sender, progress, progress maximum)
    using TProgressChange = std::function<void(TBrowser*, int, int)>;
    // (sender, in/out browser that takes the new window, in/out cancel); without a browser the new window
    // opens as a window of its own.
    using TNewWindow2 = std::function<void(TBrowser*, TBrowser*&, bool&)>;
    // (sender, address of the loaded document, GBK; its markup) for the page and each of its frames.
    using TFrameComplete = std::function<void(TBrowser*, const QByteArray&, const QString&)>;

    // kind: "FIREFOX" (any case) or anything else for "IE". sheet: the tab sheet the view fills; without
    // one the view is a window of its own that frees this browser when it closes.
    TBrowser(const QByteArray& kind, QWidget* sheet);
    ~TBrowser() override;

    QByteArray Kind;  // "IE" or "FIREFOX"
    // The view of the engine: exactly one of the two is set, by Kind.
    QPointer<QWebEngineView> WebBrowser;
    QPointer<QWebEngineView> MozillaBrowser;
    QByteArray URL;  // the address last given to Navigate (GBK); the main window clears it at sign-out

    void SetBeforeNavigate2(TBeforeNavigate2 handler) { beforeNavigate2 = std::move(handler); }
    void SetNavigateComplete2(TNavigateComplete2 handler) { navigateComplete2 = std::move(handler); }
    void SetProgressChange(TProgressChange handler) { progressChange = std::move(handler); }
    void SetNewWindow2(TNewWindow2 handler) { newWindow2 = std::move(handler); }
    // Reports every document that finishes loading, frames included (documents created from then on).
    void SetFrameComplete(TFrameComplete handler);

    // url: GBK text.
    void Navigate(const QByteArray& url) override;
    // Puts a session cookie (HttpOnly, path "/", secure on https) for the host of url into the cookie store.
    void SetCookie(const QByteArray& url, const QByteArray& name, const QByteArray& value) override;
    void Refresh();
    void GoBack();
    void GoForward();
    void SetFocus();
    // The edit commands by their standard ids: select all 17, cut 11, copy 12, paste 13, undo 15, redo 16.
    // Other ids do nothing; the option is the engine default either way.
    void ExecWB(int commandId, int option);
    QWidget* GetHandle() const;
    QByteArray GetLocationURL() const;  // GBK

    // "IE" only (none with "FIREFOX"): the element that has the focus.
    std::optional<TPageElement> GetActiveElement();
    // Sets the value of the element when it is an INPUT or a TEXTAREA and still the focused element that
    // GetActiveElement found; otherwise nothing. text: GBK.
    void SetActiveInputValue(const std::optional<TPageElement>& element, const QByteArray& text);
    // "IE" only. Without any form: the first element whose name or id is name gets the value, and the
    // result is false. Otherwise every element of that exact name in every form: select boxes, text,
    // password and text-area fields take the value (result true), a radio button with that value is
    // checked. Texts GBK.
    bool FillForm(const QByteArray& name, const QByteArray& value);
    // "IE" only. Clicks the element whose name or id is submitName; with an empty name the first submit
    // input of the first form, else submits the first form. Throws TBrowserError when there is none.
    void SubmitForm(const QByteArray& submitName);
    // "IE" only: the page's markup in the page's own character set, at most 3 MiB; empty before the first
    // page. Throws TBrowserError when the page does not answer.
    QByteArray GetPageSource();

    // Runs a script in the host's own script world of the page and waits for its value (the event loop keeps
    // running meanwhile). Throws TBrowserError when the page does not answer in time.
    QVariant RunScript(const QString& source);

    QWebEnginePage* Page() const;

    // Called by the page.
    bool BeforeNavigate(const TBrowserNavigation& navigation) override;
    QWebEnginePage* NewWindowPage() override;
    void OpenWindowFor(const TBrowserNavigation& navigation) override;
    void PageCloseRequested() override;
    void FrameLoaded(const QString& url, const QString& html) override;

    static constexpr int kPageSourceLimit = 3 * 1024 * 1024;

private:
    QVariant RunOperation(const QString& source);
    QWebEngineView* View() const;

    QPointer<TBrowserPage> page;
    bool ownWindow = false;
    TBeforeNavigate2 beforeNavigate2;
    TNavigateComplete2 navigateComplete2;
    TProgressChange progressChange;
    TNewWindow2 newWindow2;
    TFrameComplete frameComplete;
};

// The one browser profile of the program: one cookie store and one HTTP cache for every browser.
QWebEngineProfile* BrowserProfile();
// Empties the HTTP cache of BrowserProfile().
void ClearIECache();
