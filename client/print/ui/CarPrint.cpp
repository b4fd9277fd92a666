#include "print/ui/CarPrint.h"

#include "console/base/Gbk.h"

#include <QLineEdit>

TfrmCarDelivery* frmCarDelivery = nullptr;

namespace {

// Enter in these edits reloads the order of ed_orderid.
const char* const kReloading[] = {"ed_orderid", "ed_deposit", "ed_restprice", "ed_breakrulecredit",
                                  "ed_breakrulecreditreturndays"};

}  // namespace

TfrmCarDelivery::TfrmCarDelivery(QWidget* parent)
    : TSlipWindow("frmCarDelivery", "租车定单打印", "car-rental slip", parent),
      form(std::make_unique<TCarDeliveryForm>(Desk())) {
    const TFormControl& panel = form->Slip.PanelMain;
    PanelMain = Setup(*form, panel, panel.Height + 8 + 40);
    for (const char* name : kReloading)
        connect(qobject_cast<QLineEdit*>(Control(name)), &QLineEdit::returnPressed, this, [this] {
            GetData("ID", QStringToGbk(qobject_cast<QLineEdit*>(Control("ed_orderid"))->text()), false);
        });
    ShowState();
}

TfrmCarDelivery::~TfrmCarDelivery() = default;
