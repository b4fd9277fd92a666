#pragma once

#include "SingleWindow.h"

class TfrmVoucher : public TSingleWindow {
    Q_OBJECT
public:
    explicit TfrmVoucher(QWidget* parent = nullptr);
};

extern TfrmVoucher* frmVoucher;
