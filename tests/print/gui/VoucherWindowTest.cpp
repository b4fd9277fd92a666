#include "app/AppWindowsFixture.h"
#include "app/ClientServices.h"
#include "app/WebTabs.h"
#include "console/base/Gbk.h"
#include "console/settings/ClientVersion.h"
#include "console/settings/GlobalSetting.h"
#include "console/terminal/QKClientCmd.h"
#include "console/ui/console/MessageBoxes.h"
#include "print/gui/PdfWords.h"
#include "print/ui/VoucherPrint.h"
#include "support/TempFolder.h"
#include "support/Testbed.h"
#include "support/gui/Desk.h"
#include "support/gui/DeskParts.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <memory>

namespace {

struct TRecordedBox {
    QString Caption;
    QString Text;
};

// The program's windows with a session against the testbed (demo receipts), every message box answered
// Yes or OK and recorded, and receipts printed to a PDF file of the client folder.
class VoucherWindowTest : public AppWindowsFixture {
protected:
    void SetUp() override {
        AppWindowsFixture::SetUp();
        if (HasFatalFailure()) return;
        Setting.PRINT_PDF_FILE = QStringToGbk(folder.File("receipt.pdf"));
        session = &Desk()->Services().NewClientCmd("localhost", testbed.Port(), nullptr, nullptr);
        previous = SetMessageBoxHandler([this](QWidget*, QMessageBox::Icon, const QString& caption,
                                               const QString& text, QMessageBox::StandardButtons buttons) {
            boxes.append({caption, text});
            return buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
        });
    }
    void TearDown() override {
        SetMessageBoxHandler(previous);
        // The main window frees the session it knows when it goes.
        Desk()->Services().FreeClientCmd();
        AppWindowsFixture::TearDown();
    }

    // What a page of the agency asks for, as the bridge runs it.
    void PageAsks(const QString& address) {
        const QString origin = QString("http://localhost:%1").arg(testbed.Port());
        const TBridgeStep step = Desk()->WebTabs().Bridge.Navigate(address, origin);
        ASSERT_TRUE(step.Cancel);
        ASSERT_TRUE(step.Action);
        step.Action();
    }

    QList<QByteArray> Commands(const QByteArray& act) const {
        QList<QByteArray> commands;
        for (const TTestbedRequest& request : testbed.Requests())
            if (request.Target.endsWith("act=" + act)) commands.append(request.FormValue("cmd"));
        return commands;
    }

    // Answers the relay of one act with a text (GBK on the wire).
    void Answer(const QByteArray& act, const QString& body) {
        testbed.AddReply(ScriptedReply("qkair/index.php?ctl=client&act=" + act, body));
    }

    TQKClientCmd* session = nullptr;
    QList<TRecordedBox> boxes;
    TMessageBoxHandler previous;
};

}  // namespace

