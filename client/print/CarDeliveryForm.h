#pragma once

#include "print/CarSlip.h"
#include "print/SlipForm.h"

// The car-rental slip's work without widgets: the agency's header (relay kind 301), the look-up of an order
// (312), printing the slip panel with the delivery slip's calibration and reporting it (313). The window
// shows Slip and hands edits back to it.
class TCarDeliveryForm : public TSlipForm {
public:
    explicit TCarDeliveryForm(IPrintDesk& desk);

    TCarSlip Slip;

    TFormControl* Control(const QByteArray& name) override { return Slip.Find(name); }
    void SetText(const QByteArray& name, const QByteArray& text) override { Slip.SetText(name, text); }

protected:
    void ClearData() override { Slip.ClearData(); }
    void Fill(const QByteArray& reply) override { Slip.Fill(reply); }
    QList<QByteArray> FilledNames() const override { return Slip.FilledNames(); }
    const TFormControl& PrintedPanel() override { return Slip.PanelMain; }
};
