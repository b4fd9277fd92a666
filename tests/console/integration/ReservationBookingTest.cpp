#include "ReservationFixture.h"

#include "Regex.h"

namespace {

QList<QByteArray> Texts(const TSDList& list) {
    QList<QByteArray> texts;
    for (const QByteArray& line : list.Lines()) texts.append(TSDList::ElementText(line));
    return texts;
}

// The sell commands (not detailed) of segment texts: what the booking must hold whatever the display form.
QList<QByteArray> Sold(const QList<QByteArray>& segments) {
    QList<QByteArray> sold;
    for (const QByteArray& segment : segments) sold.append(TSDList::SegmentToSell(segment, false));
    return sold;
}

QList<QByteArray> SdTexts(const TSDList& pnr) {
    QList<QByteArray> texts;
    for (const QByteArray& line : pnr.Lines())
        if (TSDList::ElementName(line) == "SD") texts.append(TSDList::ElementText(line));
    return texts;
}

}  // namespace

// A new booking built from an availability display, sold, then retrieved and read back.
TEST_F(ReservationFixture, SellCreatesABookingThatRetrievesWithTheSameSegmentsAndNames) {
    std::unique_ptr<TAVRESULT> av = Availability("AV:H/PEKSHA/17JUN");
    ASSERT_TRUE(av);
    ASSERT_EQ(av->Items.size(), 5);
    TSDList pnr;
    pnr.AddElement("SD", SdElement(*av, av->Items[0], 'Y', 2));
    pnr.AddElement("SD", SdElement(*av, av->Items[2], 'B', 2));  // a connection after midnight
    pnr.AddElement("SD", SdElement(*av, av->Items[3], 'B', 2));
    pnr.SetElement("NM1", Gbk("张三"));
    pnr.SetElement("NM2", "LI/SI(UM8)");
    pnr.AddElement("CT", "13912345678");
    pnr.SetElement("TK", "TL/1200/16JUN/PEK123");
    pnr.SetElement("SSR FOID1", "SSR FOID CA HK/110101199001011234/P1");  // as UNM writes it
    pnr.SetElement("SSR FOID2", "SSR FOID CA NI110101200801011234/P2");   // as SSR FOID writes it
    pnr.SetElement("OSI1", "OSI CA CTCT13912345678");
    pnr.SetElement("ID", "ID:1001");  // the agency's own line, not an element of the booking
    ASSERT_TRUE(pnr.IsComplete());

    const QByteArray reply = Relay("ss", SellText(pnr));
    const QByteArray code = CreatedCode(reply);
    ASSERT_EQ(code.size(), 6) << reply.constData();
    EXPECT_TRUE(reply.contains("18JUN  PEKSZX HK2   0005 1005\r")) << reply.constData();

    TSDList retrieved;
    ASSERT_TRUE(RetrieveInto(code, retrieved)) << Retrieve(code).constData();
    EXPECT_EQ(retrieved.PnrCode, code);
    EXPECT_EQ(retrieved.NameList, (QList<QByteArray>{Gbk("张三"), "LI/SI(UM8)"}));
    EXPECT_EQ(Sold(retrieved.SegmentList), Sold(SdTexts(pnr)));
    EXPECT_EQ(Sold(retrieved.SegmentList).value(1), "SS:CA1831/B/18JUN/PEKSZX/NN2");
    EXPECT_EQ(retrieved.ContactList, (QList<QByteArray>{"13912345678"}));
    EXPECT_EQ(retrieved.FoidList, (QList<QByteArray>{"SSR FOID CA HK/NI110101199001011234/P1",
                                                     "SSR FOID CA HK/NI110101200801011234/P2"}));
    EXPECT_EQ(retrieved.Ticketing, "TL/1200/16JUN/PEK123");
    EXPECT_TRUE(Texts(retrieved).contains("OSI CA CTCT13912345678"));
    EXPECT_EQ(Texts(retrieved).last(), "PEK123");

    // A second sale gets a locator of its own.
    const QByteArray again = CreatedCode(Relay("ss", SellText(pnr)));
    EXPECT_EQ(again.size(), 6);
    EXPECT_NE(again, code);
}