TEST_F(VoucherWindowTest, APagesPrintRequestFetchesTheReceiptAndPrintsItToPdf) {
    int reloads = 0;
    frmVoucher->ReloadActiveTab = [&reloads] { ++reloads; };
    PageAsks("QKCLIENT:PRINTVOUCHER:1002");
    ASSERT_TRUE(frmVoucher->isVisible());
    EXPECT_EQ(Commands("getvoucher").size(), 1);
    EXPECT_EQ(Commands("printquery"), QList<QByteArray>{"ID:1002"});
    ASSERT_EQ(frmVoucher->lbNames->count(), 1);
    EXPECT_EQ(frmVoucher->lbNames->item(0)->text(), QString::fromUtf8("王五"));
    EXPECT_EQ(frmVoucher->ed_name->text(), QString::fromUtf8("王五"));
    EXPECT_EQ(frmVoucher->ed_pnr->text(), "HX4KQ");
    EXPECT_EQ(frmVoucher->findChild<QLineEdit*>("ed_1_f")->text(), "5101");
    EXPECT_TRUE(frmVoucher->btnCreate->isEnabled());
    EXPECT_FALSE(frmVoucher->btnPrint->isEnabled());

    frmVoucher->btnCreate->click();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].Caption, QString::fromUtf8("行程单创建成功"));
    EXPECT_EQ(frmVoucher->ed_voucherno->text(), "1234567890");
    EXPECT_EQ(frmVoucher->ed_ver->text(), "7890");
    EXPECT_EQ(frmVoucher->ed_no->text(), "1234567891");
    EXPECT_FALSE(frmVoucher->btnPrint->isEnabled());
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(Commands("voucherok").size(), 1);

    // The receipt on paper: ticket number, check code and name at their places (0.1 mm origin at 0, 0).
    const QList<TPdfWord> words = ReadPdfWords(LastPdfJob(folder.File("receipt.pdf")));
    const struct {
        const char* Text;
        double X, Y;
    } expected[] = {
        {"8801234500001", 20.0, 77.0}, {"7890", 66.0, 77.0}, {"HX4KQ", 10.0, 27.0}, {"王五", 10.0, 20.0}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.Text);
        const TPdfWord* word = FindPdfWord(words, QString::fromUtf8(e.Text), e.X, e.Y);
        ASSERT_NE(word, nullptr);
        EXPECT_NEAR(word->XMin, e.X, 0.3);
        EXPECT_NEAR(word->YMin, e.Y, 0.3);
    }
}

TEST_F(VoucherWindowTest, AFailedPrintJobIsReportedAndNotReportedAsPrinted) {
    Setting.PRINT_PDF_FILE = QStringToGbk(folder.File("no/such/folder/receipt.pdf"));
    PageAsks("qkclient:printvoucher:1001");
    frmVoucher->lbNames->setCurrentRow(1);
    EXPECT_EQ(frmVoucher->ed_voucherno->text(), "1234560001");
    ASSERT_TRUE(frmVoucher->btnPrint->isEnabled());
    frmVoucher->btnPrint->click();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].Text.startsWith(QString::fromUtf8("打印失败："))) << boxes[0].Text.toStdString();
    EXPECT_TRUE(frmVoucher->btnPrint->isEnabled());
    EXPECT_TRUE(Commands("voucherok").isEmpty());
}

TEST_F(VoucherWindowTest, ThePrintMenuShowsTheWindowAndEnterLooksUp) {
    // Signed in, the item is enabled.
    DeskPart<QAction>("menuPrint1")->setEnabled(true);
    DeskPart<QAction>("menuPrint1")->trigger();
    ASSERT_TRUE(frmVoucher->isVisible());
    // The showing's rights and offices come once the window is shown.
    QCoreApplication::processEvents();
    EXPECT_EQ(frmVoucher->cmbOffice->count(), 3);
    EXPECT_EQ(frmVoucher->ed_iata->text(), "08012345");
    frmVoucher->ed_tkt->setText("7811234567891");
    emit frmVoucher->ed_tkt->returnPressed();
    EXPECT_EQ(Commands("printquery"), QList<QByteArray>{"TKT:7811234567891"});
    EXPECT_EQ(frmVoucher->lbNames->count(), 2);
    EXPECT_EQ(frmVoucher->cmbOffice->currentText(), "SHA456");
    EXPECT_TRUE(frmVoucher->findChild<QWidget*>("sbPrint")->isEnabled());
    // Choosing another office fills its unit and code.
    frmVoucher->cmbOffice->setCurrentIndex(2);
    emit frmVoucher->cmbOffice->activated(2);
    EXPECT_EQ(frmVoucher->ed_iata->text(), "08034567");
}

