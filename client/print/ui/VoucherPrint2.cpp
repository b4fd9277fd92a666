#include "VoucherPrint2.h"

TfrmVoucher2* frmVoucher2 = nullptr;

TfrmVoucher2::TfrmVoucher2(QWidget* parent) : TSingleWindow("frmVoucher2", "A4行程单", parent) {}
