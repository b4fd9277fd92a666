#include "CarDeliveryForm.h"

#include "Gbk.h"
#include "GlobalSetting.h"
#include "MPrinter2.h"
#include "PrintCanvas.h"
#include "QKClientCmd.h"
#include "Regex.h"

namespace {

constexpr uint16_t kHeader = 301;
constexpr uint16_t kLookup = 312;
constexpr uint16_t kPrinted = 313;
constexpr char kOkPattern[] = R"re(\s*OK)re";

}  // namespace

TCarDeliveryForm::TCarDeliveryForm(IPrintDesk& desk) : desk(desk) {}

bool TCarDeliveryForm::Relay(const QByteArray& command, uint16_t kind, QByteArray& reply) {
    TQKClientCmd* session = desk.Session();
    if (!session) {
        desk.Message(Utf8ToGbk("请先登录系统！"), Utf8ToGbk("提示"));
        return false;
    }
    session->RelayCommand(command, kind, 1, reply);
    return true;
}

void TCarDeliveryForm::FormShow(const QByteArray& now) {
    QByteArray reply;
    if (Relay({}, kHeader, reply))
        for (const char* tag : {"c_name", "c_tel", "c_web"})
            Slip.Find(QByteArray("l_") + tag)->Text = GetTagValue(tag, reply);
    Slip.ClearData();
    PrintLine = Setting.PRINT_CARDELIVER_PRINTLINE;
    PrintStaticText = Setting.PRINT_CARDELIVER_PRINTSTATICTEXT;
    Slip.Find("lbTime")->Text = now;
}

void TCarDeliveryForm::GetData(const QByteArray& name, const QByteArray& value, bool fromWeb) {
    FromWeb = fromWeb;
    QByteArray reply;
    if (!Relay(name + ":" + value, kLookup, reply)) return;
    Slip.Fill(reply.trimmed());
}

bool TCarDeliveryForm::Print() {
    std::shared_ptr<IPrintCanvas> canvas;
    QByteArray failure;
    try {
        canvas = desk.NewCanvas();
        TMPrinter printer(*canvas, 1.0, 1.0);
        // The car slip is calibrated with the delivery slip's settings.
        printer.SetOrigin(Setting.PRINT_DELIVER_X, Setting.PRINT_DELIVER_Y);
        printer.PanelScale = Setting.PRINT_DELIVERY_XRATIO * 2.5 / 100;
        printer.BeginDoc();
        printer.PrintPanel(Slip.PanelMain, PrintLine, PrintStaticText, PrintLine);
        if (!printer.EndDoc()) failure = Utf8ToGbk("打印任务未能完成");
    } catch (const std::exception& error) {
        if (canvas) canvas->Abort();
        failure = Utf8ToGbk(error.what());
    }
    if (!failure.isEmpty()) {
        desk.Log("car-rental slip print failed (" + Slip.Text("ed_orderid") + "): " + failure);
        desk.Message(Utf8ToGbk("打印失败：") + failure, Utf8ToGbk("提示"));
        return false;
    }
    DeliveryOK();
    return true;
}

bool TCarDeliveryForm::DeliveryOK() {
    QByteArray reply;
    const bool sent = Relay("ID:" + Slip.Text("ed_orderid"), kPrinted, reply);
    const bool ok = sent && RegexTest(kOkPattern, reply);
    if (FromWeb) desk.RefreshActiveTab();
    return ok;
}
