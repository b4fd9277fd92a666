/*
 * Pins down how a booking's element list stores, orders, shows and sends its lines. A stored line
 * is a sort prefix, the element name, a colon and the text, such as 11001NM1:WANG/WU, and this
 * form carries both order and lookup. A new booking holds typed elements; a retrieved one begins
 * with RT lines counted by RetrievedCount, marks hang on those by line number, and lines behind
 * them count as added. One list yields both the screen text and the commands to relay, so tests
 * first bring it into one of these states and then compare whole texts, blanks and line ends
 * included.
 */
#include "console/base/Gbk.h"
#include "console/pnr/SDList.h"
#include "support/SDListTexts.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// Control bytes the display puts around the NO PNR message and around changed or added lines. The
// renderer takes the same two bytes as its highlight marks.
const QByteArray kHighlightOn(1, '\x1C');
const QByteArray kHighlightOff(1, '\x1D');

// Reduces every stored line to its element name, so a test can compare the order without spelling
// out prefixes and texts.
QList<QByteArray> Names(const TSDList& list) {
    QList<QByteArray> names;
    for (const auto& line : list.Lines()) names.append(TSDList::ElementName(line));
    return names;
}

// A retrieved booking of two names and the given elements, as the parser leaves it; line n is RT<n>.
void MakeRetrieved(TSDList& list, std::initializer_list<QByteArray> elements, int names = 2) {
    // Clear sets both counts to zero, so it has to run before they are filled in below. Names take
    // the first numbers and the elements follow on: with two names the first element is RT3, with
    // none it is RT1.
    list.Clear();
    int number = 0;
    for (int i = 1; i <= names; ++i)
        list.AddElement("RT" + QByteArray::number(++number), "NAME" + QByteArray::number(i));
    for (const auto& element : elements) list.AddElement("RT" + QByteArray::number(++number), element);
    list.PassengerCount = names;
    // This count is the border between retrieved and added. A line added later lies past it and is
    // therefore shown as [ADD] and relayed as a new element.
    list.RetrievedCount = number;
}

}  // namespace

// A numbered name gets a two-digit group and its number padded to at least three digits: NM2 gives
// 11 and 002. Longer numbers keep all their digits, so NM1234 gives 111234 and a very long number
// does not overflow. Table names must match exactly, case included; tkt, XN1 and other strangers
// get 99000 and so sort behind the known elements.
TEST(SDList, ElementCodeFollowsNumberedFormsThenTable) {
    TSDList list;
    const struct {
        const char* Name;
        const char* Prefix;
    } cases[] = {
        {"RT14", "01014"},       {"NM2", "11002"},
        {"NM012", "11012"},      {"SD3", "13003"},
        {"SD", "13000"},         {"OSI2", "20002"},
        {"OSI", "20000"},        {"SSR FOID1", "16001"},
        {"SSR  FOID7", "16007"}, {"GN", "12000"},
        {"SA", "14000"},         {"SN", "14000"},
        {"CT", "15000"},         {"TK", "17000"},
        {"TKT", "27000"},        {"VIP", "34000"},
        {"XEG", "35000"},        {"CMT", "30000"},
        {"XN", "31000"},         {"XN1", "99000"},
        {"XE", "99000"},         {"REMARK", "99000"},
        {"NOUSE", "99000"},      {"tkt", "99000"},
        {"NM1234", "111234"},    {"NM99999999999999999999", "1199999999999999999999"},
    };
    for (const auto& c : cases) EXPECT_EQ(list.ElementCode(c.Name), c.Prefix) << c.Name;
}

