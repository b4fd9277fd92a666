#include "SystemMsg.h"

TfrmSystemMsg* frmSystemMsg = nullptr;

TfrmSystemMsg::TfrmSystemMsg(QWidget* parent) : TSingleWindow("frmSystemMsg", "系统提醒", parent) {}
