/*
 * Drives one shop's tab through a login or a PNR lookup as a small state machine. Start navigates
 * and arms the single-shot timer, PageLoaded recognises the awaited address and rearms it for the
 * settling wait, and StepTimeout either gives up or fills the form; End returns to idle.
 * PageLoaded also keeps the signed-in state, and the change to signed in ends a login and goes on
 * to the pending PNR.
 */
#include "console/airline/AirlineWeb.h"

#include "console/airline/AirlineAddress.h"
#include "console/base/Gbk.h"

#include <QTimer>

#include <exception>

TAirlineWeb::TAirlineWeb(TAirlineWebSettings& settings, QObject* parent)
    : QObject(parent), settings(settings), timer(new QTimer(this)) {
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, &TAirlineWeb::StepTimeout);
}

TAirlineWeb::~TAirlineWeb() = default;

void TAirlineWeb::CreateTab(const TViewFactory& factory) {
    if (Created) return;
    view = factory(*this);
    // Without a view Created stays false, so a later call asks the factory again.
    if (!view) return;
    LoggedIn = false;
    view->SetTabImage(LoggedOutImage(), false);
    Created = true;
}

void TAirlineWeb::DestroyTab() {
    // Ended while the view still exists: listeners of OperationEnded run before the tab goes,
    // those of LoggedInChanged after it.
    if (Busy()) End(false);
    view.reset();
    Created = false;
    PageDone = false;
    if (LoggedIn) {
        LoggedIn = false;
        emit LoggedInChanged(false);
    }
}

void TAirlineWeb::ShowTab() {
    if (view) view->ShowTab();
}

bool TAirlineWeb::Open(const QByteArray& code) {
    ShowTab();
    return LoggedIn ? QueryPNR(code) : Login(code);
}

bool TAirlineWeb::Login(const QByteArray& code) {
    if (!Start(TOperation::Login, LoginURL())) return false;
    // Stored only once Start has accepted, so a refused request leaves the pending code of the
    // running login alone.
    PendingPnr = code;
    return true;
}

bool TAirlineWeb::QueryPNR(const QByteArray& code) {
    if (!Start(TOperation::QueryPnr, PnrURL())) return false;
    // Start clears opCode, so the code has to be set after it.
    opCode = code;
    return true;
}

void TAirlineWeb::OpenHomePage() {
    if (view && !LoginedURL().isEmpty()) view->Navigate(LoginedURL());
}

bool TAirlineWeb::Start(TOperation operation, const QByteArray& url) {
    if (!view) {
        WriteLog("the shop has no tab yet");
        return false;
    }
    if (Busy()) {
        WriteLog("a request came while the previous one is still under way; refused");
        Tell(Utf8ToGbk("系统提示：") + Name() + Utf8ToGbk("网站正在处理上一个请求，请稍候再试。"));
        return false;
    }
    // The whole state and the timer are set before Navigate, so a load reported from within that
    // call already finds its operation.
    op = operation;
    ++opSerial;
    step = TStep::WaitPage;
    opUrl = url;
    opCode.clear();
    PageDone = false;
    timer->start(PageWaitMs);
    view->Navigate(url);
    return true;
}

void TAirlineWeb::PageLoaded(const QByteArray& address, const QString& source) {
    const bool before = LoggedIn;
    // The state decides which marker counts: signed out, a page must show the signed-in marker;
    // signed in, the state holds until a page shows the signed-out one. Pages with neither marker
    // change nothing.
    LoggedIn =
        before ? !PageMatches(address, source, LogoutedData()) : PageMatches(address, source, LoginedData());
    if (view) view->SetTabImage(LoggedIn ? LoggedInImage() : LoggedOutImage(), LoggedIn);
    if (SameAddress(address, LoginURL()) || SameAddress(address, PnrURL())) PageDone = true;
    if (LoggedIn != before) emit LoggedInChanged(LoggedIn);

    if (LoggedIn && !before) {
        WriteLog("signed in (" + address + ")");
        // A login still under way is done with: the session is signed in. The pending record opens now,
        // unless its PNR page is already on the way.
        if (op == TOperation::Login) End(true);
        // op is read anew because End emits OperationEnded, and a listener may already have
        // started the next operation.
        if (op == TOperation::None) QueryPNR(PendingPnr);
        return;
    }
    // Frames and interim pages are reported here too, so only the awaited address counts. Once the
    // step is Settle, further loads do not restart the wait.
    if (op != TOperation::None && step == TStep::WaitPage && SameAddress(address, opUrl)) {
        step = TStep::Settle;
        timer->start(SettleMs);
    }
}

