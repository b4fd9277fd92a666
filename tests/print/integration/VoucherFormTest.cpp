/*
 * Drives the receipt form as an agent would, against the testbed's relay. Showing the window loads
 * the rights and offices, a look-up fills the passengers and flights, and creating or printing
 * then works on the selected passengers. Outcomes are read from the form's fields, from the
 * commands the testbed received and from the boxes, questions and canvases the desk recorded.
 * Scripted replies take the place of the demo data where a test needs odd or refusing answers.
 */
#include "console/base/TextUtil.h"
#include "print/RecordingCanvas.h"
#include "print/integration/PrintFixture.h"

#include <QJsonObject>

namespace {

using TStep = TRecordingCanvas::TStep;

// The text a canvas wrote starting at a position: the characters that follow it closely on its line.
QByteArray TextFrom(const TRecordingCanvas& canvas, int x, int y) {
    // Text may reach the canvas in pieces, so the run is put together again. It begins at a piece
    // exactly at x, y and grows while the next piece is on the same line, further right and less
    // than 100 pixels on: after one at 200, a piece at 299 joins and one at 300 ends the run. The
    // result is empty if nothing starts at the position.
    QByteArray text;
    // Doubles as the flag that the run hasn't begun, which works because the positions looked for
    // are not negative.
    int last = -1;
    for (const TRecordingCanvas::TOp& op : canvas.Ops) {
        if (op.Step != TStep::TextOut) continue;
        if (last < 0 && op.X == x && op.Y == y)
            last = x, text = op.Text;
        else if (last >= 0 && op.Y == y && op.X > last && op.X - last < 100)
            last = op.X, text += op.Text;
        else if (last >= 0)
            break;
    }
    return text;
}

class VoucherFormTest : public PrintFixture {
protected:
    // The window is shown first because that loads the rights and the offices; the look-up then
    // has an office list from which to choose the booking's own.
    void ShowAndLookUp(const QByteArray& orderId = "1001") {
        form->FormShow();
        form->GetData("ID", orderId, false);
    }
};

}  // namespace

TEST_F(VoucherFormTest, ShowingTheWindowAppliesTheRightsAndTheFirstOffice) {
    form->FormShow();
    // A list with one empty text: exactly one request was made, and it carried no command.
    EXPECT_EQ(Commands("getvoucher"), QList<QByteArray>{""});
    EXPECT_EQ(form->UserType, "Y");
    EXPECT_TRUE(form->LookupEnabled);
    EXPECT_TRUE(form->PanelEnabled);
    ASSERT_EQ(form->Offices.size(), 3);
    EXPECT_EQ(form->Offices[2].Name, "CAN789");
    EXPECT_EQ(form->Offices[2].Issued, G("演示票务广州分部"));
    EXPECT_EQ(form->Field("cmbOffice"), "BJS123");
    EXPECT_EQ(form->Field("ed_issued"), G("演示票务中心"));
    EXPECT_EQ(form->Field("ed_iata"), "08012345");
}

TEST_F(VoucherFormTest, RightsRefusedOrMalformedLeaveTheFormWithoutOffices) {
    // With N the offices are dropped although the reply lists one. A lower-case y still grants the
    // look-up, but 2.5 is no whole number and counts as no offices. An empty reply grants nothing.
    const struct {
        const char* Reply;
        bool Lookup;
        int Offices;
    } cases[] = {
        {"<UserType>N</UserType><o_num>1</o_num><o_office1>BJS123</o_office1>", false, 0},
        {"<UserType>y</UserType><PriceModify>n</PriceModify><o_num>2.5</o_num>", true, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Reply);
        testbed.SetReplies(
            {ScriptedReply("qkair/index.php?ctl=client&act=getvoucher", QString::fromUtf8(c.Reply))});
        // Left over from before the window is shown, so that the check below can tell whether
        // refused rights clear it.
        form->Fields["ed_issued"] = "OLD";
        form->FormShow();
        EXPECT_EQ(form->LookupEnabled, c.Lookup);
        // The panel may be on only together with the look-up. Its state while the look-up is
        // allowed is left open here.
        EXPECT_FALSE(form->PanelEnabled && !c.Lookup);
        EXPECT_EQ(form->Offices.size(), c.Offices);
        EXPECT_TRUE(form->Field("cmbOffice").isEmpty());
        if (!c.Lookup) {
            EXPECT_TRUE(form->Field("ed_issued").isEmpty());
        }
    }
}

