/*
 * Holds the state behind the receipt window and moves a booking from look-up to printed paper.
 * FormShow loads rights and offices, GetData fills Lists and the rows, and NamesClick copies one
 * passenger's values into Fields, from which creating and printing read. A receipt needs a number
 * before it is printed: CreateClick obtains one and goes on to PrintClick, while a passenger who
 * has one goes straight to PrintClick. Batch printing repeats this row by row and uses jobFailed
 * to know when to stop.
 */
#include "print/VoucherForm.h"

#include "console/base/Gbk.h"
#include "console/base/Regex.h"
#include "console/base/TextUtil.h"
#include "console/session/ClientSession.h"
#include "console/session/RelayKind.h"
#include "console/settings/GlobalSetting.h"
#include "print/MPrinter2.h"
#include "print/PrintCanvas.h"
#include "print/VoucherLayout.h"

#include <QFile>

namespace {

// Kept as UTF-8 here and converted with Gbk before matching, because replies are GBK.
constexpr char kSuccessPattern[] = "(?i)成功";
// Group 2 is the next free number: a reply ending in OK:1234567891 yields 1234567891.
constexpr char kNextNumberPattern[] = R"re((?i)(OK):(\w+)\s*$)re";

QByteArray Gbk(const char* utf8) {
    return Utf8ToGbk(utf8);
}

// The passenger values that showing a passenger fills, with the list each one comes from.
const QList<QPair<QByteArray, QByteArray>> kPassengerFields = {
    {"ed_name", "Names"},  {"ed_card", "Cards"},  {"ed_tkt", "Tkts"},
    {"ed_fare", "Fare"},   {"ed_tax", "Tax"},     {"ed_yq", "YQ"},
    {"ed_other", "other"}, {"ed_total", "Total"}, {"ed_1_b", "1_B"},
};

}  // namespace

TVoucherForm::TVoucherForm(IPrintDesk& desk) : desk(desk) {
    Fields["ed_no"] = "0000000000";
    Fields["ed_ver"] = "0000";
}

const QList<QByteArray>& TVoucherForm::PanelEdits() {
    return TVoucherData::PanelEdits();
}

const QList<QByteArray>& TVoucherForm::ListTags() {
    return TVoucherData::ListTags();
}

void TVoucherForm::SetField(const QByteArray& name, const QByteArray& value) {
    Fields[name] = value;
    // Either field triggers this, but the digits come from ed_voucherno: 1234567890 gives 7890.
    // Writing to Fields directly skips the step.
    if (name == "ed_voucherno" || name == "ed_no") Fields["ed_ver"] = Fields.value("ed_voucherno").right(4);
}

bool TVoucherForm::LoadRemarks(const QString& path) {
    Remarks.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    for (QByteArray line : file.readAll().split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        Remarks.append(line);
    }
    // A file ending in a line break splits into one empty piece too many, and only that one is
    // dropped: "a\r\n\r\nb\r\n" gives a, an empty remark and b. An empty file gives an empty list
    // and still returns true.
    if (!Remarks.isEmpty() && Remarks.last().isEmpty()) Remarks.removeLast();
    return true;
}

bool TVoucherForm::Relay(const QByteArray& command, RelayKind::TRelayKind kind, QByteArray& reply) {
    TClientSession* session = desk.Session();
    if (!session) {
        desk.Message(Gbk("请先登录系统！"), Gbk("提示"));
        return false;
    }
    session->RelayCommand(command, kind, 1, reply);
    return true;
}

// Leaves Lists as it is. With the rows gone, NamesClick and VoucherPrintPage turn back at their
// range checks and do not reach the old passengers.
void TVoucherForm::ClearData() {
    RowNames.clear();
    RowPassengers.clear();
    CurrentRow = -1;
    for (const char* name : {"ed_pnr", "ed_name", "ed_card", "ed_tkt", "ed_insure", "ed_voucherno"})
        SetField(name, {});
    for (const QByteArray& name : PanelEdits()) Fields[name].clear();
}

