/*
 * Drives the relay through the life of a booking: sell, change, reconfirm, ticket, cancel, price
 * and lock, checking both the reply and what the server then holds. A test fills the session's
 * working PNR or writes the command itself, sends it with Relay under the kind number for that
 * operation, and reads the result back with RetrieveInto. The session is shared state: a reply
 * taken for a stored booking empties the working PNR, so anything to be compared later is copied
 * first and the PNR code is set again before the next request.
 */
#include "console/integration/ReservationFixture.h"

#include "console/base/Regex.h"
#include "console/settings/GlobalSetting.h"
#include "support/SDListTexts.h"

namespace {

// Kept as source text, so comparisons pass it through Gbk first to match the bytes of a reply.
constexpr char kAutoTicketingNotice[] = "航空公司使用自动出票时限, 请检查PNR";

// The sell commands (not detailed) of segment texts: what the booking must hold whatever the display form.
QList<QByteArray> Sold(const QList<QByteArray>& segments) {
    QList<QByteArray> sold;
    // Reducing both sides to sell commands drops the status: a segment held as HK2 and the one
    // sold from the display both become "SS:CA1831/B/18JUN/PEKSZX/NN2".
    for (const QByteArray& segment : segments) sold.append(TSDList::SegmentToSell(segment, false));
    return sold;
}

// Keeps the order of the PNR lines, which matters because the result is compared position by
// position with the retrieved segments.
QList<QByteArray> SdTexts(const TSDList& pnr) {
    QList<QByteArray> texts;
    for (const QByteArray& line : pnr.Lines())
        if (TSDList::ElementName(line) == "SD") texts.append(TSDList::ElementText(line));
    return texts;
}

}  // namespace

// A new booking built from an availability display and sealed: the relay's booking-created test empties the
// working PNR, and the booking retrieves with the same segments, names and elements.
TEST_F(ReservationFixture, SellCreatesABookingThatRetrievesWithTheSameSegmentsAndNames) {
    std::unique_ptr<TAVRESULT> av = Availability("AV:H/PEKSHA/17JUN");
    ASSERT_TRUE(av);
    ASSERT_EQ(av->Items.size(), 5);
    TSDList& pnr = *session->WorkingPnr;
    // Two seats on each segment to match the two names below; the server refuses a sale whose
    // seats and names differ.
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
    // Taken before the seal, because a successful sale empties the working PNR and the SD lines
    // with it.
    const QList<QByteArray> sold = Sold(SdTexts(pnr));

    const QByteArray reply = Relay("\\", 4);
    EXPECT_TRUE(WorkingPnrCleared()) << reply.constData();
    const QByteArray code = CreatedCode(reply);
    ASSERT_EQ(code.size(), 6) << reply.constData();
    // The display was for 17JUN, but the first leg leaves at 0005+1, so the segment is booked on
    // 18JUN, and the requested NN2 has become HK2.
    EXPECT_TRUE(reply.contains("18JUN  PEKSZX HK2   0005 1005\r")) << reply.constData();

    TSDList retrieved;
    ASSERT_TRUE(RetrieveInto(code, retrieved)) << Retrieve(code).constData();
    EXPECT_EQ(retrieved.PnrCode, code);
    EXPECT_EQ(retrieved.NameList, (QList<QByteArray>{Gbk("张三"), "LI/SI(UM8)"}));
    EXPECT_EQ(Sold(retrieved.SegmentList), sold);
    EXPECT_EQ(sold.value(1), "SS:CA1831/B/18JUN/PEKSZX/NN2");
    EXPECT_EQ(retrieved.ContactList, (QList<QByteArray>{"13912345678"}));
    // The two ways of writing the FOID element, with and without "HK/", come back in the same
    // form, "HK/NI" and the number.
    EXPECT_EQ(retrieved.FoidList, (QList<QByteArray>{"SSR FOID CA HK/NI110101199001011234/P1",
                                                     "SSR FOID CA HK/NI110101200801011234/P2"}));
    EXPECT_EQ(retrieved.Ticketing, "TL/1200/16JUN/PEK123");
    EXPECT_TRUE(ElementTexts(retrieved).contains("OSI CA CTCT13912345678"));
    EXPECT_EQ(ElementTexts(retrieved).last(), "PEK123");

    // Copied whole (CY A) and sold again: a booking of its own with the same content.
    ASSERT_TRUE(RetrieveIntoWorkingPnr(code));
    // Clear comes first so that the PNR holds just what TakeAll copies over from the retrieved
    // booking; the completeness check below confirms that it refilled the lines.
    pnr.Clear();
    pnr.TakeAll();
    pnr.SetElement("TK", "TL/1300/16JUN/PEK123");
    ASSERT_TRUE(pnr.IsComplete());
    // "@" seals a booking just as "\" does above.
    const QByteArray again = CreatedCode(Relay("@", 4));
    ASSERT_EQ(again.size(), 6);
    TSDList copy;
    ASSERT_TRUE(RetrieveInto(again, copy));
    EXPECT_EQ(copy.NameList, retrieved.NameList);
    EXPECT_EQ(copy.SegmentList, retrieved.SegmentList);
    EXPECT_EQ(copy.FoidList, retrieved.FoidList);
    EXPECT_EQ(copy.Ticketing, "TL/1200/16JUN/PEK123");
    EXPECT_NE(again, code);
}

