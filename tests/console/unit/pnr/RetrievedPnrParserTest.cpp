/*
 * Checks how a retrieved booking display is read into a TSDList and how its content is sold again.
 * ParseRT looks for the booking code, cuts the GBK text into numbered elements, stores each as an
 * RT line and fills the sub-lists of names, segments, contacts, FOID texts and ticketing. Clear
 * removes the lines but leaves those sub-lists, and the Take methods build new lines from them.
 * The order is therefore ParseRT, Clear, then a Take call, and the next ParseRT replaces the
 * sub-lists.
 */
#include "console/base/Gbk.h"
#include "console/pnr/SDList.h"
#include "support/SDListTexts.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// Works on bytes, because the names are GBK and the layout is measured in bytes. The last line
// gets its CR LF too.
QByteArray Display(std::initializer_list<QByteArray> lines) {
    QByteArray text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

// Eleven numbered lines hold twelve elements, since both names share the first one. The counts in
// the tests are of elements, not of display lines.
const QByteArray kSingle = Display({
    " **ELECTRONIC TICKET PNR**",
    " 1." + Utf8ToGbk("张三") + " 2.LI/SI HX1234",
    " 3.  CA1501 Y   SA15MAR  PEKSHA HK2   0800 1010          E T3T2",
    " 4.  CA1502 Y   MO17MAR  SHAPEK HK2   2300 0110+1        E T2T3",
    " 5.BJS/T PEK/T 010-64001234/BEIJING TRAVEL/ZHANG ABCDEFG",
    " 6.13912345678",
    " 7.TL/1200/14MAR/PEK123",
    " 8.SSR FOID CA HK1 NI110101199001011234/P1",
    " 9.SSR FOID CA HK1 NI110101199202022345/P2",
    "10.OSI CA CTCT13912345678",
    "11.RMK CA/MXYZ12",
    "12.PEK123",
});

}  // namespace

TEST(RetrievedPnr, SingleDisplayFillsLinesAndSubLists) {
    TSDList list;
    ASSERT_TRUE(list.ParseRT("HX1234", kSingle));
    EXPECT_FALSE(list.IsGroup);
    EXPECT_EQ(list.Header, "**ELECTRONIC TICKET PNR**");
    EXPECT_EQ(list.PnrCode, "HX1234");
    EXPECT_EQ(list.PassengerCount, 2);
    EXPECT_EQ(list.RetrievedCount, 12);
    ASSERT_EQ(list.Count(), 12);
    // The part before the colon holds the position, filled with zeros to three digits, and the
    // element number. The text behind it is kept as displayed, leading blanks included.
    EXPECT_EQ(list.Strings(0), "01001RT1:" + Utf8ToGbk("张三"));
    EXPECT_EQ(list.Strings(2), "01003RT3:  CA1501 Y   SA15MAR  PEKSHA HK2   0800 1010          E T3T2");
    EXPECT_EQ(list.Strings(11), "01012RT12:PEK123");
    EXPECT_EQ(list.NameList, (QList<QByteArray>{Utf8ToGbk("张三"), "LI/SI"}));
    // Segments are rewritten, not copied: the weekday goes (SA15MAR becomes 15MAR), HK2 becomes
    // DK2, and the e-ticket mark and terminals are dropped. Day offsets such as 0110+1 stay.
    EXPECT_EQ(list.SegmentList, (QList<QByteArray>{"CA1501 Y 15MAR PEKSHA DK2 0800 1010",
                                                   "CA1502 Y 17MAR SHAPEK DK2 2300 0110+1"}));
    EXPECT_EQ(list.ContactList, (QList<QByteArray>{"13912345678"}));
    // The count behind HK and the blank after it become a slash, so "HK1 NI" turns into "HK/NI".
    EXPECT_EQ(list.FoidList, (QList<QByteArray>{"SSR FOID CA HK/NI110101199001011234/P1",
                                                "SSR FOID CA HK/NI110101199202022345/P2"}));
    EXPECT_EQ(list.Ticketing, "TL/1200/14MAR/PEK123");

    // The text is built again from the stored elements and is not the reply byte for byte: the
    // header loses its leading blank, and two blanks separate the names where the reply had one.
    EXPECT_EQ(list.GetDisplayText(),
              "**ELECTRONIC TICKET PNR**\r\n"
              " 1." +
                  Utf8ToGbk("张三") +
                  "  2.LI/SI HX1234\r\n"
                  " 3.  CA1501 Y   SA15MAR  PEKSHA HK2   0800 1010          E T3T2\r\n"
                  " 4.  CA1502 Y   MO17MAR  SHAPEK HK2   2300 0110+1        E T2T3\r\n"
                  " 5.BJS/T PEK/T 010-64001234/BEIJING TRAVEL/ZHANG ABCDEFG\r\n"
                  " 6.13912345678\r\n"
                  " 7.TL/1200/14MAR/PEK123\r\n"
                  " 8.SSR FOID CA HK1 NI110101199001011234/P1\r\n"
                  " 9.SSR FOID CA HK1 NI110101199202022345/P2\r\n"
                  "10.OSI CA CTCT13912345678\r\n"
                  "11.RMK CA/MXYZ12\r\n"
                  "12.PEK123\r\n");
}

