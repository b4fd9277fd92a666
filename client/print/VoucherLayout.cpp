/*
 * Keeps the receipt's coordinates as constant tables and draws them on a TMPrinter. One table
 * holds the grid lines, one the captions and one the places of the values, each built at the first
 * call of its accessor and shared from then on. Print goes through them in list order, so moving
 * an entry changes the order of writing, and it joins a place to its text by the component's name.
 * A name changed in the table must therefore change in the caller's map too.
 */
#include "print/VoucherLayout.h"

#include "console/base/Gbk.h"
#include "print/MPrinter2.h"

namespace VoucherLayout {

namespace {

constexpr char kCaptionFace[] = "宋体";
constexpr double kCaptionHeight = 30;

// The list is 22 fixed places, then four flight rows of ten, then ed_5_d: 22 + 40 + 1 = 63.
QList<TPlace> MakeValues() {
    QList<TPlace> values = {
        {"cmb_remark", 1200, 200}, {"ed_name", 100, 200},    {"ed_card", 600, 210},  {"ed_pnr", 100, 270},
        {"ed_tkt", 200, 770},      {"cmbOffice", 200, 825},  {"ed_iata", 200, 870},  {"ed_ver", 660, 770},
        {"ed_con", 950, 770},      {"ed_insure", 1800, 770}, {"ed_date", 1660, 860}, {"ed_issued", 760, 840},
        {"ed_fare", 430, 685},     {"ed_tax", 720, 685},     {"ed_yq", 1000, 685},   {"ed_other", 1264, 685},
        {"ed_total", 1541, 685},   {"ed_1_c", 100, 355},     {"ed_2_c", 100, 435},   {"ed_3_c", 100, 515},
        {"ed_4_c", 100, 595},      {"ed_5_c", 100, 675},
    };
    // TPlace keeps only the pointer, so the names are spelled out as literals, which live as long
    // as the program; names put together in a temporary QByteArray would dangle.
    static const char* const kRowNames[4][10] = {
        {"ed_1_d", "ed_1_a", "ed_1_f", "ed_1_s", "ed_1_dt", "ed_1_t", "ed_1_l", "ed_1_sd", "ed_1_ed",
         "ed_1_b"},
        {"ed_2_d", "ed_2_a", "ed_2_f", "ed_2_s", "ed_2_dt", "ed_2_t", "ed_2_l", "ed_2_sd", "ed_2_ed",
         "ed_2_b"},
        {"ed_3_d", "ed_3_a", "ed_3_f", "ed_3_s", "ed_3_dt", "ed_3_t", "ed_3_l", "ed_3_sd", "ed_3_ed",
         "ed_3_b"},
        {"ed_4_d", "ed_4_a", "ed_4_f", "ed_4_s", "ed_4_dt", "ed_4_t", "ed_4_l", "ed_4_sd", "ed_4_ed",
         "ed_4_b"},
    };
    static const int kColumnX[10] = {300, 450, 580, 735, 840, 1100, 1240, 1520, 1700, 1880};
    // Rows lie 80 apart: row 2 gives 365 + 160 = 525, so ed_3_d stands at (300, 525), ten below
    // ed_3_c at 515.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 10; ++column)
            values.append({kRowNames[row][column], kColumnX[column], 365 + 80 * row});
    values.append({"ed_5_d", 300, 685});
    return values;
}

}  // namespace

const QList<TLine>& GridLines() {
    static const QList<TLine> lines = {
        {30, 157, 2010, 157},   {30, 927, 2010, 927},   {30, 157, 30, 927},     {2010, 157, 2010, 927},
        {480, 157, 480, 267},   {1110, 157, 1110, 657}, {30, 267, 2010, 267},   {420, 267, 420, 747},
        {550, 267, 550, 657},   {710, 267, 710, 747},   {810, 267, 810, 657},   {990, 267, 990, 747},
        {1510, 267, 1510, 747}, {1680, 267, 1680, 657}, {1850, 267, 1850, 657}, {30, 347, 2010, 347},
        {420, 657, 2010, 657},  {1250, 657, 1250, 747}, {30, 747, 2010, 747},   {550, 747, 550, 927},
        {810, 747, 810, 827},   {1680, 747, 1680, 827}, {30, 827, 2010, 827},   {1510, 827, 1510, 927},
    };
    return lines;
}

const QList<TPlace>& Captions() {
    static const QList<TPlace> captions = {
        {"旅客姓名", 40, 169},
        {"有效身份证件号码", 500, 169},
        {"签注", 1120, 169},
        {"承运人", 440, 289},
        {"航班号", 580, 289},
        {"舱位", 730, 289},
        {"日期", 860, 289},
        {"时间", 1020, 289},
        {"客票级别/客票类型", 1180, 289},
        {"生效日期", 1530, 289},
        {"截止日期", 1700, 289},
        {"免费行李", 1860, 289},
        {"票价", 430, 670},
        {"机场建设费", 720, 670},
        {"燃油附加费", 1000, 670},
        {"其它税费", 1260, 670},
        {"合计", 1520, 670},
        {"电子客票号码", 40, 760},
        {"验证码", 560, 760},
        {"连续客票", 820, 760},
        {"保险费", 1690, 760},
        {"销售单位", 40, 860},
        {"填开单位", 560, 860},
        {"填开日期", 1520, 860},
    };
    return captions;
}

const QList<TPlace>& Values() {
    static const QList<TPlace> values = MakeValues();
    return values;
}

void Print(TMPrinter& printer, const QMap<QByteArray, QByteArray>& values, bool printLine) {
    if (printLine) {
        for (const TLine& line : GridLines()) {
            printer.MoveTo(line.X1, line.Y1);
            printer.LineTo(line.X2, line.Y2);
        }
        printer.SetFont(Utf8ToGbk(kCaptionFace), kCaptionHeight);
        for (const TPlace& caption : Captions())
            printer.TextOut(Utf8ToGbk(caption.Text), caption.X, caption.Y);
    }
    // A name the map lacks yields an empty QByteArray. The values are GBK already and go out
    // unconverted, unlike the UTF-8 captions. Without printLine no font is set here, so the choice
    // is left to the caller.
    for (const TPlace& value : Values()) printer.TextOutChars(values.value(value.Text), value.X, value.Y);
}

}  // namespace VoucherLayout
