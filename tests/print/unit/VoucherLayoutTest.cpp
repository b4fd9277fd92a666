/*
 * Checks the voucher layout, a table of named places in tenths of a millimetre that Print matches
 * against a map of values and draws through TMPrinter. On plain paper it draws the grid and
 * captions before the values; on preprinted stock it draws the values alone. The canvas has 254
 * dots an inch, so recorded pixels are the layout numbers plus the origin.
 */
#include "console/base/Gbk.h"
#include "print/MPrinter2.h"
#include "print/RecordingCanvas.h"
#include "print/VoucherLayout.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

using TStep = TRecordingCanvas::TStep;

// One character per component, so each value is a single text at its place.
QMap<QByteArray, QByteArray> OneLetterValues() {
    QMap<QByteArray, QByteArray> values;
    // The names come from the layout itself, so a new place is filled here without a change; only
    // the expected counts have to follow.
    for (const VoucherLayout::TPlace& place : VoucherLayout::Values()) values[place.Text] = "X";
    return values;
}

}  // namespace

TEST(VoucherLayoutTest, SixtyThreeValuesWithTheFlightRowsAtTheirColumns) {
    const QList<VoucherLayout::TPlace>& values = VoucherLayout::Values();
    ASSERT_EQ(values.size(), 63);
    QSet<QByteArray> names;
    for (const auto& place : values) names.insert(place.Text);
    // The set drops duplicates, so an equal size proves that no name is used for two places.
    EXPECT_EQ(names.size(), 63);
    EXPECT_STREQ(values.first().Text, "cmb_remark");
    EXPECT_STREQ(values.last().Text, "ed_5_d");
    // A name that is missing gives (-1, -1), which matches no expected place.
    const auto at = [&values](const char* name) {
        for (const auto& place : values)
            if (QByteArray(place.Text) == name) return qMakePair(place.X, place.Y);
        return qMakePair(-1, -1);
    };
    // Flight rows are 80 apart: row 1 at 365, row 2 at 445, row 4 at 365 + 3 x 80 = 605. The c
    // column sits 10 higher, so row 3 is at 515 instead of 525.
    EXPECT_EQ(at("ed_1_d"), qMakePair(300, 365));
    EXPECT_EQ(at("ed_2_b"), qMakePair(1880, 445));
    EXPECT_EQ(at("ed_4_dt"), qMakePair(840, 605));
    EXPECT_EQ(at("ed_3_c"), qMakePair(100, 515));
    EXPECT_EQ(at("ed_5_c"), qMakePair(100, 675));
    EXPECT_EQ(at("ed_other"), qMakePair(1264, 685));
}

TEST(VoucherLayoutTest, PreprintedStockGetsOnlyTheValues) {
    TRecordingCanvas canvas(254, 254);
    TMPrinter printer(canvas, 1.0, 1.0);
    printer.SetOriginAndFont(0, 0);
    VoucherLayout::Print(printer, OneLetterValues(), false);
    int texts = 0;
    for (const auto& op : canvas.Ops) {
        EXPECT_NE(op.Step, TStep::LineTo);
        if (op.Step == TStep::TextOut) ++texts;
    }
    EXPECT_EQ(texts, 63);
}

TEST(VoucherLayoutTest, PlainPaperGetsTheGridAndCaptionsFirst) {
    TRecordingCanvas canvas(254, 254);
    TMPrinter printer(canvas, 1.0, 1.0);
    // An origin other than zero shows that lines, captions and values are all moved by it.
    printer.SetOriginAndFont(50, 20);
    VoucherLayout::Print(printer, OneLetterValues(), true);
    QList<TRecordingCanvas::TOp> lines, texts;
    for (const auto& op : canvas.Ops) {
        if (op.Step == TStep::LineTo) lines.append(op);
        if (op.Step == TStep::TextOut) texts.append(op);
    }
    ASSERT_EQ(lines.size(), 24);
    // A caption goes out as one text for the whole string, while values go out character by
    // character. With one-letter values the captions are therefore texts 0 to 23 and the first
    // value is 24.
    ASSERT_EQ(texts.size(), 24 + 63);
    // Positions are counted from the calibrated origin.
    EXPECT_EQ(lines[0].X, 2010 + 50);
    EXPECT_EQ(lines[0].Y, 157 + 20);
    EXPECT_EQ(texts[0].Text, Utf8ToGbk("旅客姓名"));
    EXPECT_EQ(texts[0].X, 40 + 50);
    EXPECT_EQ(texts[0].FontHeight, 30);
    EXPECT_EQ(texts[23].Text, Utf8ToGbk("填开日期"));
    EXPECT_EQ(texts[24].X, 1200 + 50);  // then the remark, the first value
    EXPECT_EQ(texts[24].Y, 200 + 20);
}

TEST(VoucherLayoutTest, MissingValuesPrintNothing) {
    TRecordingCanvas canvas(254, 254);
    TMPrinter printer(canvas, 1.0, 1.0);
    // Only one of the 63 names has a value, and its two letters make the two texts. They are
    // Latin, so the double-byte font is not needed.
    VoucherLayout::Print(printer, {{"ed_name", "AB"}}, false);
    int texts = 0;
    for (const auto& op : canvas.Ops)
        if (op.Step == TStep::TextOut) ++texts;
    EXPECT_EQ(texts, 2);
}
