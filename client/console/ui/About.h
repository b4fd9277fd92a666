/*
 * Declares the about window and the global pointer to it.
 */
#pragma once

#include "SingleWindow.h"

class TfrmAbout : public TSingleWindow {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);
};

extern TfrmAbout* frmAbout;