// Copied segments go out with NN2, a new request for two seats, instead of the old status. The
// agency, OSI and RMK lines are not copied, and ticketing text is put behind TK, so TL/1200
// becomes TKTL/1200.
TEST(RetrievedPnr, CopyingARetrievedBookingSellsItAgain) {
    TSDList list;
    ASSERT_TRUE(list.ParseRT("HX1234", kSingle));
    list.Clear();
    list.TakeAll();
    EXPECT_EQ(list.PassengerCount, 2);
    EXPECT_EQ(list.RetrievedCount, 0);
    EXPECT_EQ(RelayText(list, "\r"), "NM:1" + Utf8ToGbk("张三") +
                                         " 1LI/SI \r"
                                         "SS:CA1501/Y/15MAR/PEKSHA/NN2\r"
                                         "SS:CA1502/Y/17MAR/SHAPEK/NN2\r"
                                         "CT:13912345678\r"
                                         "SSR FOID CA HK/NI110101199001011234/P1\r"
                                         "SSR FOID CA HK/NI110101199202022345/P2\r"
                                         "TKTL/1200/14MAR/PEK123\r");

    // The sub-lists survive repeated clearing, so different selections can be taken from one
    // retrieval.
    list.Clear();
    list.TakeSegments();
    EXPECT_EQ(RelayText(list, "\r"), "SS:CA1501/Y/15MAR/PEKSHA/NN2\rSS:CA1502/Y/17MAR/SHAPEK/NN2\r");
    list.Clear();
    list.TakeSegmentsAndNames();
    EXPECT_EQ(list.CountNumbered("NM"), 2);
    EXPECT_EQ(list.CountElement("CT"), 0);
}

