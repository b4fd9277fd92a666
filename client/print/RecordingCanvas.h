#pragma once

#include "print/PrintCanvas.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

// A print canvas that keeps what was drawn instead of printing it, for tests and previews. Average
// character widths are fixed: the record's width for a font made from a record with a width, else half the
// font height. A failure can be planted on a step.
class TRecordingCanvas : public IPrintCanvas {
public:
    enum class TStep { BeginDoc, EndDoc, MoveTo, LineTo, TextOut, SetFont, SelectFont, SetCharExtra };

    // One step as drawn, with the font and character extra in effect for a text.
    struct TOp {
        TStep Step = TStep::BeginDoc;
        int X = 0;
        int Y = 0;
        QByteArray Text;      // TextOut: the text; SetFont: the face name
        QByteArray FontFace;  // TextOut: face of the selected font
        int FontHeight = 0;   // TextOut: height of the selected font; SetFont: the height
        int FontWidth = 0;    // TextOut: record width of the selected font (0 for the canvas font)
        int CharExtra = 0;    // TextOut: extra space in effect; SetCharExtra: the new setting
        int Handle = 0;       // SelectFont: the font selected
    };

    TRecordingCanvas(int dpiX = 600, int dpiY = 600, int offsetX = 0, int offsetY = 0);

    int LogPixelsX() const override { return dpiX; }
    int LogPixelsY() const override { return dpiY; }
    int PhysicalOffsetX() const override { return offsetX; }
    int PhysicalOffsetY() const override { return offsetY; }
    void BeginDoc() override;
    void EndDoc() override;
    void Abort() override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void TextOut(int x, int y, const QByteArray& text) override;
    void SetFont(const QByteArray& faceName, int height) override;
    int CreateFont(const TLogFont& font) override;
    void DeleteFont(int handle) override;
    int SelectFont(int handle) override;
    int SetCharExtra(int pixels) override;
    int AverageCharWidth() const override;
    QString Destination() const override { return Name; }

    // The step throws TPrintError the n-th time it runs (1 = the first time).
    void FailAt(TStep step, int n = 1);

    // What Destination tells.
    QString Name = "recording";
    QList<TOp> Ops;
    bool Started = false;
    bool Ended = false;
    bool Aborted = false;
    // Fonts made from records and not yet deleted.
    QMap<int, TLogFont> Fonts;
    int Selected = 0;
    int CharExtra = 0;

private:
    void Step(TStep step);
    TLogFont SelectedFont() const;

    int dpiX, dpiY, offsetX, offsetY;
    TLogFont canvasFont;
    int nextHandle = 1;
    QMap<TStep, int> failAt;
    QMap<TStep, int> counts;
};
