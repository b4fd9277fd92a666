#pragma once

#include "SingleWindow.h"

class TfrmIDCard : public TSingleWindow {
    Q_OBJECT
public:
    explicit TfrmIDCard(QWidget* parent = nullptr);
};

extern TfrmIDCard* frmIDCard;
