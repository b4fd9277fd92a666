#pragma once

#include "print/PdfJobFile.h"
#include "print/PrintCanvas.h"

#include <QFont>
#include <QMap>
#include <QPainter>
#include <QPoint>
#include <QString>

#include <memory>

class QPrinter;

// The print canvas of the desk: the system's default printer through CUPS, or a PDF file when one is
// named, each job to a file of its own (TPdfJobFile). Device pixels are the printer's; the origin is the
// printable area's corner, its distance from the paper's corner being the physical offset.
class TQtPrintCanvas : public IPrintCanvas {
public:
    // pdfFile: the PDF file the settings name, instead of printing; empty for the default printer.
    explicit TQtPrintCanvas(const QString& pdfFile);
    ~TQtPrintCanvas() override;

    // Where the ended job went: the printer's name, or the path of the job's PDF file.
    QString Destination() const override;

    int LogPixelsX() const override;
    int LogPixelsY() const override;
    int PhysicalOffsetX() const override;
    int PhysicalOffsetY() const override;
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

private:
    struct TFont {
        QFont Font;
        int AverageWidth = 0;
    };
    TFont MakeFont(const QByteArray& faceName, int height, int width) const;
    const TFont& Selected() const;
    void RequireActive() const;

    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<TPdfJobFile> pdfJob;
    QPainter painter;
    QString pdfFile;
    QPoint position;
    TFont canvasFont;
    QMap<int, TFont> fonts;
    int selected = 0;
    int nextHandle = 1;
    int charExtra = 0;
};
