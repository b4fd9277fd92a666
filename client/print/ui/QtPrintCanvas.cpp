/*
 * Draws print jobs with a QPainter on a QPrinter, through calls in the manner of GDI: a current
 * position, fonts chosen by handle and extra space between characters. The constructor fixes the
 * target, BeginDoc opens the painter, and lines and text are accepted only until EndDoc or Abort
 * closes it. A PDF is written to a temporary path and committed only after the painter has ended
 * without error. Fonts are measured against the printer, so sizes and widths are in its pixels.
 */
#include "print/ui/QtPrintCanvas.h"

#include "console/base/Gbk.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRawFont>
#include <QTextLayout>

#include <cmath>

namespace {

// A face the system does not have is asked for as itself; font matching picks the substitute and falls
// back per character for scripts it lacks.
QFont FontFor(const QByteArray& faceName) {
    QFont font(GbkToQString(faceName));
    font.setStyleStrategy(QFont::PreferMatch);
    return font;
}

}  // namespace

TQtPrintCanvas::TQtPrintCanvas(const QString& pdfFile)
    : printer(std::make_unique<QPrinter>(QPrinter::HighResolution)), pdfFile(pdfFile) {
    if (!pdfFile.isEmpty()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        pdfJob = std::make_unique<TPdfJobFile>(pdfFile);
    } else {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull()) throw TPrintError("没有可用的打印机");
        printer->setPrinterName(info.printerName());
    }
    printer->setDocName(QStringLiteral("QKClient"));
    // The target is set before this, because the resolution comes from it. A sixth of an inch is
    // 12 points, 200 pixels at 1200 dpi.
    canvasFont = MakeFont("Arial", LogPixelsY() / 6, 0);
}

TQtPrintCanvas::~TQtPrintCanvas() {
    if (painter.isActive()) painter.end();
}

int TQtPrintCanvas::LogPixelsX() const {
    return printer->logicalDpiX();
}

int TQtPrintCanvas::LogPixelsY() const {
    return printer->logicalDpiY();
}

int TQtPrintCanvas::PhysicalOffsetX() const {
    return static_cast<int>(std::lround(printer->pageRect(QPrinter::DevicePixel).left() -
                                        printer->paperRect(QPrinter::DevicePixel).left()));
}

int TQtPrintCanvas::PhysicalOffsetY() const {
    return static_cast<int>(std::lround(printer->pageRect(QPrinter::DevicePixel).top() -
                                        printer->paperRect(QPrinter::DevicePixel).top()));
}

void TQtPrintCanvas::RequireActive() const {
    if (!painter.isActive()) throw TPrintError("打印任务没有开始");
}

QString TQtPrintCanvas::Destination() const {
    return pdfJob ? pdfJob->Path() : printer->printerName();
}

void TQtPrintCanvas::BeginDoc() {
    if (pdfJob) {
        if (!pdfJob->Open()) throw TPrintError("无法写入文件 " + pdfFile.toStdString());
        // The painter opens the output when it begins, so the file name has to be set before that.
        printer->setOutputFileName(pdfJob->TemporaryPath());
    }
    if (!painter.begin(printer.get())) {
        if (pdfJob) pdfJob->Discard();
        throw TPrintError(pdfFile.isEmpty() ? std::string("打印机无法开始打印任务")
                                            : "无法写入文件 " + pdfFile.toStdString());
    }
    // The pen is set for each job, because begin resets the painter. At 1200 dpi its width is 1200
    // / 254 = 4.7 pixels; below 254 dpi the floor of 1 applies.
    QPen pen(Qt::black);
    // A tenth of a millimetre, about what a thin rule on the stock is.
    pen.setWidthF(std::max(1.0, LogPixelsX() / 254.0));
    painter.setPen(pen);
}

void TQtPrintCanvas::EndDoc() {
    RequireActive();
    // Ending the painter finishes the output; only then can the printer's state be judged and the
    // PDF committed.
    if (!painter.end()) throw TPrintError("打印任务未能完成");
    if (printer->printerState() == QPrinter::Error) throw TPrintError("打印机报告错误");
    if (pdfJob && !pdfJob->Commit())
        throw TPrintError("无法写入文件 " + pdfFile.toStdString() + "：" + pdfJob->Error().toStdString());
}

