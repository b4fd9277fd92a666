#pragma once

#include "CarSlip.h"
#include "PrintDesk.h"

#include <QByteArray>

#include <cstdint>

// The car-rental slip's work without widgets: the agency's header (relay kind 301), the look-up of an order
// (312), printing the slip panel with the delivery slip's calibration and reporting it (313). The window
// shows Slip and hands edits back to it.
class TCarDeliveryForm {
public:
    explicit TCarDeliveryForm(IPrintDesk& desk);

    TCarSlip Slip;
    bool FromWeb = false;
    bool PrintLine = false;        // cbPrintLine "打印边框"
    bool PrintStaticText = false;  // cbPrintStaticText "打印静态文字"

    // now: the time of showing, "yyyy-mm-dd hh:nn".
    void FormShow(const QByteArray& now);
    void GetData(const QByteArray& name, const QByteArray& value, bool fromWeb);
    // Prints the slip, then reports it. A failed job is aborted and told to the agent, and nothing is
    // reported to the server. True when printed (the window then closes).
    bool Print();
    // The printed report; true when the server answers OK.
    bool DeliveryOK();

private:
    bool Relay(const QByteArray& command, uint16_t kind, QByteArray& reply);

    IPrintDesk& desk;
};
