/*
 * Builds the car-rental slip as a tree of controls at fixed pixel positions and keeps its texts
 * consistent. The constructor lays out the panels; after that the texts and the Visible flags are
 * the state. Fill clears the old order, shows the panels that suit the driving type and then
 * writes the reply's values through SetText. SetText starts the recalculation, so code that
 * changes an amount has to go through it, not write Text directly. The amounts in capitals are
 * derived from the rent and the deposit by way of TDeliverySlip's parser and TCnDigits.
 */
#include "print/CarSlip.h"

#include "console/base/Gbk.h"
#include "console/base/Regex.h"
#include "print/CnDigits.h"
#include "print/DeliverySlip.h"
#include "print/SlipControls.h"

namespace {

using K = TFormControl::TKind;

constexpr int kEditHeight = 21;

// Form pixels of a caption: 12 for a Chinese character, 6 for an ASCII one.
int TextWidth(const char* text) {
    // "联系电话" is 4 x 12 = 48 wide and "1." is 2 x 6 = 12.
    int width = 0;
    for (const QChar c : QString::fromUtf8(text)) width += c.unicode() < 0x80 ? 6 : 12;
    return width;
}

// Lays captions and edits out on one row from a left edge: a caption of text, or an edit of a width.
class TRow {
public:
    // Holds a reference to the child list, so the list must outlive the row; the constructor uses
    // rows as temporaries within one statement.
    TRow(QList<TFormControl>& children, int top, int left) : children(children), top(top), x(left) {}
    TRow& Caption(const char* text) {
        // Four pixels lower than the edits, so that a caption 12 high sits about in the middle of
        // an edit 21 high.
        children << MakeSlipControl(K::Label, "", x, top + 4, TextWidth(text), 12, text);
        x += TextWidth(text) + 2;
        return *this;
    }
    TRow& Edit(const char* name, int width) {
        children << MakeSlipControl(K::Edit, name, x, top, width, kEditHeight);
        x += width + 2;
        return *this;
    }
    // A caption that has the rest of the row to itself.
    TRow& Line(const char* text) {
        // Does not move the left edge, so nothing should follow it on the same row.
        children << MakeSlipControl(K::Label, "", x, top + 4, 713 - x, 12, text);
        return *this;
    }
    TRow& At(int left) {
        x = left;
        return *this;
    }

private:
    QList<TFormControl>& children;
    int top;
    int x;
};

const char kFirstCondition[] =
    "1.定车后提前6小时取消收取定单总金额10%违约金，6小时内取消收取定单总金额20%违约金";
const char kSecondCondition[] = "2.乘租人须持本人有效身份证件取车，并当面验车、签字确认";

// The panels are stacked by hand: one at 106 with height 52 ends at 158, and the next starts at
// 160. A change of height means moving all the panels below. Rows inside a panel count their top
// from the panel's own edge.
TFormControl SubPanel(const char* name, int top, int height) {
    return MakeSlipControl(K::Panel, name, 0, top, 729, height);
}

}  // namespace

