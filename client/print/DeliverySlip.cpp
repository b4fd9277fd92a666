/*
 * Builds the delivery slip for a given number of flight lines and keeps its sums up to date. The
 * control texts are the only store of the amounts; each calculation parses them again and writes
 * its result back with SetText. That makes a chain: a price or count in a line changes the line
 * totals, those change the grand total, and that changes the amount in capitals. Amounts are whole
 * numbers of ten-thousandths of a yuan, so sums are exact and overflow can be detected.
 */
#include "print/DeliverySlip.h"

#include "console/base/Gbk.h"
#include "console/base/Regex.h"
#include "console/base/TextUtil.h"
#include "print/CnDigits.h"
#include "print/SlipControls.h"

#include <cmath>

namespace {

using K = TFormControl::TKind;

constexpr int kLineTop = 178;
constexpr int kLineStep = 22;
constexpr int kLineHeight = 21;
// 9e14 x 10000 is 9e18, just under the 64-bit limit of about 9.22e18.
constexpr double kLargestAmount = 9e14;  // yuan: beyond it the fixed-point amount overflows

struct TColumn {
    const char* Prefix;
    int Left;
    int Width;
};

// The order must match columnCaptions in the constructor, which pairs the two by index. It is also
// the child order in which the edits of a line are filled.
const TColumn kColumns[] = {
    {"ed_depart", 8, 65}, {"ed_arrive", 75, 65}, {"ed_date", 143, 81},  {"ed_flight", 227, 62},
    {"ed_time", 292, 90}, {"ed_class", 385, 36}, {"ed_price", 424, 50}, {"ed_tax", 477, 45},
    {"ed_yq", 525, 45},   {"ed_other", 575, 45}, {"ed_num", 624, 37},   {"ed_total", 664, 55},
};

TFormControl Caption(const char* text, int left, int top) {
    // Counts 12 pixels for every character, blanks included.
    return MakeSlipControl(K::Label, "", left, top, 12 * static_cast<int>(QString::fromUtf8(text).size()), 12,
                           text);
}

TFormControl Edit(const char* name, int left, int top, int width) {
    return MakeSlipControl(K::Edit, name, left, top, width, kLineHeight);
}

QByteArray Line(const char* prefix, int line) {
    return prefix + QByteArray::number(line);
}

}  // namespace

