/*
 * Tests the A4 itinerary window from a ticket number to the printed pages. Button1 fetches the
 * itinerary and shows it through a style sheet in the client folder's 3in1, and Button2 prints it;
 * the tests wait for the signals Shown and Printed, whose first argument tells success. The PDF is
 * then read either as placed words or as plain text by page. Server errors and failed jobs are
 * seen through the recorded message boxes.
 */
#include "app/AppWindows.h"
#include "app/ClientServices.h"
#include "console/base/Gbk.h"
#include "console/settings/ClientVersion.h"
#include "console/settings/GlobalSetting.h"
#include "console/terminal/QKClientCmd.h"
#include "console/ui/console/MessageBoxes.h"
#include "print/gui/PdfWords.h"
#include "print/ui/VoucherPrint2.h"
#include "support/TempFolder.h"
#include "support/Testbed.h"
#include "support/gui/Desk.h"
#include "support/gui/DeskParts.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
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
        // QFile::copy does not create folders, so 3in1 has to exist before the sheets are copied.
        QDir(folder.Path()).mkdir("3in1");
        const QDir sheets(QK_SOURCE_DIR "/client/print/3in1");
        for (const QString& name : sheets.entryList({"*.xsl"}))
            ASSERT_TRUE(QFile::copy(sheets.filePath(name), folder.File("3in1/" + name)));
        windows = CreateApplicationWindows();
        Setting.PRINT_PDF_FILE = QStringToGbk(folder.File("a4.pdf"));
        session = &Desk()->Services().NewClientCmd("localhost", testbed.Port(), nullptr, nullptr);
        // Taking the message boxes over keeps a modal dialog from stopping the test; the text is
        // kept and the caller is answered with Ok.
        previous = SetMessageBoxHandler([this](QWidget*, QMessageBox::Icon, const QString&,
                                               const QString& text, QMessageBox::StandardButtons) {
            boxes.append(text);
            return QMessageBox::Ok;
        });
    }
    void TearDown() override {
        // The handler captures this fixture, so it is replaced before anything else is taken down.
        // The session is freed next, while the windows still stand.
        SetMessageBoxHandler(previous);
        Desk()->Services().FreeClientCmd();
        DestroyApplicationWindows(windows);
    }

    TTempClientFolder folder;
    TTestbed testbed;
    QList<QWidget*> windows;
    TQKClientCmd* session = nullptr;
    QStringList boxes;
    TMessageBoxHandler previous;
};

// The text of every page of a PDF (pdftotext), one entry a page.
QStringList PdfPages(const QString& pdfFile) {
    QProcess pdftotext;
    pdftotext.start("pdftotext", {"-enc", "UTF-8", pdfFile, "-"});
    if (!pdftotext.waitForFinished(30000)) return {};
    QStringList pages = QString::fromUtf8(pdftotext.readAllStandardOutput()).split('\f');
    // pdftotext ends each page with a form feed, so the split leaves an empty piece at the end:
    // "A\fB\f" gives "A", "B" and "", and the last one is dropped.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

// Takes whole words only, unlike FindPdfWord, which also accepts a piece that starts the text.
bool HasWord(const QList<TPdfWord>& words, const QString& text) {
    for (const TPdfWord& word : words)
        if (word.Text == text) return true;
    return false;
}

}  // namespace

TEST_F(Voucher2WindowTest, TheMenuOpensItAPreviewShowsTheItineraryAndPrintingMakesAnA4Pdf) {
    DeskPart<QAction>("menuPrint4")->setEnabled(true);
    DeskPart<QAction>("menuPrint4")->trigger();
    ASSERT_TRUE(frmVoucher2->isVisible());
    EXPECT_EQ(frmVoucher2->windowTitle(), QString::fromUtf8("A4行程单"));
    EXPECT_EQ(frmVoucher2->edVoucherType->currentText(), QString::fromUtf8("行程单普通"));
    EXPECT_EQ(frmVoucher2->edLanguage->currentText(), QString::fromUtf8("中文"));
    // The input box says what it takes, and its label's key brings the keyboard to it.
    ASSERT_NE(frmVoucher2->lbParam2, nullptr);
    EXPECT_TRUE(frmVoucher2->lbParam2->isVisible());
    EXPECT_EQ(frmVoucher2->lbParam2->buddy(), frmVoucher2->edParam2);
    EXPECT_TRUE(frmVoucher2->lbParam2->text().startsWith(QString::fromUtf8("票号/记录编号")));
    EXPECT_LT(frmVoucher2->lbParam2->geometry().right(), frmVoucher2->edParam2->geometry().left());

    frmVoucher2->edVoucherType->setCurrentText(QString::fromUtf8("行程单电子客票"));
    frmVoucher2->edLanguage->setCurrentText(QString::fromUtf8("英文"));
    frmVoucher2->edParam2->setText("7840000000001");
    // The spy has to exist before the click to record the signal. Its wait() counts only signals
    // that arrive after it is called, so the test relies on Shown coming after click() has
    // returned.
    QSignalSpy shown(frmVoucher2, &TfrmVoucher2::Shown);
    frmVoucher2->Button1->click();
    // A message box at this point means the fetch failed, so the test stops here with its text
    // instead of waiting 30 seconds for Shown.
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
    ASSERT_TRUE(shown.wait(30000));
    EXPECT_TRUE(shown.first().first().toBool());
    // The chosen type and language show in the style sheet that temp.xml names.
    EXPECT_TRUE(folder.Read("3in1/temp.xml").contains("href=\"ITINbspen.xsl\""));

    QSignalSpy printed(frmVoucher2, &TfrmVoucher2::Printed);
    frmVoucher2->Button2->click();
    ASSERT_TRUE(printed.wait(30000));
    EXPECT_TRUE(printed.first().first().toBool());
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
    const QList<TPdfWord> words = ReadPdfWords(LastPdfJob(folder.File("a4.pdf")));
    // The ticket typed as 7840000000001 is printed with a hyphen after its first three digits, so
    // it is looked for as 784-0000000001.
    for (const char* text : {"E-TICKET", "ZHANG/SAN", "CA1501", "CA1502", "784-0000000001", "CNY2400.00"})
        EXPECT_TRUE(HasWord(words, text)) << text;
    // A4 in portrait, 210 mm wide: nothing beyond the paper.
    for (const TPdfWord& word : words) EXPECT_LT(word.XMax, 210.0) << word.Text.toStdString();
}

