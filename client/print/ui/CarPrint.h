#pragma once

#include "SingleWindow.h"

class TfrmCarDelivery : public TSingleWindow {
    Q_OBJECT
public:
    explicit TfrmCarDelivery(QWidget* parent = nullptr);
};

extern TfrmCarDelivery* frmCarDelivery;
