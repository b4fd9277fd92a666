/*
 * Checks the delivery slip window from lookup to paper: an order is fetched by a page's address or
 * by Enter in an edit, its sums follow a changed count, and the printed PDF is searched for the
 * values at their places. The testbed's record of commands shows what was asked and whether a
 * print was reported. One test builds windows of its own to see how the height follows the number
 * of flight lines, which it takes from the global Setting.
 */
#include "app/WebTabs.h"
#include "console/base/Gbk.h"
#include "console/settings/GlobalSetting.h"
#include "print/gui/PdfWords.h"
#include "print/gui/SlipWindowFixture.h"
#include "print/ui/DeliveryPrint.h"
#include "support/gui/Desk.h"
#include "support/gui/DeskParts.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

namespace {

class DeliveryWindowTest : public TSlipWindowFixture {
protected:
    DeliveryWindowTest() : TSlipWindowFixture("slip.pdf") {}

    QLineEdit* Edit(const char* name) const { return qobject_cast<QLineEdit*>(frmDelivery->Control(name)); }
};

}  // namespace

TEST_F(DeliveryWindowTest, APagesRequestFetchesTheSlipAndPrintingPutsItsValuesWhereThePanelHasThem) {
    int reloads = 0;
    frmDelivery->ReloadActiveTab = [&reloads] { ++reloads; };
    const TBridgeStep step = Desk()->WebTabs().Bridge.Navigate(
        "QKCLIENT:PRINTDELIVERY:1001", QString("http://localhost:%1").arg(testbed.Port()));
    ASSERT_TRUE(step.Action);
    step.Action();
    ASSERT_TRUE(frmDelivery->isVisible());
    EXPECT_EQ(Commands("getdelivery"), QList<QByteArray>{"ID:1001"});
    EXPECT_EQ(Edit("ed_PNR")->text(), "NCEFZ");
    EXPECT_EQ(Edit("ed_total")->text(), "2450");
    EXPECT_EQ(Edit("ed_big")->text(), QString::fromUtf8("人民币贰仟肆佰伍拾元整"));

    // The agent changes the count: the line, the total and the capitals follow.
    Edit("ed_num1")->setText("1");
    // With the count at 1 the line comes to 1220, and the total falls by that same amount: 2450 -
    // 1220 = 1230.
    emit Edit("ed_num1")->textEdited("1");
    EXPECT_EQ(Edit("ed_total1")->text(), "1220");
    EXPECT_EQ(Edit("ed_total")->text(), "1230");
    EXPECT_EQ(Edit("ed_big")->text(), QString::fromUtf8("人民币壹仟贰佰叁拾元整"));

    frmDelivery->cbPrintStaticText->setChecked(true);
    frmDelivery->btPrint->click();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
    EXPECT_FALSE(frmDelivery->isVisible());
    // The report after printing carries the order's number and its record locator, while the
    // lookup above sent the number alone.
    EXPECT_EQ(Commands("getdelivery").last(), "ID:1001 PNR:NCEFZ");
    EXPECT_EQ(reloads, 1);

    // One form pixel is 0.25 mm; PanelSub starts at 219 with two lines.
    const QList<TPdfWord> words = ReadPdfWords(LastPdfJob(folder.File("slip.pdf")));
    // The points are fixed numbers that hold for two flight lines, so another line count needs
    // other values. The total, for example, is expected at 360 * 0.25 = 90 mm across and (219 + 4)
    // * 0.25 = 55.75 mm down.
    const struct {
        const char* Text;
        double X, Y;
    } expected[] = {
        {"NCEFZ", 240 * 0.25, 48 * 0.25},
        {"CA1501", 227 * 0.25, 178 * 0.25},
        {"1220", 664 * 0.25, 178 * 0.25},
        {"1230", 360 * 0.25, (219 + 4) * 0.25},
        {"人民币壹仟贰佰叁拾元整", 460 * 0.25, (219 + 4) * 0.25},
        {"合计", 664 * 0.25, 160 * 0.25},
        {"订单号", 8 * 0.25, 52 * 0.25},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.Text);
        const TPdfWord* word = FindPdfWord(words, QString::fromUtf8(e.Text), e.X, e.Y);
        ASSERT_NE(word, nullptr);
        EXPECT_NEAR(word->XMin, e.X, 0.3);
        EXPECT_NEAR(word->YMin, e.Y, 0.3);
    }
}

