#pragma once

#include "SingleWindow.h"

class TfrmVoucher2 : public TSingleWindow {
    Q_OBJECT
public:
    explicit TfrmVoucher2(QWidget* parent = nullptr);
};

extern TfrmVoucher2* frmVoucher2;
