#pragma once

#include "SingleWindow.h"

class TfrmSystemMsg : public TSingleWindow {
    Q_OBJECT
public:
    explicit TfrmSystemMsg(QWidget* parent = nullptr);
};

extern TfrmSystemMsg* frmSystemMsg;
