/*
 * Names and captions the airline web-shop payment window; its pointer starts null.
 */
#include "PNRWinInfo.h"

TfrmPNRWin* frmPNRWin = nullptr;

TfrmPNRWin::TfrmPNRWin(QWidget* parent) : TSingleWindow("frmPNRWin", "航空公司网店支付出票", parent) {}
