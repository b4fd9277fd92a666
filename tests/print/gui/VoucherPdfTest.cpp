#include "console/base/Gbk.h"
#include "print/MPrinter2.h"
#include "print/VoucherLayout.h"
#include "print/gui/PdfWords.h"
#include "print/ui/QtPrintCanvas.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

constexpr double kToleranceMm = 0.3;

// A receipt printed to PDF, read back with pdftotext.
class VoucherPdfTest : public ::testing::Test {
protected:
    QList<TPdfWord> PrintToPdf(const QMap<QByteArray, QByteArray>& values, bool printLine, int originX,
                               int originY) {
        const QString pdf = dir.filePath("receipt.pdf");
        TQtPrintCanvas canvas(pdf);
        TMPrinter printer(canvas, 1.0, 1.0);
        printer.SetOriginAndFont(originX, originY);
        printer.BeginDoc();
        VoucherLayout::Print(printer, values, printLine);
        EXPECT_TRUE(printer.EndDoc());
        // The job's own file beside the one named.
        EXPECT_EQ(QFileInfo(canvas.Destination()).dir(), QFileInfo(pdf).dir());
        QString error;
        const QList<TPdfWord> words = ReadPdfWords(canvas.Destination(), &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return words;
    }

    void ExpectAt(const QList<TPdfWord>& words, const QString& text, double xMm, double yMm) {
        SCOPED_TRACE(text.toStdString());
        const TPdfWord* word = FindPdfWord(words, text, xMm, yMm);
        ASSERT_NE(word, nullptr);
        EXPECT_NEAR(word->XMin, xMm, kToleranceMm);
        EXPECT_NEAR(word->YMin, yMm, kToleranceMm);
    }

    QTemporaryDir dir;
};

}  // namespace

TEST_F(VoucherPdfTest, EveryValueAndCaptionSitsWhereTheReceiptPutsIt) {
    // A distinct token per component; the name and a place in Chinese.
    QMap<QByteArray, QByteArray> values;
    QMap<QByteArray, QString> tokens;
    int n = 0;
    for (const VoucherLayout::TPlace& place : VoucherLayout::Values()) {
        const QString token = QString("K%1").arg(++n, 2, 10, QChar('0'));
        tokens[place.Text] = token;
        values[place.Text] = token.toLatin1();
    }
    tokens["ed_name"] = QString::fromUtf8("张三丰");
    tokens["ed_1_c"] = QString::fromUtf8("北京首都");
    values["ed_name"] = QStringToGbk(tokens["ed_name"]);
    values["ed_1_c"] = QStringToGbk(tokens["ed_1_c"]);

    const int originX = 50, originY = 30;
    const QList<TPdfWord> words = PrintToPdf(values, true, originX, originY);
    for (const VoucherLayout::TPlace& place : VoucherLayout::Values())
        ExpectAt(words, tokens[place.Text], (place.X + originX) / 10.0, (place.Y + originY) / 10.0);
    for (const VoucherLayout::TPlace& caption : VoucherLayout::Captions())
        ExpectAt(words, QString::fromUtf8(caption.Text), (caption.X + originX) / 10.0,
                 (caption.Y + originY) / 10.0);
}

TEST_F(VoucherPdfTest, MixedTextStepsFixedAdvancesOnPaper) {
    // The card number's place is (60.0, 21.0) mm. A double-byte character advances 5.4 mm, so each one
    // stands apart; a Latin letter after one starts 5.4 mm on, and the letter's small step keeps what
    // follows in the same word.
    const QList<TPdfWord> words =
        PrintToPdf({{"ed_card", Utf8ToGbk("中文") + "A" + Utf8ToGbk("中")}}, false, 0, 0);
    ExpectAt(words, QString::fromUtf8("中"), 60.0, 21.0);
    ExpectAt(words, QString::fromUtf8("文"), 65.4, 21.0);
    ExpectAt(words, QString::fromUtf8("A中"), 70.8, 21.0);
    const TPdfWord* first = FindPdfWord(words, QString::fromUtf8("中"), 60.0, 21.0);
    ASSERT_NE(first, nullptr);
    // The double-byte cell is 6.0 mm high.
    EXPECT_NEAR(first->YMax - first->YMin, 6.0, kToleranceMm);
}

TEST_F(VoucherPdfTest, AnUnwritableFileFailsToStart) {
    TQtPrintCanvas canvas(dir.filePath("missing/folder/receipt.pdf"));
    TMPrinter printer(canvas, 1.0, 1.0);
    EXPECT_THROW(printer.BeginDoc(), TPrintError);
}
