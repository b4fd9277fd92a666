#pragma once

#include "print/DeliverySlip.h"
#include "print/SlipForm.h"

// The delivery slip's work without widgets: the agency's header (relay kind 301), the look-up of an order
// (302), printing the slip panel and reporting it (303). The window shows Slip and hands edits back to it.
class TDeliveryForm : public TSlipForm {
public:
    // lines: the number of flight lines, fixed for the form's life.
    TDeliveryForm(IPrintDesk& desk, int lines);

    TDeliverySlip Slip;

    TFormControl* Control(const QByteArray& name) override { return Slip.Find(name); }
    void SetText(const QByteArray& name, const QByteArray& text) override { Slip.SetText(name, text); }

protected:
    void ClearData() override { Slip.ClearData(); }
    void Fill(const QByteArray& reply) override { Slip.Fill(reply); }
    QList<QByteArray> FilledNames() const override { return Slip.ValueNames(); }
    const TFormControl& PrintedPanel() override { return Slip.Panel1; }
};
