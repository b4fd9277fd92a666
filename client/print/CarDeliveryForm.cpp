/*
 * Configures the shared slip form for car rentals: relay kinds for looking up an order and
 * reporting a print, the order number as the reported field, and the two print settings.
 */
#include "print/CarDeliveryForm.h"

#include "console/session/RelayKind.h"
#include "console/settings/GlobalSetting.h"

TCarDeliveryForm::TCarDeliveryForm(IPrintDesk& desk)
    : TSlipForm(desk,
                TSlipKind{.What = "car-rental slip",
                          .LookupKind = RelayKind::CarDeliveryInfo,
                          .PrintedKind = RelayKind::CarDeliveryPrinted,
                          .ReportFields = {{"ID", "ed_orderid"}},
                          .PrintLineSetting = &TGlobalSetting::PRINT_CARDELIVER_PRINTLINE,
                          .PrintStaticTextSetting = &TGlobalSetting::PRINT_CARDELIVER_PRINTSTATICTEXT}) {}
