#include "IDCardReader.h"

TfrmIDCard* frmIDCard = nullptr;

TfrmIDCard::TfrmIDCard(QWidget* parent) : TSingleWindow("frmIDCard", "身份证识别", parent) {}
