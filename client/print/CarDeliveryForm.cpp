#include "CarDeliveryForm.h"

#include "GlobalSetting.h"
#include "Regex.h"
#include "RelayKind.h"

namespace {

constexpr char kOkPattern[] = R"re(\s*OK)re";

}  // namespace

TCarDeliveryForm::TCarDeliveryForm(IPrintDesk& desk)
    : TSlipForm(desk, "car-rental slip", RelayKind::CarDeliveryInfo) {}

void TCarDeliveryForm::FormShow(const QByteArray& now) {
    ShowHeader();
    Slip.ClearData();
    PrintLine = Setting.PRINT_CARDELIVER_PRINTLINE;
    PrintStaticText = Setting.PRINT_CARDELIVER_PRINTSTATICTEXT;
    Slip.Find("lbTime")->Text = now;
}

bool TCarDeliveryForm::Print() {
    // The car slip is printed with the delivery slip's calibration.
    if (!PrintPanel(Slip.PanelMain, Slip.Text("ed_orderid"))) return false;
    DeliveryOK();
    return true;
}

bool TCarDeliveryForm::DeliveryOK() {
    QByteArray reply;
    const bool sent = Relay("ID:" + Slip.Text("ed_orderid"), RelayKind::CarDeliveryPrinted, reply);
    const bool ok = sent && RegexTest(kOkPattern, reply);
    if (FromWeb) desk.RefreshActiveTab();
    return ok;
}
