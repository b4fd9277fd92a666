/*
 * Hosts one Qt WebEngine view, in a given sheet or as a window of its own, and passes its events
 * to the handlers set by the owner. The constructor installs the page scripts before anything is
 * loaded. Calls that read or fill a page run a script and wait for its answer in a nested event
 * loop, so other events are handled meanwhile. Those calls work for the kind "IE" alone, although
 * both kinds are built on the same view class.
 */
#include "console/ui/browser/Browser.h"

#include "console/base/Gbk.h"
#include "console/settings/GlobalSetting.h"
#include "console/ui/browser/BrowserPage.h"
#include "console/ui/browser/BrowserScripts.h"

#include <QEventLoop>
#include <QNetworkCookie>
#include <QStringEncoder>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <memory>

namespace {

// Long enough for a busy page; a page that never answers must not hang the desk.
constexpr int kScriptTimeoutMs = 30000;

// The name is compared in lower case, and the three Chinese charsets share one converter. A
// charset Qt has no encoder for falls back to UTF-8.
QByteArray EncodeAs(const QString& text, const QString& charset) {
    const QByteArray name = charset.toLatin1().toLower();
    if (name == "gbk" || name == "gb2312" || name == "gb18030") return QStringToGbk(text);
    QStringEncoder encoder(name.constData());
    return encoder.isValid() ? QByteArray(encoder(text)) : text.toUtf8();
}

}  // namespace

// The browsers share this one profile, so a cookie set through one is seen by the others, and
// clearing the cache affects them all.
QWebEngineProfile* BrowserProfile() {
    return QWebEngineProfile::defaultProfile();
}

void ClearIECache() {
    BrowserProfile()->clearHttpCache();
}

TBrowser::TBrowser(const QByteArray& kind, QWidget* sheet) {
    auto createView = [this, sheet] {
        auto* view = new QWebEngineView(sheet);
        // The page is a child of the view and goes with it, which is why the other methods test
        // the page before using it.
        page = new TBrowserPage(*this, BrowserProfile(), view);

        auto* channel = new QWebChannel(page);
        channel->registerObject(QStringLiteral("qkclient"), new TBrowserBridgeEndpoint(*this, channel));
        // Scripts of the page run in another world and do not see the channel object. The bridge
        // script has to be put in this same world to reach it.
        page->setWebChannel(channel, QWebEngineScript::ApplicationWorld);
        QWebEngineScript bridge;
        bridge.setName(QStringLiteral("qkclient-bridge"));
        bridge.setSourceCode(BrowserScripts::Bridge());
        bridge.setInjectionPoint(QWebEngineScript::DocumentCreation);
        bridge.setWorldId(QWebEngineScript::ApplicationWorld);
        bridge.setRunsOnSubFrames(true);
        page->scripts().insert(bridge);
        QWebEngineScript openHook;
        openHook.setName(QStringLiteral("qkclient-open"));
        openHook.setSourceCode(BrowserScripts::OpenHook());
        openHook.setInjectionPoint(QWebEngineScript::DocumentCreation);
        // The main world is where the page's own scripts run, so the hook shares its JavaScript
        // objects with them. Creation time puts it ahead of those scripts.
        openHook.setWorldId(QWebEngineScript::MainWorld);
        openHook.setRunsOnSubFrames(true);
        page->scripts().insert(openHook);
        view->setPage(page);

        connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
            // A failed load is not reported to the handler.
            if (ok && navigateComplete2) navigateComplete2(this, GetLocationURL());
        });
        connect(page, &QWebEnginePage::loadProgress, this, [this](int progress) {
            if (progressChange) progressChange(this, progress, 100);
        });

        if (sheet) {
            auto* layout = sheet->layout();
            if (!layout) {
                layout = new QVBoxLayout(sheet);
                layout->setContentsMargins(0, 0, 0, 0);
            }
            layout->addWidget(view);
        } else {
            // Closing such a window deletes the view, and the view's end in turn deletes this
            // object, so nobody else has to own it.
            ownWindow = true;
            view->setAttribute(Qt::WA_DeleteOnClose);
            view->resize(1024, 768);
            connect(view, &QObject::destroyed, this, &QObject::deleteLater);
        }
        return view;
    };

    if (kind.compare("FIREFOX", Qt::CaseInsensitive) == 0) {
        try {
            MozillaBrowser = createView();
            Kind = "FIREFOX";
        } catch (const std::exception&) {
            // The next start and the next save of the settings use the other kind.
            Setting.EMBED_BROWSER = "IE";
        }
    }
    if (!MozillaBrowser) {
        // Reached for any other kind and also when creating the first view threw. The silent flag
        // is set on this path alone.
        WebBrowser = createView();
        page->Silent = Setting.EMBED_JSSILENT;
        Kind = "IE";
    }
    URL.clear();
}