TEST_F(VoucherFormTest, AnOfficeBeyondTheFourthFillsItsOwnUnitAndCode) {
    QString reply = "<UserType>Y</UserType><o_num>5</o_num>";
    // QString::arg replaces every %1 in the text, so one call numbers all six tags of an office.
    for (int i = 1; i <= 5; ++i)
        reply +=
            QString(
                "<o_office%1>OFF%1</o_office%1><o_issued%1>UNIT%1</o_issued%1><o_iata%1>IATA%1</o_iata%1>")
                .arg(i);
    Answer("getvoucher", reply);
    form->FormShow();
    // OfficeChange counts from 0 and the tags from 1: index 2 picks OFF3 with UNIT3, and index 4
    // picks OFF5.
    form->OfficeChange(2);
    EXPECT_EQ(form->Field("ed_issued"), "UNIT3");
    form->OfficeChange(4);
    EXPECT_EQ(form->Field("cmbOffice"), "OFF5");
    EXPECT_EQ(form->Field("ed_issued"), "UNIT5");
    EXPECT_EQ(form->Field("ed_iata"), "IATA5");
}

TEST_F(VoucherFormTest, TheOfficeCountStopsAtTheOfficesTheReplyCarries) {
    const auto offices = [](std::initializer_list<int> numbers) {
        QString tags;
        for (int i : numbers)
            tags += QString(
                        "<o_office%1>OFF%1</o_office%1><o_issued%1>UNIT%1</o_issued%1><o_iata%1>IATA%1</"
                        "o_iata%1>")
                        .arg(i);
        return tags;
    };
    // The list gets the smaller of o_num and the highest office number found in the reply: 50000
    // with offices 1 and 2 gives two, 2 with three offices gives two, and 9 with offices 1 and 3
    // gives three. Zero and negative counts give none. Tag names match in either case, and an
    // unclosed tag reads as an empty name.
    const struct {
        const char* Count;
        QString Tags;
        QList<QByteArray> Names;
    } cases[] = {
        {"50000", offices({1, 2}), {"OFF1", "OFF2"}},
        {"10000000", offices({1, 2}), {"OFF1", "OFF2"}},
        {"2", offices({1, 2, 3}), {"OFF1", "OFF2"}},
        // A missing office below the highest is an empty one.
        {"9", offices({1, 3}), {"OFF1", "", "OFF3"}},
        // Only an issuing unit makes the office present.
        {"9", offices({1}) + "<o_issued2>UNIT2</o_issued2>", {"OFF1", ""}},
        {"3", "<O_OFFICE1>Upper</O_OFFICE1>", {"Upper"}},
        {"5", "<o_office1>unclosed<o_office2>B</o_office2>", {"", "B"}},
        {"0", offices({1}), {}},
        {"-4", offices({1}), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Count);
        testbed.SetReplies(
            {ScriptedReply("qkair/index.php?ctl=client&act=getvoucher",
                           QString("<UserType>Y</UserType><o_num>%1</o_num>").arg(c.Count) + c.Tags)});
        form->FormShow();
        QList<QByteArray> names;
        for (const TVoucherOffice& office : form->Offices) names.append(office.Name);
        EXPECT_EQ(names, c.Names);
    }
    // The table compares names only; this reply checks that the unit and code of a capped list
    // still belong to the right office.
    testbed.SetReplies({ScriptedReply("qkair/index.php?ctl=client&act=getvoucher",
                                      "<UserType>Y</UserType><o_num>9</o_num>" + offices({1, 2}))});
    form->FormShow();
    ASSERT_EQ(form->Offices.size(), 2);
    EXPECT_EQ(form->Offices[1].Issued, "UNIT2");
    EXPECT_EQ(form->Offices[1].Iata, "IATA2");
}

