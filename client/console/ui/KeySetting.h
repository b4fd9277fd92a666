/*
 * Declares the shortcut-key window and the program-wide pointer to it.
 */
#pragma once

#include "SingleWindow.h"

class TfrmKeySetting : public TSingleWindow {
    Q_OBJECT
public:
    explicit TfrmKeySetting(QWidget* parent = nullptr);
};

extern TfrmKeySetting* frmKeySetting;
