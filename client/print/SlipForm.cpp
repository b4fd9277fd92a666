#include "SlipForm.h"

#include "ClientSession.h"
#include "Gbk.h"
#include "GlobalSetting.h"
#include "MPrinter2.h"
#include "PrintCanvas.h"
#include "Regex.h"
#include "RelayKind.h"

TSlipForm::TSlipForm(IPrintDesk& desk, const char* what, uint16_t lookupKind)
    : desk(desk), what(what), lookupKind(lookupKind) {}

bool TSlipForm::Relay(const QByteArray& command, uint16_t kind, QByteArray& reply) {
    TClientSession* session = desk.Session();
    if (!session) {
        desk.Message(Utf8ToGbk("请先登录系统！"), Utf8ToGbk("提示"));
        return false;
    }
    session->RelayCommand(command, kind, 1, reply);
    return true;
}

void TSlipForm::ShowHeader() {
    QByteArray reply;
    if (Relay({}, RelayKind::DeliveryCompany, reply))
        for (const char* tag : {"c_name", "c_tel", "c_web"})
            if (TFormControl* label = Control(QByteArray("l_") + tag)) label->Text = GetTagValue(tag, reply);
}

void TSlipForm::GetData(const QByteArray& name, const QByteArray& value, bool fromWeb) {
    FromWeb = fromWeb;
    QByteArray reply;
    if (!Relay(name + ":" + value, lookupKind, reply)) return;
    reply = reply.trimmed();
    Fill(reply);
    for (const QByteArray& control : FilledNames())
        if (!GetTagValue(control.mid(3), reply).trimmed().isEmpty()) return;
    // An empty slip would look like an order without data: say that nothing was found, with the server's
    // answer as it came.
    QByteArray text = Utf8ToGbk("没有查到订单 ") + name + ":" + value;
    if (!reply.isEmpty()) text += Utf8ToGbk("\n服务器答复：") + reply;
    desk.Message(text, Utf8ToGbk("提示"));
}

bool TSlipForm::PrintPanel(const TFormControl& panel, const QByteArray& order) {
    std::shared_ptr<IPrintCanvas> canvas;
    QByteArray failure;
    try {
        canvas = desk.NewCanvas();
        TMPrinter printer(*canvas, 1.0, 1.0);
        printer.SetOrigin(Setting.PRINT_DELIVER_X, Setting.PRINT_DELIVER_Y);
        printer.PanelScale = Setting.PRINT_DELIVERY_XRATIO * 2.5 / 100;
        printer.BeginDoc();
        printer.PrintPanel(panel, PrintLine, PrintStaticText, PrintLine);
        if (!printer.EndDoc()) failure = Utf8ToGbk("打印任务未能完成");
    } catch (const std::exception& error) {
        if (canvas) canvas->Abort();
        failure = Utf8ToGbk(error.what());
    }
    if (failure.isEmpty()) {
        desk.ShowPrintedTo(canvas->Destination());
        return true;
    }
    desk.Log(QByteArray(what) + " print failed (" + order + "): " + failure);
    desk.Message(Utf8ToGbk("打印失败：") + failure, Utf8ToGbk("提示"));
    return false;
}