void TVoucherForm::SetPrintLine(bool checked) {
    // The warning comes only on the change from off to on. FormShow passes the stored setting
    // through here too, so opening the form with the option stored can show it.
    const bool turnedOn = checked && !PrintLine;
    PrintLine = checked;
    Setting.PRINT_VOUCHER_PRINTLINE = checked;
    if (turnedOn) desk.Message(Gbk("请注意：您已经选择打印包括表格线，文字在内的全部行程单内容！"), Gbk("提醒"));
}

void TVoucherForm::FormShow() {
    SetPrintLine(Setting.PRINT_VOUCHER_PRINTLINE);
    PrintConfirm = Setting.PRINT_VOUCHER_PRINTCONFIRM;
    ClearData();

    QByteArray reply;
    if (!Relay({}, RelayKind::VoucherCompany, reply)) reply.clear();
    const TVoucherRights rights = TVoucherRights::Read(reply);
    UserType = rights.UserType;
    Offices.clear();
    OfficeIndex = -1;
    // Only Y, in either case, opens the look-up; for others the issuing fields are blanked and
    // Offices stays empty.
    if (UserType.toUpper() != "Y") {
        LookupEnabled = false;
        Fields["ed_issued"].clear();
        Fields["ed_iata"].clear();
        Fields["cmbOffice"].clear();
        return;
    }
    LookupEnabled = true;
    PanelEnabled = rights.PriceModify;
    Offices = rights.Offices;
    Fields["cmbOffice"].clear();
    if (!Offices.isEmpty()) {
        Fields["ed_issued"] = Offices[0].Issued;
        Fields["ed_iata"] = Offices[0].Iata;
        Fields["cmbOffice"] = Offices[0].Name;
    }
}

void TVoucherForm::GetData(const QByteArray& name, const QByteArray& value, bool fromWeb) {
    FromWeb = fromWeb;
    // Emptied before the request, so a missing session or a missing or cancelled booking leaves no
    // earlier passenger on the form.
    ClearData();
    QByteArray command = name + ":" + value;
    // Only a PNR look-up carries the type: PNR:ABC123 becomes PNR:ABC123;TYPE:1 while SmallCode is
    // set. Other look-ups go out unchanged.
    if (name.toUpper() == "PNR") command += SmallCode ? ";TYPE:1" : ";TYPE:2";
    QByteArray reply;
    if (!Relay(command, RelayKind::VoucherInfo, reply)) return;
    const TVoucherData data = TVoucherData::Read(reply);
    if (data.Kind == TVoucherData::TKind::Missing) {
        desk.Message(Gbk("PNR不存在"), Gbk("提示"));
        return;
    }
    if (data.Kind == TVoucherData::TKind::Cancelled) {
        desk.Message(Gbk("PNR已经取消"), Gbk("提示"));
        return;
    }

    Lists = data.Lists;
    if (!data.OfficeNo.isEmpty()) {
        for (int i = 0; i < Offices.size(); ++i) {
            // Compared without regard to case. A booking whose office is not in the agent's list
            // leaves the chosen office alone.
            if (Offices[i].Name.toUpper() != data.OfficeNo.toUpper()) continue;
            OfficeIndex = i;
            Fields["cmbOffice"] = Offices[i].Name;
            OfficeChange(i);
            break;
        }
    }
    const QList<QByteArray>& names = Lists["Names"];
    for (int i = 0; i < names.size(); ++i) {
        // Passengers without a name get no row, so row and passenger numbers can differ: the names
        // A, empty, C give two rows standing for passengers 0 and 2. Go through RowPassengers
        // before indexing Lists.
        if (names[i].isEmpty()) continue;
        RowNames.append(names[i]);
        RowPassengers.append(i);
    }
    for (const char* edit : {"ed_pnr", "ed_no", "ed_id", "ed_insure"}) SetField(edit, data.Edits.value(edit));
    SetField("ed_date", GetDateStr());
    BatchEnabled = names.size() >= 2;
    for (const QByteArray& edit : PanelEdits())
        if (data.Edits.contains(edit)) Fields[edit] = data.Edits.value(edit);
    if (!RowNames.isEmpty()) {
        CurrentRow = 0;
        // Comes last, so where the booking and the passenger both supply a field, the passenger's
        // value stands.
        NamesClick(0);
    }
}