bool TAirlineWeb::CancelNewWindow() const {
    return view && !LoginedURL().isEmpty() && SameAddress(view->LocationURL(), LoginedURL());
}

void TAirlineWeb::StepTimeout() {
    if (op == TOperation::None) return;
    // One timer serves both waits; step tells which of them ran out. Running out is a failure for
    // the page wait but the normal way on for the settling wait.
    if (step == TStep::WaitPage) {
        WriteLog(opUrl + " did not finish loading within " + QByteArray::number(PageWaitMs / 1000) +
                 " s; gave up");
        End(false);
        return;
    }
    if (op == TOperation::Login)
        FillLogin();
    else
        FillPnr();
}

void TAirlineWeb::FillLogin() {
    // The view calls below may let other events run, in which this operation ends or another
    // starts. With serial 5, an End and a new Start make it 7; the mismatch stops this call from
    // ending an operation that is not its own.
    const int serial = opSerial;
    // The account goes only into a page of the login address's own scheme, host and port: a redirect or a
    // foreign page never receives it.
    const QByteArray origin = AddressOrigin(LoginURL());
    try {
        // The view takes an empty origin as leave to fill any page, so the login must stop here
        // without one.
        if (origin.isEmpty()) {
            WriteLog("the login address is not an http or https address; the account was not filled in");
            End(false);
            return;
        }
        const bool here = view->FillForm({{LoginIdElement(), LoginId()},
                                          {LoginPasswdElement(), LoginPassword()},
                                          {LoginOtherElement(), LoginOther()}},
                                         origin);
        if (serial != opSerial) return;
        if (!here) {
            WriteLog("the page left " + origin + " before the account was filled in; nothing was filled");
            End(false);
            return;
        }
        // Without auto-login, or with the id or password missing, the filled form is left for the
        // agent and the operation still ends as done.
        if (AutoLogin() && !LoginId().isEmpty() && !LoginPassword().isEmpty()) {
            if (!view->SubmitForm(LoginSubmitElement(), origin)) {
                if (serial != opSerial) return;
                WriteLog("the page left " + origin + " before the login form was sent; not sent");
                End(false);
                return;
            }
        }
        // Done means filled or sent, not signed in; PageLoaded decides that from the pages that
        // follow. If such a page arrived during the submit, it has already ended the login and the
        // serial differs.
        if (serial == opSerial) End(true);
    } catch (const std::exception& e) {
        if (serial != opSerial) return;
        WriteLog(QByteArray("signing in failed: ") + e.what());
        Tell(Utf8ToGbk("系统提示：") + Name() + Utf8ToGbk("网站自动登录失败：") + e.what());
        End(false);
    }
}

void TAirlineWeb::FillPnr() {
    const int serial = opSerial;
    try {
        // The empty origin lets the view fill whatever page is shown, so there is no "page is
        // elsewhere" result to test.
        view->FillForm({{PnrElement(), opCode}}, {});
        if (serial == opSerial) End(true);
    } catch (const std::exception& e) {
        if (serial != opSerial) return;
        WriteLog(QByteArray("filling in the PNR failed: ") + e.what());
        Tell(Utf8ToGbk("系统提示：") + Name() + Utf8ToGbk("网站PNR导入页面填写失败：") + e.what());
        End(false);
    }
}

void TAirlineWeb::End(bool done) {
    // Idle before the signal goes out, so a listener can start the next operation directly from
    // OperationEnded.
    op = TOperation::None;
    ++opSerial;
    timer->stop();
    emit OperationEnded(done);
}

bool TAirlineWeb::MatchesMarker(const QByteArray& address, const QByteArray& source,
                                const QByteArray& marker) {
    if (marker.isEmpty()) return false;
    if (marker.left(7).compare("http://", Qt::CaseInsensitive) == 0)
        return address.compare(marker, Qt::CaseInsensitive) == 0 || SameAddress(address, marker);
    return GbkContains(source, marker);
}

bool TAirlineWeb::PageMatches(const QByteArray& address, const QString& source, const QByteArray& marker) {
    if (MatchesMarker(address, QStringToGbk(source), marker)) return true;
    // An address marker has been settled by the comparison above and is not looked for in the
    // markup.
    if (marker.left(7).compare("http://", Qt::CaseInsensitive) == 0) return false;
    // A marker kept in UTF-8 (for a shop whose pages are UTF-8) is found in the page's UTF-8 form.
    return source.toUtf8().contains(marker);
}

void TAirlineWeb::WriteLog(const QByteArray& text) const {
    if (Log) Log("airline web shop " + Section() + ": " + text);
}

void TAirlineWeb::Tell(const QByteArray& text) const {
    if (ShowMessage) ShowMessage(text);
}