// A group is sold by size before its passengers are known, then named through an ordinary change
// of the stored booking.
TEST_F(ReservationFixture, GroupSellCreatesAGroupBookingThatTakesItsNamesLater) {
    std::unique_ptr<TAVRESULT> av = Availability("AV:H/PEKSHA/17JUN");
    ASSERT_TRUE(av);
    TSDList& pnr = *session->WorkingPnr;
    // The size is written in front of the group's name: 10 seats for ABCTOUR, shown in the header
    // as "0.10ABCTOUR".
    pnr.SetElement("GN", "10ABCTOUR");
    pnr.AddElement("SD", SdElement(*av, av->Items[0], 'Y', 10));
    pnr.AddElement("CT", "010-64001234");
    pnr.SetElement("TK", "TL/1200/16JUN/PEK123");
    // Without names the PNR fails the ordinary completeness test and passes the group one, which
    // is why it is sealed with kind 22 instead of 4.
    ASSERT_FALSE(pnr.IsComplete());
    ASSERT_TRUE(pnr.IsGroupComplete());

    const QByteArray created = Relay("\\", 22);
    EXPECT_TRUE(WorkingPnrCleared());
    const QByteArray code = CreatedCode(created);
    ASSERT_EQ(code.size(), 6) << created.constData();
    TSDList group;
    ASSERT_TRUE(RetrieveInto(code, group));
    EXPECT_TRUE(group.IsGroup);
    EXPECT_TRUE(group.Header.contains("0.10ABCTOUR NM0 " + code)) << group.Header.constData();
    EXPECT_EQ(group.PassengerCount, 0);
    EXPECT_EQ(Sold(group.SegmentList), (QList<QByteArray>{"SS:CA1501/Y/17JUN/PEKSHA/NN0"}));

    // Names entered on the retrieved group go out with the change.
    ASSERT_TRUE(RetrieveIntoWorkingPnr(code));
    session->WorkingPnr->SetElement("NM1", "ZHANG/SAN");
    session->WorkingPnr->SetElement("NM2", "LI/SI");
    const QByteArray update = Relay("\\", 101);
    EXPECT_TRUE(WorkingPnrCleared()) << update.constData();
    ASSERT_TRUE(RetrieveInto(code, group));
    EXPECT_EQ(group.NameList, (QList<QByteArray>{"ZHANG/SAN", "LI/SI"}));
    // The group size stays 10 while the count of names goes from NM0 to NM2.
    EXPECT_TRUE(group.Header.contains("0.10ABCTOUR NM2 " + code));
}