TEST_F(VoucherFormTest, ALookUpFillsThePassengersAndTheFlightRows) {
    ShowAndLookUp();
    EXPECT_EQ(Commands("printquery"), QList<QByteArray>{"ID:1001"});
    EXPECT_EQ(form->RowNames, (QList<QByteArray>{G("张三"), "LI/SI MR"}));
    EXPECT_TRUE(form->BatchEnabled);
    // The booking's office is chosen, with its unit and code.
    EXPECT_EQ(form->Field("cmbOffice"), "SHA456");
    EXPECT_EQ(form->Field("ed_iata"), "08023456");
    EXPECT_EQ(form->Field("ed_pnr"), "NCEFZ");
    // The number proposed for the next receipt. It is not ed_voucherno, which holds the number the
    // shown passenger already has and decides whether the form offers creating or printing.
    EXPECT_EQ(form->Field("ed_no"), "1234567890");
    EXPECT_EQ(form->Field("ed_insure"), "20.00");
    EXPECT_EQ(form->Field("ed_date"), GetDateStr());
    EXPECT_EQ(form->Field("ed_1_c"), G("北京首都"));
    EXPECT_EQ(form->Field("ed_1_f"), "1501");
    EXPECT_EQ(form->Field("ed_2_d"), "SHA");
    // The first passenger is shown; no receipt yet.
    EXPECT_EQ(form->CurrentRow, 0);
    EXPECT_EQ(form->Field("ed_name"), G("张三"));
    EXPECT_EQ(form->Field("ed_tkt"), "7811234567890");
    EXPECT_EQ(form->Field("ed_total"), "1200.00");
    EXPECT_EQ(form->Field("ed_1_b"), "20K");
    EXPECT_TRUE(form->CreateEnabled);
    EXPECT_FALSE(form->PrintEnabled);
    EXPECT_TRUE(form->Field("ed_voucherno").isEmpty());

    // The second has one: it can be printed, and the check code is its last four digits.
    form->NamesClick(1);
    EXPECT_EQ(form->Field("ed_card"), "E12345678");
    EXPECT_EQ(form->Field("ed_voucherno"), "1234560001");
    EXPECT_EQ(form->Field("ed_ver"), "0001");
    EXPECT_FALSE(form->CreateEnabled);
    EXPECT_TRUE(form->PrintEnabled);
}

TEST_F(VoucherFormTest, LookUpCommandsByKeyAndCodeKind) {
    form->FormShow();
    form->GetData("PNR", "NCEFZ", false);
    // SmallCode picks the code kind sent with a PNR: on gives TYPE:1, off gives TYPE:2. The key
    // goes out as typed, and lower-case pnr still gets its TYPE, while a ticket number has none.
    form->SmallCode = false;
    form->GetData("pnr", "NCEFZ", false);
    form->SmallCode = true;
    form->GetData("TKT", "8801234500001", false);
    EXPECT_EQ(Commands("printquery"),
              (QList<QByteArray>{"PNR:NCEFZ;TYPE:1", "pnr:NCEFZ;TYPE:2", "TKT:8801234500001"}));
    EXPECT_EQ(form->RowNames, QList<QByteArray>{G("王五")});
    // A single passenger offers no batch.
    EXPECT_FALSE(form->BatchEnabled);
}

TEST_F(VoucherFormTest, UnknownAndCancelledBookingsOnlyTellTheAgent) {
    // Fills the form with a good booking first, so the empty fields at the end show that failed
    // look-ups clear what was there.
    ShowAndLookUp();
    form->GetData("ID", "9999", false);
    form->GetData("ID", "1003", false);
    ASSERT_EQ(desk.Messages.size(), 2);
    EXPECT_EQ(desk.Messages[0], qMakePair(G("提示"), G("PNR不存在")));
    EXPECT_EQ(desk.Messages[1], qMakePair(G("提示"), G("PNR已经取消")));
    EXPECT_TRUE(form->RowNames.isEmpty());
    EXPECT_TRUE(form->Field("ed_name").isEmpty());
    EXPECT_TRUE(form->Field("ed_1_c").isEmpty());
}