// Numbering runs straight on from names to elements: with NM3 the first element is number 4, with
// NM0 it is number 1. PassengerCount follows the names listed, not the group size of 10.
TEST(RetrievedPnr, GroupDisplaysSeparateNamesFromElements) {
    const struct {
        QByteArray Reply;
        QList<QByteArray> Names;
        QList<QByteArray> Elements;  // texts of the lines after the names
    } cases[] = {
        {Display({" 0.10ABCTOUR NM3 HX5678", " 1.ZHANG/SAN 2.LI/SI 3.WANG/WU",
                  " 4.  CA1501 Y   SA15MAR  PEKSHA HK10  0800 1010          E", " 5.010-64001234",
                  " 6.TL/1200/14MAR/PEK123"}),
         {"ZHANG/SAN", "LI/SI", "WANG/WU"},
         {"  CA1501 Y   SA15MAR  PEKSHA HK10  0800 1010          E", "010-64001234", "TL/1200/14MAR/PEK123"}},
        {Display(
             {" 0.10ABCTOUR NM1 HX5678", " 1.ZHANG/SAN", " 2.  CA1501 Y   SA15MAR  PEKSHA HK10  0800 1010"}),
         {"ZHANG/SAN"},
         {"  CA1501 Y   SA15MAR  PEKSHA HK10  0800 1010"}},
        {Display({" 0.10ABCTOUR NM0 HX5678", " 1.  CA1501 Y   SA15MAR  PEKSHA HK10  0800 1010",
                  " 2.010-64001234"}),
         {},
         {"  CA1501 Y   SA15MAR  PEKSHA HK10  0800 1010", "010-64001234"}},
    };
    for (const auto& c : cases) {
        TSDList list;
        ASSERT_TRUE(list.ParseRT("HX5678", c.Reply)) << c.Reply.constData();
        EXPECT_TRUE(list.IsGroup);
        EXPECT_TRUE(list.Header.contains("0.10ABCTOUR NM")) << list.Header.constData();
        EXPECT_EQ(list.PnrCode, "HX5678");
        EXPECT_EQ(list.NameList, c.Names);
        EXPECT_EQ(list.PassengerCount, c.Names.size());
        EXPECT_EQ(list.RetrievedCount, c.Names.size() + c.Elements.size());
        // Names are stored as elements too and come first, so the expected list is the names
        // followed by the rest.
        EXPECT_EQ(ElementTexts(list), c.Names + c.Elements);
        EXPECT_EQ(list.SegmentList.size(), 1);
        // The seat count is the number of names found, not the 10 in HK10: the three cases give
        // DK3, DK1 and DK0.
        EXPECT_EQ(list.SegmentList.value(0),
                  "CA1501 Y 15MAR PEKSHA DK" + QByteArray::number(c.Names.size()) + " 0800 1010");
    }
}

TEST(RetrievedPnr, UnreadableOrForeignDisplaysAddNothing) {
    const struct {
        const char* Code;
        QByteArray Reply;
        bool Group;
    } cases[] = {
        // Two names announced, but nothing tells where they end.
        {"HX5678", Display({" 0.10ABCTOUR NM2 HX5678", " 1.ZHANG/SAN 2.LI/SI"}), true},
        {"HX1234", "NO PNR\r\n", false},
        {"HX1234", "", false},
        // Another booking's display.
        {"HX9999", kSingle, false},
        // The code is plain text, never a pattern.
        {"HX.234", kSingle, false},
        {"AB(C", kSingle, false},
        {"HX1234)|(", kSingle, false},
    };
    for (const auto& c : cases) {
        TSDList list;
        // Starts as true so that a call that throws also fails the check for false below.
        bool parsed = true;
        EXPECT_NO_THROW(parsed = list.ParseRT(c.Code, c.Reply)) << c.Code;
        EXPECT_FALSE(parsed) << c.Code;
        EXPECT_EQ(list.Count(), 0);
        EXPECT_EQ(list.RetrievedCount, 0);
        EXPECT_EQ(list.IsGroup, c.Group);
    }
}

// Blanks around the code are dropped and PnrCode ends up in capitals. Characters with a meaning in
// patterns match when the display holds exactly the same ones.
TEST(RetrievedPnr, CodeIsTrimmedAndMatchedAsTextWithoutCase) {
    const struct {
        const char* Code;
        QByteArray Reply;
        const char* Found;
    } cases[] = {
        {" hx1234  ", kSingle, "HX1234"},
        {"AB(C", Display({" 1.ZHANG/SAN AB(C", " 2.  CA1501 Y   SA15MAR  PEKSHA HK1   0800 1010"}), "AB(C"},
        {"A.C*", Display({" 1.ZHANG/SAN A.C*", " 2.T"}), "A.C*"},
    };
    for (const auto& c : cases) {
        TSDList list;
        ASSERT_TRUE(list.ParseRT(c.Code, c.Reply)) << c.Code;
        EXPECT_EQ(list.PnrCode, c.Found);
        // kSingle has two names and the other displays have one, so the comparison adds 1 for it.
        EXPECT_EQ(list.PassengerCount, 1 + (c.Reply == kSingle));
    }
}

