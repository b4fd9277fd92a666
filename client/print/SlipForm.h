#pragma once

#include "FormControl.h"
#include "PrintDesk.h"

#include <QByteArray>
#include <QList>

#include <cstdint>

// What the delivery and car-rental slips share without widgets: the relay to the server, the agency's
// header, the look-up of an order, printing a panel with the delivery slip's calibration. The window drives
// a slip through this and shows its controls.
class TSlipForm {
public:
    // what: the slip's name in the log; lookupKind: the relay kind of the look-up.
    TSlipForm(IPrintDesk& desk, const char* what, uint16_t lookupKind);
    virtual ~TSlipForm() = default;

    bool FromWeb = false;
    bool PrintLine = false;        // cbPrintLine "打印边框"
    bool PrintStaticText = false;  // cbPrintStaticText "打印静态文字"

    // now: the time of showing, "yyyy-mm-dd hh:nn".
    virtual void FormShow(const QByteArray& now) = 0;
    // Looks an order up and fills the slip; a reply that holds none of the slip's values tells the agent.
    void GetData(const QByteArray& name, const QByteArray& value, bool fromWeb);
    // Prints the slip, then reports it. A failed job is aborted and told to the agent, and nothing is
    // reported to the server. True when printed (the window then closes).
    virtual bool Print() = 0;

    // The slip's control of a name, or null; setting a text runs what the slip does on a change.
    virtual TFormControl* Control(const QByteArray& name) = 0;
    virtual void SetText(const QByteArray& name, const QByteArray& text) = 0;

protected:
    bool Relay(const QByteArray& command, uint16_t kind, QByteArray& reply);
    // The agency's name, telephone and web site into l_c_name, l_c_tel, l_c_web.
    void ShowHeader();
    virtual void Fill(const QByteArray& reply) = 0;
    // The names of the controls a look-up fills from the reply's tags.
    virtual QList<QByteArray> FilledNames() const = 0;
    // Prints the panel; on failure logs it with the order, tells the agent and returns false.
    bool PrintPanel(const TFormControl& panel, const QByteArray& order);

    IPrintDesk& desk;

private:
    const char* what;
    uint16_t lookupKind;
};
