/*
 * Names and captions the sign-in window; its global pointer starts null.
 */
#include "Login.h"

TfrmLogin* frmLogin = nullptr;

TfrmLogin::TfrmLogin(QWidget* parent) : TSingleWindow("frmLogin", "用户登录", parent) {}
