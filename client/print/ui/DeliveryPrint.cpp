#include "DeliveryPrint.h"

TfrmDelivery* frmDelivery = nullptr;

TfrmDelivery::TfrmDelivery(QWidget* parent) : TSingleWindow("frmDelivery", "配送单打印", parent) {}
