/*
 * Keeps a list of what a caller draws, in place of a printer. Drawing calls pass through Step,
 * which counts them and may throw a planted failure, and then append a TOp to Ops. Font and
 * spacing state carries over from call to call, and TextOut copies it into its op, so a text can
 * be checked alone.
 */
#include "print/RecordingCanvas.h"

namespace {

TRecordingCanvas::TOp MakeOp(TRecordingCanvas::TStep step, int x = 0, int y = 0) {
    TRecordingCanvas::TOp op;
    op.Step = step;
    op.X = x;
    op.Y = y;
    return op;
}

}  // namespace

TRecordingCanvas::TRecordingCanvas(int dpiX, int dpiY, int offsetX, int offsetY)
    : dpiX(dpiX), dpiY(dpiY), offsetX(offsetX), offsetY(offsetY) {}

void TRecordingCanvas::FailAt(TStep step, int n) {
    failAt[step] = n;
}

// The counter goes up before the test, so a failing call counts too: with FailAt(LineTo, 2) the
// first LineTo passes, the second throws and the third passes. Callers run this before touching
// Ops or state, so a failed step leaves no trace there.
void TRecordingCanvas::Step(TStep step) {
    const int count = ++counts[step];
    if (failAt.value(step, 0) == count) throw TPrintError("planted printer failure");
}

void TRecordingCanvas::BeginDoc() {
    Step(TStep::BeginDoc);
    Ops.append(MakeOp(TStep::BeginDoc));
    Started = true;
}

void TRecordingCanvas::EndDoc() {
    Step(TStep::EndDoc);
    Ops.append(MakeOp(TStep::EndDoc));
    Ended = true;
}

// Counts only between a recorded BeginDoc and a recorded EndDoc. An EndDoc that throws leaves
// Ended false, so an Abort after it still sets Aborted.
void TRecordingCanvas::Abort() {
    Aborted = Started && !Ended;
}

void TRecordingCanvas::MoveTo(int x, int y) {
    Step(TStep::MoveTo);
    Ops.append(MakeOp(TStep::MoveTo, x, y));
}

void TRecordingCanvas::LineTo(int x, int y) {
    Step(TStep::LineTo);
    Ops.append(MakeOp(TStep::LineTo, x, y));
}

TLogFont TRecordingCanvas::SelectedFont() const {
    return Selected ? Fonts.value(Selected) : canvasFont;
}

void TRecordingCanvas::TextOut(int x, int y, const QByteArray& text) {
    Step(TStep::TextOut);
    const TLogFont font = SelectedFont();
    TOp op = MakeOp(TStep::TextOut, x, y);
    op.Text = text;
    op.FontFace = font.FaceName;
    op.FontHeight = font.Height;
    op.FontWidth = Selected ? font.Width : 0;
    op.CharExtra = CharExtra;
    Ops.append(op);
}

void TRecordingCanvas::SetFont(const QByteArray& faceName, int height) {
    Step(TStep::SetFont);
    canvasFont = TLogFont{height, 0, 1, 0, faceName};
    // Goes back to the canvas font; a font made by CreateFont has to be selected again afterwards.
    Selected = 0;
    TOp op = MakeOp(TStep::SetFont);
    op.Text = faceName;
    op.FontHeight = height;
    Ops.append(op);
}

int TRecordingCanvas::CreateFont(const TLogFont& font) {
    Fonts.insert(nextHandle, font);
    return nextHandle++;
}

void TRecordingCanvas::DeleteFont(int handle) {
    Fonts.remove(handle);
}

int TRecordingCanvas::SelectFont(int handle) {
    Step(TStep::SelectFont);
    const int previous = Selected;
    // Handles start at 1, so 0 stands for the canvas font. Passing back a returned 0 therefore
    // restores it.
    Selected = Fonts.contains(handle) ? handle : 0;
    TOp op = MakeOp(TStep::SelectFont);
    op.Handle = Selected;
    Ops.append(op);
    return previous;
}

int TRecordingCanvas::SetCharExtra(int pixels) {
    Step(TStep::SetCharExtra);
    const int previous = CharExtra;
    CharExtra = pixels;
    TOp op = MakeOp(TStep::SetCharExtra);
    op.CharExtra = pixels;
    Ops.append(op);
    return previous;
}

int TRecordingCanvas::AverageCharWidth() const {
    const TLogFont font = SelectedFont();
    // Whole-number division: no width and a height of 25 give 12.
    return font.Width > 0 ? font.Width : font.Height / 2;
}
