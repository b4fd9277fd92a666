/*
 * Turns a page's navigation into a local action in two stages. Navigate parses the address, checks
 * the origin and returns a step without acting; running the step's action later calls the handler
 * for that kind, which checks its fields and calls the wired targets. Conditions such as a visible
 * console or a signed-in phone are therefore tested when the action runs, not when the page
 * navigates.
 */
#include "console/bridge/WebBridge.h"

#include "console/base/Gbk.h"
#include "console/bridge/BridgeOrigin.h"
#include "console/bridge/PseudoUrl.h"
#include "console/settings/GlobalSetting.h"

namespace {

// Upper case, because the lookup compares them with the upper-cased code. Each one doubles as the
// ending of its section name.
const char* const kShopCodes[] = {"MU", "CA", "CZ", "HU", "ZH", "FM", "SC", "3U", "KN", "HO", "PN"};

}  // namespace

QByteArray AirlineSectionForCode(const QByteArray& code) {
    const QByteArray upper = code.toUpper();
    // GS has no section of its own and shares that of HU, so it cannot go through the list, which
    // would build "AIRLINE_GS".
    if (upper == "GS") return "AIRLINE_HU";
    for (const char* shop : kShopCodes)
        if (upper == shop) return "AIRLINE_" + upper;
    return {};
}

TBridgeStep TWebBridge::Navigate(const QString& address, const QString& origin) const {
    const TPseudoUrl url = ParsePseudoUrl(address);
    TBridgeStep step;
    if (url.Kind == TPseudoUrlKind::None) return step;
    // Set before the origin check, so a refused pseudo-address is stopped as well. An ordinary
    // address has already returned with Cancel false and no action.
    step.Cancel = true;

    // Without a session the text is empty, and then the allow list alone can admit a page.
    const QByteArray session = Targets.SessionBaseUrl ? Targets.SessionBaseUrl() : QByteArray();
    if (!IsBridgeOriginAllowed(origin, session, Setting.BRIDGE_ALLOWED_ORIGINS)) {
        WriteLog("web page bridge: ignored a pseudo-address from a page outside the agency server (" +
                 QStringToGbk(origin) + "): " + QStringToGbk(address));
        return step;
    }
    switch (url.Kind) {
        case TPseudoUrlKind::Cmd:
            // The command is copied into the action because url is gone once Navigate returns. The
            // handlers below get their fields the same way.
            step.Action = [this, command = url.Command] { RunCommand(command); };
            break;
        case TPseudoUrlKind::QkClient:
            step.Action = [this, fields = url.Fields] { QkClient(fields); };
            break;
        case TPseudoUrlKind::AirlineWeb:
            step.Action = [this, fields = url.Fields] { AirlineWeb(fields); };
            break;
        case TPseudoUrlKind::PnrWin:
            step.Action = [this, fields = url.Fields] { PnrWin(fields); };
            break;
        case TPseudoUrlKind::QkPhone:
            step.Action = [this, fields = url.Fields] { QkPhone(fields); };
            break;
        case TPseudoUrlKind::None:
            break;
    }
    return step;
}

void TWebBridge::RunCommand(const QByteArray& command) const {
    // An unwired ConsoleShown counts as not shown. The command is then dropped, not kept for
    // later.
    if (!Targets.ConsoleShown || !Targets.ConsoleShown()) {
        WriteLog("web page bridge: the console is not shown, command not run: " + command);
        return;
    }
    if (Targets.ShowConsole) Targets.ShowConsole();
    if (Targets.RunConsoleCommand)
        Targets.RunConsoleCommand(command);
    else
        WriteLog("web page bridge: no console to run: " + command);
}

void TWebBridge::QkClient(const QList<QByteArray>& fields) const {
    // Prefix, sub-command and order id are required; further fields are ignored. A shorter address
    // or an unknown sub-command ends without a log entry.
    if (fields.size() < 3) return;
    const QByteArray sub = fields[1].toUpper();
    TPrintSlip slip;
    if (sub == "PRINTVOUCHER")
        slip = TPrintSlip::Voucher;
    else if (sub == "PRINTDELIVERY")
        slip = TPrintSlip::Delivery;
    else if (sub == "CARPRINTDELIVERY")
        slip = TPrintSlip::CarDelivery;
    else
        return;
    if (Targets.OpenPrintWindow)
        Targets.OpenPrintWindow(slip, fields[2]);
    else
        WriteLog("web page bridge: printing is not available: " + fields[1] + ":" + fields[2]);
}

void TWebBridge::AirlineWeb(const QList<QByteArray>& fields) const {
    if (fields.size() < 3) return;
    // The code's case does not matter: "mu" gives "AIRLINE_MU". An empty section means there is no
    // shop to open, so the user is told and nothing else happens.
    const QByteArray section = AirlineSectionForCode(fields[1]);
    if (section.isEmpty()) {
        if (Targets.ShowWarning)
            Targets.ShowWarning(Utf8ToGbk("自动登陆系统暂不支持此航空公司") + fields[1] +
                                Utf8ToGbk(",请联系Tarnwick客服"));
        return;
    }
    if (Targets.OpenAirlineWeb)
        Targets.OpenAirlineWeb(section, fields[2]);
    else
        WriteLog("web page bridge: airline web shops are not available: " + section);
}

void TWebBridge::PnrWin(const QList<QByteArray>& fields) const {
    // Five fields are the prefix and the four values of the request, whose order below must follow
    // the struct's members.
    if (fields.size() < 5) return;
    // An unknown airline does not stop the request here, unlike in AirlineWeb: StartPayment
    // receives it with an empty section.
    const TPaymentRequest request{fields[1], AirlineSectionForCode(fields[1]), fields[2], fields[3],
                                  fields[4]};
    if (Targets.StartPayment)
        Targets.StartPayment(request);
    else
        WriteLog("web page bridge: gateway payment is not available: order " + request.OrderId);
}

void TWebBridge::QkPhone(const QList<QByteArray>& fields) const {
    if (fields.size() < 2) return;
    // An unwired PhoneSignedIn counts as signed out, so nothing is dialled.
    if (!Targets.PhoneSignedIn || !Targets.PhoneSignedIn()) {
        if (Targets.ShowWarning) Targets.ShowWarning(Utf8ToGbk("座席未登录!"));
        return;
    }
    // The prefix is joined without a separator: "9" and "5550" are dialled as "95550".
    const QByteArray number = Setting.PHONE_DIALOUTPREFIX + fields[1];
    if (Targets.Dial)
        Targets.Dial(number);
    else
        WriteLog("web page bridge: the dial pad is not available: " + number);
}

void TWebBridge::WriteLog(const QByteArray& text) const {
    if (Targets.Log) Targets.Log(text);
}