TEST_F(DeliveryWindowTest, AFailedPrintJobKeepsTheWindowAndSendsNoReport) {
    // The test does not make these folders, so the job has nowhere to write its file.
    Setting.PRINT_PDF_FILE = QStringToGbk(folder.File("no/such/folder/slip.pdf"));
    // Triggering a disabled action does nothing, so it is enabled first.
    DeskPart<QAction>("menuPrint2")->setEnabled(true);
    DeskPart<QAction>("menuPrint2")->trigger();
    ASSERT_TRUE(frmDelivery->isVisible());
    // Commands compares the end of the request's target, so this action and getdelivery are
    // counted apart. Opening by the menu asks for the company once and for no order, as the last
    // check shows.
    EXPECT_EQ(Commands("getdeliverycompany").size(), 1);
    Edit("ed_id")->setText("1002");
    emit Edit("ed_id")->returnPressed();
    EXPECT_EQ(Edit("ed_total2")->text(), "930.5");
    frmDelivery->btPrint->click();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QString::fromUtf8("打印失败：")));
    EXPECT_TRUE(frmDelivery->isVisible());
    EXPECT_EQ(Commands("getdelivery"), QList<QByteArray>{"ID:1002"});
}

// Enter in the record locator's edit or the order's edit looks the order up by that edit's text.
TEST_F(DeliveryWindowTest, EnterInTheRecordLocatorOrOrderEditLooksTheOrderUpByIt) {
    DeskPart<QAction>("menuPrint2")->setEnabled(true);
    DeskPart<QAction>("menuPrint2")->trigger();
    ASSERT_TRUE(frmDelivery->isVisible());
    Edit("ed_PNR")->setText("NCEFZ");
    emit Edit("ed_PNR")->returnPressed();
    EXPECT_EQ(Edit("ed_total")->text(), "2450");
    // This lookup sends the number alone, although a locator was typed and looked up just before.
    Edit("ed_id")->setText("1002");
    emit Edit("ed_id")->returnPressed();
    EXPECT_EQ(Edit("ed_total2")->text(), "930.5");
    EXPECT_EQ(Commands("getdelivery"), (QList<QByteArray>{"PNR:NCEFZ", "ID:1002"}));
}

// Many flight lines make a slip taller than the screen: the window keeps to the screen's height, the slip
// scrolls inside it down to the last line, and the buttons stay in sight.
TEST_F(DeliveryWindowTest, ManyFlightLinesScrollWithinTheScreensHeight) {
    const int screenHeight = QGuiApplication::primaryScreen()->availableGeometry().height();
    // Setting is shared with the other tests, so the value is kept to be put back after the loop.
    const int configured = Setting.PRINT_DELIVER_FLIGHTNUM;
    for (int lines : {2, 80}) {
        SCOPED_TRACE(lines);
        // The count has to be set before the window is built, which is why each round makes a new
        // window instead of using frmDelivery.
        Setting.PRINT_DELIVER_FLIGHTNUM = lines;
        TfrmDelivery window;
        window.show();
        // Each line takes 22 pixels on top of a fixed 275: 2 lines give 319 and 80 give 2035.
        const int slipHeight = 22 * lines + 275;
        auto* view = window.findChild<QScrollArea*>("SlipView");
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(window.Panel1->height(), slipHeight);
        // A window that would fit with 40 pixels to spare must have its full height and nothing to
        // scroll. On a screen of 1080 pixels, 2 lines need 382 and stop here, while 80 need 2098
        // and go on to the scrolling checks. A screen taller than 2138 takes this branch for both
        // counts.
        if (22 * lines + 338 < screenHeight - 40) {
            EXPECT_EQ(window.height(), 22 * lines + 338);
            EXPECT_EQ(view->verticalScrollBar()->maximum(), 0);
            continue;
        }
        EXPECT_LE(window.height(), screenHeight);
        EXPECT_LE(window.btPrint->geometry().bottom(), window.height());
        // The bar's range is the part of the slip that does not fit: 2035 pixels in a view of 900
        // would leave 1135.
        EXPECT_EQ(view->verticalScrollBar()->maximum(), slipHeight - view->viewport()->height());
        QWidget* last = window.Control("ed_total" + QByteArray::number(lines));
        ASSERT_NE(last, nullptr);
        view->ensureWidgetVisible(last);
        // The lower edge of the last line's total, in the view's own coordinates, has to lie
        // between 0 and the view's height once it is scrolled to.
        const QPoint inView = last->mapTo(view->viewport(), QPoint(0, last->height()));
        EXPECT_LE(inView.y(), view->viewport()->height());
        EXPECT_GE(inView.y(), 0);
    }
    Setting.PRINT_DELIVER_FLIGHTNUM = configured;
}

// A page asking for an order the server does not have: the agent is told so, not left with an empty slip.
TEST_F(DeliveryWindowTest, AnOrderTheServerDoesNotHaveIsToldToTheAgent) {
    const TBridgeStep step = Desk()->WebTabs().Bridge.Navigate(
        "QKCLIENT:PRINTDELIVERY:9999", QString("http://localhost:%1").arg(testbed.Port()));
    ASSERT_TRUE(step.Action);
    step.Action();
    ASSERT_TRUE(frmDelivery->isVisible());
    EXPECT_EQ(Commands("getdelivery"), QList<QByteArray>{"ID:9999"});
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QString::fromUtf8("没有查到订单 ID:9999"))) << boxes[0].toStdString();
    EXPECT_TRUE(Edit("ed_PNR")->text().isEmpty());
}