// An element that fills its line can be followed directly by the next one without a line break. It
// is split there only if the line is filled and the number is the next in sequence; otherwise the
// text stays one element, so digits inside a remark do not start a new one.
TEST(RetrievedPnr, ElementsAreReassembledFromTheEightyColumnLayout) {
    // 7 bytes of number and RMK, 72 letters and the blank make 80.
    const QByteArray filled80 = " 5.RMK " + QByteArray(72, 'A') + " ";  // 80 bytes, ends with a blank
    const QByteArray filled81 = " 5.RMK " + QByteArray(73, 'B') + "-";  // 81 bytes, ends with "-"
    // Two Chinese characters take 4 bytes in GBK, so 7 + 4 + 68 + 1 is again 80. Counted in
    // characters the line would seem too short and would not be split.
    const QByteArray gbk80 = " 5.RMK " + Utf8ToGbk("北京") + QByteArray(68, 'C') + " ";
    // 107 bytes, well past the line end, so the 6 behind it is taken as part of the remark.
    const QByteArray longRemark = " 5.RMK " + QByteArray(100, 'D');
    const struct {
        QByteArray Line;
        QList<QByteArray> Texts;  // of the RT lines from 5 on
    } cases[] = {
        {filled80 + "6.13800000000", {filled80.mid(3), "13800000000"}},
        {filled81 + " 6.13800000000", {filled81.mid(3), "13800000000"}},
        {gbk80 + "6.13800000000", {gbk80.mid(3), "13800000000"}},
        // Two shared lines in a row.
        {filled80 + "6." + QByteArray(77, 'E') + " 7.T", {filled80.mid(3), QByteArray(77, 'E') + " ", "T"}},
        // The next number is not the following element: one element.
        {filled80 + "7.13800000000", {filled80.mid(3) + "7.13800000000"}},
        // Not filled up to the line end: one element, nothing of it lost.
        {longRemark + " 6.13800000000", {longRemark.mid(3) + " 6.13800000000"}},
    };
    for (const auto& c : cases) {
        TSDList list;
        ASSERT_TRUE(list.ParseRT("HX1234",
                                 Display({" 1.ZHANG/SAN 2.LI/SI HX1234", " 3.T", " 4.13900000000", c.Line})));
        // Skips the two names, the T and the phone number, leaving what was read from the line
        // under test. In the expected texts mid(3) cuts off the " 5." in front.
        EXPECT_EQ(ElementTexts(list).mid(4), c.Texts) << c.Line.constData();
        EXPECT_EQ(list.RetrievedCount, 4 + c.Texts.size());
    }
}

// Text before the first numbered line is dropped. Inside an entry a line break of either form
// becomes a single CR, the indentation is kept and empty lines vanish. Without any numbered line
// the list is empty.
TEST(RetrievedPnr, ContinuationLinesJoinTheirElement) {
    const QList<QByteArray> entries = TSDList::SplitElementLines(
        "\r\nIGNORED\r\n 3.RMK FIRST PART\r\n    SECOND PART\n\n 4.T\r\n   TAIL\r\n");
    EXPECT_EQ(entries, (QList<QByteArray>{" 3.RMK FIRST PART\r    SECOND PART", " 4.T\r   TAIL"}));
    EXPECT_TRUE(TSDList::SplitElementLines("\r\nNO NUMBER\r\n   AT ALL").isEmpty());
}

// The control bytes around HK1 must not hide the status, and the mark before CA1502 and the
// operating flight at the end do not reach the segment. A departure can carry a day offset as well
// as an arrival.
TEST(RetrievedPnr, SegmentsWithDayOffsetsAndHighlightedStatus) {
    const QByteArray reply =
        Display({" 1.ZHANG/SAN HX1234", " 2.  MU5101 Y   TU18MAR  PEKURC \x1CHK1\x1D  0030+1 0530+1 E T2--",
                 " 3. *CA1502 Y   WE19MAR  URCPEK HK1   2300 0210+1 E OP-MU5102", " 4.T"});
    TSDList list;
    ASSERT_TRUE(list.ParseRT("HX1234", reply));
    EXPECT_EQ(list.SegmentList, (QList<QByteArray>{"MU5101 Y 18MAR PEKURC DK1 0030+1 0530+1",
                                                   "CA1502 Y 19MAR URCPEK DK1 2300 0210+1"}));
    EXPECT_EQ(list.Ticketing, "T");
    list.Clear();
    list.TakeAll();
    // With the third argument true the SS lines also carry the times, which the default call
    // leaves out. A bare T is sent as TKT.
    EXPECT_EQ(RelayText(list, "\r", true),
              "NM:1ZHANG/SAN \r"
              "SS:MU5101/Y/18MAR/PEKURC/NN1/ 0030+1 0530+1     \r"
              "SS:CA1502/Y/19MAR/URCPEK/NN1/ 2300 0210+1     \r"
              "TKT\r");
}

