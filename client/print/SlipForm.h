#pragma once

#include "console/session/RelayKind.h"
#include "print/FormControl.h"
#include "print/PrintDesk.h"

#include <QByteArray>
#include <QList>
#include <QPair>

struct TGlobalSetting;

// What sets one slip apart in the steps the slips share.
struct TSlipKind {
    const char* What = "";  // the slip's name in the log
    RelayKind::TRelayKind LookupKind{};
    RelayKind::TRelayKind PrintedKind{};
    // The printed report: key + ":" + the control's text for each pair, joined by blanks; the first pair
    // names the order.
    QList<QPair<QByteArray, QByteArray>> ReportFields;
    // The delivery slip is emptied before its header comes as well as after.
    bool ClearsBeforeHeader = false;
    // The slip's print options as the settings keep them.
    bool TGlobalSetting::*PrintLineSetting = nullptr;
    bool TGlobalSetting::*PrintStaticTextSetting = nullptr;
};

// What the delivery and car-rental slips share without widgets: the relay to the server, the showing with
// the agency's header, the look-up of an order, printing a panel with the delivery slip's calibration and
// the printed report. The window drives a slip through this and shows its controls.
class TSlipForm {
public:
    TSlipForm(IPrintDesk& desk, TSlipKind kind);
    virtual ~TSlipForm() = default;

    bool FromWeb = false;
    bool PrintLine = false;        // cbPrintLine "打印边框"
    bool PrintStaticText = false;  // cbPrintStaticText "打印静态文字"

    // Fetches the agency's header and empties the slip, takes the print options from the settings and
    // writes the time of showing ("yyyy-mm-dd hh:nn") into lbTime.
    void FormShow(const QByteArray& now);
    // Looks an order up and fills the slip; a reply that holds none of the slip's values tells the agent.
    void GetData(const QByteArray& name, const QByteArray& value, bool fromWeb);
    // Prints the slip, then reports it. A failed job is aborted and told to the agent, and nothing is
    // reported to the server. True when printed (the window then closes).
    bool Print();
    // The printed report; true when the server answers OK. A slip a web page asked for then has the main
    // window reload its active tab.
    bool DeliveryOK();

    // The slip's control of a name, or null; setting a text runs what the slip does on a change.
    virtual TFormControl* Control(const QByteArray& name) = 0;
    virtual void SetText(const QByteArray& name, const QByteArray& text) = 0;

protected:
    bool Relay(const QByteArray& command, RelayKind::TRelayKind kind, QByteArray& reply);
    // Empties every edit and memo of the slip.
    virtual void ClearData() = 0;
    virtual void Fill(const QByteArray& reply) = 0;
    // The names of the controls a look-up fills from the reply's tags.
    virtual QList<QByteArray> FilledNames() const = 0;
    // The panel that is printed.
    virtual const TFormControl& PrintedPanel() = 0;

    IPrintDesk& desk;

private:
    // The agency's name, telephone and web site into l_c_name, l_c_tel, l_c_web.
    void ShowHeader();
    // Prints the panel; on failure logs it with the order, tells the agent and returns false.
    bool PrintPanel(const TFormControl& panel, const QByteArray& order);
    QByteArray Text(const QByteArray& name);

    TSlipKind kind;
};
