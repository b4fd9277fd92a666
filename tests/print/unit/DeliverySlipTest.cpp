/*
 * Checks the delivery slip, a form whose constructor takes the number of flight lines and numbers
 * their edits, as in ed_price1 and ed_price2. Setting a fare or count recomputes the line total,
 * that feeds ed_total, and ed_total feeds the capitals in ed_big. Computed edits can also be
 * written directly, so the order of writes decides which value stays. The last test hands Panel1
 * to the printer and reads the result from a recording canvas.
 */
#include "console/base/Gbk.h"
#include "print/DeliverySlip.h"
#include "print/MPrinter2.h"
#include "print/RecordingCanvas.h"

#include <gtest/gtest.h>

namespace {}  // namespace

TEST(DeliverySlipTest, FlightLinesSizeThePanelsAndTheWindow) {
    TDeliverySlip slip(2);
    // The width is fixed but the height grows with the lines: two lines need 319 pixels, 44 more
    // than the 275 of a slip without lines.
    EXPECT_EQ(slip.Panel1.Width, 729);
    EXPECT_EQ(slip.Panel1.Height, 319);
    EXPECT_EQ(slip.WindowHeight, 382);
    ASSERT_NE(slip.Find("PanelSub"), nullptr);
    EXPECT_EQ(slip.Find("PanelSub")->Top, 219);
    const TFormControl* price = slip.Find("ed_price2");
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->Left, 424);
    EXPECT_EQ(price->Top, 200);
    EXPECT_EQ(price->Width, 50);
    EXPECT_EQ(price->Height, 21);
    EXPECT_EQ(slip.Find("ed_total2")->Left, 664);
    // Find gives a null pointer for a name the slip does not have, so a line number past the
    // constructor's count must be checked before use.
    EXPECT_EQ(slip.Find("ed_price3"), nullptr);

    TDeliverySlip none(0);
    EXPECT_EQ(none.Find("ed_depart1"), nullptr);
    EXPECT_EQ(none.Panel1.Height, 275);
}

TEST(DeliverySlipTest, ValuesAreTheEditsAndMemosInChildOrder) {
    TDeliverySlip slip(1);
    const QList<QByteArray> names = slip.ValueNames();
    // Eight edits in the head, twelve for the one flight line and eleven below it. The line
    // therefore takes indexes 8 to 19, and ed_pay follows at 20.
    ASSERT_EQ(names.size(), 8 + 12 + 11);
    EXPECT_EQ(names.first(), "ed_id");
    EXPECT_EQ(names[7], "ed_guest");
    EXPECT_EQ(names[8], "ed_depart1");
    EXPECT_EQ(names[19], "ed_total1");
    EXPECT_EQ(names[20], "ed_pay");
    EXPECT_EQ(names.last(), "ed_de");
}

TEST(DeliverySlipTest, LineTotalsFollowTheirFares) {
    const struct {
        const char* Price;
        const char* Tax;
        const char* Yq;
        const char* Other;
        const char* Count;
        const char* Total;
    } cases[] = {
        {"1000", "50", "140", "20", "2", "2420"},
        {"1000", "50", "140", "20", "", "1210"},
        {"abc", "50", "140", "20", "2", "420"},  // no number: left out
        {"12.5", "", "", "", "1", "12.5"},
        {"0.125", "0.125", "", "", "3", "0.75"},
        {"", "", "", "", "x", "0"},
        {"-10", "5", "", "", "2", "-10"},
    };
    // A line total is the sum of its four fares times the count: (1000 + 50 + 140 + 20) x 2 =
    // 2420. An empty count is taken as one, which gives 1210. A fare that is no number drops out
    // alone, so "abc" leaves (50 + 140 + 20) x 2 = 420.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Total);
        TDeliverySlip slip(2);
        slip.SetText("ed_price1", c.Price);
        slip.SetText("ed_tax1", c.Tax);
        slip.SetText("ed_yq1", c.Yq);
        slip.SetText("ed_other1", c.Other);
        slip.SetText("ed_num1", c.Count);
        EXPECT_EQ(slip.Text("ed_total1"), c.Total);
        // The line nobody touched reads "0", not empty, and adds nothing to the grand total.
        EXPECT_EQ(slip.Text("ed_total2"), "0");
        EXPECT_EQ(slip.Text("ed_total"), c.Total);
    }
}