// Changes of a retrieved booking: the changed line, a deletion, added elements; passengers and group seats.
TEST_F(ReservationFixture, UpdatesApplyChangesDeletionsAndAdditions) {
    ASSERT_TRUE(RetrieveIntoWorkingPnr("HX1234"));
    TSDList& pnr = *session->WorkingPnr;
    ASSERT_EQ(ElementTexts(pnr).value(8), "RMK MU/MXYZ12");
    pnr.SetMark("9", "XE9");
    // A changed line needs both its new text and a mark; the mark is the command that goes out,
    // the line number followed by the new text.
    pnr.SetLineText(6, "TL/1300/14MAR/PEK123");
    pnr.SetMark("6", "6TL/1300/14MAR/PEK123");
    // A line changed and then deleted: the console sends both, the deletion wins.
    pnr.SetMark("7", "7SSR FOID MU HK1 NI110101199001019999/P1\r\nXE7");
    pnr.AddElement("OSI2", "OSI MU VIP/P2");
    // Long enough to wrap: a 3-column line number, the 11 characters of "RMK CALLED " and 66
    // letters fill 80 columns, which leaves 34 letters for the second line.
    pnr.AddElement("RMK", "RMK CALLED " + QByteArray(100, 'A'));
    pnr.SetElement("BZ", "BZ/Y2/C/S");  // the agency's own line

    EXPECT_EQ(Relay("\\", 101), "HX1234 -EOT SUCCESSFUL\r");
    EXPECT_TRUE(WorkingPnrCleared());
    TSDList changed;
    ASSERT_TRUE(RetrieveInto("HX1234", changed));
    // The whole list is compared, so the deleted FOID and remark lines show by their absence and
    // the new elements by their place in the order.
    EXPECT_EQ(
        ElementTexts(changed),
        (QList<QByteArray>{Gbk("张三"), "LI/SI",
                           " *MU5102 Y   SU15MAR  PEKSHA HK2   2300 0115+1        E T3T2 OP-FM9102",
                           "BJS/T PEK/T 010-64001234/BEIJING TRAVEL/ZHANG ABCDEFG", "13912345678",
                           "TL/1300/14MAR/PEK123", "OSI MU CTCT13912345678", "OSI MU VIP/P2",
                           // The terminal's 80 columns: the rest of a long element on a line of its own.
                           "RMK CALLED " + QByteArray(66, 'A') + "\r   " + QByteArray(34, 'A'), "PEK123"}));
    for (const QByteArray& line : Retrieve("HX1234").split('\r')) EXPECT_LE(line.size(), 80);

    // Cancelling a passenger takes one seat off every segment.
    session->PnrCode = "HX1234";
    // The command names no booking, so the session's code, emptied by the earlier success, has to
    // be set again first.
    EXPECT_TRUE(Relay("XEP2\r\n@", 101).contains("HX1234"));
    ASSERT_TRUE(RetrieveInto("HX1234", changed));
    EXPECT_EQ(changed.NameList, (QList<QByteArray>{Gbk("张三")}));
    // With one name left the segment moves up from index 2 to index 1, and its status falls from
    // HK2 to HK1.
    EXPECT_TRUE(ElementTexts(changed).value(1).contains("HK1 "))
        << ElementTexts(changed).value(1).constData();

    // Group seats given back.
    session->PnrCode = "HX5678";
    // Three seats are given back: the header and the segment both show 7, while the three names
    // already entered stay. The segment stands at index 3, behind those names.
    EXPECT_TRUE(Relay("XEG3\r\n\\", 101).contains("HX5678"));
    TSDList group;
    ASSERT_TRUE(RetrieveInto("HX5678", group));
    EXPECT_TRUE(group.Header.contains("0.7ABCTOUR NM3 HX5678")) << group.Header.constData();
    EXPECT_TRUE(ElementTexts(group).value(3).contains("HK7 ")) << ElementTexts(group).value(3).constData();
}