void TQtPrintCanvas::Abort() {
    if (!painter.isActive()) return;
    // Aborting comes before the painter ends, as ending it first would complete the job.
    printer->abort();
    painter.end();
    // A half-written document is no document.
    if (pdfJob) pdfJob->Discard();
}

void TQtPrintCanvas::MoveTo(int x, int y) {
    position = QPoint(x, y);
}

void TQtPrintCanvas::LineTo(int x, int y) {
    RequireActive();
    const QPoint to(x, y);
    painter.drawLine(position, to);
    position = to;
}

void TQtPrintCanvas::TextOut(int x, int y, const QByteArray& text) {
    RequireActive();
    QFont font = Selected().Font;
    font.setLetterSpacing(QFont::AbsoluteSpacing, charExtra);
    // The layout is given the printer so that it measures in the printer's resolution, not the
    // screen's.
    QTextLayout layout(GbkToQString(text), font, printer.get());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid()) return;
    // Each run of glyphs (the selected font, or the one standing in for a script it lacks) hangs from the
    // top of its own character cell, as text does on the stock.
    for (const QGlyphRun& run : layout.glyphRuns())
        painter.drawGlyphRun(QPointF(x, y + run.rawFont().ascent() - line.ascent()), run);
}

TQtPrintCanvas::TFont TQtPrintCanvas::MakeFont(const QByteArray& faceName, int height, int width) const {
    TFont made;
    made.Font = FontFor(faceName);
    const int cell = std::max(1, height);
    made.Font.setPixelSize(cell);
    // The height names the whole character cell, ascent and descent together.
    const QFontMetricsF natural(made.Font, printer.get());
    // The first size is only a trial. For height 100, a font whose ascent and descent add up to
    // 115 is set to 100 * 100 / 115 = 87 pixels, so that its cell comes out near 100.
    const double naturalCell = natural.ascent() + natural.descent();
    if (naturalCell > 0)
        made.Font.setPixelSize(std::max(1, static_cast<int>(std::lround(cell * cell / naturalCell))));
    const QFontMetricsF metrics(made.Font, printer.get());
    // The stretch is a percentage of the natural width: 40 asked of a font averaging 50 gives 80.
    // Qt accepts 1 to 4000.
    if (width > 0 && metrics.averageCharWidth() > 0) {
        made.Font.setStretch(
            std::clamp(static_cast<int>(std::lround(100.0 * width / metrics.averageCharWidth())), 1, 4000));
        made.AverageWidth = width;
    } else {
        made.AverageWidth = static_cast<int>(std::lround(metrics.averageCharWidth()));
    }
    return made;
}

void TQtPrintCanvas::SetFont(const QByteArray& faceName, int height) {
    canvasFont = MakeFont(faceName, height, 0);
    selected = 0;
}

int TQtPrintCanvas::CreateFont(const TLogFont& font) {
    // Handles start at 1 and are not reused, which leaves 0 free to mean the font of SetFont.
    fonts.insert(nextHandle, MakeFont(font.FaceName, font.Height, font.Width));
    return nextHandle++;
}

void TQtPrintCanvas::DeleteFont(int handle) {
    fonts.remove(handle);
    if (selected == handle) selected = 0;
}

int TQtPrintCanvas::SelectFont(int handle) {
    const int previous = selected;
    // An unknown handle falls back to 0. The previous handle goes back to the caller, who can pass
    // it in again to restore the font.
    selected = fonts.contains(handle) ? handle : 0;
    return previous;
}

int TQtPrintCanvas::SetCharExtra(int pixels) {
    const int previous = charExtra;
    charExtra = pixels;
    return previous;
}

const TQtPrintCanvas::TFont& TQtPrintCanvas::Selected() const {
    const auto found = fonts.constFind(selected);
    return found != fonts.constEnd() ? *found : canvasFont;
}

int TQtPrintCanvas::AverageCharWidth() const {
    return Selected().AverageWidth;
}
