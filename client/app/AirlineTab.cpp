/*
 * Hosts an airline shop's web pages in a tab of the main window and lets the shop drive them.
 * ConnectAirlineWebs gives the shops a tab factory, but a tab is made only when EnsureAirlineTab
 * finds that a shop has none. From then on the browser reports loaded pages to the shop, and the
 * shop navigates, fills and submits through the tab. Form work goes through RunAtOrigin, which
 * checks the page's origin inside the same script that touches the form.
 */
#include "app/AirlineTab.h"

#include "app/ClientServices.h"
#include "app/MainImages.h"
#include "app/WebTabs.h"
#include "console/airline/AirlineWeb.h"
#include "console/airline/AirlineWebs.h"
#include "console/base/Gbk.h"
#include "console/base/Log.h"
#include "console/settings/GlobalSetting.h"
#include "console/ui/browser/Browser.h"
#include "console/ui/browser/BrowserScripts.h"
#include "console/ui/console/MessageBoxes.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QVariantMap>

namespace {

// "(function (o) {guard; body})(origin)": the body runs only when the document's scheme, host and port are
// o.origin's ("scheme://host:port", the port written out); otherwise the value is {here: false}.
QString AtOrigin(const QString& body, const QByteArray& origin) {
    // The origin travels as a JSON argument, so its characters need no escaping in the script
    // text. location.port is empty on a default port, hence the script writes it out: an https
    // page then compares as ":443". An empty origin skips the comparison, and the body runs on
    // whatever document is loaded.
    const QJsonObject arguments{{"origin", QString::fromLatin1(origin)}};
    return QStringLiteral(R"JS((function (o) {
        var port = location.port || (location.protocol === 'https:' ? '443' : location.protocol === 'http:' ? '80' : '');
        var here = location.protocol + '//' + location.hostname.toLowerCase() + ':' + port;
        if (o.origin !== '' && here !== o.origin) return {ok: true, value: {here: false}};
        var r;
)JS") + body +
           QStringLiteral(R"JS(
        return {ok: true, value: {here: true}};
    })()JS") +
           QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact)) + QStringLiteral(")");
}

// One operation of the host's scripts inside the guarded body: its error ends the whole step.
QString Step(const QString& operation) {
    // Relies on the variable r that AtOrigin declares. The return leaves the whole guarded
    // function, so operations after a failed one do not run, while those before it are not undone.
    return QStringLiteral("r = ") + operation + QStringLiteral(";\nif (!r.ok) return r;\n");
}

void WriteMainLog(const QByteArray& text) {
    if (MainLog) MainLog->WriteLine(text);
}

}  // namespace

