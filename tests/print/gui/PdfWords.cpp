#include "PdfWords.h"

#include <QProcess>
#include <QXmlStreamReader>

#include <cmath>

namespace {

constexpr double kMmPerPoint = 25.4 / 72.0;

}  // namespace

QList<TPdfWord> ReadPdfWords(const QString& pdfFile, QString* error) {
    QProcess process;
    process.start("pdftotext", {"-bbox", "-f", "1", "-l", "1", pdfFile, "-"});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        if (error) *error = "pdftotext failed: " + QString::fromLocal8Bit(process.readAllStandardError());
        return {};
    }
    QList<TPdfWord> words;
    QXmlStreamReader xml(process.readAllStandardOutput());
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("word")) continue;
        const QXmlStreamAttributes a = xml.attributes();
        TPdfWord word;
        word.XMin = a.value("xMin").toDouble() * kMmPerPoint;
        word.YMin = a.value("yMin").toDouble() * kMmPerPoint;
        word.XMax = a.value("xMax").toDouble() * kMmPerPoint;
        word.YMax = a.value("yMax").toDouble() * kMmPerPoint;
        word.Text = xml.readElementText();
        words.append(word);
    }
    if (xml.hasError() && error) *error = xml.errorString();
    return words;
}

const TPdfWord* FindPdfWord(const QList<TPdfWord>& words, const QString& text, double x, double y) {
    const TPdfWord* found = nullptr;
    double best = 0;
    for (const TPdfWord& word : words) {
        if (word.Text == text) return &word;
        if (word.Text.isEmpty() || !text.startsWith(word.Text)) continue;
        const double distance = std::abs(word.XMin - x) + std::abs(word.YMin - y);
        if (!found || distance < best) found = &word, best = distance;
    }
    return found;
}
