/*
 * Drives TMPrinter against a TRecordingCanvas, which keeps the operations it receives in Ops, with
 * their device pixels, font and character extra. Positions go in as tenths of a millimetre, are
 * converted with the resolution of their axis and then moved by the origin; the scaled calls
 * multiply by PanelScale first. Many tests use 254 dots an inch, where a tenth of a millimetre is
 * one pixel and the numbers can be compared directly. SetOriginAndFont creates the double-byte
 * font, so the tests that print Chinese call it first.
 */
#include "console/base/Gbk.h"
#include "print/FormControl.h"
#include "print/MPrinter2.h"
#include "print/RecordingCanvas.h"

#include <gtest/gtest.h>

namespace {

using TStep = TRecordingCanvas::TStep;
using TOp = TRecordingCanvas::TOp;

// The operations keep the order they were drawn in, which the tests rely on when they index the
// result.
QList<TOp> Only(const TRecordingCanvas& canvas, TStep step) {
    QList<TOp> ops;
    for (const TOp& op : canvas.Ops)
        if (op.Step == step) ops.append(op);
    return ops;
}

TFormControl Control(TFormControl::TKind kind, int left, int top, int width, int height,
                     const QByteArray& text = {}) {
    TFormControl control;
    control.Kind = kind;
    control.Left = left;
    control.Top = top;
    control.Width = width;
    control.Height = height;
    control.Text = text;
    control.FontName = "Arial";
    control.FontSize = 10;
    // The memo lines in the panel test lie 13 apart, the size of this height; change it and their
    // expected places move.
    control.FontHeight = -13;
    return control;
}

}  // namespace

TEST(MPrinterTest, TenthsOfAMillimetreBecomeDevicePixels) {
    const struct {
        double Value;
        int Resolution;
        int Pixels;
    } cases[] = {
        {127, 600, 300},  // exactly
        {1, 600, 2},      // 2.36
        {0, 600, 0},     {-127, 600, -300},
        {127, 254, 127}, {0.5, 254, 0},  // half a pixel goes to the even neighbour
        {1.5, 254, 2},   {2.5, 254, 2},
        {3.5, 254, 4},   {30000, 1200, 141732},
    };
    // An inch is 254 tenths of a millimetre, so the result is value x resolution / 254: 127 x 600
    // / 254 = 300.
    for (const auto& c : cases) EXPECT_EQ(TMPrinter::ToPixels(c.Value, c.Resolution), c.Pixels) << c.Value;
}

TEST(MPrinterTest, TheOriginUsesEachAxisOwnCalibratedResolutionAndThePhysicalOffsets) {
    TRecordingCanvas canvas(600, 600, 30, 40);
    // The last two arguments are the calibration factors across and down, so the vertical
    // resolution becomes 600 x 1.1 = 660.
    TMPrinter printer(canvas, 1.0, 1.1);
    EXPECT_EQ(printer.Xres, 600);
    EXPECT_EQ(printer.Yres, 660);
    EXPECT_EQ(printer.PhysicalOffsetX, 30);
    EXPECT_EQ(printer.PhysicalOffsetY, 40);
    // Half an inch is 300 pixels across but 330 down. The physical offsets are taken off because
    // device coordinates start at the printable area, not at the edge of the paper.
    printer.SetOrigin(127, 127);
    EXPECT_EQ(printer.OriginX, 300 - 30);
    EXPECT_EQ(printer.OriginY, 330 - 40);
    // One inch each way is 600 and 660 pixels, to which the origin of 270 and 290 is added.
    printer.MoveTo(254, 254);
    printer.LineTo(0, 0);
    ASSERT_EQ(canvas.Ops.size(), 2);
    EXPECT_EQ(canvas.Ops[0].X, 600 + 270);
    EXPECT_EQ(canvas.Ops[0].Y, 660 + 290);
    EXPECT_EQ(canvas.Ops[1].X, 270);
    EXPECT_EQ(canvas.Ops[1].Y, 290);
}

