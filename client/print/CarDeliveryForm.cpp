#include "CarDeliveryForm.h"

#include "GlobalSetting.h"
#include "RelayKind.h"

TCarDeliveryForm::TCarDeliveryForm(IPrintDesk& desk)
    : TSlipForm(desk,
                TSlipKind{.What = "car-rental slip",
                          .LookupKind = RelayKind::CarDeliveryInfo,
                          .PrintedKind = RelayKind::CarDeliveryPrinted,
                          .ReportFields = {{"ID", "ed_orderid"}},
                          .PrintLineSetting = &TGlobalSetting::PRINT_CARDELIVER_PRINTLINE,
                          .PrintStaticTextSetting = &TGlobalSetting::PRINT_CARDELIVER_PRINTSTATICTEXT}) {}