// SD lines are numbered as they come in: CA1501, CA1502 and CA1503 get 13001 to 13003 although
// other elements are added between them, so segments keep their entry order. OSI carries the
// number in its name, which is why OSI2, added first, still lands behind OSI1.
TEST(SDList, ElementsStayInBookingOrderWhateverOrderTheyAreAdded) {
    TSDList list;
    list.AddElement("CT", "13912345678");
    list.AddElement("XE", "XE9");
    list.AddElement("TKT", "T");
    list.AddElement("VIP", "VIP CA123");
    list.AddElement("OSI2", "OSI CA TWO");
    list.AddElement("SD", "CA1501 Y 15MAR PEKSHA DK1 0800 1010");
    list.AddElement("OSI1", "OSI CA ONE");
    list.AddElement("SD", "CA1502 Y 17MAR SHAPEK DK1 2300 0110+1");
    list.AddElement("NM1", "ZHANG/SAN");
    list.AddElement("SD", "CA1503 Y 19MAR PEKCAN DK1 0900 1230");
    list.AddElement("XN1", "XN/IN/ZHANG/XIAO/P1");

    EXPECT_EQ(Names(list),
              (QList<QByteArray>{"NM1", "SD", "SD", "SD", "CT", "OSI1", "OSI2", "TKT", "VIP", "XE", "XN1"}));
    EXPECT_EQ(list.Strings(1).left(5), "13001");
    EXPECT_EQ(list.Strings(2).left(5), "13002");
    EXPECT_EQ(list.Strings(3), "13003SD:CA1503 Y 19MAR PEKCAN DK1 0900 1230");
    // CountElement compares the whole name, so OSI matches neither OSI1 nor OSI2. CountNumbered
    // accepts a number behind the name and finds both.
    EXPECT_EQ(list.CountElement("SD"), 3);
    EXPECT_EQ(list.CountElement("OSI"), 0);
    EXPECT_EQ(list.CountNumbered("OSI"), 2);
}

// The three lines share prefix 15000 and name, so the text decides. A plain byte comparison would
// put PEK/C first, because capitals come before small letters in ASCII.
TEST(SDList, LinesOfOnePrefixFollowTheirTextWithoutRegardToCase) {
    TSDList list;
    list.AddElement("CT", "PEK/C");
    list.AddElement("CT", "PEK/b");
    list.AddElement("CT", "PEK/a");
    EXPECT_EQ(list.Lines(), (QList<QByteArray>{"15000CT:PEK/a", "15000CT:PEK/b", "15000CT:PEK/C"}));
}

TEST(SDList, SetElementReplacesInPlaceOrAdds) {
    TSDList list;
    // ReplaceElement adds nothing when the element is absent, which is why the SetElement after it
    // still reports an addition. SetElement succeeds either way; its result just tells rewritten
    // (true) from added (false).
    EXPECT_FALSE(list.ReplaceElement("NM1", "A"));
    EXPECT_FALSE(list.SetElement("NM1", "ZHANG/SAN"));  // added
    EXPECT_FALSE(list.SetElement("NM2", "LI/SI"));
    EXPECT_TRUE(list.SetElement("NM1", "WANG/WU"));  // rewritten
    EXPECT_EQ(list.Lines(), (QList<QByteArray>{"11001NM1:WANG/WU", "11002NM2:LI/SI"}));
    EXPECT_EQ(list.CountNumbered("NM"), 2);
    // Colons belong to the text.
    list.SetElement("TKT", "T:1");
    // The line is stored as 27000TKT:T:1. The cut is made at the first colon, so the second one
    // survives.
    EXPECT_EQ(TSDList::ElementText(list.Strings(2)), "T:1");
}

TEST(SDList, DeleteLineOutsideTheListChangesNothing) {
    TSDList list;
    list.AddElement("NM1", "A");
    list.AddElement("CT", "139");
    list.AddElement("TK", "TL/1200/15MAR/PEK123");
    const auto before = list.Lines();
    // DeleteLine counts from zero, so with three lines index 3 is the first one past the end.
    EXPECT_FALSE(list.DeleteLine(-1));
    EXPECT_FALSE(list.DeleteLine(3));
    EXPECT_EQ(list.Lines(), before);
    EXPECT_TRUE(list.DeleteLine(1));
    EXPECT_EQ(Names(list), (QList<QByteArray>{"NM1", "TK"}));
}

