/*
 * Builds the car-rental slip window from its form's panel description and makes Enter in five of
 * its edits look up the order in ed_orderid.
 */
#include "print/ui/CarPrint.h"

TfrmCarDelivery* frmCarDelivery = nullptr;

namespace {

// Enter in these edits reloads the order of ed_orderid.
const char* const kReloading[] = {"ed_orderid", "ed_deposit", "ed_restprice", "ed_breakrulecredit",
                                  "ed_breakrulecreditreturndays"};

}  // namespace

TfrmCarDelivery::TfrmCarDelivery(QWidget* parent)
    : TSlipWindow("frmCarDelivery", "租车定单打印", "car-rental slip", parent),
      form(std::make_unique<TCarDeliveryForm>(Desk())) {
    MakeContentsWhenShown([this] {
        const TFormControl& panel = form->Slip.PanelMain;
        // The extra 48 become the strip under the slip: a gap of 8 and 40 for options and buttons.
        PanelMain = Setup(*form, panel, panel.Height + 8 + 40);
        for (const char* name : kReloading) LookUpOnEnter(name, "ID", "ed_orderid");
        ShowState();
    });
}

TfrmCarDelivery::~TfrmCarDelivery() = default;
