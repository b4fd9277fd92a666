/*
 * Drives the car-rental slip form through showing, look-up, printing and reporting, and checks the
 * slip's fields, the commands the testbed received and the drawing steps recorded by the canvas. A
 * look-up fills the slip, and printing draws that slip and then reports the order id it holds. The
 * tests share the form, the desk's messages and refresh count, and the testbed's request log,
 * which a fresh set-up precedes each time.
 */
#include "print/CarDeliveryForm.h"
#include "print/integration/PrintFixture.h"

namespace {

using TStep = TRecordingCanvas::TStep;

// The car-rental slip form on the test desk against the testbed's demo car orders 20001 to 20004.
class CarDeliveryFormTest : public PrintFixture {
protected:
    void SetUp() override {
        PrintFixture::SetUp();
        // Set before the form is built, so the value is there whether the form reads it on
        // construction or on showing.
        Setting.PRINT_CARDELIVER_PRINTSTATICTEXT = true;
        car = std::make_unique<TCarDeliveryForm>(desk);
    }

    // Look-up and print report use the same act and the same "ID:" text, so both land in this list
    // and only count and order tell them apart.
    QList<QByteArray> CarCommands() const { return Commands("getcardelivery"); }

    std::unique_ptr<TCarDeliveryForm> car;
};

}  // namespace

TEST_F(CarDeliveryFormTest, ShowingFetchesTheHeaderAndClearsTheSlip) {
    // A stale value, so that the empty field below proves the clearing.
    car->Slip.SetText("ed_drivername", "OLD");
    car->FormShow("2026-03-14 09:30");
    EXPECT_EQ(Commands("getdeliverycompany"), QList<QByteArray>{""});
    EXPECT_EQ(car->Slip.Text("l_c_name"), G("演示票务中心"));
    EXPECT_EQ(car->Slip.Text("l_c_web"), "www.tarnwick-demo.cn");
    EXPECT_EQ(car->Slip.Text("lbTime"), "2026-03-14 09:30");
    EXPECT_TRUE(car->Slip.Text("ed_drivername").isEmpty());
    EXPECT_FALSE(car->PrintLine);
    EXPECT_TRUE(car->PrintStaticText);
}

TEST_F(CarDeliveryFormTest, LookUpsFillTheSlipByDrivingType) {
    car->GetData("ID", "20001", false);
    EXPECT_EQ(CarCommands(), QList<QByteArray>{"ID:20001"});
    const TCarSlip& slip = car->Slip;
    EXPECT_EQ(slip.Text("ed_orderid"), "20001");
    EXPECT_EQ(slip.Text("ed_drivername"), G("张三"));
    EXPECT_EQ(slip.Text("ed_returnaddress"), G("首都机场T3航站楼"));
    EXPECT_EQ(slip.Text("ed_overtimefee"), "30");
    EXPECT_EQ(slip.Text("ed_pricecn"), G("人民币叁佰陆拾元整"));
    EXPECT_EQ(slip.Text("ed_prepricecn"), G("人民币壹佰元整"));
    EXPECT_EQ(slip.Text("l_c_name2"), G("演示租车公司"));
    EXPECT_EQ(slip.Text("l_c_tel2"), "010-87654321");
    EXPECT_TRUE(slip.Shown("PanelNoticeS"));

    car->GetData("ID", "20002", false);
    EXPECT_TRUE(slip.Shown("PanelGetInfoG"));
    EXPECT_EQ(slip.Text("ed_flightmeetfromplace"), G("首都机场T3"));
    EXPECT_EQ(slip.Text("ed_flightmeettoplace"), G("北京饭店"));
    EXPECT_EQ(slip.Text("ed_pricecn"), G("人民币贰佰元零伍角整"));

    car->GetData("ID", "20003", false);
    EXPECT_EQ(slip.Text("ed_flightmeetfromplace"), G("国贸大厦"));
    EXPECT_EQ(slip.Text("ed_flightmeettoplace"), G("首都机场T2"));

    // An unknown order gives one message and empties the fields, but the panel chosen by the
    // earlier look-ups stays shown.
    car->GetData("ID", "9999", false);
    EXPECT_EQ(desk.Messages.size(), 1);
    EXPECT_TRUE(slip.Text("ed_orderid").isEmpty());
    EXPECT_TRUE(slip.Shown("PanelGetInfoG"));
}

TEST_F(CarDeliveryFormTest, PrintingWalksTheShownPanelsAndReportsIt) {
    car->FormShow("now");
    car->GetData("ID", "20002", true);
    ASSERT_TRUE(car->Print());
    ASSERT_EQ(desk.Canvases.size(), 1);
    const TRecordingCanvas& canvas = *desk.Canvases[0];
    EXPECT_TRUE(canvas.Ended);
    QList<QByteArray> texts;
    for (const auto& op : canvas.Ops)
        if (op.Step == TStep::TextOut) texts << op.Text;
    // The order's value and the caption of its own driving type are drawn; captions belonging to
    // the other type must not reach the paper.
    EXPECT_TRUE(texts.contains(G("首都机场T3")));
    EXPECT_TRUE(texts.contains(G("起始时间")));
    EXPECT_FALSE(texts.contains(G("取车时间")));
    EXPECT_FALSE(texts.contains(G("3.取车时交纳租车押金")));
    // The first entry is the look-up, the second the report sent by Print.
    EXPECT_EQ(CarCommands(), (QList<QByteArray>{"ID:20002", "ID:20002"}));
    EXPECT_EQ(desk.Refreshes, 1);
}

TEST_F(CarDeliveryFormTest, TheReportIsOkOnlyForAKnownOrder) {
    car->GetData("ID", "20001", false);
    EXPECT_TRUE(car->DeliveryOK());
    // The report takes its id from the slip, so changing the field after a good look-up is enough
    // to get it refused. Print still returns true, because the paper came out.
    car->Slip.SetText("ed_orderid", "9999");
    EXPECT_FALSE(car->DeliveryOK());
    EXPECT_TRUE(car->Print());
    EXPECT_TRUE(desk.Messages.isEmpty());
    EXPECT_EQ(desk.Refreshes, 0);
}

TEST_F(CarDeliveryFormTest, AFailedPrintJobSendsNoReport) {
    car->GetData("ID", "20001", false);
    for (TStep step : {TStep::BeginDoc, TStep::TextOut, TStep::EndDoc}) {
        SCOPED_TRACE(static_cast<int>(step));
        desk.Messages.clear();
        desk.PrepareCanvas = [step](TRecordingCanvas& canvas) {
            // Text fails at 3 rather than 1, so the job breaks with part of the slip already
            // drawn.
            canvas.FailAt(step, step == TStep::TextOut ? 3 : 1);
        };
        EXPECT_FALSE(car->Print());
        ASSERT_EQ(desk.Messages.size(), 1);
        EXPECT_TRUE(desk.Messages[0].second.startsWith(G("打印失败：")));
    }
    // After three failed jobs the look-up is still the only command.
    EXPECT_EQ(CarCommands(), QList<QByteArray>{"ID:20001"});
}