TEST_F(VoucherFormTest, RowsKeepTheirPassengerAcrossEmptyNamesAndTrailingSeparators) {
    // The reply joins its lists with asterisks, one place a passenger. An empty name makes no row,
    // and neither does a trailing separator, yet the places of the others must not shift.
    const struct {
        const char* Names;
        QList<QByteArray> Rows;
        bool Batch;
    } cases[] = {
        {"A**C", {"A", "C"}, true},
        {"A*B*", {"A", "B"}, true},
        {"A", {"A"}, false},
    };
    form->FormShow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Names);
        testbed.SetReplies({ScriptedReply(
            "qkair/index.php?ctl=client&act=printquery",
            QString("<Names>%1</Names><Tkts>T0*T1*T2</Tkts><VoucherNos>**V2</VoucherNos>").arg(c.Names))});
        form->GetData("ID", "1", false);
        EXPECT_EQ(form->RowNames, c.Rows);
        EXPECT_EQ(form->BatchEnabled, c.Batch);
    }
    testbed.SetReplies(
        {ScriptedReply("qkair/index.php?ctl=client&act=printquery",
                       "<Names>A**C</Names><Tkts>T0*T1*T2</Tkts><VoucherNos>**V2</VoucherNos>")});
    form->GetData("ID", "1", false);
    // Row 1 is C, but C stands third in the reply, so its ticket is T2 and its receipt V2. Using
    // the row number as the place would show T1.
    form->NamesClick(1);
    EXPECT_EQ(form->Field("ed_name"), "C");
    EXPECT_EQ(form->Field("ed_tkt"), "T2");
    EXPECT_EQ(form->Field("ed_voucherno"), "V2");
    // Lists shorter than the passengers give empty texts.
    EXPECT_TRUE(form->Field("ed_card").isEmpty());
}

TEST_F(VoucherFormTest, CreatingANumberPrintsTheReceiptAndReportsIt) {
    ShowAndLookUp();
    // With this on, a successful creation asks before printing. The desk answers Yes by default,
    // so the one click runs through creation, question, printing and report.
    form->PrintConfirm = true;
    form->CreateClick();
    EXPECT_EQ(Commands("vouchercreate"),
              QList<QByteArray>{"VOUCHERCREATE:7811234567890/1234567890/NCEFZ/1001/" + G("张三")});
    ASSERT_EQ(desk.Questions.size(), 1);
    EXPECT_EQ(desk.Questions[0].first, G("行程单创建成功"));
    EXPECT_EQ(desk.Questions[0].second,
              G("行程单创建成功，票号:7811234567890 行程单号:1234567890\r\n,您确定要进行打印吗?"));
    EXPECT_EQ(form->Field("ed_voucherno"), "1234567890");
    EXPECT_EQ(form->Field("ed_ver"), "7890");
    // The proposal moves on by one once its number is used, while the check code above comes from
    // the number just created: 1234567890 gives 7890.
    EXPECT_EQ(form->Field("ed_no"), "1234567891");

    ASSERT_EQ(desk.Canvases.size(), 1);
    const TRecordingCanvas& canvas = *desk.Canvases[0];
    EXPECT_TRUE(canvas.Ended);
    // Positions are in tenths of a millimetre, so the ticket number starts 20 mm across and 77 mm
    // down. The check code stands on the same line at 66 mm, and the office lies 5.5 mm lower.
    EXPECT_EQ(TextFrom(canvas, 200, 770), "7811234567890");
    EXPECT_EQ(TextFrom(canvas, 660, 770), "7890");
    EXPECT_EQ(TextFrom(canvas, 200, 825), "SHA456");
    EXPECT_EQ(Commands("voucherok"), QList<QByteArray>{"ID:1001 PNR:NCEFZ PASS:1234567890 NAME:" + G("张三") +
                                                       " TN:7811234567890 TYPE:PRINTED"});
    // Success turns the button off; declined and failed jobs leave it on, as the tests below
    // expect.
    EXPECT_FALSE(form->PrintEnabled);
    // A look-up typed in the window reloads no page.
    EXPECT_EQ(desk.Refreshes, 0);
}

TEST_F(VoucherFormTest, ARefusedCreationShowsTheServersReasonAndPrintsNothing) {
    ShowAndLookUp();
    // Makes the form refresh the desk's active tab after the attempt, here even though the server
    // refuses it. Without it the count stays 0, as in the test above.
    form->FromWeb = true;
    form->SetField("ed_no", "1234560001");  // already used by the second passenger
    form->CreateClick();
    ASSERT_EQ(desk.Messages.size(), 1);
    EXPECT_EQ(desk.Messages[0].first, G("行程单创建失败,请检查行程单号"));
    EXPECT_EQ(desk.Messages[0].second, G("创建行程单失败，参考信息:行程单号已被使用：1234560001"));
    EXPECT_TRUE(desk.Canvases.isEmpty());
    EXPECT_TRUE(Commands("voucherok").isEmpty());
    // The refused number must not be shown as this passenger's receipt.
    EXPECT_TRUE(form->Field("ed_voucherno").isEmpty());
    EXPECT_EQ(desk.Refreshes, 1);
}

