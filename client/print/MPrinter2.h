#pragma once

#include <QByteArray>
#include <QList>

class IPrintCanvas;
struct TFormControl;

// Draws the ticket slips on a print canvas in tenths of a millimetre from a calibrated origin. Mixed
// double-byte and single-byte text can be written one character at a time with fixed advances, for
// pre-printed stock; form panels are printed at their on-screen positions scaled by PanelScale.
// One object serves one print job. Printer failures (TPrintError) reach the caller, except while ending
// the job.
class TMPrinter {
public:
    // The ratios calibrate the two axes (1.0: the device's own resolution).
    TMPrinter(IPrintCanvas& canvas, double xRatio, double yRatio);
    ~TMPrinter();
    TMPrinter(const TMPrinter&) = delete;
    TMPrinter& operator=(const TMPrinter&) = delete;

    void BeginDoc();
    // Failures while ending the job are swallowed; false tells that the job did not end well (the output
    // may be lost), so that the caller does not take it for printed.
    bool EndDoc();

    void SetOrigin(int x, int y);
    // Creates the 6.0 mm x 2.0 mm double-byte font first, then sets the origin.
    void SetOriginAndFont(int x, int y);

    void MoveTo(double x, double y);
    void LineTo(double x, double y);
    void TextOut(const QByteArray& text, double x, double y);
    void SetFont(const QByteArray& faceName, double height);
    // The caller owns the returned handle.
    int CreateCjkFont(const QByteArray& faceName, double height, double width);
    // Returns the previous setting in device pixels.
    int SetCharExtra(double extra);
    void SetCharExtraPixels(int extra);
    int AverageCharWidth() const;
    double PixelsToMM(int pixels) const;

    // Each returns the character's width in 0.1 mm.
    int TextOutAsciiChar(const QByteArray& c, double x, double y);
    int TextOutCjkChar(const QByteArray& c, double x, double y);
    // Writes the GBK text one character at a time from (x, y).
    void TextOutChars(const QByteArray& text, double x, double y);

    void MoveToScaled(double x, double y);
    void LineToScaled(double x, double y);
    void TextOutScaled(const QByteArray& text, double x, double y);
    void SetFontScaled(const QByteArray& faceName, double size);
    void PrintPanel(const TFormControl& control, bool underline, bool labels, bool frame);

    // 0.1 mm to device pixels at a resolution, rounded first to 1/10000 pixel, then to a whole pixel.
    static int ToPixels(double value, int resolution);
    // Splits GBK text into characters: a lead byte with its trail byte is one, any other byte one.
    static QList<QByteArray> Characters(const QByteArray& text);

    int Xres = 0;
    int Yres = 0;
    int PhysicalOffsetX = 0;
    int PhysicalOffsetY = 0;
    int OriginX = 0;
    int OriginY = 0;
    int CjkFont = 0;  // none until SetOriginAndFont
    double PanelScale = 0;

private:
    int X(double x) const { return ToPixels(x, Xres) + OriginX; }
    int Y(double y) const { return ToPixels(y, Yres) + OriginY; }
    void PrintChild(const TFormControl& child, int x, int y, bool underline, bool labels);

    IPrintCanvas& canvas;
};
