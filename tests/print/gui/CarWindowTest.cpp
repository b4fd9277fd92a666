/*
 * Drives the car order slip window against the testbed: fetching an order, changing a value,
 * printing it, and asking for one that brings no data. An order is requested by a page's address
 * or by Enter in an edit, and the fields are then read back by control name. After a print, the
 * job's PDF is read to see where each value landed. The commands the testbed received tell a
 * lookup from the report that follows a good print.
 */
#include "app/WebTabs.h"
#include "console/base/Gbk.h"
#include "console/settings/GlobalSetting.h"
#include "print/gui/PdfWords.h"
#include "print/gui/SlipWindowFixture.h"
#include "print/ui/CarPrint.h"
#include "support/gui/Desk.h"
#include "support/gui/DeskParts.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

class CarWindowTest : public TSlipWindowFixture {
protected:
    CarWindowTest() : TSlipWindowFixture("car.pdf") {}

    QLineEdit* Edit(const char* name) const {
        return qobject_cast<QLineEdit*>(frmCarDelivery->Control(name));
    }

    // The call is qualified because this member hides the base's one of the same name.
    QList<QByteArray> Commands() const { return TSlipWindowFixture::Commands("getcardelivery"); }

    // Where a control of the slip sits on PanelMain, in form pixels.
    QPointF Place(const char* name) const {
        const TCarSlip& slip = frmCarDelivery->Form().Slip;
        // Looks two levels deep: a child's own place or, for a control inside a child, the sum of
        // both, since an inner place counts from its parent's corner.
        for (const TFormControl& child : slip.PanelMain.Children) {
            if (child.Name == name) return QPointF(child.Left, child.Top);
            for (const TFormControl& inner : child.Children)
                if (inner.Name == name) return QPointF(child.Left + inner.Left, child.Top + inner.Top);
        }
        // A fatal assertion cannot stand in a function that returns a value, so the failure is
        // recorded and the test goes on with (0, 0).
        ADD_FAILURE() << "no control " << name;
        return {};
    }
};

}  // namespace

TEST_F(CarWindowTest, APagesRequestFetchesTheSlipAndPrintingPutsItsValuesWhereThePanelHasThem) {
    int reloads = 0;
    frmCarDelivery->ReloadActiveTab = [&reloads] { ++reloads; };
    const TBridgeStep step = Desk()->WebTabs().Bridge.Navigate(
        "QKCLIENT:CARPRINTDELIVERY:20002", QString("http://localhost:%1").arg(testbed.Port()));
    ASSERT_TRUE(step.Action);
    step.Action();
    ASSERT_TRUE(frmCarDelivery->isVisible());
    EXPECT_EQ(frmCarDelivery->windowTitle(), QString::fromUtf8("租车定单打印"));
    EXPECT_EQ(Commands(), QList<QByteArray>{"ID:20002"});
    EXPECT_EQ(Edit("ed_flightmeetfromplace")->text(), QString::fromUtf8("首都机场T3"));
    EXPECT_TRUE(frmCarDelivery->Control("PanelGetInfoG")->isVisible());
    EXPECT_FALSE(frmCarDelivery->Control("PanelGetInfoSD")->isVisible());
    EXPECT_TRUE(frmCarDelivery->Control("PanelNoticeDG")->isVisible());

    // The agent corrects the rent: its capitals follow.
    Edit("ed_price")->setText("360");
    // setText does not emit textEdited, the signal for typing, so the test emits it.
    emit Edit("ed_price")->textEdited("360");
    EXPECT_EQ(Edit("ed_pricecn")->text(), QString::fromUtf8("人民币叁佰陆拾元整"));

    frmCarDelivery->cbPrintStaticText->setChecked(true);
    frmCarDelivery->btPrint->click();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
    EXPECT_FALSE(frmCarDelivery->isVisible());
    // The second command is the report after a good job; the failed job in the next test leaves
    // just one.
    EXPECT_EQ(Commands(), (QList<QByteArray>{"ID:20002", "ID:20002"}));
    EXPECT_EQ(reloads, 1);

    // One form pixel is 0.25 mm.
    const QList<TPdfWord> words = ReadPdfWords(LastPdfJob(folder.File("car.pdf")));
    // The rent has a fixed point, (46, 163), which is 11.5 mm across and 40.75 mm down; the other
    // places are read from the form.
    const struct {
        const char* Text;
        QPointF At;
    } expected[] = {
        {"20002", Place("ed_orderid")},
        {"首都机场T3", Place("ed_flightmeetfromplace")},
        {"北京饭店", Place("ed_flightmeettoplace")},
        {"360", QPointF(46, 163)},
        {"人民币叁佰陆拾元整", Place("ed_pricecn")},
        {"别克GL8", Place("ed_cartype")},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.Text);
        const double x = e.At.x() * 0.25, y = e.At.y() * 0.25;
        // A word equal to the text is returned wherever it sits, so its position still has to be
        // checked; 0.3 mm is little more than one form pixel.
        const TPdfWord* word = FindPdfWord(words, QString::fromUtf8(e.Text), x, y);
        ASSERT_NE(word, nullptr);
        EXPECT_NEAR(word->XMin, x, 0.3);
        EXPECT_NEAR(word->YMin, y, 0.3);
    }
    // The hidden alternatives are not printed.
    EXPECT_EQ(FindPdfWord(words, QString::fromUtf8("取车时间"), 0, 0), nullptr);
}

TEST_F(CarWindowTest, EnterInTheDepositReloadsTheOrderAndAFailedJobSendsNoReport) {
    Setting.PRINT_PDF_FILE = QStringToGbk(folder.File("no/such/folder/car.pdf"));
    DeskPart<QAction>("menuPrint3")->setEnabled(true);
    DeskPart<QAction>("menuPrint3")->trigger();
    ASSERT_TRUE(frmCarDelivery->isVisible());
    // The number goes into the order's edit while Enter comes from the deposit's: the command
    // below shows that the order's edit is the one read.
    Edit("ed_orderid")->setText("20001");
    emit Edit("ed_deposit")->returnPressed();
    EXPECT_EQ(Commands(), QList<QByteArray>{"ID:20001"});
    EXPECT_EQ(Edit("ed_deposit")->text(), "3000");
    EXPECT_TRUE(frmCarDelivery->Control("PanelNoticeS")->isVisible());
    frmCarDelivery->btPrint->click();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QString::fromUtf8("打印失败：")));
    EXPECT_TRUE(frmCarDelivery->isVisible());
    EXPECT_EQ(Commands(), QList<QByteArray>{"ID:20001"});
}

// A car order the server answers with nothing: the agent is told so, not left with an empty slip.
TEST_F(CarWindowTest, AnOrderTheServerAnswersWithNothingIsToldToTheAgent) {
    // Has to be in place before Action runs, since that is when the window asks for the order.
    testbed.AddReply(ScriptedReply("qkair/index.php?ctl=car&act=getcardelivery", ""));
    const TBridgeStep step = Desk()->WebTabs().Bridge.Navigate(
        "QKCLIENT:CARPRINTDELIVERY:29999", QString("http://localhost:%1").arg(testbed.Port()));
    ASSERT_TRUE(step.Action);
    step.Action();
    ASSERT_TRUE(frmCarDelivery->isVisible());
    EXPECT_EQ(Commands(), QList<QByteArray>{"ID:29999"});
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], QString::fromUtf8("没有查到订单 ID:29999"));
    EXPECT_TRUE(Edit("ed_orderid")->text().isEmpty());
}
