#pragma once

#include "console/airline/AirlineShopView.h"
#include "console/settings/GlobalSetting.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QTimer;

// One airline agency web shop: opens the shop in a tab of its own, signs in with the agent's stored
// account, tells from every loaded page (frames too) whether the session is signed in, shows that as the
// tab's icon and brings up the shop's PNR page with the record locator filled in.
//
// The shop's values live in its settings section (the fields below read it), so the settings dialog and
// the settings writer see one truth. Waits for a page are bounded and one operation runs at a time.
class TAirlineWeb : public QObject {
    Q_OBJECT
public:
    // settings: the shop's section, normally an entry of Setting.Airlines; it must outlive the shop.
    explicit TAirlineWeb(TAirlineWebSettings& settings, QObject* parent = nullptr);
    ~TAirlineWeb() override;

    // The shop's values (GBK).
    const QByteArray& Section() const { return settings.Section; }
    const QByteArray& Name() const { return settings.AIRLINE_NAME; }
    const QByteArray& LoginURL() const { return settings.AIRLINE_LOGINURL; }
    bool AutoLogin() const { return settings.AIRLINE_AUTOLOGIN; }
    const QByteArray& LoginId() const { return settings.AIRLINE_LOGIN_ID; }
    const QByteArray& LoginPassword() const { return settings.AIRLINE_LOGIN_PASSWD.Value; }
    const QByteArray& LoginOther() const { return settings.AIRLINE_LOGIN_OTHER; }
    const QByteArray& LoginIdElement() const { return settings.AIRLINE_LOGIN_ID_ELEMENT; }
    const QByteArray& LoginPasswdElement() const { return settings.AIRLINE_LOGIN_PASSWD_ELEMENT; }
    const QByteArray& LoginOtherElement() const { return settings.AIRLINE_LOGIN_OTHER_ELEMENT; }
    const QByteArray& LoginSubmitElement() const { return settings.AIRLINE_LOGIN_SUBMIT_ELEMENT; }
    const QByteArray& LoginedURL() const { return settings.AIRLINE_LOGINED_URL; }
    const QByteArray& LoginedData() const { return settings.AIRLINE_LOGINED_DATA; }
    const QByteArray& LogoutedData() const { return settings.AIRLINE_LOGOUTED_DATA; }
    int LoggedInImage() const { return settings.LoggedInImage; }
    int LoggedOutImage() const { return settings.LoggedOutImage; }
    const QByteArray& PnrWinId() const { return settings.PNRWIN_ID; }
    const QByteArray& PnrURL() const { return settings.AIRLINE_PNRURL; }
    const QByteArray& PnrElement() const { return settings.AIRLINE_PNR_ELEMENT; }

    // The account, as the settings dialog edits it: memory only, SaveSettings writes it to the file.
    void SetLoginId(const QByteArray& id) { settings.AIRLINE_LOGIN_ID = id; }
    void SetLoginPassword(const QByteArray& password) { settings.AIRLINE_LOGIN_PASSWD.Set(password); }
    void SetPnrWinId(const QByteArray& id) { settings.PNRWIN_ID = id; }

    QByteArray PendingPnr;  // the record locator to open once signed in
    bool Created = false;   // the tab exists
    bool LoggedIn = false;  // the last loaded page showed the shop signed in
    bool PageDone = false;  // the awaited page (login or PNR page) has finished loading

    // Bounds of the waits: for the awaited page to load, then for its scripts to settle before filling.
    int PageWaitMs = 60000;
    int SettleMs = 1000;

    // Where the shop reports: the session log, and a message box for the agent (texts GBK). Checked before
    // each call.
    std::function<void(const QByteArray& text)> Log;
    std::function<void(const QByteArray& text)> ShowMessage;

    // Makes the tab through the window's factory (which also decides the browser engine), signed out.
    using TViewFactory = std::function<std::unique_ptr<IAirlineShopView>(TAirlineWeb& shop)>;
    void CreateTab(const TViewFactory& factory);
    // The desk's factory for this shop's tab, set when the shops are wired into the desk; unset, the shop
    // gets no tab.
    TViewFactory MakeTab;
    // Frees the tab and its browser; the next request makes them again, with the settings in force then.
    // Any operation under way is dropped and the shop counts as signed out.
    void DestroyTab();
    IAirlineShopView* View() const { return view.get(); }

    void ShowTab();
    // Opens the login page, fills it from the account and, with auto-login and a complete account, sends
    // it; code is opened on the PNR page once a page shows the shop signed in. False (with a message) when
    // the shop is busy or has no tab.
    bool Login(const QByteArray& code);
    // Opens the PNR page and fills in code; the agent sends it. False (with a message) when busy or no tab.
    bool QueryPNR(const QByteArray& code);
    // The calling order of a request for the shop (tab already made): show the tab, then QueryPNR when
    // signed in, else Login.
    bool Open(const QByteArray& code);
    // The signed-in home page, when the shop has one.
    void OpenHomePage();
    // An operation (Login or QueryPNR) is waiting for its page or about to fill it.
    bool Busy() const { return op != TOperation::None; }

    // Called by the view for every completed load of the page or one of its frames: its address and its
    // markup (empty when the engine gives none).
    void PageLoaded(const QByteArray& address, const QString& source);
    // A page of the shop asks for a new window: true when it must be cancelled (the shop shows its
    // signed-in home page).
    bool CancelNewWindow() const;

    // Empty marker: false. A marker beginning with "http://" (any case) is an address: equal to address,
    // ignoring case. Any other marker is searched in the source (GBK, at character boundaries).
    static bool MatchesMarker(const QByteArray& address, const QByteArray& source, const QByteArray& marker);
    // As MatchesMarker over a page's markup, searched in both GBK and UTF-8 (shops serve either).
    static bool PageMatches(const QByteArray& address, const QString& source, const QByteArray& marker);

signals:
    // LoggedIn changed on a loaded page.
    void LoggedInChanged(bool loggedIn);
    // The operation under way ended: done (the form filled, or sent), or given up.
    void OperationEnded(bool done);

private:
    enum class TOperation { None, Login, QueryPnr };
    enum class TStep { WaitPage, Settle };

    bool Start(TOperation operation, const QByteArray& url);
    void StepTimeout();
    void FillLogin();
    void FillPnr();
    void End(bool done);
    void WriteLog(const QByteArray& text) const;
    void Tell(const QByteArray& text) const;

    TAirlineWebSettings& settings;
    std::unique_ptr<IAirlineShopView> view;
    TOperation op = TOperation::None;
    TStep step = TStep::WaitPage;
    QByteArray opUrl;
    QByteArray opCode;
    int opSerial = 0;  // changes when an operation starts or ends, so a nested event can be told apart
    QTimer* timer = nullptr;
};
