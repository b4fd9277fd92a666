#include "VoucherPrint.h"

TfrmVoucher* frmVoucher = nullptr;

TfrmVoucher::TfrmVoucher(QWidget* parent) : TSingleWindow("frmVoucher", "电子客票报销凭证", parent) {}
