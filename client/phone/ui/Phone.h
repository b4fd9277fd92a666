#pragma once

#include "SingleWindow.h"

class TfrmPhone : public TSingleWindow {
    Q_OBJECT
public:
    explicit TfrmPhone(QWidget* parent = nullptr);
};

extern TfrmPhone* frmPhone;