TEST(DeliverySlipTest, TheGrandTotalAndItsCapitals) {
    TDeliverySlip slip(2);
    // The capitals stay empty until a first change sets off the computation.
    EXPECT_TRUE(slip.Text("ed_big").isEmpty());
    slip.SetText("ed_price1", "1000");
    slip.SetText("ed_tax1", "50");
    slip.SetText("ed_yq1", "140");
    slip.SetText("ed_other1", "20");
    slip.SetText("ed_num1", "2");
    EXPECT_EQ(GbkToQString(slip.Text("ed_big")), QString::fromUtf8("人民币贰仟肆佰贰拾元整"));
    // The second line has no count, so its fare is taken once: 2420 + 100.05 + 10 = 2530.05.
    slip.SetText("ed_price2", "100.05");
    slip.SetText("ed_other", "10");
    EXPECT_EQ(slip.Text("ed_total"), "2530.05");
    EXPECT_EQ(GbkToQString(slip.Text("ed_big")), QString::fromUtf8("人民币贰仟伍佰叁拾元零伍分"));
    // A total typed over is taken as it is; one that is no number counts as nothing.
    slip.SetText("ed_total", "x");
    EXPECT_EQ(GbkToQString(slip.Text("ed_big")), QString::fromUtf8("人民币零元整"));
}

TEST(DeliverySlipTest, FillingTakesTheTagsAndALaterTotalOverridesTheComputedOne) {
    TDeliverySlip slip(2);
    // The reply below has no u_corp tag, so this value shows that Fill also empties the edits it
    // gets nothing for.
    slip.SetText("ed_u_corp", "OLD");
    // The fare and count would compute to 200 while the reply says 999, so the grand total tells
    // which write came last.
    slip.Fill(
        "<id>7</id><PNR>AB12C</PNR><guest>G</guest><price1>100</price1><num1>2</num1>"
        "<total>999</total><pay>" +
        Utf8ToGbk("现金") + "</pay><depart2>PEK</depart2>");
    EXPECT_EQ(slip.Text("ed_id"), "7");
    EXPECT_EQ(slip.Text("ed_PNR"), "AB12C");
    EXPECT_EQ(slip.Text("ed_guest"), "G");
    EXPECT_TRUE(slip.Text("ed_u_corp").isEmpty());
    EXPECT_EQ(slip.Text("ed_total1"), "");  // the reply's own (absent) line total came after the fare
    EXPECT_EQ(slip.Text("ed_total"), "999");
    EXPECT_EQ(GbkToQString(slip.Text("ed_big")), QString::fromUtf8("人民币玖佰玖拾玖元整"));
    EXPECT_EQ(slip.Text("ed_depart2"), "PEK");

    // The totals have to end up empty as well, not at the "0" a recomputation would leave.
    slip.ClearData();
    for (const QByteArray& name : slip.ValueNames())
        EXPECT_TRUE(slip.Text(name).isEmpty()) << name.constData();
}

TEST(DeliverySlipTest, AmountsReadAndWritten) {
    const struct {
        const char* Text;
        bool Valid;
        // Amounts are held in ten-thousandths, so "12.50" is 125000. Writing drops trailing zeros
        // and gives "12.5", not the text that was read.
        int64_t Amount;
        const char* Written;
    } cases[] = {
        {"1250", true, 12500000, "1250"},
        {"12.50", true, 125000, "12.5"},
        {" 3", true, 30000, "3"},
        {"-0.05", true, -500, "-0.05"},
        {"1e2", true, 1000000, "100"},
        {"0.00005", true, 0, "0"},
        {"abc", false, 0, ""},
        {"", false, 0, ""},
        {"1e300", false, 0, ""},
        // Money is written in decimal: hexadecimal forms are no amount.
        {"$10", false, 0, ""},
        {"0x10", false, 0, ""},
        {"x10", false, 0, ""},
        {"-$10", false, 0, ""},
        {"10$", false, 0, ""},
    };
    // A leading space, a sign and an exponent are accepted. "0.00005" is half the smallest unit
    // and reads as a valid 0, while "1e300" does not fit in int64_t and is refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        int64_t amount = 0;
        EXPECT_EQ(TDeliverySlip::ParseAmount(c.Text, amount), c.Valid);
        // Nothing is promised here about the amount after a refusal, so a caller must look at the
        // result before using it.
        if (!c.Valid) continue;
        EXPECT_EQ(amount, c.Amount);
        EXPECT_EQ(TDeliverySlip::FormatAmount(amount), c.Written);
    }
}