TEST_F(ReservationFixture, ReconfirmingAndTicketingTellOfTheAirlinesAutomaticTicketing) {
    ASSERT_TRUE(RetrieveIntoWorkingPnr("HX1234"));
    TSDList& pnr = *session->WorkingPnr;
    pnr.SetLineText(3, "RR");
    pnr.SetMark("3", "3RR");
    ASSERT_EQ(pnr.FindLine("(?i)^\\s*RR\\s*$"), 2);  // the console seals this with kind 102
    const QByteArray reconfirmed = Relay("\\", 102);
    EXPECT_TRUE(reconfirmed.contains(Gbk(kAutoTicketingNotice))) << reconfirmed.constData();
    EXPECT_TRUE(WorkingPnrCleared());
    TSDList changed;
    ASSERT_TRUE(RetrieveInto("HX1234", changed));
    // The segment now carries RR in place of HK, with its two seats unchanged.
    EXPECT_TRUE(ElementTexts(changed).value(2).contains("RR2 "))
        << ElementTexts(changed).value(2).constData();

    // The reconfirmation emptied the working PNR, so the booking is loaded again; pnr still refers
    // to the same list.
    ASSERT_TRUE(RetrieveIntoWorkingPnr("HX1234"));
    pnr.SetElement("TKT", "T/781-1234567890");
    ASSERT_EQ(pnr.CountElement("TKT"), 1);  // kind 103
    EXPECT_TRUE(Relay("\\", 103).contains(Gbk(kAutoTicketingNotice)));
    EXPECT_TRUE(WorkingPnrCleared());
    ASSERT_TRUE(RetrieveInto("HX1234", changed));
    // Ticketing changes three things: the header announces an electronic ticket, the time limit
    // gives way to a plain "T", and the number is stored as a TN element.
    EXPECT_EQ(changed.Header, "**ELECTRONIC TICKET PNR**");
    EXPECT_EQ(changed.Ticketing, "T");
    EXPECT_TRUE(ElementTexts(changed).contains("TN/781-1234567890"));

    // An airline without automatic ticketing: no notice, and the working PNR stays.
    ASSERT_TRUE(RetrieveIntoWorkingPnr("HX5678"));
    pnr.SetMark("4", "4RR");
    // Exact equality proves that no notice was added. The same wording after a kind 101 change
    // clears the working PNR, but after kind 102 it does not.
    EXPECT_EQ(Relay("\\", 102), "HX5678 -EOT SUCCESSFUL\r");
    EXPECT_EQ(session->PnrCode, "HX5678");
}

// Cancelling goes by the session's PNR code, since "XEPNR@" itself names no booking.
TEST_F(ReservationFixture, CancelledBookingsAreGone) {
    session->PnrCode = "HX1234";
    EXPECT_EQ(Relay("XEPNR@", 8), "PNR CANCELLED HX1234\r");
    EXPECT_TRUE(WorkingPnrCleared());
    session->PnrCode = "HX1234";
    const QByteArray gone = Retrieve("HX1234");
    EXPECT_EQ(gone, "NO PNR\r");
    EXPECT_TRUE(session->PnrCode.isEmpty());  // the relay's own test of the retrieval reply
    TSDList pnr;
    EXPECT_FALSE(pnr.ParseRT("HX1234", gone));
    // The failed retrieval emptied the code; without it this would not test cancelling a booking
    // that is already gone.
    session->PnrCode = "HX1234";
    EXPECT_EQ(Relay("XEPNR@", 8), "NO PNR\r");
    // The other bookings stay.
    EXPECT_TRUE(RetrieveInto("HX5678", pnr));
}

