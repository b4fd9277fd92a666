#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// The print windows that a page can open for an order.
enum class TPrintSlip { Voucher, Delivery, CarDelivery };

// A gateway payment asked for by a page ("PNRWIN:" airline ":" PNR ":" face value ":" order id).
struct TPaymentRequest {
    QByteArray AirlineCode;  // as the page wrote it
    QByteArray
        AirlineSection;  // "AIRLINE_HU" ...: the web shop whose accounts pay; empty for an unknown code
    QByteArray Pnr;
    QByteArray FaceValue;
    QByteArray OrderId;
};

// What the bridge acts on. The window wires them; each one is checked before it is called, and an unwired
// target makes the request a logged no-op. Texts are GBK.
struct TWebBridgeTargets {
    // "scheme://host:port/" of the signed-in session; empty when there is none.
    std::function<QByteArray()> SessionBaseUrl;
    std::function<bool()> ConsoleShown;
    std::function<void()> ShowConsole;
    // Shows the command at the end of the console and runs it there.
    std::function<void(const QByteArray& command)> RunConsoleCommand;
    std::function<void(TPrintSlip slip, const QByteArray& orderId)> OpenPrintWindow;
    // section: "AIRLINE_MU" ... of the shop; pnr: the record to open once signed in.
    std::function<void(const QByteArray& section, const QByteArray& pnr)> OpenAirlineWeb;
    std::function<void(const TPaymentRequest& request)> StartPayment;
    std::function<bool()> PhoneSignedIn;
    // number: the dial-out prefix followed by the page's number.
    std::function<void(const QByteArray& number)> Dial;
    // A message box captioned "警告" with the information icon.
    std::function<void(const QByteArray& text)> ShowWarning;
    std::function<void(const QByteArray& text)> Log;
};

// What to do with one navigation: whether it must be stopped, and the local action it asks for. The action
// runs later, after the browser engine's callback has returned.
struct TBridgeStep {
    bool Cancel = false;
    std::function<void()> Action;
};

// The web-page bridge: recognises the pseudo-addresses of the agency's pages and turns them into local
// actions. Pseudo-addresses from pages outside the agency server (and the allow-list) are stopped and
// logged, never acted on.
class TWebBridge {
public:
    TWebBridgeTargets Targets;

    // address: the navigation address as the engine reports it; origin: the origin of the page that asked.
    // The returned action refers to this bridge, which must outlive it.
    TBridgeStep Navigate(const QString& address, const QString& origin) const;

private:
    void RunCommand(const QByteArray& command) const;
    void QkClient(const QList<QByteArray>& fields) const;
    void AirlineWeb(const QList<QByteArray>& fields) const;
    void PnrWin(const QList<QByteArray>& fields) const;
    void QkPhone(const QList<QByteArray>& fields) const;
    void WriteLog(const QByteArray& text) const;
};

// The web-shop section for an airline code (ignoring case): MU, CA, CZ, HU, ZH, FM, SC, 3U, KN, HO and PN
// select their own section, GS selects AIRLINE_HU; any other code gives an empty text.
QByteArray AirlineSectionForCode(const QByteArray& code);