// The sheet has no parent until addTab hands it to the page control. The shop is kept by reference
// and must outlive the tab.
TAirlineTab::TAirlineTab(TAirlineWeb& shop, QTabWidget* pageControl, QWidget* newWindowSheet,
                         TBrowser* newWindowBrowser)
    : PageControl(pageControl), NewWindowSheet(newWindowSheet), shop(shop) {
    Sheet = new QWidget;
    Sheet->setObjectName(QString::fromLatin1("tab" + shop.Section()));
    auto* layout = new QVBoxLayout(Sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    pageControl->addTab(Sheet, MainImage(shop.LoggedOutImage()), GbkToQString(shop.Name()));
    Sheet->setProperty("imageIndex", shop.LoggedOutImage());

    Browser = new TBrowser(Setting.EMBED_BROWSER, Sheet);
    // Held as a QPointer: when a shared browser is destroyed it turns null, and the new-window
    // handler below falls back to the shop's own browser.
    NewWindowBrowser = newWindowBrowser ? newWindowBrowser : Browser;
    // Only this is captured, so the shop must be named through the member; the constructor's
    // parameter of the same name is not available in the lambda.
    Browser->SetFrameComplete([this](TBrowser* sender, const QByteArray& address, const QString& source) {
        // The other engine gives no page sources: only address markers tell its state.
        this->shop.PageLoaded(address, sender->Kind == "IE" ? source : QString());
    });
    Browser->SetProgressChange([](TBrowser*, int, int) {});
    // The target is set before the shop is asked. If the shop cancels, the handler returns early
    // so that the user's current tab stays in front.
    Browser->SetNewWindow2([this](TBrowser*, TBrowser*& target, bool& cancel) {
        target = NewWindowBrowser ? NewWindowBrowser.data() : Browser;
        if (this->shop.CancelNewWindow()) {
            cancel = true;
            return;
        }
        if (NewWindowSheet && PageControl) PageControl->setCurrentWidget(NewWindowSheet);
    });
}

// The browser's callbacks hold this, so the browser must not outlive the tab.
TAirlineTab::~TAirlineTab() {
    delete Browser;
    delete Sheet.data();
}

void TAirlineTab::ShowTab() {
    if (PageControl && Sheet) PageControl->setCurrentWidget(Sheet);
}

// The index is also stored on the sheet because the tab's icon alone does not give the number
// back. The signed-in flag is not used; the icon follows from the index.
void TAirlineTab::SetTabImage(int index, bool) {
    if (!Sheet) return;
    Sheet->setProperty("imageIndex", index);
    if (PageControl) PageControl->setTabIcon(PageControl->indexOf(Sheet), MainImage(index));
}

void TAirlineTab::Navigate(const QByteArray& url) {
    Browser->Navigate(url);
}

QByteArray TAirlineTab::LocationURL() const {
    return Browser->GetLocationURL();
}

// Has three outcomes: true when the body ran to its end (or the engine is not "IE"), false when
// the document is another one or went away, and TBrowserError when no page is loaded or a step
// failed. Callers must keep false and the exception apart.
bool TAirlineTab::RunAtOrigin(const QString& body, const QByteArray& origin) {
    if (Browser->Kind != "IE") return true;  // the other engine fills nothing
    if (Browser->GetLocationURL().isEmpty()) throw TBrowserError("no page is loaded");
    const QVariant value = Browser->RunScript(AtOrigin(body, origin));
    // No value at all: the document went away while the script ran (a navigation), so it is not here.
    if (!value.isValid()) return false;
    const QVariantMap result = value.toMap();
    if (!result.value(QStringLiteral("ok")).toBool()) {
        const QString error = result.value(QStringLiteral("error")).toString();
        throw TBrowserError(error.isEmpty() ? "the page did not answer" : error.toStdString());
    }
    // A wrong origin comes back as ok with here false, so it ends here as false and not as an
    // error above.
    return result.value(QStringLiteral("value")).toMap().value(QStringLiteral("here")).toBool();
}

// All fields go into one script, so a single origin check covers them and they land in the same
// document. An empty list still checks the origin.
bool TAirlineTab::FillForm(const QList<QPair<QByteArray, QByteArray>>& fields, const QByteArray& origin) {
    QString body;
    for (const auto& [name, value] : fields)
        body += Step(BrowserScripts::FillForm(GbkToQString(name), GbkToQString(value)));
    return RunAtOrigin(body, origin);
}

bool TAirlineTab::SubmitForm(const QByteArray& submitName, const QByteArray& origin) {
    return RunAtOrigin(Step(BrowserScripts::SubmitForm(GbkToQString(submitName))), origin);
}

// Does nothing for a shop that already has its tab, or before ConnectAirlineWebs has set the
// factory, so it can be called ahead of each request.
void EnsureAirlineTab(TAirlineWeb& shop) {
    if (shop.Created || !shop.MakeTab) return;
    shop.CreateTab(shop.MakeTab);
}

bool OpenAirlineShop(TAirlineWeb& shop, const QByteArray& pnr) {
    EnsureAirlineTab(shop);
    return shop.Open(pnr);
}

// The test of page matters: a Sheet whose widget is gone reads as null and would otherwise equal a
// null page. The cast gives null for a shop without a view.
TBrowser* AirlineTabBrowser(QWidget* page) {
    for (int i = 0; i < kAirlineCount; ++i) {
        TAirlineWeb* shop = AirlineWebAt(i);
        auto* tab = shop ? dynamic_cast<TAirlineTab*>(shop->View()) : nullptr;
        if (tab && page && tab->Sheet == page) return tab->Browser;
    }
    return nullptr;
}

void ConnectAirlineWebs(QWidget& window, QTabWidget* pageControl, QWidget* newWindowSheet,
                        TClientServices& services, TWebTabs& webTabs) {
    for (int i = 0; i < kAirlineCount; ++i) {
        TAirlineWeb* shop = AirlineWebAt(i);
        if (!shop) continue;
        shop->Log = WriteMainLog;
        // Runs when a tab is first needed, so BrowserTemp is read at that time and not during
        // wiring. services is held by reference and has to live as long as the factory can be
        // called.
        shop->MakeTab = [pageControl, newWindowSheet, &services](TAirlineWeb& s) {
            return std::make_unique<TAirlineTab>(s, pageControl, newWindowSheet, services.BrowserTemp.get());
        };
        shop->ShowMessage = [&window](const QByteArray& text) {
            ShowMessageBox(&window, QMessageBox::Information, QString::fromUtf8("提示信息"),
                           GbkToQString(text));
        };
    }
    // A section that matches no shop is ignored.
    webTabs.Bridge.Targets.OpenAirlineWeb = [](const QByteArray& section, const QByteArray& pnr) {
        if (TAirlineWeb* shop = AirlineWebForSection(section)) OpenAirlineShop(*shop, pnr);
    };
    webTabs.AirlineTabBrowser = [](QWidget* page) { return ::AirlineTabBrowser(page); };
    // The search stops at the first shop whose sheet is the page; for a page that is not a shop's
    // tab nothing opens.
    webTabs.OpenAirlineHomePage = [](QWidget* page) {
        for (int i = 0; i < kAirlineCount; ++i) {
            TAirlineWeb* shop = AirlineWebAt(i);
            auto* tab = shop ? dynamic_cast<TAirlineTab*>(shop->View()) : nullptr;
            if (tab && page && tab->Sheet == page) return shop->OpenHomePage();
        }
    };
}