TEST_F(ReservationFixture, GroupSellCreatesAGroupBookingThatTakesItsNamesLater) {
    std::unique_ptr<TAVRESULT> av = Availability("AV:H/PEKSHA/17JUN");
    ASSERT_TRUE(av);
    TSDList pnr;
    pnr.SetElement("GN", "10ABCTOUR");
    pnr.AddElement("SD", SdElement(*av, av->Items[0], 'Y', 10));
    pnr.AddElement("CT", "010-64001234");
    pnr.SetElement("TK", "TL/1200/16JUN/PEK123");
    ASSERT_FALSE(pnr.IsComplete());
    ASSERT_TRUE(pnr.IsGroupComplete());

    const QByteArray created = Relay("ssgroup", SellText(pnr, false));
    const QByteArray code = CreatedCode(created);
    ASSERT_EQ(code.size(), 6) << created.constData();
    TSDList group;
    ASSERT_TRUE(RetrieveInto(code, group));
    EXPECT_TRUE(group.IsGroup);
    EXPECT_TRUE(group.Header.contains("0.10ABCTOUR NM0 " + code)) << group.Header.constData();
    EXPECT_EQ(group.PassengerCount, 0);
    EXPECT_EQ(Sold(group.SegmentList), (QList<QByteArray>{"SS:CA1501/Y/17JUN/PEKSHA/NN0"}));

    // Names entered on the retrieved group go out with the change.
    group.SetElement("NM1", "ZHANG/SAN");
    group.SetElement("NM2", "LI/SI");
    const QByteArray update = Relay("updatepnr", UpdateText(group, code));
    EXPECT_TRUE(update.contains(code)) << update.constData();
    ASSERT_TRUE(RetrieveInto(code, group));
    EXPECT_EQ(group.NameList, (QList<QByteArray>{"ZHANG/SAN", "LI/SI"}));
    EXPECT_TRUE(group.Header.contains("0.10ABCTOUR NM2 " + code));
}

// Changes of a retrieved booking: the changed line, a deletion, an added element; passengers and group seats.
TEST_F(ReservationFixture, UpdatesApplyChangesDeletionsAndAdditions) {
    TSDList pnr;
    ASSERT_TRUE(RetrieveInto("HX1234", pnr));
    ASSERT_EQ(Texts(pnr).value(8), "RMK MU/MXYZ12");
    pnr.SetMark("9", "XE9");
    pnr.SetLineText(6, "TL/1300/14MAR/PEK123");
    pnr.SetMark("6", "6TL/1300/14MAR/PEK123");
    pnr.AddElement("OSI2", "OSI MU VIP/P2");
    pnr.AddElement("RMK", "RMK CALLED");
    pnr.SetElement("BZ", "BZ/Y2/C/S");  // the agency's own line

    const QByteArray reply = Relay("updatepnr", UpdateText(pnr, "HX1234"));
    EXPECT_EQ(reply, "HX1234 -EOT SUCCESSFUL\r");
    TSDList changed;
    ASSERT_TRUE(RetrieveInto("HX1234", changed));
    EXPECT_EQ(Texts(changed),
              (QList<QByteArray>{Gbk("张三"), "LI/SI",
                                 " *MU5102 Y   SU15MAR  PEKSHA HK2   2300 0115+1        E T3T2 "
                                 "OP-FM9102",
                                 "BJS/T PEK/T 010-64001234/BEIJING TRAVEL/ZHANG ABCDEFG", "13912345678",
                                 "TL/1300/14MAR/PEK123", "SSR FOID MU HK1 NI110101199001011234/P1",
                                 "OSI MU CTCT13912345678", "OSI MU VIP/P2", "RMK CALLED", "PEK123"}));

    // Cancelling a passenger takes one seat off every segment.
    const QByteArray cancel = Relay("updatepnr", "RT:HX1234\r\nXEP2\r\n@");
    EXPECT_TRUE(cancel.contains("HX1234")) << cancel.constData();
    ASSERT_TRUE(RetrieveInto("HX1234", changed));
    EXPECT_EQ(changed.NameList, (QList<QByteArray>{Gbk("张三")}));
    EXPECT_TRUE(Texts(changed).value(1).contains("HK1 ")) << Texts(changed).value(1).constData();

    // Group seats given back.
    EXPECT_TRUE(Relay("updatepnr", "RT:HX5678\r\nXEG3\r\n\\").contains("HX5678"));
    TSDList group;
    ASSERT_TRUE(RetrieveInto("HX5678", group));
    EXPECT_TRUE(group.Header.contains("0.7ABCTOUR NM3 HX5678")) << group.Header.constData();
    EXPECT_TRUE(Texts(group).value(3).contains("HK7 ")) << Texts(group).value(3).constData();
}

