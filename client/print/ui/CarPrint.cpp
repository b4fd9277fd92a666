#include "CarPrint.h"

TfrmCarDelivery* frmCarDelivery = nullptr;

TfrmCarDelivery::TfrmCarDelivery(QWidget* parent) : TSingleWindow("frmCarDelivery", "租车定单打印", parent) {}
