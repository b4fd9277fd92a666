/*
 * Drives the delivery slip form from showing through look-up and printing to the report, checking
 * slip fields, totals, drawn text and the commands sent. A look-up by order id or PNR fills the
 * slip and its totals; Print draws the slip and then reports its id and PNR. Both kinds of request
 * arrive under one act, so the fixture sorts them by their text.
 */
#include "print/DeliveryForm.h"
#include "print/integration/PrintFixture.h"

namespace {

using TStep = TRecordingCanvas::TStep;

// The delivery slip form on the test desk, with two flight lines, against the testbed's demo orders.
class DeliveryFormTest : public PrintFixture {
protected:
    void SetUp() override {
        PrintFixture::SetUp();
        Setting.PRINT_DELIVER_PRINTSTATICTEXT = true;
        delivery = std::make_unique<TDeliveryForm>(desk, 2);
    }

    // The leading space in " PNR:" matters: a look-up by PNR starts with "PNR:" and counts here,
    // while a report such as "ID:1001 PNR:NCEFZ" has the space and does not.
    QList<QByteArray> Lookups() const {
        QList<QByteArray> commands;
        for (const QByteArray& command : Commands("getdelivery"))
            if (!command.contains(" PNR:")) commands << command;
        return commands;
    }
    QList<QByteArray> Reports() const {
        QList<QByteArray> commands;
        for (const QByteArray& command : Commands("getdelivery"))
            if (command.contains(" PNR:")) commands << command;
        return commands;
    }

    // Built anew for each test after the base set-up, and destroyed before the base fixture's
    // members.
    std::unique_ptr<TDeliveryForm> delivery;
};

}  // namespace

TEST_F(DeliveryFormTest, ShowingFetchesTheHeaderAndClearsTheSlip) {
    delivery->Slip.SetText("ed_u_corp", "OLD");
    delivery->FormShow("2026-03-14 09:30");
    EXPECT_EQ(Commands("getdeliverycompany"), QList<QByteArray>{""});
    EXPECT_EQ(delivery->Slip.Text("l_c_name"), G("演示票务中心"));
    EXPECT_EQ(delivery->Slip.Text("l_c_web"), "www.tarnwick-demo.cn");
    EXPECT_EQ(delivery->Slip.Text("lbTime"), "2026-03-14 09:30");
    EXPECT_TRUE(delivery->Slip.Text("ed_u_corp").isEmpty());
    EXPECT_FALSE(delivery->PrintLine);
    EXPECT_TRUE(delivery->PrintStaticText);
}

TEST_F(DeliveryFormTest, ALookUpFillsTheSlipWithItsTotals) {
    delivery->FormShow("now");
    delivery->GetData("ID", "1001", false);
    EXPECT_EQ(Lookups(), QList<QByteArray>{"ID:1001"});
    const TDeliverySlip& slip = delivery->Slip;
    EXPECT_EQ(slip.Text("ed_PNR"), "NCEFZ");
    EXPECT_EQ(slip.Text("ed_u_contact"), G("张三"));
    EXPECT_EQ(slip.Text("ed_flight1"), "CA1501");
    // One flight line is filled, so the second total stays empty. The grand total of 2450 is 10
    // above the line's 2440, so it is not merely the sum of the lines.
    EXPECT_EQ(slip.Text("ed_total1"), "2440");
    EXPECT_TRUE(slip.Text("ed_total2").isEmpty());
    EXPECT_EQ(slip.Text("ed_total"), "2450");
    EXPECT_EQ(slip.Text("ed_big"), G("人民币贰仟肆佰伍拾元整"));
    EXPECT_EQ(slip.Text("ed_comment"), G("请提前十分钟到达"));

    // The lower-case PNR must still find the order. Its half yuan tests the fraction: 1910.5 keeps
    // one decimal in figures and ends in five jiao in words. The comment of order 1001 must not
    // linger.
    delivery->GetData("PNR", "hx4kq", false);
    EXPECT_EQ(slip.Text("ed_total2"), "930.5");
    EXPECT_EQ(slip.Text("ed_total"), "1910.5");
    EXPECT_EQ(slip.Text("ed_big"), G("人民币壹仟玖佰壹拾元零伍角整"));
    EXPECT_TRUE(slip.Text("ed_comment").isEmpty());
}

