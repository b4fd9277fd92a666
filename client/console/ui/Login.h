/*
 * Declares the sign-in window and the global pointer to it.
 */
#pragma once

#include "SingleWindow.h"

class TfrmLogin : public TSingleWindow {
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget* parent = nullptr);
};

extern TfrmLogin* frmLogin;
