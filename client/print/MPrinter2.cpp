/*
 * Converts positions and sizes in tenths of a millimetre to device pixels and draws text, lines
 * and form panels on a print canvas. Drawing calls go through X and Y, which scale by the
 * calibrated resolution and add the origin, so the origin has to be set before anything is drawn.
 * TextOutChars places mixed text character by character, while PrintPanel walks a control tree
 * through the scaled calls, which multiply form pixels by PanelScale first. PanelScale starts at
 * 0, and until it is set every scaled position falls on the origin.
 */
#include "print/MPrinter2.h"

#include "console/base/Gbk.h"
#include "print/FormControl.h"
#include "print/PrintCanvas.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr char kCjkFace[] = "\xCB\xCE\xCC\xE5";  // "宋体"
constexpr char kAsciiFace[] = "sunshine";
constexpr double kAsciiHeight = 40;
constexpr double kCjkHeight = 60;
constexpr double kCjkWidth = 20;
constexpr double kCjkCharExtra = 10;
// The advances multiply the width a character reports, so they set the spacing between characters
// and not their size.
constexpr double kAsciiAdvance = 1.05;
constexpr double kCjkAdvance = 1.8;
constexpr int kFaceNameBytes = 31;  // the record's face-name field holds 32 bytes with the NUL

// Rounds halves to the even neighbour (the default floating-point rounding mode).
double RoundEven(double value) {
    return std::nearbyint(value);
}

}  // namespace

// The ratio is folded into the resolution once, so later conversions are calibrated without
// further work: 300 dpi with a ratio of 1.01 gives 303.
TMPrinter::TMPrinter(IPrintCanvas& canvas, double xRatio, double yRatio) : canvas(canvas) {
    Xres = static_cast<int>(RoundEven(canvas.LogPixelsX() * xRatio));
    Yres = static_cast<int>(RoundEven(canvas.LogPixelsY() * yRatio));
    PhysicalOffsetX = canvas.PhysicalOffsetX();
    PhysicalOffsetY = canvas.PhysicalOffsetY();
}

TMPrinter::~TMPrinter() {
    // Handle 0 means that no font was made here; to the canvas it stands for its own font.
    if (CjkFont) canvas.DeleteFont(CjkFont);
}

int TMPrinter::ToPixels(double value, int resolution) {
    // An inch has 254 tenths of a millimetre, so 60 at 600 dpi is 141.7323 and becomes 142. The
    // first rounding removes floating-point noise, so that a value meant to be exactly 2.5 is
    // treated as a half and goes to 2.
    return static_cast<int>(RoundEven(RoundEven(value * resolution * 10000.0 / 254.0) / 10000.0));
}

QList<QByteArray> TMPrinter::Characters(const QByteArray& text) {
    QList<QByteArray> characters;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length =
            IsGbkLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
        characters.append(text.mid(i, length));
        i += length;
    }
    return characters;
}

void TMPrinter::BeginDoc() {
    canvas.BeginDoc();
}