TEST_F(DeliveryFormTest, AnUnknownOrderLeavesAnEmptySlipAndSaysSo) {
    delivery->GetData("ID", "1001", false);
    // Follows a successful look-up, so the empty fields show that the earlier order was wiped. The
    // amount in words is not blank but reads zero yuan.
    delivery->GetData("ID", "9999", false);
    EXPECT_EQ(desk.Messages.size(), 1);
    EXPECT_TRUE(delivery->Slip.Text("ed_PNR").isEmpty());
    EXPECT_TRUE(delivery->Slip.Text("ed_total1").isEmpty() || delivery->Slip.Text("ed_total1") == "0");
    EXPECT_EQ(delivery->Slip.Text("ed_big"), G("人民币零元整"));
}

TEST_F(DeliveryFormTest, PrintingWalksThePanelAndReportsIt) {
    delivery->FormShow("now");
    delivery->GetData("ID", "1001", true);
    ASSERT_TRUE(delivery->Print());
    ASSERT_EQ(desk.Canvases.size(), 1);
    const TRecordingCanvas& canvas = *desk.Canvases[0];
    EXPECT_TRUE(canvas.Ended);
    bool total = false, caption = false;
    for (const auto& op : canvas.Ops) {
        // The height works out as 223 * 2.5 = 557.5 and is expected as 558. Each drawn "2450"
        // overwrites the flag, so the last one decides.
        if (op.Step != TStep::TextOut) continue;
        // At 254 dpi a pixel of the form is 2.5 device pixels: ed_total sits at (360, 219 + 4).
        if (op.Text == "2450") total = op.X == 900 && op.Y == 558;
        if (op.Text == G("合计")) caption = true;
    }
    EXPECT_TRUE(total);
    EXPECT_TRUE(caption);
    EXPECT_EQ(Reports(), QList<QByteArray>{"ID:1001 PNR:NCEFZ"});
    EXPECT_EQ(desk.Refreshes, 1);
}

TEST_F(DeliveryFormTest, ARefusedReportIsSilent) {
    delivery->GetData("ID", "1001", false);
    // The slip now holds an id the testbed does not know, and the report is built from the slip.
    // Refusal makes DeliveryOK false, yet Print succeeds without a message or a refresh.
    delivery->Slip.SetText("ed_id", "9999");
    EXPECT_FALSE(delivery->DeliveryOK());
    EXPECT_TRUE(delivery->Print());
    EXPECT_TRUE(desk.Messages.isEmpty());
    // One report comes from the direct DeliveryOK call, the other from Print.
    EXPECT_EQ(Reports().size(), 2);
    EXPECT_EQ(desk.Refreshes, 0);
}

TEST_F(DeliveryFormTest, AFailedPrintJobSendsNoReport) {
    delivery->GetData("ID", "1001", false);
    for (TStep step : {TStep::BeginDoc, TStep::TextOut, TStep::EndDoc}) {
        SCOPED_TRACE(static_cast<int>(step));
        desk.Messages.clear();
        // Replaced in each round, so every job fails at a different stage: at the start, in the
        // middle of the text, or at the end.
        desk.PrepareCanvas = [step](TRecordingCanvas& canvas) {
            canvas.FailAt(step, step == TStep::TextOut ? 3 : 1);
        };
        EXPECT_FALSE(delivery->Print());
        ASSERT_EQ(desk.Messages.size(), 1);
        EXPECT_TRUE(desk.Messages[0].second.startsWith(G("打印失败：")));
    }
    // Even a failure at EndDoc, after all text was drawn, must keep the report from going out.
    EXPECT_TRUE(Reports().isEmpty());
}
