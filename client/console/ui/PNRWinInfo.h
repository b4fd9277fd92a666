/*
 * Declares the airline web-shop payment window and its global pointer.
 */
#pragma once

#include "SingleWindow.h"

class TfrmPNRWin : public TSingleWindow {
    Q_OBJECT
public:
    explicit TfrmPNRWin(QWidget* parent = nullptr);
};

extern TfrmPNRWin* frmPNRWin;
