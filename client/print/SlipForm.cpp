/*
 * Runs a slip from showing to printed report, while the derived class supplies the controls and
 * fills them. FormShow prepares the header and options, GetData fetches an order, and Print draws
 * the panel and then reports it through DeliveryOK. Server requests go through Relay, and
 * TSlipKind supplies the request kinds, report fields and settings that differ between slips.
 */
#include "print/SlipForm.h"

#include "console/base/Gbk.h"
#include "console/base/Regex.h"
#include "console/session/ClientSession.h"
#include "console/session/RelayKind.h"
#include "console/settings/GlobalSetting.h"
#include "print/MPrinter2.h"
#include "print/PrintCanvas.h"

#include <utility>

namespace {

constexpr char kOkPattern[] = R"re(\s*OK)re";

}  // namespace

TSlipForm::TSlipForm(IPrintDesk& desk, TSlipKind kind) : desk(desk), kind(std::move(kind)) {}

// True says only that a session was there to take the command. Callers must judge the outcome by
// the reply.
bool TSlipForm::Relay(const QByteArray& command, RelayKind::TRelayKind kind, QByteArray& reply) {
    TClientSession* session = desk.Session();
    if (!session) {
        desk.Message(Utf8ToGbk("请先登录系统！"), Utf8ToGbk("提示"));
        return false;
    }
    session->RelayCommand(command, kind, 1, reply);
    return true;
}

QByteArray TSlipForm::Text(const QByteArray& name) {
    const TFormControl* control = Control(name);
    return control ? control->Text : QByteArray();
}

void TSlipForm::FormShow(const QByteArray& now) {
    if (kind.ClearsBeforeHeader) ClearData();
    ShowHeader();
    ClearData();
    // kind must name both settings: the member pointers default to null and are followed here
    // without a check.
    PrintLine = Setting.*kind.PrintLineSetting;
    PrintStaticText = Setting.*kind.PrintStaticTextSetting;
    if (TFormControl* time = Control("lbTime")) time->Text = now;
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
    if (!Relay(name + ":" + value, kind.LookupKind, reply)) return;
    reply = reply.trimmed();
    Fill(reply);
    // Judges the reply, not the controls. mid(3) drops a three-character prefix, so a control
    // ed_pnr would be looked up as tag pnr; a single non-blank value is enough to count as found.
    for (const QByteArray& control : FilledNames())
        if (!GetTagValue(control.mid(3), reply).trimmed().isEmpty()) return;
    // An empty slip would look like an order without data: say that nothing was found, with the server's
    // answer as it came.
    QByteArray text = Utf8ToGbk("没有查到订单 ") + name + ":" + value;
    if (!reply.isEmpty()) text += Utf8ToGbk("\n服务器答复：") + reply;
    desk.Message(text, Utf8ToGbk("提示"));
}

bool TSlipForm::Print() {
    const QByteArray order =
        kind.ReportFields.isEmpty() ? QByteArray() : Text(kind.ReportFields.first().second);
    if (!PrintPanel(PrintedPanel(), order)) return false;
    // The report's result is left aside, since the paper is already out: Print tells whether
    // printing worked, not whether the server took the report.
    DeliveryOK();
    return true;
}

bool TSlipForm::DeliveryOK() {
    QByteArray command;
    for (const auto& [key, control] : kind.ReportFields)
        command += (command.isEmpty() ? "" : " ") + key + ":" + Text(control);
    QByteArray reply;
    const bool sent = Relay(command, kind.PrintedKind, reply);
    const bool ok = sent && RegexTest(kOkPattern, reply);
    // Reloads whether or not the report was accepted.
    if (FromWeb) desk.RefreshActiveTab();
    return ok;
}

bool TSlipForm::PrintPanel(const TFormControl& panel, const QByteArray& order) {
    // Declared outside the try so the handler can abort the job; it is still null there when
    // NewCanvas itself threw.
    std::shared_ptr<IPrintCanvas> canvas;
    QByteArray failure;
    try {
        canvas = desk.NewCanvas();
        // Both slips are printed with the delivery slip's calibration.
        TMPrinter printer(*canvas, 1.0, 1.0);
        printer.SetOrigin(Setting.PRINT_DELIVER_X, Setting.PRINT_DELIVER_Y);
        // A setting of 40 gives 40 * 2.5 / 100 = 1.0.
        printer.PanelScale = Setting.PRINT_DELIVERY_XRATIO * 2.5 / 100;
        printer.BeginDoc();
        printer.PrintPanel(panel, PrintLine, PrintStaticText, PrintLine);
        if (!printer.EndDoc()) failure = Utf8ToGbk("打印任务未能完成");
    } catch (const std::exception& error) {
        if (canvas) canvas->Abort();
        failure = Utf8ToGbk(error.what());
    }
    // An empty failure text is the sign of success, so a new failure path must put some text into
    // it.
    if (failure.isEmpty()) {
        desk.ShowPrintedTo(canvas->Destination());
        return true;
    }
    desk.Log(QByteArray(kind.What) + " print failed (" + order + "): " + failure);
    desk.Message(Utf8ToGbk("打印失败：") + failure, Utf8ToGbk("提示"));
    return false;
}
