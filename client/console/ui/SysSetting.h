/*
 * Declares the parameter settings window and the global pointer to it.
 */
#pragma once

#include "SingleWindow.h"

class TfrmSysSetting : public TSingleWindow {
    Q_OBJECT
public:
    explicit TfrmSysSetting(QWidget* parent = nullptr);
};

extern TfrmSysSetting* frmSysSetting;