TEST_F(VoucherWindowTest, TheServersValuesArePrintedAndReportedWholeOnBothPaths) {
    // Longer than what the agent may type: name and card 20, flight number 10.
    const QByteArray name1 = "ZHANGSANFENG/XIAOMINGLIU", name2 = "OUYANG/MINGYUEXIAOQIANGW";
    const QByteArray card1 = "110101199001011234567X89", card2 = "E12345678901234567890123";
    const QByteArray flight = "CA1234567890AB";
    ASSERT_EQ(name1.size(), 24);
    Answer("printquery",
           QString("<Names>%1*%2*</Names><Cards>%3*%4*</Cards>"
                   "<Tkts>7810000000001*7810000000002*</Tkts><VoucherNos>*1234560009*</VoucherNos>"
                   "<pnr>LONG1</pnr><No>1234567000</No><id>77</id><1_c>BEIJING</1_c><1_f>%5</1_f>")
               .arg(name1, name2, card1, card2, flight));
    Answer("vouchercreate", QString::fromUtf8("行程单创建成功 OK:1234567001"));
    PageAsks("QKCLIENT:PRINTVOUCHER:77");
    ASSERT_EQ(frmVoucher->lbNames->count(), 2);
    // Shown whole as well.
    EXPECT_EQ(frmVoucher->ed_name->text(), name1);
    EXPECT_EQ(frmVoucher->ed_card->text(), card1);
    EXPECT_EQ(frmVoucher->findChild<QLineEdit*>("ed_1_f")->text(), flight);

    const auto expectOnPaper = [this](const QList<QByteArray>& texts) {
        // Narrow letters stand apart in the text layer: the words are read as one run.
        QString all;
        for (const TPdfWord& word : ReadPdfWords(LastPdfJob(folder.File("receipt.pdf")))) all += word.Text;
        for (const QByteArray& text : texts)
            EXPECT_TRUE(all.contains(QString::fromLatin1(text)))
                << text.toStdString() << " not in " << all.toStdString();
    };

    // 创建: the create command, the receipt and the report carry the whole values.
    frmVoucher->btnCreate->click();
    EXPECT_EQ(Commands("vouchercreate"),
              QList<QByteArray>{"VOUCHERCREATE:7810000000001/1234567000/LONG1/77/" + name1});
    expectOnPaper({name1, card1, flight});
    EXPECT_EQ(Commands("voucherok"), QList<QByteArray>{"ID:77 PNR:LONG1 PASS:1234567000 NAME:" + name1 +
                                                       " TN:7810000000001 TYPE:PRINTED"});

    // 连续打印: the same for every selected passenger; the flight rows are not cut on the way either.
    frmVoucher->lbNames->item(0)->setSelected(true);
    frmVoucher->lbNames->item(1)->setSelected(true);
    frmVoucher->sbPrint->click();
    const QList<QByteArray> created = Commands("vouchercreate");
    ASSERT_EQ(created.size(), 2);
    EXPECT_TRUE(created[1].endsWith("/" + name1)) << created[1].toStdString();
    const QList<QByteArray> printed = Commands("voucherok");
    ASSERT_EQ(printed.size(), 3);
    EXPECT_TRUE(printed[1].contains(" NAME:" + name1 + " ")) << printed[1].toStdString();
    EXPECT_TRUE(printed[2].contains(" NAME:" + name2 + " ")) << printed[2].toStdString();
    expectOnPaper({name2, card2, flight});
}