// Does nothing when the view has already gone, as after closing a window of its own, because the
// view pointers are then null.
TBrowser::~TBrowser() {
    delete View();
}

QWebEngineView* TBrowser::View() const {
    return MozillaBrowser ? MozillaBrowser.data() : WebBrowser.data();
}

QWebEnginePage* TBrowser::Page() const {
    return page.data();
}

// URL keeps the address asked for; GetLocationURL gives the one the page is really at, which may
// differ after a redirect.
void TBrowser::Navigate(const QByteArray& url) {
    URL = url;
    if (page) page->load(QUrl(GbkToQString(url)));
}

// The cookie is valid for the whole host and hidden from page scripts. Secure is set for https
// alone, since a secure cookie would not be sent to a plain http address. No expiry is given, so
// it is a session cookie.
void TBrowser::SetCookie(const QByteArray& url, const QByteArray& name, const QByteArray& value) {
    const QUrl origin(QString::fromLatin1(url));
    QNetworkCookie cookie(name, value);
    cookie.setPath(QStringLiteral("/"));
    cookie.setHttpOnly(true);
    cookie.setSecure(origin.scheme() == QLatin1String("https"));
    BrowserProfile()->cookieStore()->setCookie(cookie, origin);
}

void TBrowser::Refresh() {
    if (page) page->triggerAction(QWebEnginePage::Reload);
}

void TBrowser::GoBack() {
    if (page) page->triggerAction(QWebEnginePage::Back);
}

void TBrowser::GoForward() {
    if (page) page->triggerAction(QWebEnginePage::Forward);
}

void TBrowser::SetFocus() {
    if (QWebEngineView* view = View()) view->setFocus();
}

// Maps a command number to a page action, for example 12 to Copy. Numbers outside the table do
// nothing, and the second argument is ignored.
void TBrowser::ExecWB(int commandId, int) {
    static const std::pair<int, QWebEnginePage::WebAction> kCommands[] = {
        {17, QWebEnginePage::SelectAll}, {11, QWebEnginePage::Cut},  {12, QWebEnginePage::Copy},
        {13, QWebEnginePage::Paste},     {15, QWebEnginePage::Undo}, {16, QWebEnginePage::Redo},
    };
    if (!page) return;
    for (const auto& [id, action] : kCommands)
        if (id == commandId) page->triggerAction(action);
}

QWidget* TBrowser::GetHandle() const {
    return View();
}

QByteArray TBrowser::GetLocationURL() const {
    return page ? QStringToGbk(page->url().toString(QUrl::FullyEncoded)) : QByteArray();
}

// Makes the asynchronous script call synchronous. It throws when there is no page or no answer
// within kScriptTimeoutMs. After the wait it reads just the shared state, because the browser
// itself may have been closed while the loop ran.
QVariant TBrowser::RunScript(const QString& source) {
    if (!page) throw TBrowserError("the browser has no page");
    struct TState {
        bool Done = false;
        QVariant Value;
        QPointer<QEventLoop> Loop;
    };
    // Shared with the callback, which may still arrive after a timeout, when this call's locals
    // are gone.
    auto state = std::make_shared<TState>();
    QEventLoop loop;
    state->Loop = &loop;
    page->runJavaScript(source, QWebEngineScript::ApplicationWorld, [state](const QVariant& value) {
        state->Done = true;
        state->Value = value;
        if (state->Loop) state->Loop->quit();
    });
    QTimer::singleShot(kScriptTimeoutMs, &loop, &QEventLoop::quit);
    // A callback that has already run called quit before exec, where it has no effect; entering
    // the loop then would wait for the timeout.
    if (!state->Done) loop.exec();
    state->Loop = nullptr;
    if (!state->Done) throw TBrowserError("the page did not answer");
    return state->Value;
}

// Expects the script to return a map with "ok" and either "value" or "error". Anything else
// converts to an empty map and so ends in the exception, as a reported error does.
QVariant TBrowser::RunOperation(const QString& source) {
    const QVariantMap result = RunScript(source).toMap();
    if (result.value(QStringLiteral("ok")).toBool()) return result.value(QStringLiteral("value"));
    const QString error = result.value(QStringLiteral("error")).toString();
    throw TBrowserError(error.isEmpty() ? "the page did not answer" : error.toStdString());
}

