/*
 * Checks the slip TCarSlip builds as a tree of controls under PanelMain, which is filled from
 * tagged text and read back by control name. Fill takes GBK bytes, so the UTF-8 literals here pass
 * through G both on the way in and as expected values. The drivertype tag decides which panel of
 * each pair is shown and where the flight places go. Text can be read from a control whether or
 * not its panel is shown, so hidden panels are checked too.
 */
#include "console/base/Gbk.h"
#include "print/CarSlip.h"

#include <gtest/gtest.h>

namespace {

QByteArray G(const char* utf8) {
    return Utf8ToGbk(utf8);
}

// Only the value is converted, so a tag name has to be plain ASCII: Tag("price", "360") gives
// <price>360</price>.
QByteArray Tag(const char* name, const char* utf8) {
    return QByteArray("<") + name + ">" + G(utf8) + "</" + name + ">";
}

}  // namespace

TEST(CarSlipTest, ThePanelHoldsTheHeadAndSixSubPanelsWithOneOfEachPairShown) {
    TCarSlip slip;
    EXPECT_EQ(slip.PanelMain.Width, 729);
    EXPECT_EQ(slip.PanelMain.Height, 361);
    for (const char* panel : {"PanelCarInfo", "PanelGetInfoSD", "PanelMoney", "PanelNoticeS"})
        EXPECT_TRUE(slip.Shown(panel)) << panel;
    for (const char* panel : {"PanelGetInfoG", "PanelNoticeDG"}) EXPECT_FALSE(slip.Shown(panel)) << panel;
    // The two panels of a pair start at the same height, so exactly one of them may be shown at a
    // time.
    EXPECT_EQ(slip.Find("PanelGetInfoG")->Top, slip.Find("PanelGetInfoSD")->Top);
    EXPECT_EQ(slip.Find("PanelNoticeDG")->Top, slip.Find("PanelNoticeS")->Top);
    for (const TFormControl& panel : slip.PanelMain.Children) {
        if (panel.Kind != TFormControl::TKind::Panel) continue;
        EXPECT_LE(panel.Top + panel.Height, 361) << panel.Name.data();
    }
    // The conditions with a driver have no edits.
    for (const TFormControl& child : slip.Find("PanelNoticeDG")->Children)
        EXPECT_EQ(child.Kind, TFormControl::TKind::Label);
}

TEST(CarSlipTest, FilledEditsAreTheHeadsThenTheSubPanelsInOrderWithoutTheTransferPanel) {
    TCarSlip slip;
    const QList<QByteArray> names = slip.FilledNames();
    const QList<QByteArray> head = {"ed_drivername", "ed_driverid", "ed_mobile", "ed_orderid", "ed_cartype"};
    EXPECT_EQ(names.mid(0, 5), head);
    EXPECT_TRUE(names.contains("ed_overtimefee"));
    EXPECT_TRUE(names.contains("ed_returnaddress"));
    // These two are not among the filled names; they get their text from the driving type, as the
    // next test shows.
    EXPECT_FALSE(names.contains("ed_startdateg"));
    EXPECT_FALSE(names.contains("ed_flightmeettoplace"));
    EXPECT_EQ(names.last(), "ed_overtimefee");
}