TEST_F(VoucherFormTest, DeclinedPrintingKeepsTheNumberAndThePrintButton) {
    ShowAndLookUp();
    form->PrintConfirm = true;
    // The answer comes after the server has accepted the number, so declining can only skip the
    // paper. The number stays with the passenger, and the button lets the agent print it later.
    desk.AnswerYes = false;
    form->CreateClick();
    EXPECT_EQ(form->Field("ed_voucherno"), "1234567890");
    EXPECT_TRUE(form->PrintEnabled);
    EXPECT_TRUE(desk.Canvases.isEmpty());
}

TEST_F(VoucherFormTest, AFailedPrintJobIsAbortedReportedAndNotReportedAsPrinted) {
    const TStep failingSteps[] = {TStep::BeginDoc, TStep::TextOut, TStep::EndDoc};
    for (TStep step : failingSteps) {
        SCOPED_TRACE(static_cast<int>(step));
        // The three rounds share one desk, and each must raise exactly one box of its own.
        desk.Messages.clear();
        desk.PrepareCanvas = [step](TRecordingCanvas& canvas) {
            // The text step fails at 5 instead of 1, so the job breaks off in the midst of
            // drawing, not before the page has anything on it.
            canvas.FailAt(step, step == TStep::TextOut ? 5 : 1);
        };
        ShowAndLookUp();
        // The second passenger already has a receipt, so PrintClick can go straight to printing
        // and the failure comes from the canvas alone.
        form->NamesClick(1);
        EXPECT_FALSE(form->PrintClick());
        ASSERT_EQ(desk.Messages.size(), 1);
        EXPECT_TRUE(desk.Messages[0].second.startsWith(G("打印失败：")));
        // The receipt was not delivered, so the button stays on for another try.
        EXPECT_TRUE(form->PrintEnabled);
        EXPECT_FALSE(desk.Canvases.last()->Ended);
        // A job that started and failed while drawing is dropped.
        if (step == TStep::TextOut) {
            EXPECT_TRUE(desk.Canvases.last()->Aborted);
        }
    }
    // Checked after all the rounds: a report to the relay may follow only a job that ended well,
    // or the server would record a receipt that was never printed.
    EXPECT_TRUE(Commands("voucherok").isEmpty());
}

TEST_F(VoucherFormTest, PrintingIsRefusedWithoutTheRight) {
    // Must be scripted before the window is shown, because that is when the rights are read.
    Answer("getvoucher", "<UserType>N</UserType>");
    ShowAndLookUp();
    // This passenger has a receipt to print, so the refusal can only come from the missing right.
    form->NamesClick(1);
    EXPECT_FALSE(form->PrintClick());
    ASSERT_EQ(desk.Messages.size(), 1);
    EXPECT_EQ(desk.Messages[0], qMakePair(G("确定"), G("抱歉，不支持打印！")));
    EXPECT_TRUE(desk.Canvases.isEmpty());
}

TEST_F(VoucherFormTest, BatchPrintingCreatesWhereNeededAndPrintsEverySelectedPassenger) {
    ShowAndLookUp();
    // Turns off the question that follows a creation, which leaves the batch's own question as the
    // only one.
    form->PrintConfirm = false;
    // Row 0 has no receipt and gets 1234567890 created first; row 1 already has 1234560001 and is
    // only printed. Hence one creation but two canvases and two reports, in row order.
    form->BatchPrintClick({0, 1});
    ASSERT_EQ(desk.Questions.size(), 1);
    EXPECT_EQ(desk.Questions[0], qMakePair(G("确定"), G("您确定要打印所选中的2张电子客票报销凭证吗？")));
    EXPECT_EQ(Commands("vouchercreate").size(), 1);
    ASSERT_EQ(desk.Canvases.size(), 2);
    EXPECT_EQ(TextFrom(*desk.Canvases[1], 200, 770), "7811234567891");
    EXPECT_EQ(TextFrom(*desk.Canvases[1], 660, 770), "0001");
    const QList<QByteArray> printed = Commands("voucherok");
    ASSERT_EQ(printed.size(), 2);
    EXPECT_TRUE(printed[0].contains("PASS:1234567890 "));
    EXPECT_TRUE(printed[1].contains("PASS:1234560001 "));
}

