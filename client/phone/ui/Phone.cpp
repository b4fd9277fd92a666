#include "Phone.h"

TfrmPhone* frmPhone = nullptr;

TfrmPhone::TfrmPhone(QWidget* parent) : TSingleWindow("frmPhone", "", parent) {}