TEST(SDList, FindLineCopyElementsAndSetLineText) {
    TSDList source;
    source.AddElement("NM1", "A");
    source.AddElement("SD", "CA1501 Y 15MAR PEKSHA DK1 0800 1010");
    source.AddElement("RMK", "RR");
    source.AddElement("SD", "CA1502 Y 17MAR SHAPEK DK1 2300 0110+1");
    // The pattern is tried on the text behind the name; otherwise the ^ anchor could not match RR
    // in the RMK line. The result is a zero-based index, with -1 for no match.
    EXPECT_EQ(source.FindLine("(?i)^\\s*RR\\s*$"), 3);
    EXPECT_EQ(source.FindLine("(?i)^XYZ"), -1);

    TSDList target;
    target.AddElement("CT", "139");
    target.CopyElements(source, "SD");  // appended as they are, not sorted
    EXPECT_EQ(Names(target), (QList<QByteArray>{"CT", "SD", "SD"}));
    // The copied lines keep their prefixes 13001 and 13002 although they now stand behind a 15000
    // line. Sorted order can therefore not be taken for granted after CopyElements.
    EXPECT_EQ(target.Strings(2), source.Strings(2));

    target.SetLineText(1, "PEK/T 010:1234");
    EXPECT_EQ(target.Strings(0), "15000CT:PEK/T 010:1234");
    const auto before = target.Lines();
    target.SetLineText(0, "X");
    target.SetLineText(4, "X");
    EXPECT_EQ(target.Lines(), before);
}

// A new single booking needs names, a segment, CT and TK, and a TKT element does not stand in for
// TK. A group booking has GN in place of the names.
TEST(SDList, CompletenessOfSingleAndGroupBookings) {
    const struct {
        std::initializer_list<const char*> Elements;
        bool Complete;
        bool GroupComplete;
    } cases[] = {
        {{"NM1", "NM2", "SD", "CT", "TK"}, true, false},
        {{"NM1", "NM2", "SD", "CT", "TKT"}, false, false},
        {{"NM1", "SD", "TK"}, false, false},
        {{"GN", "SD", "CT", "TK"}, false, true},
        {{"GN", "SD", "TK"}, false, false},
    };
    for (const auto& c : cases) {
        TSDList list;
        for (const char* name : c.Elements) list.AddElement(name, "X");
        EXPECT_EQ(list.IsComplete(), c.Complete) << list.Lines().join('|').constData();
        EXPECT_EQ(list.IsGroupComplete(), c.GroupComplete) << list.Lines().join('|').constData();
        // The flag follows the outcome of the checks and not the mere presence of GN: GN, SD and
        // TK without CT leave it false.
        EXPECT_EQ(list.IsGroup, c.GroupComplete);
    }
    TSDList retrieved;
    MakeRetrieved(retrieved, {"CA1501 Y SA15MAR PEKSHA HK2 0800 1010"});
    // A retrieved booking passes both checks although this one has neither CT nor TK, and passing
    // the group check does not turn it into a group.
    EXPECT_TRUE(retrieved.IsComplete());
    EXPECT_TRUE(retrieved.IsGroupComplete());
    EXPECT_FALSE(retrieved.IsGroup);
}

TEST(SDList, DisplayOfNewBooking) {
    TSDList list;
    EXPECT_EQ(list.GetDisplayText(), kHighlightOn + "NO PNR" + kHighlightOff + "\r\n");

    list.PassengerCount = 2;
    list.AddElement("SD", "CA1501 Y   15MAR  PEKSHA DK2   0800 1010");
    list.AddElement("NM2", "LI/SI");
    list.AddElement("NM1", Utf8ToGbk("张三"));
    // Names share the first line, each followed by a blank, and the numbering runs on into the
    // other elements, which take a line each. Numbers are padded to two places, hence the blank
    // before 1.
    EXPECT_EQ(list.GetDisplayText(),
              " 1." + Utf8ToGbk("张三") + "  2.LI/SI \r\n 3.CA1501 Y   15MAR  PEKSHA DK2   0800 1010\r\n");

    TSDList many;
    for (int i = 0; i < 10; ++i) many.AddElement("RMK", "RMK " + QByteArray::number(i));
    EXPECT_TRUE(many.GetDisplayText().startsWith("\r\n 1.RMK 0\r\n"));
    EXPECT_TRUE(many.GetDisplayText().endsWith(" 9.RMK 8\r\n10.RMK 9\r\n"));
}