TEST(CarSlipTest, TheDrivingTypeChoosesThePanelsAndTheTransferPlaces) {
    const QByteArray places = Tag("startdate", "2026-03-16 14:30") + Tag("getmobile", "137") +
                              Tag("flightairport", "首都机场") + Tag("flightmeettoplace", "饭店") +
                              Tag("flightmeetfromplace", "大厦") + Tag("getaddress", "北京站");
    const struct {
        const char* Type;
        bool Sd, S;
        const char *From, *To;
    } cases[] = {
        {"自驾", true, true, "", ""},
        {"代驾", true, false, "", ""},
        {"接机", false, false, "首都机场", "饭店"},
        {"送机", false, false, "大厦", "首都机场"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Type);
        // Each case needs a new slip, because the shown panels outlast a Fill and would carry over
        // from the case before.
        TCarSlip slip;
        slip.Fill(Tag("drivertype", c.Type) + places);
        EXPECT_EQ(slip.Shown("PanelGetInfoSD"), c.Sd);
        EXPECT_EQ(slip.Shown("PanelGetInfoG"), !c.Sd);
        EXPECT_EQ(slip.Shown("PanelNoticeS"), c.S);
        EXPECT_EQ(slip.Shown("PanelNoticeDG"), !c.S);
        // With 接机 the airport is where the trip starts and flightmeettoplace where it ends; with
        // 送机 the trip starts at flightmeetfromplace and the airport is the end. The other two
        // types leave both places empty.
        EXPECT_EQ(slip.Text("ed_flightmeetfromplace"), G(c.From));
        EXPECT_EQ(slip.Text("ed_flightmeettoplace"), G(c.To));
        EXPECT_EQ(slip.Text("ed_drivertype"), G(c.Type));
        EXPECT_EQ(slip.Text("ed_getaddress"), G("北京站"));
        EXPECT_EQ(slip.Text("ed_startdateg"), c.Sd ? "" : "2026-03-16 14:30");
    }
}

TEST(CarSlipTest, AnUnknownDrivingTypeKeepsThePanelsAndStillFills) {
    TCarSlip slip;
    // The first fill moves the slip away from its initial panels, so that keeping them can be told
    // from resetting them.
    slip.Fill(Tag("drivertype", "接机") + Tag("flightairport", "T3"));
    slip.Fill(Tag("drivertype", "BUS") + Tag("drivername", "张三") + Tag("carcomidname", "租车公司"));
    EXPECT_FALSE(slip.Shown("PanelGetInfoSD"));
    EXPECT_TRUE(slip.Shown("PanelNoticeDG"));
    // The T3 of the first fill must not survive into the second.
    EXPECT_TRUE(slip.Text("ed_flightmeetfromplace").isEmpty());
    EXPECT_EQ(slip.Text("ed_drivername"), G("张三"));
    EXPECT_EQ(slip.Text("l_c_name2"), G("租车公司"));
    slip.Fill(Tag("drivertype", "自驾"));
    EXPECT_TRUE(slip.Shown("PanelGetInfoSD"));
    EXPECT_TRUE(slip.Shown("PanelNoticeS"));
}

TEST(CarSlipTest, AmountsGiveTheirCapitalsAndANonNumberLeavesThemAsTheyWere) {
    TCarSlip slip;
    // The capitals computed from the price win over the pricecn tag of the reply.
    slip.Fill(Tag("price", "360") + Tag("preprice", "100.5") + Tag("pricecn", "stale"));
    EXPECT_EQ(slip.Text("ed_pricecn"), G("人民币叁佰陆拾元整"));
    EXPECT_EQ(slip.Text("ed_prepricecn"), G("人民币壹佰元零伍角整"));
    slip.SetText("ed_price", "abc");
    EXPECT_EQ(slip.Text("ed_pricecn"), G("人民币叁佰陆拾元整"));
    for (const char* hex : {"$10", "0x10", "x10"}) {
        slip.SetText("ed_price", hex);
        EXPECT_EQ(slip.Text("ed_pricecn"), G("人民币叁佰陆拾元整")) << hex;
    }
    // Zero is a number, so it replaces the capitals where "abc" left the old ones.
    slip.SetText("ed_preprice", "0");
    EXPECT_EQ(slip.Text("ed_prepricecn"), G("人民币零元整"));
    // Clearing empties the capitals along with the amounts, although text that is no number leaves
    // them alone.
    slip.ClearData();
    EXPECT_TRUE(slip.Text("ed_pricecn").isEmpty());
    EXPECT_TRUE(slip.Text("ed_price").isEmpty());
}
