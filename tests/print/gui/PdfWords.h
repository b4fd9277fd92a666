#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A word of a PDF page as pdftotext places it, in millimetres from the page's top-left corner.
struct TPdfWord {
    QString Text;
    double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
};

// The files of the print jobs made for a PRINT_PDF_FILE setting ("receipt-<time stamp>[-n].pdf" beside
// it), in the order they were made.
QStringList PdfJobFiles(const QString& settingPath);
// The last of them; empty when there is none.
QString LastPdfJob(const QString& settingPath);

// The words of the first page of a PDF (pdftotext -bbox from poppler-utils); empty when it cannot be read.
QList<TPdfWord> ReadPdfWords(const QString& pdfFile, QString* error = nullptr);

// The word of the text; else, for a text that came out in pieces (characters set far apart stand alone),
// the piece that starts it nearest to (x, y). Null when there is neither.
const TPdfWord* FindPdfWord(const QList<TPdfWord>& words, const QString& text, double x, double y);
