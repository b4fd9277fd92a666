/*
 * Builds the delivery slip window from its form's panel and lets Enter look an order up by PNR or
 * by ID.
 */
#include "print/ui/DeliveryPrint.h"

#include "console/settings/GlobalSetting.h"

#include <QLineEdit>

TfrmDelivery* frmDelivery = nullptr;

namespace {

const char* const kReadOnly[] = {"ed_c_reward", "ed_total_reward", "ed_pay_reward"};

// A flight line's edit is a known prefix followed by a positive number: "ed_date2" leaves "2" and
// matches, while "ed_total_reward" leaves "_reward", which toInt turns into 0, and bare "ed_total"
// leaves nothing.
bool IsFlightLine(const QByteArray& name) {
    for (const char* prefix : {"ed_depart", "ed_arrive", "ed_date", "ed_flight", "ed_time", "ed_class",
                               "ed_price", "ed_tax", "ed_yq", "ed_other", "ed_num", "ed_total"}) {
        const QByteArray rest = name.mid(qstrlen(prefix));
        if (name.startsWith(prefix) && !rest.isEmpty() && rest.toInt() > 0) return true;
    }
    return false;
}

}  // namespace

TfrmDelivery::TfrmDelivery(QWidget* parent)
    : TSlipWindow("frmDelivery", "配送单打印", "delivery slip", parent),
      form(std::make_unique<TDeliveryForm>(Desk(), Setting.PRINT_DELIVER_FLIGHTNUM)) {
    MakeContentsWhenShown([this] {
        Panel1 = Setup(*form, form->Slip.Panel1, form->Slip.WindowHeight);
        // Setup comes first, since LookUpOnEnter finds the edits among the widgets it made.
        LookUpOnEnter("ed_PNR", "PNR", "ed_PNR");
        LookUpOnEnter("ed_id", "ID", "ed_id");
        ShowState();
    });
}

TfrmDelivery::~TfrmDelivery() = default;

void TfrmDelivery::Dress(const TFormControl& control, QLineEdit* edit) {
    edit->setFrame(!IsFlightLine(control.Name));
    for (const char* name : kReadOnly)
        if (control.Name == name) edit->setReadOnly(true);
}