TCarSlip::TCarSlip() {
    PanelMain = MakeSlipControl(K::Panel, "PanelMain", 0, 0, 729, 361);
    QList<TFormControl>& c = PanelMain.Children;
    c << MakeSlipControl(K::Label, "l_c_name", 8, 6, 300, 16, "", 12, -16);
    c << MakeSlipControl(K::Label, "l_c_tel", 480, 6, 240, 12);
    c << MakeSlipControl(K::Label, "l_c_web", 480, 22, 240, 12);
    c << MakeSlipControl(K::Label, "lbCTitle", 316, 22, 100, 19, "租车定单", 14, -19);
    c << MakeSlipControl(K::Label, "l_c_name2", 8, 28, 200, 12);
    c << MakeSlipControl(K::Label, "l_c_tel2", 212, 28, 96, 12);
    c << MakeSlipControl(K::Label, "lbTime", 600, 38, 120, 12);
    TRow(c, 50, 8)
        .Caption("乘租人")
        .Edit("ed_drivername", 90)
        .Caption("身份证")
        .Edit("ed_driverid", 150)
        .Caption("联系电话")
        .Edit("ed_mobile", 110)
        .Caption("订单号")
        .Edit("ed_orderid", 90);

    TFormControl car = SubPanel("PanelCarInfo", 76, 28);
    TRow(car.Children, 3, 8)
        .Caption("车型")
        .Edit("ed_cartype", 150)
        .Caption("限乘人数")
        .Edit("ed_maxpeople", 40)
        .Caption("油耗")
        .Edit("ed_caroil", 60)
        .Caption("排挡")
        .Edit("ed_autotype", 60)
        .Caption("租赁方式")
        .Edit("ed_drivertype", 80);
    // The list takes a copy, so a panel has to be complete before it is added; later changes to
    // the local variable would not reach the slip.
    c << car;

    TFormControl sd = SubPanel("PanelGetInfoSD", 106, 52);
    TRow(sd.Children, 3, 8)
        .Caption("取车时间")
        .Edit("ed_startdate", 130)
        .Caption("联系电话")
        .Edit("ed_getmobile", 110)
        .Caption("地点")
        .Edit("ed_getaddress", 280);
    TRow(sd.Children, 27, 8)
        .Caption("还车时间")
        .Edit("ed_enddate", 130)
        .Caption("联系电话")
        .Edit("ed_returnmobile", 110)
        .Caption("地点")
        .Edit("ed_returnaddress", 280);
    c << sd;

    // Shares its place with PanelGetInfoSD and starts hidden. ShowPanels keeps exactly one of the
    // two visible.
    TFormControl g = SubPanel("PanelGetInfoG", 106, 52);
    g.Visible = false;
    TRow(g.Children, 3, 8)
        .Caption("起始时间")
        .Edit("ed_startdateg", 130)
        .Caption("联系电话")
        .Edit("ed_getmobileg", 110)
        .Caption("地点")
        .Edit("ed_flightmeetfromplace", 280);
    TRow(g.Children, 27, 8).Caption("送达").At(334).Caption("地点").Edit("ed_flightmeettoplace", 280);
    c << g;

    TFormControl money = SubPanel("PanelMoney", 160, 52);
    TRow(money.Children, 3, 8)
        .Caption("总租金")
        .Edit("ed_price", 80)
        .Caption("大写")
        .Edit("ed_pricecn", 300)
        .At(540)
        .Caption("经手人")
        .Edit("ed_createdby", 100);
    // The deposit edit is 68 wide, not 80, to make up for its longer caption: 8 + 50 + 70 and 8 +
    // 38 + 82 both give 128, so the "大写" captions of the two rows line up.
    TRow(money.Children, 27, 8)
        .Caption("收取定金")
        .Edit("ed_preprice", 68)
        .Caption("大写")
        .Edit("ed_prepricecn", 300)
        .At(540)
        .Caption("客户签字");
    c << money;

    TFormControl s = SubPanel("PanelNoticeS", 214, 144);
    TRow(s.Children, 3, 8).Line(kFirstCondition);
    TRow(s.Children, 27, 8).Line(kSecondCondition);
    TRow(s.Children, 51, 8)
        .Caption("3.取车时交纳租车押金")
        .Edit("ed_deposit", 60)
        .Caption("元，还车验收后结清余款")
        .Edit("ed_restprice", 60)
        .Caption("元");
    TRow(s.Children, 75, 8)
        .Caption("4.交纳违章保证金")
        .Edit("ed_breakrulecredit", 60)
        .Caption("元，还车后")
        .Edit("ed_breakrulecreditreturndays", 40)
        .Caption("天内查无违章记录全额退还");
    TRow(s.Children, 99, 8)
        .Caption("5.每日限驶")
        .Edit("ed_limitmiles", 50)
        .Caption("公里，超出每公里收费")
        .Edit("ed_overmilefee", 40)
        .Caption("元；超时每小时收费")
        .Edit("ed_overtimefee", 40)
        .Caption("元");
    c << s;

    // The alternative to PanelNoticeS in the same place, with the first two conditions only. It
    // has no edits, so there is nothing in it to fill.
    TFormControl dg = SubPanel("PanelNoticeDG", 214, 144);
    dg.Visible = false;
    TRow(dg.Children, 3, 8).Line(kFirstCondition);
    TRow(dg.Children, 27, 8).Line(kSecondCondition);
    c << dg;
}

TFormControl* TCarSlip::Find(const QByteArray& name) {
    return FindSlipControl(PanelMain, name);
}

const TFormControl* TCarSlip::Find(const QByteArray& name) const {
    // The cast only lets both overloads share one search; the result is handed out as const again.
    return FindSlipControl(const_cast<TFormControl&>(PanelMain), name);
}

// An unknown name gives the same empty text as an empty control.
QByteArray TCarSlip::Text(const QByteArray& name) const {
    const TFormControl* control = Find(name);
    return control ? control->Text : QByteArray();
}

bool TCarSlip::Shown(const QByteArray& panel) const {
    const TFormControl* control = Find(panel);
    return control && control->Visible;
}