// A refused request answers with its reason, which the relay never takes for a stored booking, and changes
// nothing on the server.
TEST_F(ReservationFixture, RefusedRequestsSayWhyAndChangeNothing) {
    // Lacks both a ticketing element and the closing "\", so the first two cases can each supply
    // one and be refused for the other.
    const QByteArray sell = "NM:1ZHANG/SAN 1LI/SI \rSS:CA1501/Y/17JUN26/PEKSHA/NN2\rCT:13912345678\r";
    const struct {
        uint16_t Kind;
        const char* PnrCode;
        QByteArray Command;
        QByteArray Reply;
    } cases[] = {
        {4, "", sell + "\\", "TICKETING ELEMENT MISSING\r"},
        {4, "", sell + "TK:TL/1200/16JUN/PEK123\r", "NO END OF TRANSACTION\r"},
        {4, "", "NM:1ZHANG/SAN \rSS:CA1501/Y/17JUN26/PEKSHA/NN2\rCT:139\rTK:T\r\\",
         "CHECK SEATS: 2 SOLD, 1 NAMES\r"},
        {4, "", "NM:1A/B \rSS:CA1501/P/17JUN26/PEKSHA/NN1\rCT:139\rTK:T\r\\",
         "UNABLE - CLASS P NOT OFFERED ON CA1501\r"},
        {4, "", "NM:1A/B \rSS:HO1252/H/17JUN26/PEKSHA/NN1\rCT:139\rTK:T\r\\",
         "UNABLE - CLASS H CLOSED ON HO1252\r"},
        {4, "", "NM:1A/B 1C/D 1E/F 1G/H \rSS:HO1252/M/17JUN26/PEKSHA/NN4\rCT:139\rTK:T\r\\",
         "UNABLE - CLASS M CLOSED ON HO1252\r"},
        {4, "", "NM:1A/B \rSS:FM9108/Y/18JUN26/PEKSHA/NN1\rCT:139\rTK:T\r\\",
         "FM9108 DOES NOT OPERATE ON 18JUN26\r"},
        {4, "", "NM:1A/B \rSS:CA9999/Y/17JUN26/PEKSHA/NN1\rCT:139\rTK:T\r\\",
         "NO FLIGHT CA9999 17JUN26 PEKSHA\r"},
        {4, "", "NM:1A/B \rCT:139\rTK:T\r\\", "SEGMENT ELEMENT MISSING\r"},
        {4, "", "NM:1A/B \rSS:CA1501/Y/17JUN26/PEKSHA/NN1\rTK:T\r\\", "CONTACT ELEMENT MISSING\r"},
        {22, "", "GN:ABCTOUR\rNM:1A/B 1C/D \rSS:CA1501/Y/17JUN26/PEKSHA/NN1\rCT:139\rTK:T\r\\",
         "CHECK GROUP SIZE\r"},
        {4, "", "NM:ZHANG \rSS:CA1501/Y/17JUN26/PEKSHA/NN1\r\\", "FORMAT: NM:ZHANG\r"},
        {4, "", "NM:1A/B \rSS:CA1501/Y/17JUN26\r\\", "FORMAT: SS:CA1501/Y/17JUN26\r"},
        {101, "HX1234", "XE1\r\n\\", "USE XEP TO CANCEL PASSENGER 1\r"},
        {101, "HX1234", "XE10\r\n\\", "CHECK LINE 10\r"},
        {101, "HX1234", "XE5\r\nXE3\r\n\\", "NO SEGMENT LEFT - USE XEPNR\r"},
        {101, "HX1234", "3CA1501 Y 17JUN PEKSHA\r\n\\", "SEGMENT CHANGE NOT SUPPORTED - LINE 3\r"},
        {101, "HX1234", "XEP3\r\n\\", "CHECK PASSENGER 3\r"},
        {101, "HX1234", "SS:CA1501/Y/17JUN26/PEKSHA/NN1\r\\", "CHECK SEATS: 1 SOLD, 2 NAMES\r"},
        {101, "HX1234", "NM:1WANG/WU \r\n\\", "CHECK SEATS: 2 SOLD, 3 NAMES\r"},
        {101, "HX1234", "SP1\r\n\\", "SPLIT NOT SUPPORTED\r"},
        {101, "HX1234", "XEABC\r\n\\", "FORMAT: XEABC\r"},
        {101, "HX1234", "XE5", "NO END OF TRANSACTION\r"},
        {101, "HX9999", "XE5\r\n\\", "NO PNR\r"},
        {101, "", "XE5\r\n\\", "FORMAT: RT:<PNR>\r"},
        {102, "HX1234", "XE99\r\n\\", "CHECK LINE 99\r"},
        {8, "HX1234", "XE5", "FORMAT: XE5\r"},
        {7, "", "RTN/", "FORMAT: RTN/\r"},
    };
    const QByteArray before = Retrieve("HX1234");
    // Guards the comparisons below: two failed retrievals would also be equal.
    ASSERT_TRUE(before.contains("HX1234"));
    // The sale cases rest on the availability data: HO1252 shows M3, so four seats in M are
    // refused, and H, marked S, is refused even for one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Command.constData());
        // A line that sends nothing shows whether the relay took the reply for a stored booking.
        session->WorkingPnr->Clear();
        session->WorkingPnr->AddElement("SD", "NOT A SEGMENT");
        // Set after the PNR is cleared and for each case anew, because the retrieval that ends the
        // previous case can change it.
        session->PnrCode = c.PnrCode;
        EXPECT_EQ(Relay(c.Command, c.Kind), c.Reply);
        if (c.Kind != 8) {
            EXPECT_EQ(session->WorkingPnr->Count(), 1);
            EXPECT_EQ(session->PnrCode, c.PnrCode);
        }
        // Comes after the session checks, since a retrieval can itself alter the session's code.
        EXPECT_EQ(Retrieve("HX1234"), before);
    }
}