std::optional<TPageElement> TBrowser::GetActiveElement() {
    if (Kind != "IE" || !page || page->url().isEmpty()) return std::nullopt;
    const QVariant value = RunOperation(BrowserScripts::ActiveElement());
    // A page without an active element gives something other than a map, which is not an error.
    if (value.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariantMap element = value.toMap();
    return TPageElement{element.value(QStringLiteral("id")).toInt(),
                        element.value(QStringLiteral("tagName")).toString(),
                        element.value(QStringLiteral("type")).toString()};
}

// The id must come from GetActiveElement, since the script finds the element by it. Without an
// element the call is silently skipped.
void TBrowser::SetActiveInputValue(const std::optional<TPageElement>& element, const QByteArray& text) {
    if (!element || Kind != "IE" || !page) return;
    RunOperation(BrowserScripts::SetActiveInputValue(element->Id, GbkToQString(text)));
}

// False for the other kind, but an exception when no page is loaded, so callers must be ready for
// both.
bool TBrowser::FillForm(const QByteArray& name, const QByteArray& value) {
    if (Kind != "IE") return false;
    if (!page || page->url().isEmpty()) throw TBrowserError("no page is loaded");
    return RunOperation(BrowserScripts::FillForm(GbkToQString(name), GbkToQString(value))).toBool();
}

void TBrowser::SubmitForm(const QByteArray& submitName) {
    if (Kind != "IE") return;
    if (!page || page->url().isEmpty()) throw TBrowserError("no page is loaded");
    RunOperation(BrowserScripts::SubmitForm(GbkToQString(submitName)));
}

QByteArray TBrowser::GetPageSource() {
    if (Kind != "IE" || !page || page->url().isEmpty()) return {};
    // The limit is applied in the script and again after encoding, as the text can grow: a Chinese
    // character takes two bytes in GBK and three in UTF-8.
    const QVariantMap source = RunOperation(BrowserScripts::PageSource(kPageSourceLimit)).toMap();
    return EncodeAs(source.value(QStringLiteral("html")).toString(),
                    source.value(QStringLiteral("charset")).toString())
        .left(kPageSourceLimit);
}

// True means the navigation is to be stopped; without a handler it goes on.
bool TBrowser::BeforeNavigate(const TBrowserNavigation& navigation) {
    bool cancel = false;
    if (beforeNavigate2) beforeNavigate2(this, navigation, cancel);
    return cancel;
}

// The handler may cancel, which gives null, or name the browser that takes the page. If it does
// neither, a separate window of the same kind is made, which frees itself when closed.
QWebEnginePage* TBrowser::NewWindowPage() {
    TBrowser* target = nullptr;
    bool cancel = false;
    if (newWindow2) newWindow2(this, target, cancel);
    if (cancel) return nullptr;
    if (!target) {
        target = new TBrowser(Kind, nullptr);
        target->GetHandle()->show();
    }
    return target->Page();
}

void TBrowser::OpenWindowFor(const TBrowserNavigation& navigation) {
    TBrowser* target = nullptr;
    bool cancel = false;
    if (newWindow2) newWindow2(this, target, cancel);
    // Without a browser to take it there is no before-navigate handler to act on it: nothing opens.
    if (cancel || !target) return;
    // Nothing is loaded here: the target's own before-navigate handler has to act on the address,
    // and its answer is not used.
    target->BeforeNavigate(navigation);
}

void TBrowser::SetFrameComplete(TFrameComplete handler) {
    // Read before the new handler is stored. Replacing a handler must not insert the script again,
    // or each load would be reported twice.
    const bool first = !frameComplete;
    frameComplete = std::move(handler);
    if (!first || !page) return;
    QWebEngineScript loads;
    loads.setName(QStringLiteral("qkclient-loads"));
    loads.setSourceCode(BrowserScripts::FrameLoads(kPageSourceLimit));
    loads.setInjectionPoint(QWebEngineScript::DocumentCreation);
    loads.setWorldId(QWebEngineScript::ApplicationWorld);
    loads.setRunsOnSubFrames(true);
    // Takes effect for documents created from now on, so the handler should be set before
    // navigating.
    page->scripts().insert(loads);
}

void TBrowser::FrameLoaded(const QString& url, const QString& html) {
    if (frameComplete) frameComplete(this, QStringToGbk(url), html);
}

// Closing the view also ends this object through the delete-on-close chain set up in the
// constructor.
void TBrowser::PageCloseRequested() {
    // Only a browser that is a window of its own may be closed by its page.
    if (ownWindow && View()) View()->close();
}