TEST(MPrinterTest, TheDoubleByteFontIsSixByTwoMillimetresAndFreedWithThePrinter) {
    // The canvas outlives the printer, so that the release of the font can be seen after the inner
    // block.
    TRecordingCanvas canvas(600, 600);
    {
        TMPrinter printer(canvas, 1.0, 1.0);
        EXPECT_EQ(printer.CjkFont, 0);
        printer.SetOriginAndFont(10, 20);
        ASSERT_EQ(canvas.Fonts.size(), 1);
        const TLogFont font = canvas.Fonts.value(printer.CjkFont);
        EXPECT_EQ(font.FaceName, Utf8ToGbk("宋体"));
        // Six millimetres are 60 x 600 / 254 = 141.7, rounded to 142, and two millimetres are
        // 47.2, rounded to 47.
        EXPECT_EQ(font.Height, 142);
        EXPECT_EQ(font.Width, 47);
        EXPECT_EQ(font.CharSet, 1);
        EXPECT_EQ(printer.OriginX, 24);
        EXPECT_EQ(printer.OriginY, 47);
    }
    EXPECT_TRUE(canvas.Fonts.isEmpty());
}

TEST(MPrinterTest, MixedTextStepsByTheWidthOfEachCharacter) {
    // At 254 dpi a pixel is 0.1 mm: the Latin font is 40 high and 20 wide, the double-byte one 20 wide plus
    // the 10 of character extra.
    TRecordingCanvas canvas(254, 254);
    TMPrinter printer(canvas, 1.0, 1.0);
    printer.SetOriginAndFont(0, 0);
    // The four GBK bytes of 中文 form two characters, so eight bytes make six texts. GBK lead bytes
    // start at 0x81, which is why 0x80 stands alone.
    printer.TextOutChars("AB" + Utf8ToGbk("中文") + "C\x80", 100, 50);
    const QList<TOp> texts = Only(canvas, TStep::TextOut);
    ASSERT_EQ(texts.size(), 6);
    const struct {
        QByteArray Text;
        int X;
        int FontHeight;
        int CharExtra;
    } expected[] = {
        {"A", 100, 40, 0},               // Latin: 20 x 1.05 = 21
        {"B", 121, 40, 0},               // then 21 more
        {Utf8ToGbk("中"), 142, 60, 10},  // double-byte: (20 + 10) x 1.8 = 54
        {Utf8ToGbk("文"), 196, 60, 10},
        {"C", 250, 40, 0},
        {"\x80", 271, 40, 0},  // 0x80 goes the single-byte way
    };
    // The widths add up across both fonts: 142 + 54 = 196, then 250 for the C, and 250 + 21 = 271
    // for the last byte.
    for (int i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(texts[i].Text, expected[i].Text);
        EXPECT_EQ(texts[i].X, expected[i].X);
        EXPECT_EQ(texts[i].Y, 50);
        EXPECT_EQ(texts[i].FontHeight, expected[i].FontHeight);
        EXPECT_EQ(texts[i].CharExtra, expected[i].CharExtra);
    }
    EXPECT_EQ(texts[0].FontFace, "sunshine");
    EXPECT_EQ(texts[2].FontFace, Utf8ToGbk("宋体"));
    // Afterwards the Latin font is the canvas font, and nothing of the double-byte step stays selected.
    EXPECT_EQ(canvas.Selected, 0);
    EXPECT_EQ(canvas.CharExtra, 0);
}

TEST(MPrinterTest, FractionalAdvancesAccumulateUnrounded) {
    // At 600 dpi the Latin width is 47 pixels = 19.9 -> 20 tenths, advancing 21 each; at 300 dpi 23 pixels =
    // 19.47 -> 19, advancing 19.95, so the third letter lands at 39.9 -> 47 pixels, not 40.
    TRecordingCanvas canvas(300, 300);
    TMPrinter printer(canvas, 1.0, 1.0);
    // The running position is kept in unrounded tenths. 39.9 becomes 47 pixels, whereas adding the
    // rounded step of 24 pixels twice would give 48.
    printer.TextOutChars("ABC", 0, 0);
    const QList<TOp> texts = Only(canvas, TStep::TextOut);
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[1].X, TMPrinter::ToPixels(19.95, 300));
    EXPECT_EQ(texts[2].X, TMPrinter::ToPixels(39.9, 300));
}

TEST(MPrinterTest, EmptyTextPrintsNothing) {
    TRecordingCanvas canvas;
    TMPrinter printer(canvas, 1.0, 1.0);
    printer.TextOutChars({}, 10, 10);
    // Not even a font change may reach the canvas for empty text.
    EXPECT_TRUE(canvas.Ops.isEmpty());
}