// Clear alone keeps the sub-lists, so ParseRT has to empty them itself. Anything left over would
// be sold with the wrong booking by the next TakeAll.
TEST(RetrievedPnr, SecondRetrievalForgetsTheFirstOnesSubLists) {
    TSDList list;
    ASSERT_TRUE(list.ParseRT("HX1234", kSingle));
    list.Clear();
    ASSERT_TRUE(list.ParseRT("HY7777", Display({" 1.WANG/WU HY7777", " 2.RMK NOTHING ELSE"})));
    EXPECT_EQ(list.NameList, (QList<QByteArray>{"WANG/WU"}));
    EXPECT_TRUE(list.SegmentList.isEmpty());
    EXPECT_TRUE(list.ContactList.isEmpty());
    EXPECT_TRUE(list.FoidList.isEmpty());
    EXPECT_TRUE(list.Ticketing.isEmpty());
    EXPECT_EQ(list.RetrievedCount, 2);
}

TEST(RetrievedPnr, LargeDisplayIsReadWhole) {
    QByteArray reply = " 1.ZHANG/SAN 2.LI/SI HX1234\r\n";
    for (int n = 3; n <= 500; ++n) {
        // Padding affects only numbers below 10. Longer ones keep all their digits and start in
        // the first column, so the reader cannot rely on a fixed number width.
        const QByteArray number = QByteArray::number(n).rightJustified(2, ' ');
        reply += number +
                 (n % 5 == 0 ? ".  CA1501 Y   SA15MAR  PEKSHA HK2   0800 1010          E T3T2"
                             : ".RMK LINE " + QByteArray::number(n)) +
                 "\r\n";
    }
    TSDList list;
    ASSERT_TRUE(list.ParseRT("HX1234", reply));
    EXPECT_EQ(list.RetrievedCount, 500);
    EXPECT_EQ(list.Count(), 500);
    // Every fifth number from 5 to 500 is a segment, which makes 100.
    EXPECT_EQ(list.SegmentList.size(), 100);
    EXPECT_EQ(list.Strings(498), "01499RT499:RMK LINE 499");
    EXPECT_TRUE(list.Strings(499).startsWith("01500RT500:  CA1501 Y"));
}

// Thousands of numbered lines, in both forms: the reading takes time in proportion to the display and never
// runs into the match limit.
TEST(RetrievedPnr, DisplaysOfThousandsOfLinesAreReadWhole) {
    // The group form has an extra heading numbered 0 that is not counted, so both forms give 5000
    // elements: two names and the numbers 3 to 5000.
    for (const bool group : {false, true}) {
        SCOPED_TRACE(group);
        QByteArray reply =
            group ? " 0.10ABCTOUR NM2 HX5678\r\n 1.ZHANG/SAN 2.LI/SI\r\n" : " 1.ZHANG/SAN 2.LI/SI HX5678\r\n";
        for (int n = 3; n <= 5000; ++n)
            reply += QByteArray::number(n).rightJustified(2, ' ') +
                     (n % 5 == 0 ? ".  CA1501 Y   SA15MAR  PEKSHA HK2   0800 1010          E T3T2"
                                 : ".RMK LINE " + QByteArray::number(n)) +
                     "\r\n";
        TSDList list;
        ASSERT_TRUE(list.ParseRT("hx5678", reply));
        EXPECT_EQ(list.IsGroup, group);
        EXPECT_EQ(list.PnrCode, "HX5678");
        EXPECT_EQ(list.NameList, (QList<QByteArray>{"ZHANG/SAN", "LI/SI"}));
        EXPECT_EQ(list.RetrievedCount, 5000);
        // The multiples of 5 up to 5000 are the segments, 1000 in all.
        EXPECT_EQ(list.SegmentList.size(), 1000);
        EXPECT_EQ(list.Count(), 5000);
    }
}