TEST_F(VoucherFormTest, APrinterFailureEndsTheBatch) {
    ShowAndLookUp();
    desk.PrepareCanvas = [](TRecordingCanvas& canvas) { canvas.FailAt(TStep::BeginDoc); };
    form->BatchPrintClick({0, 1});
    // Two rows were selected but only one canvas was asked for: after the first job fails, the
    // second is not tried.
    EXPECT_EQ(desk.Canvases.size(), 1);
    EXPECT_TRUE(Commands("voucherok").isEmpty());
}

TEST_F(VoucherFormTest, ADeclinedBatchPrintsNothing) {
    ShowAndLookUp();
    desk.AnswerYes = false;
    form->BatchPrintClick({0, 1});
    EXPECT_TRUE(desk.Canvases.isEmpty());
    // The batch question comes before any creation, so declining uses up no receipt numbers.
    EXPECT_TRUE(Commands("vouchercreate").isEmpty());
}

TEST_F(VoucherFormTest, WithoutASessionTheFormSaysSoAndSendsNothing) {
    // The form was built while the desk still had a session, so this also shows that it takes the
    // session from the desk when it looks up, not once at the start.
    desk.session = nullptr;
    form->GetData("ID", "1001", false);
    ASSERT_EQ(desk.Messages.size(), 1);
    EXPECT_TRUE(Commands("printquery").isEmpty());
}

TEST_F(VoucherFormTest, TurningOnTheFullPrintRemindsTheAgentAndIsKeptInTheSettings) {
    // Set before the window is shown, because FormShow takes the box's state from the settings;
    // going from off to on is what raises the reminder.
    Setting.PRINT_VOUCHER_PRINTLINE = true;
    form->FormShow();
    ASSERT_EQ(desk.Messages.size(), 1);
    EXPECT_EQ(desk.Messages[0].first, G("提醒"));
    EXPECT_EQ(desk.Messages[0].second, G("请注意：您已经选择打印包括表格线，文字在内的全部行程单内容！"));
    EXPECT_TRUE(form->PrintLine);
    // Showing again with the box already on reminds nobody.
    form->FormShow();
    EXPECT_EQ(desk.Messages.size(), 1);
    // Turning the box off is silent, and each change is written to the settings at once, so
    // turning it on again reminds a second time.
    form->SetPrintLine(false);
    EXPECT_FALSE(Setting.PRINT_VOUCHER_PRINTLINE);
    EXPECT_EQ(desk.Messages.size(), 1);
    form->SetPrintLine(true);
    EXPECT_TRUE(Setting.PRINT_VOUCHER_PRINTLINE);
    EXPECT_EQ(desk.Messages.size(), 2);

    // With the box on, the grid and captions come first.
    form->GetData("ID", "1002", false);
    form->PrintClick();
    ASSERT_FALSE(desk.Canvases.isEmpty());
    // Counts the strokes of the grid. A change to the form that adds or drops a line has to be
    // matched in the number below.
    int lines = 0;
    for (const auto& op : desk.Canvases.last()->Ops)
        if (op.Step == TRecordingCanvas::TStep::LineTo) ++lines;
    EXPECT_EQ(lines, 24);
}

TEST_F(VoucherFormTest, TheAgentIsToldWhereEachPrintedReceiptWentAndNothingForAFailedOne) {
    ShowAndLookUp();
    // The name is put on the canvas before the form receives it, and the form passes it on to the
    // desk as the destination after a successful job.
    desk.PrepareCanvas = [](TRecordingCanvas& canvas) { canvas.Name = "Office-Laser"; };
    form->NamesClick(1);
    ASSERT_TRUE(form->PrintClick());
    EXPECT_EQ(desk.PrintedTo, QStringList{"Office-Laser"});
    // Replaces the earlier preparation, so the next canvas fails at its very last step. The list
    // must still hold just the first job's entry, which shows that the destination is told only
    // after EndDoc succeeds.
    desk.PrepareCanvas = [](TRecordingCanvas& canvas) { canvas.FailAt(TStep::EndDoc); };
    form->NamesClick(1);
    EXPECT_FALSE(form->PrintClick());
    EXPECT_EQ(desk.PrintedTo, QStringList{"Office-Laser"});
}