TEST(MPrinterTest, ADoubleByteCharacterRestoresTheFontAndExtraItFound) {
    TRecordingCanvas canvas(254, 254);
    TMPrinter printer(canvas, 1.0, 1.0);
    printer.SetOriginAndFont(0, 0);
    // A font and an extra unlike those of the double-byte step are set first, otherwise a missing
    // restore would go unnoticed.
    printer.SetFont("Arial", 30);
    printer.SetCharExtraPixels(3);
    // The returned width includes the character extra: 20 for the glyph and 10 for the extra.
    EXPECT_EQ(printer.TextOutCjkChar(Utf8ToGbk("中"), 0, 0), 30);
    EXPECT_EQ(canvas.Selected, 0);
    EXPECT_EQ(canvas.CharExtra, 3);
    EXPECT_EQ(printer.AverageCharWidth(), 15);
    // SetCharExtra returns the value it replaces, here the 3 that was put back, so a caller can
    // restore it later.
    EXPECT_EQ(printer.SetCharExtra(5), 3);
    EXPECT_EQ(canvas.CharExtra, 5);
    // The result is in whole millimetres, not in the tenths that positions use: 254 pixels are one
    // inch here.
    EXPECT_DOUBLE_EQ(printer.PixelsToMM(254), 25.4);
}

TEST(MPrinterTest, ScaledOperationsMultiplyByThePanelScale) {
    TRecordingCanvas canvas(254, 254);
    TMPrinter printer(canvas, 1.0, 1.0);
    // Unset, every scaled position is the origin.
    printer.MoveToScaled(100, 100);
    printer.PanelScale = 2.5;
    printer.LineToScaled(10, 20);
    printer.SetFontScaled("Arial", 8);
    printer.TextOutScaled("X", 4, 2);
    ASSERT_EQ(canvas.Ops.size(), 4);
    EXPECT_EQ(canvas.Ops[0].X, 0);
    EXPECT_EQ(canvas.Ops[1].X, 25);
    EXPECT_EQ(canvas.Ops[1].Y, 50);
    // Setting the font is recorded as an operation too, hence index 2. The height is 8 points x
    // 1.5 x 2.5 = 30.
    EXPECT_EQ(canvas.Ops[2].FontHeight, 30);
    EXPECT_EQ(canvas.Ops[3].X, 10);
    EXPECT_EQ(canvas.Ops[3].Y, 5);
}