TEST(SDList, DisplayOfRetrievedBookingShowsMarksAndAddedLines) {
    TSDList list;
    MakeRetrieved(list, {"  CA1501 Y   SA15MAR  PEKSHA HK2   0800 1010", "13912345678",
                         "TL/1200/14MAR/PEK123", "RMK OLD"});
    list.Header = "**ELECTRONIC TICKET PNR**";
    list.PnrCode = "HX1234";
    list.SetMark("4", "4 13800000000");
    list.SetMark("6", "xe6");
    list.AddElement("CT", "010-1234");

    EXPECT_EQ(list.GetDisplayText(),
              "**ELECTRONIC TICKET PNR**\r\n"
              " 1.NAME1  2.NAME2 HX1234\r\n"
              " 3.  CA1501 Y   SA15MAR  PEKSHA HK2   0800 1010\r\n"
              " 4." +
                  kHighlightOn + "13912345678 [REPLACE]" + kHighlightOff +
                  "\r\n"
                  " 5.TL/1200/14MAR/PEK123\r\n"
                  " 6." +
                  kHighlightOn + "RMK OLD [DELETE]" + kHighlightOff +
                  "\r\n"
                  " 7." +
                  kHighlightOn + "010-1234 [ADD]" + kHighlightOff + "\r\n");
}

// In the sell command DK2 turns into NN2 and DW1 into LL1. The detailed form appends a slash, the
// two times and five further fields, each behind a blank even when empty and the last one taking
// the rest, so a text ending at 0110+1 gets five trailing blanks. Without times it equals the
// plain form.
TEST(SDList, SegmentToSellReadsSdTexts) {
    const struct {
        const char* Segment;
        const char* Plain;
        const char* Detailed;
    } cases[] = {
        // As the SD command writes it from an availability line.
        {"CA1501 Y   15MAR  PEKSHA DK2   0800 1010 773 0 T3 T2 MU5101 Y1", "SS:CA1501/Y/15MAR/PEKSHA/NN2",
         "SS:CA1501/Y/15MAR/PEKSHA/NN2/ 0800 1010 773 0 T3 T2 MU5101 Y1"},
        // Waitlisted seats are requested again as waitlist.
        {"MU5101 B   16APR  SHAPEK DW1   0900 1120 320 0 -- T2  ", "SS:MU5101/B/16APR/SHAPEK/LL1",
         "SS:MU5101/B/16APR/SHAPEK/LL1/ 0900 1120 320 0 -- T2 "},
        // As the parser writes a retrieved segment: day offsets kept, the rest empty.
        {"CA1502 Y 17MAR SHAPEK DK2 2300 0110+1", "SS:CA1502/Y/17MAR/SHAPEK/NN2",
         "SS:CA1502/Y/17MAR/SHAPEK/NN2/ 2300 0110+1     "},
        {"CA1501 Y 15MAR25 PEKSHA DK1", "SS:CA1501/Y/15MAR25/PEKSHA/NN1", "SS:CA1501/Y/15MAR25/PEKSHA/NN1"},
        // Sold with a relative date: no date, no segment.
        {"CA1501 Y     PEKSHA DK1   ", "", ""},
        {"HELLO", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TSDList::SegmentToSell(c.Segment, false), c.Plain) << c.Segment;
        EXPECT_EQ(TSDList::SegmentToSell(c.Segment, true), c.Detailed) << c.Segment;
    }
}