TEST_F(ReservationFixture, ReconfirmingAndTicketingTellOfTheAirlinesAutomaticTicketing) {
    TSDList pnr;
    ASSERT_TRUE(RetrieveInto("HX1234", pnr));
    pnr.SetLineText(3, "RR");
    pnr.SetMark("3", "3RR");
    ASSERT_EQ(pnr.FindLine("(?i)^\\s*RR\\s*$"), 2);
    const QByteArray notice = Gbk("航空公司使用自动出票时限, 请检查PNR");
    const QByteArray reconfirmed = Relay("rr", UpdateText(pnr, "HX1234"));
    EXPECT_TRUE(reconfirmed.contains(notice)) << reconfirmed.constData();
    TSDList changed;
    ASSERT_TRUE(RetrieveInto("HX1234", changed));
    EXPECT_TRUE(Texts(changed).value(2).contains("RR2 ")) << Texts(changed).value(2).constData();

    changed.SetElement("TKT", "T/781-1234567890");
    const QByteArray ticketed = Relay("tkt", UpdateText(changed, "HX1234"));
    EXPECT_TRUE(ticketed.contains(notice));
    ASSERT_TRUE(RetrieveInto("HX1234", changed));
    EXPECT_EQ(changed.Header, "**ELECTRONIC TICKET PNR**");
    EXPECT_EQ(changed.Ticketing, "T");
    EXPECT_TRUE(Texts(changed).contains("TN/781-1234567890"));

    // An airline without automatic ticketing: no notice.
    const QByteArray plain = Relay("rr", "RT:HX5678\r\n4RR\r\n\\");
    EXPECT_EQ(plain, "HX5678 -EOT SUCCESSFUL\r");
}

TEST_F(ReservationFixture, CancelledBookingsAreGone) {
    const QByteArray reply = Relay("xepnr", "RT:HX1234\r\nXEPNR@");
    EXPECT_EQ(reply, "PNR CANCELLED HX1234\r");
    const QByteArray gone = Retrieve("HX1234");
    EXPECT_TRUE(RegexTest("(?i)NO\\s*PNR", gone)) << gone.constData();
    TSDList pnr;
    EXPECT_FALSE(pnr.ParseRT("HX1234", gone));
    EXPECT_EQ(Relay("xepnr", "RT:HX1234\r\nXEPNR@"), "NO PNR\r");
    // The other bookings stay.
    EXPECT_TRUE(RetrieveInto("HX5678", pnr));
}

