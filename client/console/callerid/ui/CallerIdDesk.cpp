/*
 * Connects the call-centre listeners to the desk. A number that arrives over UDP, or through the
 * HTTP listener's UserInfo, is looked up with the session's cookie and ends as a notice; one that
 * comes through CallerId opens the customer page without a lookup here. Start builds the lookup
 * before the listeners, because their callbacks use it. InstallCallerIdListeners ties all this to
 * sign-in and sign-out and keeps one TCallerIdDesk at a time.
 */
#include "console/callerid/ui/CallerIdDesk.h"

#include "console/base/Gbk.h"
#include "console/base/Log.h"
#include "console/callerid/CallerHttpListener.h"
#include "console/callerid/CallerLookup.h"
#include "console/callerid/CallerUdpListener.h"
#include "console/callerid/ui/CallerDesk.h"
#include "console/session/ClientSession.h"
#include "console/session/HttpClient.h"
#include "console/session/SessionRequests.h"
#include "console/settings/GlobalSetting.h"

#include <QHostInfo>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <memory>

namespace {

constexpr char kDefaultHttpAddress[] = "127.0.0.1";

// The configured call-centre host as an address (resolved once, when the listener starts).
QHostAddress CallCentreAddress() {
    const QString host = QString::fromLatin1(Setting.CALLER_SERVER).trimmed();
    if (host.isEmpty()) return {};
    QHostAddress address(host);
    if (!address.isNull()) return address;
    // Only a host name gets this far, and this call blocks the calling thread until the name is
    // resolved or fails. A failed lookup lists no addresses, so the null address is returned.
    const QHostInfo info = QHostInfo::fromName(host);
    for (const QHostAddress& found : info.addresses())
        if (found.protocol() == QAbstractSocket::IPv4Protocol) return found;
    return {};
}

void WriteLog(const QByteArray& text) {
    if (MainLog) MainLog->WriteLine(text);
}

}  // namespace

TCallerIdDesk::TCallerIdDesk(ICallerDesk& desk) : QObject(desk.DeskWindow()), desk(desk) {}

TCallerIdDesk::~TCallerIdDesk() = default;

bool TCallerIdDesk::Start(int& failedPort) {
    // Stays 0 when there is no session or the client cannot be made, which tells those failures
    // from a port that was not taken.
    failedPort = 0;
    TClientSession* session = desk.Session();
    if (!session) return false;
    // The lookups get a client of their own that carries the session, so they never wait for the
    // session's client on the main thread, nor it for them.
    std::unique_ptr<THttpClient> client;
    try {
        client = std::make_unique<THttpClient>(session->Http->Options());
    } catch (const std::exception& e) {
        WriteLog(QByteArray("caller-ID lookups: ") + e.what());
        return false;
    }
    client->SetCookie("PHPSESSID", session->SessionId);
    lookup =
        new TCallerLookup(std::move(client), session->BaseUrl() + Setting.URL_PERSONINFO + "&mobile=", this);

    bool ok = true;
    QString error;
    http = new TCallerHttpListener(this);
    http->UserInfo = [this](const QByteArray& number, const TCallerHttpListener::TDone& done) {
        LookUpAndNotify(number, done);
    };
    http->CallerId = [this](const QByteArray& number, const TCallerHttpListener::TDone& done) {
        desk.OpenCallerPage(number);
        done(true);
    };
    const QByteArray address = Setting.CALLER_LOCALHTTPSERVER_ADDRESS.trimmed();
    // A failure here returns before the UDP listener is made, so udp stays null.
    if (!http->Start(address.isEmpty() ? QByteArray(kDefaultHttpAddress) : address,
                     Setting.CALLER_LOCALHTTPSERVER_PORT, error)) {
        WriteLog("caller-ID HTTP listener: " + error.toLocal8Bit());
        failedPort = Setting.CALLER_LOCALHTTPSERVER_PORT;
        return false;
    }

    udp = new TCallerUdpListener(this);
    udp->SetLog(MainLog);
    // The UDP path has no use for the outcome, so its done is empty.
    udp->Number = [this](const QByteArray& number) { LookUpAndNotify(number, [](bool) {}); };
    if (!udp->Start(Setting.CALLER_HYPERAGENTUDPSERVER_PORT, Setting.CALLER_HYPERAGENTUDPSERVER_TYPE,
                    CallCentreAddress(), error)) {
        WriteLog("caller-ID UDP listener on port " +
                 QByteArray::number(Setting.CALLER_HYPERAGENTUDPSERVER_PORT) + ": " + error.toLocal8Bit());
        failedPort = Setting.CALLER_HYPERAGENTUDPSERVER_PORT;
        ok = false;
    }
    return ok;
}

void TCallerIdDesk::LookUpAndNotify(const QByteArray& number, const TCallerHttpListener::TDone& done) {
    const bool queued = lookup->Lookup(number, [this, number, done](const TCallerLookup::TResult& result) {
        // An exception from the notice is caught so that done still runs. done(true) means the
        // look-up came to an end, even if it failed or its notice threw.
        try {
            // A repeat's notice is on screen already.
            if (!result.Repeat) Notify(number, result);
        } catch (const std::exception& e) {
            WriteLog(QByteArray("caller-ID notice: ") + e.what());
        }
        done(true);
    });
    if (queued) {
        // The first refusal was logged when it happened, so only the rest are reported: after 4
        // refusals dropped is 4 and this line says 3.
        if (dropped > 1)
            WriteLog("caller-ID: " + QByteArray::number(dropped - 1) +
                     " more asks dropped (repeats counted) while look-ups were waiting");
        dropped = 0;
        return;
    }
    // One line for a burst: the first number dropped, and how many followed once there is room again.
    if (dropped++ == 0) WriteLog("caller-ID: too many look-ups waiting, number dropped: " + number);
    done(false);
}

void TCallerIdDesk::Notify(const QByteArray& number, const TCallerLookup::TResult& result) {
    if (result.Ok) {
        const TPersonInfo person = TPersonInfo::FromReply(result.Body);
        desk.ShowCallerNotice(number, &person);
        return;
    }
    const QByteArray text = Utf8ToGbk("错误:") + result.Error;
    // Without a session the error still reaches the log, and the notice shows the number without
    // customer data.
    if (TClientSession* session = desk.Session()) session->ShowSystemMessage(text);
    WriteLog(text);
    desk.ShowCallerNotice(number, nullptr);
}

void InstallCallerIdListeners(ICallerDesk& desk) {
    // One set of listeners at a time; it lives from a sign-in to the next sign-out.
    auto listeners = std::make_shared<QPointer<TCallerIdDesk>>();
    desk.SignInCompanions().StartCallerIdListeners = [&desk, listeners](int& failedPort) {
        // The old set goes before the new one is made, so two never exist side by side. The
        // QPointer turns null if the desk window has already destroyed its child, so nothing is
        // deleted twice.
        delete *listeners;
        *listeners = new TCallerIdDesk(desk);
        return (*listeners)->Start(failedPort);
    };
    desk.SignInCompanions().StopCallerIdListeners = [listeners] {
        delete *listeners;
        *listeners = nullptr;
    };
}
