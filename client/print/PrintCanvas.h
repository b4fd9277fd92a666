#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>
#include <string>

// A printer that failed: the job could not start, a drawing step failed or the output could not be
// written. The text says what happened (UTF-8, for the message box and the log).
class TPrintError : public std::runtime_error {
public:
    explicit TPrintError(const std::string& what) : std::runtime_error(what) {}
};

// A font made from a logical-font record. Heights and widths in device pixels; 0 leaves the choice to the
// font; a positive height is the character cell height including internal leading.
struct TLogFont {
    int Height = 0;
    int Width = 0;  // average character width
    int CharSet = 1;
    int Weight = 0;
    QByteArray FaceName;  // GBK
};

// The drawing surface of one print job, in device pixels from the printable area's top-left corner, as the
// printer driver gives it. The canvas has its own font (SetFont) and can have fonts made from records
// selected instead (SelectFont). Failures throw TPrintError.
class IPrintCanvas {
public:
    virtual ~IPrintCanvas() = default;

    virtual int LogPixelsX() const = 0;
    virtual int LogPixelsY() const = 0;
    // The unprintable left and top margins.
    virtual int PhysicalOffsetX() const = 0;
    virtual int PhysicalOffsetY() const = 0;

    virtual void BeginDoc() = 0;
    virtual void EndDoc() = 0;
    // Drops a started job without output; harmless when none runs.
    virtual void Abort() = 0;

    virtual void MoveTo(int x, int y) = 0;
    virtual void LineTo(int x, int y) = 0;
    // Writes GBK text with the selected font, the cell's top-left corner at (x, y).
    virtual void TextOut(int x, int y, const QByteArray& text) = 0;
    // Sets the canvas's own font and selects it.
    virtual void SetFont(const QByteArray& faceName, int height) = 0;

    // A font from a record; the handle is never 0 and belongs to the caller (DeleteFont).
    virtual int CreateFont(const TLogFont& font) = 0;
    virtual void DeleteFont(int handle) = 0;
    // Selects a font made by CreateFont, or the canvas's own font for handle 0; returns the handle of the
    // font it replaces.
    virtual int SelectFont(int handle) = 0;
    // Extra space after each character; returns the previous setting.
    virtual int SetCharExtra(int pixels) = 0;
    // The average character width of the selected font.
    virtual int AverageCharWidth() const = 0;
    // Where an ended job went: the printer's name, or the path of the file written.
    virtual QString Destination() const = 0;
};
