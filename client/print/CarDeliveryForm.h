#pragma once

#include "CarSlip.h"
#include "SlipForm.h"

#include <QByteArray>

// The car-rental slip's work without widgets: the agency's header (relay kind 301), the look-up of an order
// (312), printing the slip panel with the delivery slip's calibration and reporting it (313). The window
// shows Slip and hands edits back to it.
class TCarDeliveryForm : public TSlipForm {
public:
    explicit TCarDeliveryForm(IPrintDesk& desk);

    TCarSlip Slip;

    void FormShow(const QByteArray& now) override;
    bool Print() override;
    // The printed report; true when the server answers OK.
    bool DeliveryOK();

    TFormControl* Control(const QByteArray& name) override { return Slip.Find(name); }
    void SetText(const QByteArray& name, const QByteArray& text) override { Slip.SetText(name, text); }

protected:
    void Fill(const QByteArray& reply) override { Slip.Fill(reply); }
    QList<QByteArray> FilledNames() const override { return Slip.FilledNames(); }
};