TEST(SDList, BuildCommandTextSellsTheSegmentsOfANewBookingOnly) {
    TSDList list;
    list.AddElement("SD", "CA1501 Y 15MAR PEKSHA DK1 0800 1010");
    list.AddElement("SD", "CA1501 Y     PEKSHA DK1   ");
    list.AddElement("SD", "CA1502 Y 17MAR SHAPEK DK1 2300 0110+1");
    list.AddElement("CT", "139");
    // The undated segment in the middle drops out without leaving an empty line between its
    // neighbours.
    EXPECT_EQ(list.BuildCommandText("SD", "\r\n", false),
              "SS:CA1501/Y/15MAR/PEKSHA/NN1\r\nSS:CA1502/Y/17MAR/SHAPEK/NN1\r\n");
    EXPECT_EQ(list.BuildCommandText("CT", "\r", false), "CT:139\r");

    TSDList retrieved;
    MakeRetrieved(retrieved, {"CA1501 Y SA15MAR PEKSHA HK2 0800 1010"});
    retrieved.AddElement("SD", "CA1502 Y 17MAR SHAPEK DK1 2300 0110+1");
    // The added segment is dated and would be sold in a new booking; it is the retrieved state of
    // the list that keeps this text empty.
    EXPECT_EQ(retrieved.BuildCommandText("SD", "\r\n", false), "");
}

TEST(SDList, RelayTextOfNewBookingTurnsEveryElementIntoItsCommand) {
    TSDList list;
    list.PassengerCount = 2;
    list.AddElement("SD", "CA1501 Y   15MAR  PEKSHA DK2   0800 1010 773 0 T3 T2  ");
    list.AddElement("NM1", "ZHANG/SAN");
    list.AddElement("NM2", "LI/SI");
    // Names are joined into one NM command, each with a 1 in front and a blank behind, and come
    // before the segment although the segment was added first.
    EXPECT_EQ(RelayText(list, "\r"), "NM:1ZHANG/SAN 1LI/SI \rSS:CA1501/Y/15MAR/PEKSHA/NN2\r");
    EXPECT_EQ(RelayText(list, "\r", true),
              "NM:1ZHANG/SAN 1LI/SI \rSS:CA1501/Y/15MAR/PEKSHA/NN2/ 0800 1010 773 0 T3 T2 \r");

    // There are three ways to send an element. Texts that already begin with their command, such
    // as OSI or RMK, go out as they stand. A TKT text is glued to TK, so T becomes TKT and TL/1200
    // becomes TKTL/1200. Others get name, colon and text, even an unknown name such as NOUSE.
    const struct {
        const char* Name;
        const char* Text;
        const char* Command;
    } cases[] = {
        {"OSI1", "OSI CA CTCT13912345678", "OSI CA CTCT13912345678"},
        {"XN1", "XN/IN/ZHANG/XIAO(MAR24)/P1", "XN/IN/ZHANG/XIAO(MAR24)/P1"},
        {"SSR FOID1", "SSR FOID CA HK/NI110101199001011234/P1", "SSR FOID CA HK/NI110101199001011234/P1"},
        {"RMK", "RMK CA/MXYZ12", "RMK CA/MXYZ12"},
        {"XE", "XE9", "XE9"},
        {"XEG", "XEG2", "XEG2"},
        {"TC", "TC/F/12", "TC/F/12"},
        {"TKT", "TL/1200/15MAR/PEK123", "TKTL/1200/15MAR/PEK123"},
        {"TKT", "T", "TKT"},
        {"TK", "TL/1200/15MAR/PEK123", "TK:TL/1200/15MAR/PEK123"},
        {"CT", "13912345678", "CT:13912345678"},
        {"GN", "10ABCTOUR", "GN:10ABCTOUR"},
        {"REMARK", "FREQUENT", "REMARK:FREQUENT"},
        {"NOUSE", "X", "NOUSE:X"},
        {"SD", "CA1501 Y     PEKSHA DK1   ", ""},
    };
    for (const auto& c : cases) {
        TSDList one;
        one.AddElement(c.Name, c.Text);
        // An element that gives no command, here the undated segment, must not leave a bare line
        // end behind.
        const QByteArray expected = *c.Command ? QByteArray(c.Command) + "\r" : QByteArray();
        EXPECT_EQ(RelayText(one, "\r"), expected) << c.Name;
    }
}

