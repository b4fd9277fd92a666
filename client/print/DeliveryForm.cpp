/*
 * Configures the shared slip form for deliveries: the relay kinds, the order number and PNR as
 * reported fields, clearing before the header, and the print settings.
 */
#include "print/DeliveryForm.h"

#include "console/session/RelayKind.h"
#include "console/settings/GlobalSetting.h"

// The base is built before Slip, so its arguments must not use Slip.
TDeliveryForm::TDeliveryForm(IPrintDesk& desk, int lines)
    : TSlipForm(desk, TSlipKind{.What = "delivery slip",
                                .LookupKind = RelayKind::DeliveryInfo,
                                .PrintedKind = RelayKind::DeliveryPrinted,
                                .ReportFields = {{"ID", "ed_id"}, {"PNR", "ed_PNR"}},
                                .ClearsBeforeHeader = true,
                                .PrintLineSetting = &TGlobalSetting::PRINT_DELIVER_PRINTLINE,
                                .PrintStaticTextSetting = &TGlobalSetting::PRINT_DELIVER_PRINTSTATICTEXT}),
      Slip(lines) {}
