/*
 * Finds the PDF files that print jobs left beside a configured path and reads the words of a first
 * page with their places. PdfJobFiles orders the jobs and LastPdfJob picks the newest, whose path
 * a test hands to ReadPdfWords; FindPdfWord then searches the result. Places are turned from PDF
 * points into millimetres on reading, so callers work in millimetres throughout.
 */
#include "print/gui/PdfWords.h"

#include <QDir>
#include <QFileInfo>
#include <QPair>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

namespace {

// A point is 1/72 inch and an inch is 25.4 mm, so 72 points become 25.4 mm.
constexpr double kMmPerPoint = 25.4 / 72.0;

}  // namespace

QStringList PdfJobFiles(const QString& settingPath) {
    const QFileInfo setting(settingPath);
    const QString prefix = setting.completeBaseName() + "-";
    const QString suffix = setting.suffix().isEmpty() ? QString() : "." + setting.suffix();
    // "<stamp>" or "<stamp>-<n>" between the prefix and the suffix; the stamp is yyyyMMdd-HHmmss.
    static const QRegularExpression middle("^(\\d{8}-\\d{6})(?:-(\\d+))?$");
    QList<QPair<QPair<QString, int>, QString>> jobs;
    for (const QFileInfo& file : setting.dir().entryInfoList(QDir::Files)) {
        const QString name = file.fileName();
        if (!name.startsWith(prefix) || !name.endsWith(suffix)) continue;
        const QRegularExpressionMatch match =
            middle.match(name.mid(prefix.size(), name.size() - prefix.size() - suffix.size()));
        if (!match.hasMatch()) continue;
        // The first job of a second has no number and counts as 1, which puts it before "-2".
        const int number = match.captured(2).isEmpty() ? 1 : match.captured(2).toInt();
        jobs.append({{match.captured(1), number}, file.filePath()});
    }
    // Sorts by stamp, then by number: the stamp's fixed width makes text order time order, and
    // comparing numbers as int puts 10 after 2.
    std::sort(jobs.begin(), jobs.end());
    QStringList files;
    for (const auto& job : jobs) files.append(job.second);
    return files;
}

QString LastPdfJob(const QString& settingPath) {
    const QStringList files = PdfJobFiles(settingPath);
    return files.isEmpty() ? QString() : files.last();
}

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
        // Moves the reader on to the closing tag, so the attributes are taken before it.
        word.Text = xml.readElementText();
        words.append(word);
    }
    // Words read before the XML broke off are still returned, with the error set beside them.
    if (xml.hasError() && error) *error = xml.errorString();
    return words;
}

const TPdfWord* FindPdfWord(const QList<TPdfWord>& words, const QString& text, double x, double y) {
    const TPdfWord* found = nullptr;
    double best = 0;
    for (const TPdfWord& word : words) {
        if (word.Text == text) return &word;
        // Every text starts with an empty string, so empty words are left out.
        if (word.Text.isEmpty() || !text.startsWith(word.Text)) continue;
        const double distance = std::abs(word.XMin - x) + std::abs(word.YMin - y);
        // On equal distance the earlier word stays. The pointer leads into the caller's list,
        // which has to outlive it.
        if (!found || distance < best) found = &word, best = distance;
    }
    return found;
}
