#include "DeliveryForm.h"

#include "Gbk.h"
#include "GlobalSetting.h"
#include "MPrinter2.h"
#include "PrintCanvas.h"
#include "QKClientCmd.h"
#include "Regex.h"

namespace {

constexpr uint16_t kHeader = 301;
constexpr uint16_t kLookup = 302;
constexpr uint16_t kPrinted = 303;
constexpr char kOkPattern[] = R"re(\s*OK)re";

}  // namespace

TDeliveryForm::TDeliveryForm(IPrintDesk& desk, int lines) : Slip(lines), desk(desk) {}

bool TDeliveryForm::Relay(const QByteArray& command, uint16_t kind, QByteArray& reply) {
    TQKClientCmd* session = desk.Session();
    if (!session) {
        desk.Message(Utf8ToGbk("请先登录系统！"), Utf8ToGbk("提示"));
        return false;
    }
    session->RelayCommand(command, kind, 1, reply);
    return true;
}

void TDeliveryForm::FormShow(const QByteArray& now) {
    Slip.ClearData();
    QByteArray reply;
    if (Relay({}, kHeader, reply))
        for (const char* tag : {"c_name", "c_tel", "c_web"})
            if (TFormControl* label = Slip.Find(QByteArray("l_") + tag))
                label->Text = GetTagValue(tag, reply);
    Slip.ClearData();
    PrintLine = Setting.PRINT_DELIVER_PRINTLINE;
    PrintStaticText = Setting.PRINT_DELIVER_PRINTSTATICTEXT;
    if (TFormControl* time = Slip.Find("lbTime")) time->Text = now;
}

void TDeliveryForm::GetData(const QByteArray& name, const QByteArray& value, bool fromWeb) {
    FromWeb = fromWeb;
    QByteArray reply;
    if (!Relay(name + ":" + value, kLookup, reply)) return;
    Slip.Fill(reply.trimmed());
}

bool TDeliveryForm::Print() {
    std::shared_ptr<IPrintCanvas> canvas;
    QByteArray failure;
    try {
        canvas = desk.NewCanvas();
        TMPrinter printer(*canvas, 1.0, 1.0);
        printer.SetOrigin(Setting.PRINT_DELIVER_X, Setting.PRINT_DELIVER_Y);
        printer.PanelScale = Setting.PRINT_DELIVERY_XRATIO * 2.5 / 100;
        printer.BeginDoc();
        printer.PrintPanel(Slip.Panel1, PrintLine, PrintStaticText, PrintLine);
        if (!printer.EndDoc()) failure = Utf8ToGbk("打印任务未能完成");
    } catch (const std::exception& error) {
        if (canvas) canvas->Abort();
        failure = Utf8ToGbk(error.what());
    }
    if (!failure.isEmpty()) {
        desk.Log("delivery slip print failed (" + Slip.Text("ed_id") + "): " + failure);
        desk.Message(Utf8ToGbk("打印失败：") + failure, Utf8ToGbk("提示"));
        return false;
    }
    DeliveryOK();
    return true;
}

bool TDeliveryForm::DeliveryOK() {
    QByteArray reply;
    const bool sent = Relay("ID:" + Slip.Text("ed_id") + " PNR:" + Slip.Text("ed_PNR"), kPrinted, reply);
    const bool ok = sent && RegexTest(kOkPattern, reply);
    if (FromWeb) desk.RefreshActiveTab();
    return ok;
}