TEST_F(Voucher2WindowTest, AServerErrorShowsItsReasonAndAFailedJobIsTold) {
    frmVoucher2->show();
    frmVoucher2->edParam2->setText("7840000000009");
    frmVoucher2->Button1->click();
    // The server's reason is expected as soon as click() returns, with no signal to wait for.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], QString::fromUtf8("票号不存在"));
    // An error reply must not leave a page behind, so temp.xml is not written.
    EXPECT_FALSE(QFile::exists(folder.File("3in1/temp.xml")));

    Setting.PRINT_PDF_FILE = QStringToGbk(folder.File("no/such/folder/a4.pdf"));
    QSignalSpy printed(frmVoucher2, &TfrmVoucher2::Printed);
    // Nothing has been previewed in this test, yet printing still ends with Printed, here carrying
    // false, and with a second box after the server's.
    frmVoucher2->Button2->click();
    ASSERT_TRUE(printed.wait(30000));
    EXPECT_FALSE(printed.first().first().toBool());
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[1].startsWith(QString::fromUtf8("打印失败：")));
}

// A long itinerary runs over several pages; its headings and column captions are printed once, where the
// itinerary has them.
TEST_F(Voucher2WindowTest, ALongItineraryPrintsItsHeadingsOnce) {
    QString segments;
    // Ninety lines are meant to be too many for one page. They carry the flights CA1001 to CA1090,
    // and 1 + i % 28 keeps the day between 01 and 28: i = 27 gives 28 and i = 28 starts again at
    // 01.
    for (int i = 1; i <= 90; ++i)
        segments += QString(
                        "<Segment><From>PEK</From><To>SHA</To><Flight>CA%1</Flight><Class>Y</Class>"
                        "<Date>2026-12-%2</Date><Depart>0800</Depart><Arrive>1010</Arrive>"
                        "<Status>OK</Status><Baggage>20K</Baggage></Segment>")
                        .arg(1000 + i)
                        .arg(1 + i % 28, 2, 10, QChar('0'));
    QJsonObject reply = ScriptedReply(
        "qkair/index.php?ctl=client&act=vouchercmd",
        QString::fromUtf8("<Response><Itinerary><PNR>AB12C</PNR><Passengers><Passenger><Name>张三</Name>"
                          "</Passenger></Passengers><Segments>") +
            segments + "</Segments><Fare><Total>CNY90000.00</Total></Fare></Itinerary></Response>");
    // The body holds Chinese text, so the reply names its encoding.
    reply["charset"] = "utf-8";
    testbed.AddReply(reply);

    frmVoucher2->show();
    frmVoucher2->edParam2->setText("7840000000001");
    QSignalSpy shown(frmVoucher2, &TfrmVoucher2::Shown);
    frmVoucher2->Button1->click();
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
    ASSERT_TRUE(shown.wait(30000));
    QSignalSpy printed(frmVoucher2, &TfrmVoucher2::Printed);
    frmVoucher2->Button2->click();
    ASSERT_TRUE(printed.wait(30000));
    ASSERT_TRUE(printed.first().first().toBool());

    const QStringList pages = PdfPages(LastPdfJob(folder.File("a4.pdf")));
    // With a single page, a heading counted once would prove nothing about repeating.
    ASSERT_GE(pages.size(), 2);
    // Joining with a form feed keeps the page borders, so the first one in the text marks the end
    // of page one.
    const QString all = pages.join('\f');
    // A heading repeated on every page would be counted at least twice here.
    for (const char* heading : {"旅客行程单", "订座记录编号", "旅客姓名", "免费行李", "燃油附加费"})
        EXPECT_EQ(all.count(QString::fromUtf8(heading)), 1) << heading;
    EXPECT_TRUE(all.contains("CA1001"));
    // The last flight has to come after the first page, though not on the last one, since the fare
    // may run over to a page of its own. If it is missing, indexOf gives -1 and the check fails.
    EXPECT_TRUE(pages.last().contains("CA1090") || all.indexOf("CA1090") > all.indexOf('\f'));
    EXPECT_TRUE(all.contains("CNY90000.00"));
}