TEST_F(ReservationFixture, PricingOfABookingOrOfTheWorkingSegments) {
    // The RT line in front tells the server which booking to price. The total is the sum of the
    // parts: 1240 + 50 + 20 = 1310.
    EXPECT_EQ(Relay("RT:HX1234\r\nPAT:A", 9),
              ">PAT:A\r01 Y FARE:CNY1240.00 TAX:CNY50.00 YQ:CNY20.00  TOTAL:1310.00\rSFC:01\r");
    EXPECT_EQ(testbed.LastRequest().FormValue("ts"), session->TimeStamp);

    // Without a booking code the console sends the sell commands of its segments in front.
    std::unique_ptr<TAVRESULT> av = Availability("AV:H/PEKSHA/17JUN");
    ASSERT_TRUE(av);
    TSDList pnr;
    pnr.AddElement("SD", SdElement(*av, av->Items[2], 'B', 1));
    pnr.AddElement("SD", SdElement(*av, av->Items[3], 'B', 1));
    // PAT:A and QTE are appended directly to this text, so it has to end with the line separator.
    const QByteArray segments = pnr.BuildCommandText("SD", "\r\n", false);
    // Both legs are priced together as B+B; an exempt YQ adds nothing, so 2680 + 100 = 2780.
    EXPECT_EQ(Relay(segments + "PAT:A", 9),
              ">PAT:A\r01 B+B FARE:CNY2680.00 TAX:CNY100.00 YQ:TEXEMPTYQ  TOTAL:2780.00\rSFC:01\r");

    const QByteArray quote = Relay(segments + "QTE:/CA", 10);
    EXPECT_TRUE(quote.startsWith(">QTE:/CA\rFSI/CA\rS CA   1831B18JUN PEK0005 1005SZX1S   738\r"))
        << quote.constData();
    // Unlike PAT, which prices the booked classes, the quote also lists Y+Y for segments sold in
    // B.
    EXPECT_TRUE(quote.contains("01 Y+Y         2980.00 CNY\r02 B+B         2680.00 CNY\r"))
        << quote.constData();

    EXPECT_EQ(Relay("RT:HX5678\r\nPAT:A", 9),
              ">PAT:A\r01 Y FARE:CNY1240.00 TAX:CNY50.00 YQ:TEXEMPTYQ  TOTAL:1290.00\rSFC:01\r");
    // A flight without a fare gets a refusal, not an empty price list.
    EXPECT_EQ(Relay("SS:HO1252/Y/17JUN26/PEKSHA/NN1\r\nPAT:A", 9), "NO FARE FOR HO1252 Y PEKSHA\r");
    EXPECT_EQ(Relay("PAT:A", 9), "NO PNR\r");
    EXPECT_EQ(Relay("RT:HX9999\r\nPAT:A", 9), "NO PNR\r");
}