bool TMPrinter::EndDoc() {
    try {
        canvas.EndDoc();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TMPrinter::SetOrigin(int x, int y) {
    // The canvas counts from the printable area, so taking off the margin makes x count from the
    // paper's edge. At 254 dpi with a margin of 20 pixels, x = 100 gives 80.
    OriginX = ToPixels(x, Xres) - PhysicalOffsetX;
    OriginY = ToPixels(y, Yres) - PhysicalOffsetY;
}

void TMPrinter::SetOriginAndFont(int x, int y) {
    CjkFont = CreateCjkFont(kCjkFace, kCjkHeight, kCjkWidth);
    SetOrigin(x, y);
}

void TMPrinter::MoveTo(double x, double y) {
    canvas.MoveTo(X(x), Y(y));
}

void TMPrinter::LineTo(double x, double y) {
    canvas.LineTo(X(x), Y(y));
}

void TMPrinter::TextOut(const QByteArray& text, double x, double y) {
    canvas.TextOut(X(x), Y(y), text);
}

void TMPrinter::SetFont(const QByteArray& faceName, double height) {
    // The canvas takes a positive height as the cell height, so the sign is dropped.
    canvas.SetFont(faceName, std::abs(ToPixels(height, Yres)));
}

int TMPrinter::CreateCjkFont(const QByteArray& faceName, double height, double width) {
    TLogFont font;
    font.Height = ToPixels(height, Yres);
    font.Width = ToPixels(width, Xres);
    font.CharSet = 1;
    font.Weight = 0;
    font.FaceName = faceName.left(kFaceNameBytes);
    return canvas.CreateFont(font);
}

int TMPrinter::SetCharExtra(double extra) {
    return canvas.SetCharExtra(ToPixels(extra, Xres));
}

// Takes pixels as they are, so that a value returned by SetCharExtra can be put back without a
// second conversion.
void TMPrinter::SetCharExtraPixels(int extra) {
    canvas.SetCharExtra(extra);
}

int TMPrinter::AverageCharWidth() const {
    return canvas.AverageCharWidth();
}

double TMPrinter::PixelsToMM(int pixels) const {
    return Xres ? pixels * 25.4 / Xres : 0;
}

int TMPrinter::TextOutAsciiChar(const QByteArray& c, double x, double y) {
    SetFont(kAsciiFace, kAsciiHeight);
    TextOut(c, x, y);
    // The width is the font's average, not that of this character. An average of 24 pixels at 300
    // dpi is 2.032 mm, which returns 20.
    return static_cast<int>(RoundEven(PixelsToMM(AverageCharWidth() * Characters(c).size()) * 10));
}

int TMPrinter::TextOutCjkChar(const QByteArray& c, double x, double y) {
    // The font and the extra spacing are changed for this one character and put back in reverse
    // order. The width has to be measured before that, while CjkFont is still selected.
    const int previousFont = canvas.SelectFont(CjkFont);
    const int previousExtra = SetCharExtra(kCjkCharExtra);
    TextOut(c, x, y);
    const int width =
        static_cast<int>(RoundEven(PixelsToMM(AverageCharWidth() * Characters(c).size()) * 10)) + 10;
    SetCharExtraPixels(previousExtra);
    canvas.SelectFont(previousFont);
    return width;
}

void TMPrinter::TextOutChars(const QByteArray& text, double x, double y) {
    for (const QByteArray& c : Characters(text)) {
        // The first byte decides the font. A reported width of 20 moves x by 21 on the single-byte
        // path, and one of 30 moves it by 54 on the other.
        if (static_cast<unsigned char>(c[0]) <= 0x80)
            x += TextOutAsciiChar(c, x, y) * kAsciiAdvance;
        else
            x += TextOutCjkChar(c, x, y) * kCjkAdvance;
    }
}

void TMPrinter::MoveToScaled(double x, double y) {
    MoveTo(x * PanelScale, y * PanelScale);
}

void TMPrinter::LineToScaled(double x, double y) {
    LineTo(x * PanelScale, y * PanelScale);
}

void TMPrinter::TextOutScaled(const QByteArray& text, double x, double y) {
    TextOut(text, x * PanelScale, y * PanelScale);
}

void TMPrinter::SetFontScaled(const QByteArray& faceName, double size) {
    // The size ends up in tenths of a millimetre: 10 with a PanelScale of 2 gives 30, a height of
    // 3.0 mm.
    SetFont(faceName, size * PanelScale * 1.5);
}

void TMPrinter::PrintPanel(const TFormControl& control, bool underline, bool labels, bool frame) {
    const int left = control.Left, top = control.Top;
    // The frame is drawn for a control of any kind and reaches 20 form pixels below its height;
    // only a plain panel goes on to its children.
    if (frame) {
        const int right = left + control.Width, bottom = top + control.Height + 20;
        MoveToScaled(left, top);
        LineToScaled(right, top);
        LineToScaled(right, bottom);
        LineToScaled(left, bottom);
        LineToScaled(left, top);
    }
    if (control.Kind != TFormControl::TKind::Panel) return;
    for (const TFormControl& child : control.Children) {
        // A hidden panel is skipped together with everything on it.
        if (!child.Visible) continue;
        PrintChild(child, child.Left + left, child.Top + top, underline, labels);
    }
}

void TMPrinter::PrintChild(const TFormControl& child, int x, int y, bool underline, bool labels) {
    using K = TFormControl::TKind;
    switch (child.Kind) {
        case K::Label:
            if (!labels) return;
            SetFontScaled(child.FontName, child.FontSize);
            TextOutScaled(child.Text, x, y);
            return;
        case K::Edit:
        case K::Memo:
            if (underline) {
                MoveToScaled(x, y + child.Height - 6);
                LineToScaled(x + child.Width, y + child.Height - 6);
            }
            SetFontScaled(child.FontName, child.FontSize);
            if (child.Kind == K::Edit) {
                // Without a positive font size and room for at least one character a memo prints
                // no text; the test also prevents a division by zero and a loop that never ends.
                TextOutScaled(child.Text, x, y);
            } else if (child.FontSize > 0 && child.Width / child.FontSize > 0) {
                const QList<QByteArray> characters = Characters(child.Text);
                // Wrapping counts characters, not their widths: a width of 100 at size 9 gives 11
                // per line, so 25 characters print as 11, 11 and 3.
                const qsizetype perLine = child.Width / child.FontSize;
                for (qsizetype k = 0; k * perLine < characters.size(); ++k) {
                    QByteArray piece;
                    for (qsizetype i = k * perLine; i < std::min(characters.size(), (k + 1) * perLine); ++i)
                        piece += characters[i];
                    TextOutScaled(piece, x, y + std::abs(child.FontHeight) * k);
                }
            }
            return;
        case K::Panel:
            PrintPanel(child, underline, labels, false);
            return;
        case K::Other:
            return;
    }
}