// An absent element reads as empty; HasElement tells it apart from one that is present but empty.
QByteArray TVoucherForm::ListElement(const QByteArray& tag, int passenger) const {
    const QList<QByteArray> list = Lists.value(tag);
    return passenger >= 0 && passenger < list.size() ? list[passenger] : QByteArray();
}

bool TVoucherForm::HasElement(const QByteArray& tag, int passenger) const {
    return passenger >= 0 && passenger < Lists.value(tag).size();
}

void TVoucherForm::LoadPassenger(int passenger) {
    for (const auto& [field, tag] : kPassengerFields) SetField(field, ListElement(tag, passenger));
}

void TVoucherForm::NamesClick(int row) {
    if (row < 0 || row >= RowPassengers.size()) return;
    CurrentRow = row;
    const int passenger = RowPassengers[row];
    LoadPassenger(passenger);
    SetField("ed_con", ListElement("con", passenger));
    CreateEnabled = true;
    PrintEnabled = false;
    // The receipt number decides which button is open: without one the receipt can only be
    // created, with one only printed.
    SetField("ed_voucherno", ListElement("VoucherNos", passenger));
    if (!Field("ed_voucherno").isEmpty()) {
        CreateEnabled = false;
        PrintEnabled = true;
    }
}

void TVoucherForm::OfficeChange(int index) {
    // Ignores an index outside the list, such as the -1 of a combo box with nothing chosen.
    if (index < 0 || index >= Offices.size()) return;
    OfficeIndex = index;
    Fields["cmbOffice"] = Offices[index].Name;
    Fields["ed_issued"] = Offices[index].Issued;
    Fields["ed_iata"] = Offices[index].Iata;
}

bool TVoucherForm::VoucherCreate(const QByteArray& ticket, const QByteArray& number, const QByteArray& pnr,
                                 const QByteArray& orderId, const QByteArray& name, QByteArray& message) {
    QByteArray reply;
    const QByteArray command =
        "VOUCHERCREATE:" + ticket + "/" + number + "/" + pnr + "/" + orderId + "/" + name;
    const bool sent = Relay(command, RelayKind::VoucherCreate, reply);
    bool created = false;
    // Without a session the reply is empty, so the failure message ends without a server text.
    if (sent && RegexTest(Gbk(kSuccessPattern), reply)) {
        message = Gbk("行程单创建成功，票号:") + ticket + Gbk(" 行程单号:") + number;
        // After creating 1234567890, ed_ver becomes 7890. Moving ed_no on to the next number below
        // keeps 7890, because ed_ver follows ed_voucherno.
        SetField("ed_voucherno", number);
        QByteArray next;
        if (RegexGroup(kNextNumberPattern, reply, 2, next)) SetField("ed_no", next);
        created = true;
    } else {
        message = Gbk("创建行程单失败，参考信息:") + reply;
    }
    if (FromWeb) desk.RefreshActiveTab();
    return created;
}

void TVoucherForm::CreateClick() {
    QByteArray message;
    if (!VoucherCreate(Field("ed_tkt"), Field("ed_no"), Field("ed_pnr"), Field("ed_id"), Field("ed_name"),
                       message)) {
        desk.Message(message, Gbk("行程单创建失败,请检查行程单号"));
        // jobFailed is not touched here, so a refused number does not stop a batch.
        return;
    }
    // Set before the question, so an agent who declines now can still print later.
    PrintEnabled = true;
    if (PrintConfirm && !desk.Ask(message + "\r\n" + Gbk(",您确定要进行打印吗?"), Gbk("行程单创建成功"))) return;
    PrintClick();
}