TEST(SDList, RelayTextOfRetrievedBookingSendsChangesThenAddedElements) {
    TSDList list;
    MakeRetrieved(list,
                  {"  CA1501 Y   SA15MAR  PEKSHA HK2   0800 1010", "13912345678", "TL/1200/14MAR/PEK123"});
    // Retrieved lines are not sent again: without marks or additions there is nothing to relay.
    EXPECT_EQ(RelayText(list, "\r"), "");

    // A mark holds the finished command and goes out word for word, closed by CR LF whatever line
    // end the caller passes. Added elements use the caller's line end, so both kinds occur in one
    // text.
    list.SetMark("5", "5 TL/1300/14MAR/PEK123");
    list.SetMark("4", "XE4");
    list.AddElement("CT", "13800000000");
    list.AddElement("RMK", "RMK NEW NOTE");
    EXPECT_EQ(RelayText(list, "\r"), "5 TL/1300/14MAR/PEK123\r\nXE4\r\nCT:13800000000\rRMK NEW NOTE\r");

    // Names added to a retrieved group booking go first, closed by CR LF.
    TSDList group;
    // With no name lines the segment is RT1, and NM1 and NM2 set below count as additions behind
    // it.
    MakeRetrieved(group, {"  CA1501 Y   SA15MAR  PEKSHA HK10  0800 1010"}, 0);
    group.IsGroup = true;
    group.SetElement("NM1", "WANG/WU");
    group.SetElement("NM2", "ZHAO/LIU");
    EXPECT_EQ(RelayText(group, "\r"), "NM:1WANG/WU 1ZHAO/LIU \r\n");
}

TEST(SDList, RelayTextOfTwoPageBookingPagesForwardAndBack) {
    // Line 4 closes the first page ("+"), line 8 ends a later one ("-").
    const auto make = [](TSDList& list) { MakeRetrieved(list, {"E3", "E4 +", "E5", "E6", "E7", "E8 -"}); };
    const QByteArray error = Utf8ToGbk("只能处理单独某一页或者第一页和其后的某一页（共两页）。");
    EXPECT_EQ(TSDList::PageSpanError(), error);

    const struct {
        std::initializer_list<int> Marked;
        const char* Relay;  // nullptr: refused
    } cases[] = {
        {{8, 3}, "PN\r\nM8\r\nPB\r\nM3\r\n"},
        {{8, 4, 3}, "PN\r\nM8\r\nPB\r\nM4\r\nPB\r\nM3\r\n"},
        {{6}, "M6\r\n"},
        {{6, 3}, "M6\r\nM3\r\n"},
        {{8, 6}, nullptr},
        {{8, 5, 3}, nullptr},
    };
    for (const auto& c : cases) {
        TSDList list;
        make(list);
        for (int line : c.Marked) list.SetMark(QByteArray::number(line), "M" + QByteArray::number(line));
        list.AddElement("CT", "139");
        // Preset to show that a refused build leaves the caller's text alone and reports through
        // reason instead.
        QByteArray text = "untouched";
        QByteArray reason;
        const bool built = list.BuildRelayText("\r", false, text, reason);
        EXPECT_EQ(built, c.Relay != nullptr);
        if (c.Relay) {
            // The added element follows all changes and brings no page command of its own.
            EXPECT_EQ(text, QByteArray(c.Relay) + "CT:139\r");
        } else {
            EXPECT_EQ(text, "untouched");
            EXPECT_EQ(reason, error);
        }
    }

    // Without a first-page end every change above a page end is refused.
    TSDList noPlus;
    MakeRetrieved(noPlus, {"E3", "E4", "E5 -"});
    noPlus.SetMark("5", "M5");
    noPlus.SetMark("1", "M1");
    QByteArray text;
    QByteArray reason;
    EXPECT_FALSE(noPlus.BuildRelayText("\r", false, text, reason));
}