TEST(MPrinterTest, APanelPrintsItsVisibleChildrenAtTheirPlaces) {
    using K = TFormControl::TKind;
    // Children are placed relative to their panel, so EDIT lands at 10 + 50 and 20 + 6. INNER is
    // expected at (101, 52), the place of its own panel plus its own, without the 10 and 20 of the
    // outer one.
    TFormControl panel = Control(K::Panel, 10, 20, 300, 100);
    panel.Children = {
        Control(K::Label, 5, 6, 40, 12, "LABEL"),   Control(K::Edit, 50, 6, 60, 16, "EDIT"),
        Control(K::Memo, 5, 30, 30, 40, "ABCDEFG"),  // 3 characters a line at size 10
        Control(K::Other, 0, 0, 10, 10, "BUTTON"),  Control(K::Panel, 100, 50, 80, 40),
        Control(K::Panel, 200, 50, 80, 40),
    };
    // The indexes 4 and 5 depend on the order of the list above, so a control inserted before the
    // two panels shifts them.
    panel.Children[4].Children = {Control(K::Edit, 1, 2, 30, 16, "INNER")};
    // Hiding the panel is enough to suppress its child, which is itself still visible.
    panel.Children[5].Visible = false;
    panel.Children[5].Children = {Control(K::Edit, 1, 2, 30, 16, "HIDDEN")};

    const struct {
        bool Labels;
        QList<QPair<QByteArray, QPair<int, int>>> Texts;
    } cases[] = {
        {true,
         {{"LABEL", {15, 26}},
          {"EDIT", {60, 26}},
          {"ABC", {15, 50}},
          {"DEF", {15, 63}},
          {"G", {15, 76}},
          {"INNER", {101, 52}}}},
        {false,
         {{"EDIT", {60, 26}}, {"ABC", {15, 50}}, {"DEF", {15, 63}}, {"G", {15, 76}}, {"INNER", {101, 52}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Labels);
        TRecordingCanvas canvas(254, 254);
        TMPrinter printer(canvas, 1.0, 1.0);
        printer.PanelScale = 1;
        printer.PrintPanel(panel, true, c.Labels, true);
        QList<QPair<QByteArray, QPair<int, int>>> texts;
        for (const TOp& op : Only(canvas, TStep::TextOut)) texts.append({op.Text, {op.X, op.Y}});
        // The comparison covers the order as well: texts come out in child order, a nested panel
        // at its turn.
        EXPECT_EQ(texts, c.Texts);
        // The outline of the outer panel only (5 strokes), and an underline under each edit and the memo.
        const QList<TOp> lines = Only(canvas, TStep::LineTo);
        // Four lines close the outer frame; the other three belong to EDIT, the memo and INNER.
        // Labels get no underline and the inner panel no frame.
        ASSERT_EQ(lines.size(), 4 + 3);
        EXPECT_EQ(lines[0].X, 310);
        EXPECT_EQ(lines[1].Y, 140);
        EXPECT_EQ(lines[4].X, 120);  // the edit's underline ends at its right edge
        EXPECT_EQ(lines[4].Y, 36);   // 6 above its bottom
    }
}

TEST(MPrinterTest, AControlThatIsNotExactlyAPanelPrintsAtMostItsFrame) {
    TFormControl derived = Control(TFormControl::TKind::Other, 0, 0, 50, 30);
    derived.Children = {Control(TFormControl::TKind::Edit, 1, 1, 20, 10, "X")};
    TRecordingCanvas canvas(254, 254);
    TMPrinter printer(canvas, 1.0, 1.0);
    printer.PanelScale = 1;
    // The two calls differ only in the last argument, which asks for the frame. The edit inside is
    // not printed either way, because the kind is not Panel.
    printer.PrintPanel(derived, true, true, false);
    EXPECT_TRUE(canvas.Ops.isEmpty());
    printer.PrintPanel(derived, true, true, true);
    EXPECT_EQ(Only(canvas, TStep::LineTo).size(), 4);
    EXPECT_TRUE(Only(canvas, TStep::TextOut).isEmpty());
}

TEST(MPrinterTest, AMemoWithoutRoomForACharacterPrintsNoText) {
    using K = TFormControl::TKind;
    TFormControl panel = Control(K::Panel, 0, 0, 100, 100);
    // A memo 5 wide has no room for a character of size 10, where 30 wide held three. A font size
    // of 0 gives no usable width to divide by, so it must print nothing as well.
    panel.Children = {Control(K::Memo, 0, 0, 5, 20, "ABC"), Control(K::Memo, 0, 30, 50, 20, "ABC")};
    panel.Children[1].FontSize = 0;
    TRecordingCanvas canvas(254, 254);
    TMPrinter printer(canvas, 1.0, 1.0);
    printer.PanelScale = 1;
    printer.PrintPanel(panel, false, true, false);
    EXPECT_TRUE(Only(canvas, TStep::TextOut).isEmpty());
}

TEST(MPrinterTest, AFailureWhileEndingTheJobIsSwallowedButTold) {
    TRecordingCanvas canvas;
    canvas.FailAt(TStep::EndDoc);
    TMPrinter printer(canvas, 1.0, 1.0);
    printer.BeginDoc();
    // The failure does not come out as an exception, so the return value is the only sign the
    // caller gets.
    EXPECT_FALSE(printer.EndDoc());
    TRecordingCanvas good;
    TMPrinter other(good, 1.0, 1.0);
    other.BeginDoc();
    EXPECT_TRUE(other.EndDoc());
}

TEST(MPrinterTest, AFailureWhileDrawingReachesTheCaller) {
    TRecordingCanvas canvas;
    canvas.FailAt(TStep::TextOut, 2);
    TMPrinter printer(canvas, 1.0, 1.0);
    printer.BeginDoc();
    // Unlike a failure in EndDoc, one during drawing is thrown, so a caller has to handle both
    // ways.
    EXPECT_THROW(printer.TextOutChars("ABC", 0, 0), TPrintError);
}
