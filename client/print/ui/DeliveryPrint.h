#pragma once

#include "SingleWindow.h"

class TfrmDelivery : public TSingleWindow {
    Q_OBJECT
public:
    explicit TfrmDelivery(QWidget* parent = nullptr);
};

extern TfrmDelivery* frmDelivery;
