#pragma once

#include "print/CarDeliveryForm.h"
#include "print/ui/SlipWindow.h"

#include <memory>

// The car-rental slip window: the slip panel, the look-up of an order by "ID" and printing the panel. The
// work is done by TCarDeliveryForm.
class TfrmCarDelivery : public TSlipWindow {
    Q_OBJECT
public:
    explicit TfrmCarDelivery(QWidget* parent = nullptr);
    ~TfrmCarDelivery() override;

    TCarDeliveryForm& Form() { return *form; }

    QWidget* PanelMain = nullptr;

private:
    std::unique_ptr<TCarDeliveryForm> form;
};

extern TfrmCarDelivery* frmCarDelivery;