void TCarSlip::SetText(const QByteArray& name, const QByteArray& text) {
    TFormControl* control = Find(name);
    // An unchanged text ends here, without recalculation. Setting the same rent again therefore
    // does not restore capitals that were edited by hand.
    if (!control || control->Text == text) return;
    control->Text = text;
    if (name == "ed_price") return PriceChange();
    if (name == "ed_preprice") return PrepriceChange();
    // A change to one of these rewrites the capitals of both amounts, as far as the amounts can be
    // read.
    for (const char* watched : {"ed_drivertype", "ed_getaddress", "ed_returnaddress",
                                "ed_flightmeetfromplace", "ed_flightmeettoplace"})
        if (name == watched) return TotalAllChange();
}

QList<QByteArray> TCarSlip::FilledNames() const {
    QList<QByteArray> names;
    for (const TFormControl& child : PanelMain.Children)
        if (HoldsValue(child)) names << child.Name;
    // PanelGetInfoG is left out because Fill gives its edits their values from tags that do not
    // match their names.
    for (const char* panel : {"PanelCarInfo", "PanelGetInfoSD", "PanelMoney", "PanelNoticeS"})
        if (const TFormControl* sub = Find(panel))
            for (const TFormControl& child : sub->Children)
                if (HoldsValue(child)) names << child.Name;
    return names;
}

void TCarSlip::ClearData() {
    QList<QByteArray> names;
    for (const TFormControl& child : PanelMain.Children) {
        if (HoldsValue(child)) names << child.Name;
        if (child.Kind == K::Panel)
            for (const TFormControl& value : child.Children)
                if (HoldsValue(value)) names << value.Name;
    }
    // The order counts. The edits that trigger a recalculation come before PanelMoney or ahead of
    // the capitals in it, so capitals rewritten on the way are still emptied at their own turn.
    for (const QByteArray& name : names) SetText(name, {});
}

// The results of Find are used unchecked, so these four names must stay the same as in the
// constructor.
void TCarSlip::ShowPanels(bool pickUpAndReturn, bool selfDrive) {
    Find("PanelGetInfoSD")->Visible = pickUpAndReturn;
    Find("PanelGetInfoG")->Visible = !pickUpAndReturn;
    Find("PanelNoticeS")->Visible = selfDrive;
    Find("PanelNoticeDG")->Visible = !selfDrive;
}

void TCarSlip::Fill(const QByteArray& reply) {
    ClearData();
    const QString driverType = GbkToQString(GetTagValue("drivertype", reply));
    const auto is = [&driverType](const char* utf8) {
        return driverType.compare(QString::fromUtf8(utf8), Qt::CaseInsensitive) == 0;
    };
    // Any other driving type leaves the panels as they were, from the constructor or the look-up
    // before.
    if (is("自驾")) {
        ShowPanels(true, true);
    } else if (is("代驾")) {
        ShowPanels(true, false);
    } else if (is("接机") || is("送机")) {
        ShowPanels(false, false);
        // The airport is where a pick-up starts and where a drop-off ends, so the same tag goes to
        // opposite edits.
        const bool pickUp = is("接机");
        SetText("ed_startdateg", GetTagValue("startdate", reply));
        SetText("ed_getmobileg", GetTagValue("getmobile", reply));
        SetText("ed_flightmeetfromplace",
                GetTagValue(pickUp ? "flightairport" : "flightmeetfromplace", reply));
        SetText("ed_flightmeettoplace", GetTagValue(pickUp ? "flightmeettoplace" : "flightairport", reply));
    }
    // The tag is the edit's name without "ed_": ed_orderid takes the value of "orderid".
    for (const QByteArray& name : FilledNames()) SetText(name, GetTagValue(name.mid(3), reply));
    Find("l_c_name2")->Text = GetTagValue("carcomidname", reply);
    Find("l_c_tel2")->Text = GetTagValue("carcomidtel", reply);
    // The loop has also put the tag values of "pricecn" and "prepricecn" into the capitals, so
    // they are worked out once more from the amounts.
    TotalAllChange();
}

namespace {

void Capitals(TCarSlip& slip, const char* amount, const char* capitals) {
    int64_t value = 0;
    // An amount that cannot be read leaves the capitals as they stand. "1200.5" is read as
    // 12005000 and gives 人民币壹仟贰佰元零伍角整.
    if (!TDeliverySlip::ParseAmount(slip.Text(amount), value)) return;
    slip.SetText(capitals, Utf8ToGbk("人民币") + TCnDigits::CurrencyToCnUpper(value));
}

}  // namespace

void TCarSlip::PriceChange() {
    Capitals(*this, "ed_price", "ed_pricecn");
}

void TCarSlip::PrepriceChange() {
    Capitals(*this, "ed_preprice", "ed_prepricecn");
}

void TCarSlip::TotalAllChange() {
    PriceChange();
    PrepriceChange();
}