TEST_F(ReservationFixture, LockHelpAndOtherCommands) {
    // LOCK answers with the lock id at the very end; while locked, commands go to the lock path with it.
    const QByteArray locked = Relay("LOCK", 503);
    QByteArray id;
    // The pattern is anchored at the end of the reply, so group 1 is the run of digits after the
    // last colon.
    ASSERT_TRUE(RegexGroup("(?i)^.*:(\\d+)$", locked, 1, id)) << locked.constData();
    // Posts straight to the lock path instead of going through Relay, so that a test can choose
    // the pid, including one that has been released.
    const auto whileLocked = [this](const QByteArray& command, const QByteArray& pid) {
        QByteArray reply;
        const QList<QByteArray> fields = {"cmd=" + TQKClientCmd::EncodeCommand(command), "pid=" + pid};
        EXPECT_TRUE(session->PostForm(session->BaseUrl() + Setting.URL_CMD_LOCK, fields, reply));
        return reply;
    };
    EXPECT_TRUE(whileLocked("RTN/HX1234", id).startsWith(" 1." + Gbk("张三") + " 2.LI/SI HX1234\r"));
    EXPECT_EQ(whileLocked("UNLOCK", id), "PID UNLOCKED\r");
    // A released id is refused even for a command that worked while it was locked.
    EXPECT_EQ(whileLocked("RTN/HX1234", id), "PID NOT LOCKED\r");
    EXPECT_EQ(Relay("UNLOCK", 503), "PID NOT LOCKED\r");
    QByteArray second;
    ASSERT_TRUE(RegexGroup("(?i)^.*:(\\d+)$", Relay("LOCK", 503), 1, second));
    EXPECT_NE(second, id);

    // Help pages like any long display.
    EXPECT_EQ(Relay("HELP:", 100, 1), "HELP:AV  AVAILABILITY\rHELP:RT  RETRIEVAL\rHELP:PAT PRICING\r");
    EXPECT_EQ(Relay("HELP:", 100, 2), "HELP:SS  SELLING\rHELP:XE  CANCELLING\r");
    // The PL line outweighs the page argument: page 1 is asked for, yet the last page, here the
    // second, comes back.
    EXPECT_EQ(Relay("HELP:\r\nPL", 100, 1), "HELP:SS  SELLING\rHELP:XE  CANCELLING\r");
    // The topic is matched whatever its case.
    EXPECT_EQ(Relay("HELP:av", 100), "AV:H/PEKSHA/+  AVAILABILITY TOMORROW\r");
    EXPECT_EQ(Relay("HELP:ZZ", 100), "NO HELP FOR ZZ\r");

    // Other commands reach the path named after their first word, kinds 19 and 23 to 25 the placeholder.
    EXPECT_EQ(Relay("FD:PEKSHA/17JUN26/ZH", 1), "NO FARE\r");
    EXPECT_TRUE(Relay("FD:PEKSHA/17JUN26/CA", 1)
                    .startsWith(">FD:PEKSHA/17JUN26/CA\r01 CA/F    4450.00=   8900.00/F/PEKSHA\r"));
    EXPECT_EQ(testbed.LastRequest().QueryValue("act"), "FD");
    EXPECT_EQ(Relay("DETR:TN/781-1234567890", 1), "NOT SUPPORTED: DETR\r");
    // With an RT line in front, the refusal names the command that follows it, ADM.
    EXPECT_EQ(Relay("RT:HX1234\r\nADM:2", 24), "NOT SUPPORTED: ADM\r");
    EXPECT_EQ(testbed.LastRequest().QueryValue("act"), "[cmdhead]");
}