// A negative number of lines counts as none, so the loops and heights below stay valid.
TDeliverySlip::TDeliverySlip(int lines) : Lines(std::max(0, lines)) {
    Panel1 = MakeSlipControl(K::Panel, "Panel1", 0, 0, 729, 0);
    QList<TFormControl>& c = Panel1.Children;
    c << MakeSlipControl(K::Label, "l_c_name", 8, 6, 300, 16, "", 12, -16);
    c << MakeSlipControl(K::Label, "l_c_tel", 480, 6, 240, 12);
    c << MakeSlipControl(K::Label, "l_c_web", 480, 22, 240, 12);
    c << MakeSlipControl(K::Label, "lbCTitle", 290, 24, 150, 19, "配   送   单", 14, -19);
    c << Caption("订单号", 8, 52) << Edit("ed_id", 56, 48, 120);
    c << Caption("记录编号", 190, 52) << Edit("ed_PNR", 240, 48, 90);
    c << Caption("受理时间", 350, 52) << MakeSlipControl(K::Label, "lbTime", 402, 52, 120, 12);
    c << Caption("客   户", 8, 76) << Edit("ed_u_corp", 56, 72, 200);
    c << Caption("联系人", 266, 76) << Edit("ed_u_contact", 304, 72, 100);
    c << Caption("联系电话", 414, 76) << Edit("ed_u_tel", 466, 72, 160);
    c << Caption("送票地址", 8, 100) << Edit("ed_u_address", 56, 96, 400);
    c << Caption("送达时间", 466, 100) << Edit("ed_u_time", 518, 96, 160);
    c << Caption("客人姓名", 8, 124) << MakeSlipControl(K::Memo, "ed_guest", 56, 120, 664, 34);
    const char* const columnCaptions[] = {"出发", "抵达",   "乘机日期", "航班号", "起飞降落时间", "舱位",
                                          "票价", "机场税", "燃油税",   "保险费", "数量",         "合计"};
    for (int i = 0; i < 12; ++i) c << Caption(columnCaptions[i], kColumns[i].Left, 160);

    for (int line = 1; line <= Lines; ++line)
        for (const TColumn& column : kColumns)
            c << Edit(Line(column.Prefix, line), column.Left, kLineTop + kLineStep * (line - 1),
                      column.Width);

    TFormControl sub = MakeSlipControl(K::Panel, "PanelSub", 0, kLineStep * Lines + 175, 729, 100);
    QList<TFormControl>& s = sub.Children;
    s << Caption("付款方式", 8, 8) << Edit("ed_pay", 60, 4, 120);
    s << Caption("其它费用", 190, 8) << Edit("ed_other", 242, 4, 80);
    s << Caption("总计", 332, 8) << Edit("ed_total", 360, 4, 90);
    s << Edit("ed_big", 460, 4, 260);
    s << Caption("备注", 8, 32) << MakeSlipControl(K::Memo, "ed_comment", 60, 28, 300, 34);
    s << Caption("本次积分", 370, 32) << Edit("ed_c_reward", 422, 28, 40);
    s << Caption("累积积分", 470, 32) << Edit("ed_total_reward", 522, 28, 50);
    s << Caption("已兑换积分", 580, 32) << Edit("ed_pay_reward", 644, 28, 76);
    s << Caption("订座", 8, 70) << Edit("ed_book", 36, 66, 70);
    s << Caption("出票", 116, 70) << Edit("ed_operator", 144, 66, 70);
    s << Caption("配送", 224, 70) << Edit("ed_de", 252, 66, 70);
    s << Caption("收银", 332, 70) << Caption("机票无误，签字", 8, 88);
    s << Caption("您对本次服务是否满意： [ ]满意 [ ]不满意", 300, 88);
    c << sub;

    // The panel ends where PanelSub does: with two lines that one starts at 219 and is 100 high,
    // which gives 319.
    Panel1.Height = kLineStep * Lines + 275;
    WindowHeight = kLineStep * Lines + 338;
}

TFormControl* TDeliverySlip::Find(const QByteArray& name) {
    return FindSlipControl(Panel1, name);
}

const TFormControl* TDeliverySlip::Find(const QByteArray& name) const {
    return FindSlipControl(const_cast<TFormControl&>(Panel1), name);
}

QByteArray TDeliverySlip::Text(const QByteArray& name) const {
    const TFormControl* control = Find(name);
    return control ? control->Text : QByteArray();
}

void TDeliverySlip::SetText(const QByteArray& name, const QByteArray& text) {
    TFormControl* control = Find(name);
    // Stopping at an unchanged text cuts the chain short when a recalculation gives the same
    // result.
    if (!control || control->Text == text) return;
    control->Text = text;
    // The digits after the prefix are required, so that ed_other without a number goes on to the
    // test below.
    for (const char* prefix : {"ed_price", "ed_tax", "ed_yq", "ed_other", "ed_num"}) {
        const QByteArray p(prefix);
        if (name.startsWith(p) && name.size() > p.size() && IsDigits(name.mid(p.size())))
            return PriceChange();
    }
    // ed_total_reward shares the prefix but has no number after it, so it starts no calculation.
    if (name == "ed_other" || (name.startsWith("ed_total") && IsDigits(name.mid(8)) && name.size() > 8))
        return TotalChange();
    if (name == "ed_total") TotalAllChange();
}

// Gives the edits of Panel1 first and those of PanelSub after them. Fill and ClearData depend on
// this order.
QList<QByteArray> TDeliverySlip::ValueNames() const {
    QList<QByteArray> names;
    for (const TFormControl& child : Panel1.Children)
        if (HoldsValue(child)) names << child.Name;
    for (const TFormControl& child : Panel1.Children)
        if (child.Name == "PanelSub")
            for (const TFormControl& value : child.Children)
                if (HoldsValue(value)) names << value.Name;
    return names;
}