TEST(DeliverySlipTest, ACountIsAWholeDecimalNumber) {
    const struct {
        const char* Text;
        bool Valid;
        int Count;
    } cases[] = {
        {"2", true, 2},    {" 12", true, 12}, {"-3", true, -3}, {"+4", true, 4},
        {"$2", false, 0},  {"0x2", false, 0}, {"x2", false, 0}, {"2.5", false, 0},
        {"2.0", false, 0}, {"", false, 0},    {"-", false, 0},  {"99999999999", false, 0},
    };
    // A count must be written without a decimal point, so even "2.0" is refused. 99999999999 has
    // only digits but is too large for a 32-bit int.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        int count = 0;
        EXPECT_EQ(TDeliverySlip::ParseCount(c.Text, count), c.Valid);
        if (c.Valid) EXPECT_EQ(count, c.Count);
    }
}

TEST(DeliverySlipTest, HexadecimalFaresAndCountsAreLeftOutOfTheTotals) {
    TDeliverySlip slip(1);
    slip.SetText("ed_price1", "$10");
    slip.SetText("ed_tax1", "0x10");
    slip.SetText("ed_yq1", "x10");
    slip.SetText("ed_other1", "5");
    EXPECT_EQ(slip.Text("ed_total1"), "5");
    // A count that cannot be read is taken as one, like an empty one, so the total stays 5 until a
    // real 3 makes it 15.
    slip.SetText("ed_num1", "$3");
    EXPECT_EQ(slip.Text("ed_total1"), "5");
    slip.SetText("ed_num1", "3");
    EXPECT_EQ(slip.Text("ed_total1"), "15");
    slip.SetText("ed_other", "$10");
    EXPECT_EQ(slip.Text("ed_total"), "15");
    slip.SetText("ed_total", "0x10");
    EXPECT_EQ(GbkToQString(slip.Text("ed_big")), QString::fromUtf8("人民币零元整"));
}

TEST(DeliverySlipTest, TotalsBeyondTheMoneyRangeStayEmpty) {
    TDeliverySlip slip(1);
    // The price alone still fits, as 900000000000000 x 10000 is 9 x 10^18, just under the int64_t
    // limit of about 9.22 x 10^18. Multiplied by the count it does not, and the total is left
    // empty instead of wrapping round to a false amount.
    slip.SetText("ed_price1", "900000000000000");
    slip.SetText("ed_num1", "2000000000");
    EXPECT_TRUE(slip.Text("ed_total1").isEmpty());
}

TEST(DeliverySlipTest, ThePrinterWalksTheSlipWithOrWithoutCaptions) {
    for (bool labels : {false, true}) {
        SCOPED_TRACE(labels);
        TDeliverySlip slip(2);
        slip.SetText("ed_id", "1001");
        slip.SetText("ed_price2", "5");
        // At 254 dots an inch a device pixel is a tenth of a millimetre, so a place on the slip is
        // only multiplied by the panel scale: 56 x 2.5 = 140 and 48 x 2.5 = 120.
        TRecordingCanvas canvas(254, 254);
        TMPrinter printer(canvas, 1.0, 1.0);
        printer.PanelScale = 2.5;
        printer.PrintPanel(slip.Panel1, false, labels, false);
        QList<QByteArray> texts;
        // No expected place is negative, so a slip number that was never printed fails the checks
        // below.
        int idX = -1, idY = -1, fontHeight = 0;
        for (const auto& op : canvas.Ops) {
            if (op.Step != TRecordingCanvas::TStep::TextOut) continue;
            texts << op.Text;
            if (op.Text == "1001") idX = op.X, idY = op.Y, fontHeight = op.FontHeight;
        }
        // Captions depend on the labels argument; the values of the edits are printed in both
        // runs.
        EXPECT_EQ(texts.contains(Utf8ToGbk("票价")), labels);
        EXPECT_EQ(texts.contains(Utf8ToGbk("您对本次服务是否满意： [ ]满意 [ ]不满意")), labels);
        // A 9-point font at 2.5 tenths a pixel is 3.375 mm; ed_id sits at (56, 48) pixels.
        EXPECT_EQ(idX, 140);
        EXPECT_EQ(idY, 120);
        EXPECT_EQ(fontHeight, 34);
        EXPECT_TRUE(texts.contains("5"));
    }
}
