/*
 * Declares the picture-recognition window and the global pointer to it.
 */
#pragma once

#include "SingleWindow.h"

class TfrmShowChkCode : public TSingleWindow {
    Q_OBJECT
public:
    explicit TfrmShowChkCode(QWidget* parent = nullptr);
};

extern TfrmShowChkCode* frmShowChkCode;
