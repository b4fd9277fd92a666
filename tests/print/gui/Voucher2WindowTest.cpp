#include "AppWindows.h"
#include "ClientVersion.h"
#include "Gbk.h"
#include "GlobalSetting.h"
#include "Main.h"
#include "MessageBoxes.h"
#include "PdfWords.h"
#include "QKClientCmd.h"
#include "TempFolder.h"
#include "Testbed.h"
#include "VoucherPrint2.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>

namespace {

// The program's windows with a session against the testbed (demo itineraries), our style sheets in the
// client folder's 3in1, pages printed to a PDF file, message boxes recorded.
class Voucher2WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testbed.Start()) << testbed.Error().toStdString();
        QDir(folder.Path()).mkdir("3in1");
        const QDir sheets(QK_SOURCE_DIR "/client/print/3in1");
        for (const QString& name : sheets.entryList({"*.xsl"}))
            ASSERT_TRUE(QFile::copy(sheets.filePath(name), folder.File("3in1/" + name)));
        windows = CreateApplicationWindows();
        Setting.PRINT_PDF_FILE = QStringToGbk(folder.File("a4.pdf"));
        session =
            std::make_unique<TQKClientCmd>("localhost", testbed.Port(), nullptr, nullptr, kClientVersion);
        ClientCmd = session.get();
        previous = SetMessageBoxHandler([this](QWidget*, QMessageBox::Icon, const QString&,
                                               const QString& text, QMessageBox::StandardButtons) {
            boxes.append(text);
            return QMessageBox::Ok;
        });
    }
    void TearDown() override {
        SetMessageBoxHandler(previous);
        ClientCmd = nullptr;
        session.reset();
        DestroyApplicationWindows(windows);
    }

    TTempClientFolder folder;
    TTestbed testbed;
    QList<QWidget*> windows;
    std::unique_ptr<TQKClientCmd> session;
    QStringList boxes;
    TMessageBoxHandler previous;
};

bool HasWord(const QList<TPdfWord>& words, const QString& text) {
    for (const TPdfWord& word : words)
        if (word.Text == text) return true;
    return false;
}

}  // namespace

TEST_F(Voucher2WindowTest, TheMenuOpensItAPreviewShowsTheItineraryAndPrintingMakesAnA4Pdf) {
    frmMain->menuPrint4->setEnabled(true);
    frmMain->menuPrint4->trigger();
    ASSERT_TRUE(frmVoucher2->isVisible());
    EXPECT_EQ(frmVoucher2->windowTitle(), QString::fromUtf8("A4行程单"));
    EXPECT_EQ(frmVoucher2->edVoucherType->currentText(), QString::fromUtf8("行程单普通"));
    EXPECT_EQ(frmVoucher2->edLanguage->currentText(), QString::fromUtf8("中文"));

    frmVoucher2->edVoucherType->setCurrentText(QString::fromUtf8("行程单电子客票"));
    frmVoucher2->edLanguage->setCurrentText(QString::fromUtf8("英文"));
    frmVoucher2->edParam2->setText("7840000000001");
    QSignalSpy shown(frmVoucher2, &TfrmVoucher2::Shown);
    frmVoucher2->Button1->click();
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
    ASSERT_TRUE(shown.wait(30000));
    EXPECT_TRUE(shown.first().first().toBool());
    EXPECT_TRUE(folder.Read("3in1/temp.xml").contains("href=\"ITINbspen.xsl\""));

    QSignalSpy printed(frmVoucher2, &TfrmVoucher2::Printed);
    frmVoucher2->Button2->click();
    ASSERT_TRUE(printed.wait(30000));
    EXPECT_TRUE(printed.first().first().toBool());
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
    const QList<TPdfWord> words = ReadPdfWords(folder.File("a4.pdf"));
    for (const char* text : {"E-TICKET", "ZHANG/SAN", "CA1501", "CA1502", "784-0000000001", "CNY2400.00"})
        EXPECT_TRUE(HasWord(words, text)) << text;
    // A4 in portrait, 210 mm wide: nothing beyond the paper.
    for (const TPdfWord& word : words) EXPECT_LT(word.XMax, 210.0) << word.Text.toStdString();
}

TEST_F(Voucher2WindowTest, AServerErrorShowsItsReasonAndAFailedJobIsTold) {
    frmVoucher2->show();
    frmVoucher2->edParam2->setText("7840000000009");
    frmVoucher2->Button1->click();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], QString::fromUtf8("票号不存在"));
    EXPECT_FALSE(QFile::exists(folder.File("3in1/temp.xml")));

    Setting.PRINT_PDF_FILE = QStringToGbk(folder.File("no/such/folder/a4.pdf"));
    QSignalSpy printed(frmVoucher2, &TfrmVoucher2::Printed);
    frmVoucher2->Button2->click();
    ASSERT_TRUE(printed.wait(30000));
    EXPECT_FALSE(printed.first().first().toBool());
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[1].startsWith(QString::fromUtf8("打印失败：")));
}
