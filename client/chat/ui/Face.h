#pragma once

#include "SingleWindow.h"

class TfrmFace : public TSingleWindow {
    Q_OBJECT
public:
    explicit TfrmFace(QWidget* parent = nullptr);
};

extern TfrmFace* frmFace;
