#include "DeliveryForm.h"

#include "GlobalSetting.h"
#include "Regex.h"
#include "RelayKind.h"

namespace {

constexpr char kOkPattern[] = R"re(\s*OK)re";

}  // namespace

TDeliveryForm::TDeliveryForm(IPrintDesk& desk, int lines)
    : TSlipForm(desk, "delivery slip", RelayKind::DeliveryInfo), Slip(lines) {}

void TDeliveryForm::FormShow(const QByteArray& now) {
    Slip.ClearData();
    ShowHeader();
    Slip.ClearData();
    PrintLine = Setting.PRINT_DELIVER_PRINTLINE;
    PrintStaticText = Setting.PRINT_DELIVER_PRINTSTATICTEXT;
    if (TFormControl* time = Slip.Find("lbTime")) time->Text = now;
}

bool TDeliveryForm::Print() {
    if (!PrintPanel(Slip.Panel1, Slip.Text("ed_id"))) return false;
    DeliveryOK();
    return true;
}

bool TDeliveryForm::DeliveryOK() {
    QByteArray reply;
    const bool sent =
        Relay("ID:" + Slip.Text("ed_id") + " PNR:" + Slip.Text("ed_PNR"), RelayKind::DeliveryPrinted, reply);
    const bool ok = sent && RegexTest(kOkPattern, reply);
    if (FromWeb) desk.RefreshActiveTab();
    return ok;
}