void TDeliverySlip::ClearData() {
    // Emptying ed_total writes new capitals, but ed_big comes after it in the list and is emptied
    // in turn.
    for (const QByteArray& name : ValueNames()) SetText(name, {});
}

void TDeliverySlip::Fill(const QByteArray& reply) {
    ClearData();
    // ed_total comes after the lines and ed_other, so the reply's own total replaces the computed
    // one. ed_big is then filled from its tag as well, which is why the capitals are worked out
    // again at the end.
    for (const QByteArray& name : ValueNames()) SetText(name, GetTagValue(name.mid(3), reply));
    TotalAllChange();
}

// Only decimal numbers: a hexadecimal form such as "$10" or "0x10" is no amount of money.
bool TDeliverySlip::ParseAmount(const QByteArray& text, int64_t& amount) {
    if (!IsFloat(text)) return false;
    const double value = text.trimmed().toDouble();
    if (!std::isfinite(value) || std::fabs(value) > kLargestAmount) return false;
    // Rounds to the nearest unit, because the product can fall just short of a whole number and a
    // plain cast would cut it down.
    amount = static_cast<int64_t>(std::nearbyint(value * 10000));
    return true;
}

// After leading blanks and one sign only digits may follow, so "0x10" is refused before
// ParseInteger sees it. A negative count is accepted.
bool TDeliverySlip::ParseCount(const QByteArray& text, int& count) {
    qsizetype i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    return IsDigits(text.mid(i)) && ParseInteger(text, count);
}

QByteArray TDeliverySlip::FormatAmount(int64_t amount) {
    const uint64_t size = amount < 0 ? 0 - static_cast<uint64_t>(amount) : static_cast<uint64_t>(amount);
    QByteArray text = QByteArray::number(size / 10000);
    // The padding keeps the place of small fractions: 50 becomes "0050" and then 0.005, and
    // 12345600 becomes 1234.56.
    QByteArray fraction = QByteArray::number(size % 10000).rightJustified(4, '0');
    while (fraction.endsWith('0')) fraction.chop(1);
    if (!fraction.isEmpty()) text += "." + fraction;
    return amount < 0 ? "-" + text : text;
}

// A sum or product beyond the money range has no total: the text stays empty.
void TDeliverySlip::PriceChange() {
    for (int line = 1; line <= Lines; ++line) {
        int64_t sum = 0, part = 0;
        bool fits = true;
        // Parts that cannot be read are skipped. 500 + 50 + 30 with a count of 2 gives 1160;
        // without a readable count the sum stays 580.
        for (const char* prefix : {"ed_price", "ed_tax", "ed_yq", "ed_other"})
            if (ParseAmount(Text(Line(prefix, line)), part))
                fits = fits && !__builtin_add_overflow(sum, part, &sum);
        int count = 0;
        if (ParseCount(Text(Line("ed_num", line)), count))
            fits = fits && !__builtin_mul_overflow(sum, static_cast<int64_t>(count), &sum);
        SetText(Line("ed_total", line), fits ? FormatAmount(sum) : QByteArray());
    }
}

void TDeliverySlip::TotalChange() {
    int64_t total = 0, part = 0;
    bool fits = true;
    // Adds the texts of the line totals, not their parts, so a total typed into a line counts as
    // it stands. The extra charge ed_other is added once for the order.
    for (int line = 1; line <= Lines; ++line)
        if (ParseAmount(Text(Line("ed_total", line)), part))
            fits = fits && !__builtin_add_overflow(total, part, &total);
    if (ParseAmount(Text("ed_other"), part)) fits = fits && !__builtin_add_overflow(total, part, &total);
    SetText("ed_total", fits ? FormatAmount(total) : QByteArray());
}

void TDeliverySlip::TotalAllChange() {
    int64_t total = 0;
    // A total that is no number counts as zero, so ed_big then shows 人民币零元整 and not the capitals
    // of an earlier amount.
    if (!ParseAmount(Text("ed_total"), total)) total = 0;
    SetText("ed_big", Utf8ToGbk("人民币") + TCnDigits::CurrencyToCnUpper(total));
}