// A refused request answers with its reason, never with a booking-created answer or the booking's code, and
// changes nothing.
TEST_F(ReservationFixture, RefusedRequestsSayWhyAndChangeNothing) {
    const QByteArray sell = "NM:1ZHANG/SAN 1LI/SI \rSS:CA1501/Y/17JUN26/PEKSHA/NN2\rCT:13912345678\r";
    const struct {
        const char* Act;
        QByteArray Command;
        QByteArray Reply;
    } cases[] = {
        {"ss", sell + "\\", "TICKETING ELEMENT MISSING\r"},
        {"ss", sell + "TK:TL/1200/16JUN/PEK123\r", "NO END OF TRANSACTION\r"},
        {"ss", "NM:1ZHANG/SAN \rSS:CA1501/Y/17JUN26/PEKSHA/NN2\rCT:139\rTK:T\r\\",
         "CHECK SEATS: 2 SOLD, 1 NAMES\r"},
        {"ss", "NM:1A/B \rSS:CA1501/P/17JUN26/PEKSHA/NN1\rCT:139\rTK:T\r\\",
         "UNABLE - CLASS P NOT OFFERED ON CA1501\r"},
        {"ss", "NM:1A/B \rSS:HO1252/H/17JUN26/PEKSHA/NN1\rCT:139\rTK:T\r\\",
         "UNABLE - CLASS H CLOSED ON HO1252\r"},
        {"ss", "NM:1A/B 1C/D 1E/F 1G/H \rSS:HO1252/M/17JUN26/PEKSHA/NN4\rCT:139\rTK:T\r\\",
         "UNABLE - CLASS M CLOSED ON HO1252\r"},
        {"ss", "NM:1A/B \rSS:FM9108/Y/18JUN26/PEKSHA/NN1\rCT:139\rTK:T\r\\",
         "FM9108 DOES NOT OPERATE ON 18JUN26\r"},
        {"ss", "NM:1A/B \rSS:CA9999/Y/17JUN26/PEKSHA/NN1\rCT:139\rTK:T\r\\",
         "NO FLIGHT CA9999 17JUN26 PEKSHA\r"},
        {"ss", "NM:1A/B \rCT:139\rTK:T\r\\", "SEGMENT ELEMENT MISSING\r"},
        {"ss", "NM:1A/B \rSS:CA1501/Y/17JUN26/PEKSHA/NN1\rTK:T\r\\", "CONTACT ELEMENT MISSING\r"},
        {"ss", "NM:ZHANG \rSS:CA1501/Y/17JUN26/PEKSHA/NN1\r\\", "FORMAT: NM:ZHANG\r"},
        {"ss", "NM:1A/B \rSS:CA1501/Y/17JUN26\r\\", "FORMAT: SS:CA1501/Y/17JUN26\r"},
        {"updatepnr", "RT:HX1234\r\nXE1\r\n\\", "USE XEP TO CANCEL PASSENGER 1\r"},
        {"updatepnr", "RT:HX1234\r\nXE10\r\n\\", "CHECK LINE 10\r"},
        {"updatepnr", "RT:HX1234\r\nXE5\r\nXE3\r\n\\", "NO SEGMENT LEFT - USE XEPNR\r"},
        {"updatepnr", "RT:HX1234\r\n3CA1501 Y 17JUN PEKSHA\r\n\\", "SEGMENT CHANGE NOT SUPPORTED - LINE 3\r"},
        {"updatepnr", "RT:HX1234\r\nXEP3\r\n\\", "CHECK PASSENGER 3\r"},
        {"updatepnr", "RT:HX1234\r\nSS:CA1501/Y/17JUN26/PEKSHA/NN1\r\\", "CHECK SEATS: 1 SOLD, 2 NAMES\r"},
        {"updatepnr", "RT:HX1234\r\nSP1\r\n\\", "SPLIT NOT SUPPORTED\r"},
        {"updatepnr", "RT:HX1234\r\nXEABC\r\n\\", "FORMAT: XEABC\r"},
        {"updatepnr", "RT:HX1234\r\nXE5\r\n", "NO END OF TRANSACTION\r"},
        {"updatepnr", "RT:HX9999\r\nXE5\r\n\\", "NO PNR\r"},
        {"updatepnr", "XE5\r\n\\", "FORMAT: RT:<PNR>\r"},
        {"rr", "RT:HX1234\r\nXE99\r\n\\", "CHECK LINE 99\r"},
        {"xepnr", "RT:HX1234\r\nXE5", "FORMAT: XE5\r"},
        {"rt", "RTN/", "FORMAT: RTN/\r"},
    };
    const QByteArray before = Retrieve("HX1234");
    ASSERT_TRUE(before.contains("HX1234"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Command.constData());
        const QByteArray reply = Relay(c.Act, c.Command);
        EXPECT_EQ(reply, c.Reply);
        EXPECT_TRUE(CreatedCode(reply).isEmpty());
        EXPECT_FALSE(reply.contains("HX1234"));
        EXPECT_EQ(Retrieve("HX1234"), before);
    }
}

