// The web bridge's decisions on the pseudo-addresses pages navigate to: a page's origin is let through only
// when it is the session's server or one of the allowed origins, whatever the texts hold, and a page that
// is not let through gets nothing done (the navigation stopped, the refusal logged).
// Input: lines of the page's origin, the session's base address, the allow list and the address.
#include "console/bridge/BridgeOrigin.h"
#include "console/bridge/WebBridge.h"
#include "console/settings/GlobalSetting.h"
#include "fuzz/support/FuzzSupport.h"

#include <QStringList>

namespace {

bool IsAscii(const QByteArray& text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// A bridge whose every target records that it was reached.
TWebBridge RecordingBridge(const QByteArray& session, QStringList& reached) {
    TWebBridge bridge;
    TWebBridgeTargets& t = bridge.Targets;
    t.SessionBaseUrl = [session] { return session; };
    t.ConsoleShown = [&reached] {
        reached << "console shown";
        return true;
    };
    t.ShowConsole = [&reached] { reached << "show console"; };
    t.RunConsoleCommand = [&reached](const QByteArray&) { reached << "run"; };
    t.OpenPrintWindow = [&reached](TPrintSlip, const QByteArray&) { reached << "print"; };
    t.OpenAirlineWeb = [&reached](const QByteArray&, const QByteArray&) { reached << "shop"; };
    t.StartPayment = [&reached](const TPaymentRequest&) { reached << "pay"; };
    t.PhoneSignedIn = [&reached] {
        reached << "phone";
        return true;
    };
    t.Dial = [&reached](const QByteArray&) { reached << "dial"; };
    t.ShowWarning = [&reached](const QByteArray&) { reached << "warning"; };
    t.Log = [&reached](const QByteArray&) { reached << "log"; };
    return bridge;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QList<QByteArray> lines = FuzzBytes(data, size).split('\n');
    const auto line = [&lines](int i) { return i < lines.size() ? lines[i] : QByteArray(); };
    const QString origin = QString::fromUtf8(line(0));
    const QByteArray session = line(1);
    const QByteArray allowList = line(2);
    const QString address = QString::fromUtf8(line(3));
    const TMemoryWatch watch;

    const bool allowed = IsBridgeOriginAllowed(origin, session, allowList);
    bool byParts = IsBridgeOriginAllowed(origin, session, {});
    for (const QByteArray& entry : allowList.split(','))
        byParts = byParts || IsBridgeOriginAllowed(origin, {}, entry);
    FUZZ_CHECK(allowed == byParts, "allowed by the session's server or by one entry of the list");
    FUZZ_CHECK(!IsBridgeOriginAllowed(origin, {}, {}), "without a session and a list nothing is allowed");
    FUZZ_CHECK(!IsBridgeOriginAllowed("null", session, allowList), "an opaque origin is never allowed");
    if (IsAscii(line(0)) && IsAscii(session) && !origin.trimmed().isEmpty() && !session.trimmed().isEmpty())
        FUZZ_CHECK(IsBridgeOriginAllowed(origin, session, {}) ==
                       IsBridgeOriginAllowed(QString::fromLatin1(session), origin.toLatin1(), {}),
                   "the same origin either way round");

    Setting.BRIDGE_ALLOWED_ORIGINS = allowList;
    QStringList reached;
    const TWebBridge bridge = RecordingBridge(session, reached);
    const TBridgeStep step = bridge.Navigate(address, origin);
    if (!step.Cancel) {
        FUZZ_CHECK(!step.Action && reached.isEmpty(), "an ordinary address is left to the browser");
    } else if (!allowed) {
        FUZZ_CHECK(!step.Action, "a page from elsewhere gets nothing done");
        FUZZ_CHECK(reached == QStringList{"log"}, "a refused page is logged and nothing else");
    } else {
        FUZZ_CHECK(bool(step.Action), "a pseudo-address of an allowed page acts");
        step.Action();
    }
    watch.Check(size, 64, "bridge origins");
    return 0;
}