TEST(SDList, ClearKeepsLastRetrievalForTheCopyCommandsAndCreateCopyTakesLinesOnly) {
    TSDList list;
    MakeRetrieved(list, {"CA1501 Y SA15MAR PEKSHA HK2 0800 1010"});
    list.Header = "HEADER";
    list.NameList = {"A", "B"};
    list.SegmentList = {"CA1501 Y 15MAR PEKSHA DK2 0800 1010"};
    list.Ticketing = "T";
    list.PnrCode = "HX1234";
    list.Airline = "CA";
    list.IsGroup = true;
    list.SetMark("3", "XE3");

    // The copy takes the stored lines and RetrievedCount, here two names and a segment, but not
    // PassengerCount, code, header or marks. A caller that needs those has to set them itself.
    const auto copy = TSDList::CreateCopy(list);
    EXPECT_EQ(copy->Lines(), list.Lines());
    EXPECT_EQ(copy->RetrievedCount, 3);
    EXPECT_EQ(copy->PassengerCount, 0);
    EXPECT_TRUE(copy->PnrCode.isEmpty());
    EXPECT_TRUE(copy->Header.isEmpty());
    EXPECT_TRUE(copy->Marks.GetValue("3").isEmpty());
    EXPECT_EQ(copy->ElementCode("TKT"), "27000");

    // Clear drops the counts, marks, code, airline and group flag, while Header, NameList and
    // Ticketing stay. Code that reads those three after a Clear gets the values of the earlier
    // retrieval.
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.RetrievedCount, 0);
    EXPECT_EQ(list.PassengerCount, 0);
    EXPECT_FALSE(list.IsGroup);
    EXPECT_TRUE(list.PnrCode.isEmpty());
    EXPECT_TRUE(list.Airline.isEmpty());
    EXPECT_TRUE(list.Marks.GetValue("3").isEmpty());
    EXPECT_EQ(list.Header, "HEADER");
    EXPECT_EQ(list.NameList.size(), 2);
    EXPECT_EQ(list.Ticketing, "T");
}

// Retrieved lines added in one go end as adding them one by one leaves them: across the widths of their
// index (RT1000 sorts before RT100), behind lines already there (in order or not) and behind equal ones.
TEST(SDList, RetrievedLinesAddedAtOnceOrderAsAddedOneByOne) {
    // RT100 is stored as 01100RT100 and RT1000 as 011000RT1000. At the sixth character 0 comes
    // before R, so the longer number sorts first. Plain appending in counting order would go wrong
    // once a range crosses 999 or 9999, as 995 to 1014 and 9990 to 10001 do.
    const struct {
        const char* Name;
        int First;
        int Count;
        void (*Before)(TSDList&);
    } cases[] = {
        {"empty list", 1, 1200, [](TSDList&) {}},
        {"index widths", 995, 20, [](TSDList&) {}},
        {"five digits", 9990, 12, [](TSDList&) {}},
        {"one line", 7, 1, [](TSDList&) {}},
        {"behind ordered lines", 95, 1010,
         [](TSDList& list) {
             list.AddElement("CT", "13900000000");
             // The range starts at 95, so RT105 is the new line with i = 10, and 10 % 7 is 3: the
             // added lines include one identical to this.
             list.AddElement("RT105", "same line as a new one");
             list.AddElement("rt1000", "lower case name");
             list.AddElement("XN1", "INF");
         }},
        {"behind lines out of order", 1, 30,
         [](TSDList& list) {
             list.AddElement("TK", "T");
             list.AddElement("CT", "1");
             list.CopyElements(list, "TK");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QList<QByteArray> texts;
        for (int i = 0; i < c.Count; ++i)
            texts.append(i % 7 == 3 ? QByteArray("same line as a new one") : "ELEMENT " + QByteArray::number(i));
        TSDList oneByOne;
        c.Before(oneByOne);
        for (int i = 0; i < c.Count; ++i) oneByOne.AddElement("RT" + QByteArray::number(c.First + i), texts[i]);
        TSDList atOnce;
        c.Before(atOnce);
        // The callback returns views into texts, not copies, so texts has to stay alive and
        // unchanged during the call.
        atOnce.AddRetrievedLines(c.First, c.Count, [&](int i) { return QByteArrayView(texts[i]); });
        EXPECT_EQ(atOnce.Lines(), oneByOne.Lines());
        // Both go on the same way.
        oneByOne.AddElement("RT5", "after");
        atOnce.AddElement("RT5", "after");
        EXPECT_EQ(atOnce.Lines(), oneByOne.Lines());
    }
}