TEST_F(ReservationFixture, PricingOfABookingOrOfTheWorkingSegments) {
    EXPECT_EQ(Relay("pat", "RT:HX1234\r\nPAT:A", {"ts=0101120000000"}),
              ">PAT:A\r01 Y FARE:CNY1240.00 TAX:CNY50.00 YQ:CNY20.00  TOTAL:1310.00\rSFC:01\r");

    // Without a booking code the console sends the sell commands of its segments in front.
    std::unique_ptr<TAVRESULT> av = Availability("AV:H/PEKSHA/17JUN");
    ASSERT_TRUE(av);
    TSDList pnr;
    pnr.AddElement("SD", SdElement(*av, av->Items[2], 'B', 1));
    pnr.AddElement("SD", SdElement(*av, av->Items[3], 'B', 1));
    const QByteArray segments = pnr.BuildCommandText("SD", "\r\n", false);
    EXPECT_EQ(Relay("pat", segments + "PAT:A", {"ts=0"}),
              ">PAT:A\r01 B+B FARE:CNY2680.00 TAX:CNY100.00 YQ:TEXEMPTYQ  TOTAL:2780.00\rSFC:01\r");

    const QByteArray quote = Relay("qte", segments + "QTE:/CA", {"ts=0"});
    EXPECT_TRUE(quote.startsWith(">QTE:/CA\rFSI/CA\rS CA   1831B18JUN PEK0005 1005SZX1S   738\r"))
        << quote.constData();
    EXPECT_TRUE(quote.contains("01 Y+Y         2980.00 CNY\r02 B+B         2680.00 CNY\r"))
        << quote.constData();

    EXPECT_EQ(Relay("pat", "RT:HX5678\r\nPAT:A", {"ts=0"}),
              ">PAT:A\r01 Y FARE:CNY1240.00 TAX:CNY50.00 YQ:TEXEMPTYQ  TOTAL:1290.00\rSFC:01\r");
    EXPECT_EQ(Relay("pat", "SS:HO1252/Y/17JUN26/PEKSHA/NN1\r\nPAT:A", {"ts=0"}),
              "NO FARE FOR HO1252 Y PEKSHA\r");
    EXPECT_EQ(Relay("pat", "PAT:A", {"ts=0"}), "NO PNR\r");
    EXPECT_EQ(Relay("pat", "RT:HX9999\r\nPAT:A", {"ts=0"}), "NO PNR\r");
}

TEST_F(ReservationFixture, LockHelpAndOtherCommands) {
    // LOCK answers with the lock id at the very end; while locked, commands go to the lock path with it.
    const QByteArray locked = Relay("lock", "LOCK");
    QByteArray id;
    ASSERT_TRUE(RegexGroup("(?i)^.*:(\\d+)$", locked, 1, id)) << locked.constData();
    EXPECT_TRUE(
        Relay("lock", "RTN/HX1234", {"pid=" + id}).startsWith(" 1." + Gbk("张三") + " 2.LI/SI HX1234\r"));
    EXPECT_EQ(Relay("lock", "UNLOCK", {"pid=" + id}), "PID UNLOCKED\r");
    EXPECT_EQ(Relay("lock", "RTN/HX1234", {"pid=" + id}), "PID NOT LOCKED\r");
    EXPECT_EQ(Relay("lock", "UNLOCK"), "PID NOT LOCKED\r");
    QByteArray second;
    ASSERT_TRUE(RegexGroup("(?i)^.*:(\\d+)$", Relay("lock", "LOCK"), 1, second));
    EXPECT_NE(second, id);

    // Help pages like any long display.
    EXPECT_EQ(Relay("help", "HELP:", {"pg=1"}),
              "HELP:AV  AVAILABILITY\rHELP:RT  RETRIEVAL\rHELP:PAT PRICING\r");
    EXPECT_EQ(Relay("help", "HELP:", {"pg=2"}), "HELP:SS  SELLING\rHELP:XE  CANCELLING\r");
    EXPECT_EQ(Relay("help", "HELP:\r\nPL", {"pg=1"}), "HELP:SS  SELLING\rHELP:XE  CANCELLING\r");
    EXPECT_EQ(Relay("help", "HELP:av", {"pg=1"}), "AV:H/PEKSHA/+  AVAILABILITY TOMORROW\r");
    EXPECT_EQ(Relay("help", "HELP:ZZ", {"pg=1"}), "NO HELP FOR ZZ\r");

    // Other commands reach the path named after their first word; kinds 19 and 23 to 25 the placeholder.
    EXPECT_EQ(Relay("FD", "FD:PEKSHA/17JUN26/ZH", {"pg=1"}), "NO FARE\r");
    EXPECT_TRUE(Relay("FD", "FD:PEKSHA/17JUN26/CA", {"pg=1"})
                    .startsWith(">FD:PEKSHA/17JUN26/CA\r01 CA/F    4450.00=   8900.00/F/PEKSHA\r"));
    EXPECT_EQ(Relay("DETR", "DETR:TN/781-1234567890", {"pg=1"}), "NOT SUPPORTED: DETR\r");
    EXPECT_EQ(Relay("[cmdhead]", "RT:HX1234\r\nADM:2", {"ts=0"}), "NOT SUPPORTED: ADM\r");
    EXPECT_TRUE(Relay("RT", "RT:HX1234", {"pg=1"}).startsWith(" 1."));
}