TEST_F(VoucherWindowTest, EveryPrintedReceiptIsKeptInAFileOfItsOwn) {
    PageAsks("qkclient:printvoucher:1001");
    ASSERT_EQ(frmVoucher->lbNames->count(), 2);
    frmVoucher->lbNames->item(0)->setSelected(true);
    frmVoucher->lbNames->item(1)->setSelected(true);
    frmVoucher->sbPrint->click();
    ASSERT_EQ(Commands("voucherok").size(), 2);

    // One file per receipt, in the order printed, each the agent's alone; no file under the setting's own
    // name and no unfinished one.
    const QStringList jobs = PdfJobFiles(folder.File("receipt.pdf"));
    ASSERT_EQ(jobs.size(), 2);
    const char* const tickets[] = {"7811234567890", "7811234567891"};
    for (int job = 0; job < 2; ++job) {
        QString text;
        for (const TPdfWord& word : ReadPdfWords(jobs[job])) text += word.Text;
        EXPECT_TRUE(text.contains(tickets[job])) << text.toStdString();
        EXPECT_EQ(QFile::permissions(jobs[job]),
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    }
    QSet<QString> names;
    for (const QString& job : jobs) names.insert(QFileInfo(job).fileName());
    const QStringList files = QDir(folder.Path()).entryList({"*.pdf*", ".*"}, QDir::Files | QDir::Hidden);
    EXPECT_EQ(QSet<QString>(files.begin(), files.end()), names);
}

TEST_F(VoucherWindowTest, TheMainWindowsStatusBarTellsWhichFileTheReceiptWentTo) {
    PageAsks("QKCLIENT:PRINTVOUCHER:1002");
    frmVoucher->btnCreate->click();
    ASSERT_EQ(Commands("voucherok").size(), 1);
    const QString job = LastPdfJob(folder.File("receipt.pdf"));
    ASSERT_FALSE(job.isEmpty());
    const QString notice = Desk()->statusBar()->currentMessage();
    EXPECT_TRUE(notice.contains(job)) << notice.toStdString();
    EXPECT_TRUE(notice.startsWith(QString::fromUtf8("已打印到文件"))) << notice.toStdString();
}

namespace {

// The widths of the first flight row's columns as the window lays them out.
QList<int> FlightColumnWidths(const QWidget* window) {
    QList<int> widths;
    for (const char* column : {"c", "d", "a", "f", "s", "dt", "t", "l", "sd", "ed", "b"})
        widths << window->findChild<QLineEdit*>(QString("ed_1_") + column)->width();
    return widths;
}

// The window's first showing with the full-print reminder, from the print menu (false) or from a page's
// print request (true).
class VoucherFirstShowingTest : public VoucherWindowTest, public ::testing::WithParamInterface<bool> {};

}  // namespace

// On a real display a modal box opened before the window was on screen left the window at the platform's
// first size, its flight columns squeezed. The offscreen platform sizes a window at once: there the test
// shows that the reminder comes up over the shown window.
TEST_P(VoucherFirstShowingTest, TheReminderComesUpOverTheShownWindowAndLeavesItsColumnsAsTheyWere) {
    const bool fromWeb = GetParam();
    TfrmVoucher plain;
    plain.CurrentSession = [this]() -> TClientSession* { return session; };
    plain.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plain));
    QCoreApplication::processEvents();
    const QList<int> expected = FlightColumnWidths(&plain);
    plain.close();

    Setting.PRINT_VOUCHER_PRINTLINE = true;
    boxes.clear();
    bool windowOnScreen = false;
    // The agent reads the reminder and closes it: a real modal box with its own event loop.
    SetMessageBoxHandler([&](QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                             const QString& text, QMessageBox::StandardButtons buttons) {
        boxes.append({caption, text});
        windowOnScreen = frmVoucher->windowHandle() && frmVoucher->windowHandle()->isVisible();
        QMessageBox box(icon, caption, text, buttons, parent);
        QTimer::singleShot(0, &box, &QMessageBox::accept);
        box.exec();
        return QMessageBox::Ok;
    });
    if (fromWeb) {
        PageAsks("QKCLIENT:PRINTVOUCHER:1002");
    } else {
        DeskPart<QAction>("menuPrint1")->setEnabled(true);
        DeskPart<QAction>("menuPrint1")->trigger();
    }
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frmVoucher));
    QCoreApplication::processEvents();

    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].Caption, QString::fromUtf8("提醒"));
    EXPECT_TRUE(windowOnScreen);
    EXPECT_EQ(FlightColumnWidths(frmVoucher), expected);
    EXPECT_TRUE(frmVoucher->cbPrintLine->isChecked());
    EXPECT_EQ(frmVoucher->cmbOffice->count(), 3);
    if (fromWeb) EXPECT_EQ(frmVoucher->ed_name->text(), QString::fromUtf8("王五"));
}

INSTANTIATE_TEST_SUITE_P(FromMenuAndPage, VoucherFirstShowingTest, ::testing::Bool());