bool TVoucherForm::PrintClick() {
    if (UserType.toUpper() != "Y") {
        desk.Message(Gbk("抱歉，不支持打印！"), Gbk("确定"));
        return false;
    }
    if (!VoucherPrintCurrent()) return false;
    // Closed only after a successful print; a failed job leaves the button as it was for another
    // try.
    PrintEnabled = false;
    return true;
}

bool TVoucherForm::VoucherPrintCurrent() {
    std::shared_ptr<IPrintCanvas> canvas;
    QByteArray failure;
    try {
        canvas = desk.NewCanvas();
        // Dividing by 100.0 keeps the fraction: a setting of 95 gives 0.95.
        TMPrinter printer(*canvas, Setting.PRINT_VOUCHER_XRATIO / 100.0,
                          Setting.PRINT_VOUCHER_YRATIO / 100.0);
        printer.SetOriginAndFont(Setting.PRINT_VOUCHER_X, Setting.PRINT_VOUCHER_Y);
        printer.BeginDoc();
        VoucherLayout::Print(printer, Fields, PrintLine);
        if (!printer.EndDoc()) failure = Gbk("打印任务未能完成");
    } catch (const std::exception& error) {
        if (canvas) canvas->Abort();
        failure = Utf8ToGbk(error.what());
    }
    // Remembered for VoucherPrintPage, which cannot tell a failed job from a refusal by
    // PrintClick's result.
    jobFailed = !failure.isEmpty();
    if (jobFailed) {
        desk.Log("voucher print failed (" + Field("ed_tkt") + "): " + failure);
        desk.Message(Gbk("打印失败：") + failure, Gbk("提示"));
        return false;
    }
    desk.ShowPrintedTo(canvas->Destination());
    // Reported only once the job has ended well, so the server does not hear of a receipt that
    // failed to print.
    VoucherPrintOK();
    return true;
}

// The reply is not examined; the receipt counts as printed whatever the server answers.
void TVoucherForm::VoucherPrintOK() {
    QByteArray reply;
    Relay("ID:" + Field("ed_id") + " PNR:" + Field("ed_pnr") + " PASS:" + Field("ed_voucherno") +
              " NAME:" + Field("ed_name") + " TN:" + Field("ed_tkt") + " TYPE:PRINTED",
          RelayKind::VoucherPrinted, reply);
}

bool TVoucherForm::VoucherPrintPage(int row) {
    const QList<QByteArray> names = Lists.value("Names");
    // A row that does not exist counts as nothing to do, not as a failure, so the batch goes on.
    if (names.isEmpty() || row < 0 || row >= RowPassengers.size()) return true;
    const int passenger = RowPassengers[row];
    LoadPassenger(passenger);
    // Unlike NamesClick, this keeps the field's present text when the list has no element for the
    // passenger.
    if (HasElement("VoucherNos", passenger)) SetField("ed_voucherno", ListElement("VoucherNos", passenger));
    if (HasElement("con", passenger)) SetField("ed_con", ListElement("con", passenger));
    // Reset for each row, since creating may end without a print job and an older failure would
    // then stop the batch.
    jobFailed = false;
    // Asks the list, not ed_voucherno, because the field may still hold the number of the receipt
    // before.
    if (!ListElement("VoucherNos", passenger).isEmpty())
        PrintClick();
    else
        CreateClick();
    return !jobFailed;
}

void TVoucherForm::BatchPrintClick(const QList<int>& selectedRows) {
    if (!desk.Ask(
            Gbk("您确定要打印所选中的") + QByteArray::number(selectedRows.size()) + Gbk("张电子客票报销凭证吗？"),
            Gbk("确定")))
        return;
    // Goes by list order and takes a row once, however the selection is ordered: 2, 0, 2 prints
    // row 0 and then row 2. The first failed print job ends the batch.
    for (int row = 0; row < RowPassengers.size(); ++row) {
        if (!selectedRows.contains(row)) continue;
        if (!VoucherPrintPage(row)) return;
    }
}
