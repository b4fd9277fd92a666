#pragma once

#include "print/DeliveryForm.h"
#include "print/ui/SlipWindow.h"

#include <memory>

// The delivery slip window: the slip panel, the look-up of an order by "PNR" or "ID" and printing the
// panel. The work is done by TDeliveryForm.
class TfrmDelivery : public TSlipWindow {
    Q_OBJECT
public:
    explicit TfrmDelivery(QWidget* parent = nullptr);
    ~TfrmDelivery() override;

    TDeliveryForm& Form() { return *form; }

    QWidget* Panel1 = nullptr;

protected:
    // The flight lines' edits have no frame; the rewards are read-only.
    void Dress(const TFormControl& control, QLineEdit* edit) override;

private:
    std::unique_ptr<TDeliveryForm> form;
};

extern TfrmDelivery* frmDelivery;
