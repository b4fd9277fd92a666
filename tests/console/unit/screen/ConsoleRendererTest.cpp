/*
 * Feeds raw terminal replies to a console renderer and compares two results: the styled items that
 * reach a recording sink and the plain text the call returns. Control bytes become highlighted or
 * echoed pieces and link mark-up becomes tagged items; a tag later leads back to the link's target
 * and, through a shared table, to its hint. The prompt written after a reply is what the command
 * line reader looks for when it goes back from the caret. Tags outlive a cleared screen, and a
 * renderer without a sink still returns text, logs it and hands out links.
 */
#include "console/base/Gbk.h"
#include "console/base/Log.h"
#include "console/screen/ConsoleRenderer.h"
#include "console/screen/LinkHints.h"
#include "support/RecordingConsoleSink.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

const QByteArray kOn = "\x1C";    // highlight on
const QByteArray kOff = "\x1D";   // highlight off
const QByteArray kEcho = "\x1E";  // echoed command up to CR
// The b is written as \x62 because a hex escape takes in all hex digits that follow: \x1bb would
// be read as one number too large for a char.
const QByteArray kEscB = "\x1b\x62";

QByteArray JumpLink(const QByteArray& target, const QByteArray& hint, const QByteArray& text) {
    return "<a><href><jump>" + target + "</jump><alt>" + hint + "</alt></href><tag>" + text + "</tag></a>";
}

// Leaves the alt element out altogether, which is a different input from an alt element with
// nothing in it.
QByteArray JumpLinkWithoutHint(const QByteArray& target, const QByteArray& text) {
    return "<a><href><jump>" + target + "</jump></href><tag>" + text + "</tag></a>";
}

QByteArray HintLink(const QByteArray& hint, const QByteArray& text) {
    return "<a><href><alt>" + hint + "</alt></href><tag>" + text + "</tag></a>";
}

class ConsoleRendererTest : public ::testing::Test {
protected:
    // The renderer gets pointers to the sink and the hint table, so both are declared before it:
    // members are built in this order and destroyed in reverse.
    TRecordingConsoleSink sink;
    TLinkHints hints;
    TConsoleRenderer renderer{&sink, nullptr, &hints};
};

// Items is written as style:text, with | between items of a paragraph and a line feed between
// paragraphs; a link adds # and its tag. In 4#1:X, a jump link with tag 1 shows X. Style 5 is a
// hint-only link, 2 a highlight, 0 the prompt and echoed commands, and 1 the style passed in by
// this test.
struct TRenderCase {
    const char* Name;
    QByteArray Reply;
    bool Wrap;
    int LineWidth;
    QByteArray Items;  // TRecordingConsoleSink::Describe of the console afterwards
    QByteArray Plain;
};

// Highlighted text gets a blank on both sides and an echoed command a leading >, in the returned
// text as well as on the console. A control byte without its end is dropped and the text behind it
// keeps the style of the call.
TEST_F(ConsoleRendererTest, RendersRepliesAsTheTerminalShowsThem) {
    const QByteArray link = JumpLink("cmd://RT ABC12", "RT", "ABC12");
    const TRenderCase cases[] = {
        {"plain text", "ABC", false, 80, "1:ABC\n0:>", "ABC"},
        {"highlight padded with blanks", "x" + kOn + "WARN" + kOff + "y", false, 80, "1:x|2: WARN |1:y\n0:>",
         "x WARN y"},
        {"echoed command up to CR", kEcho + "PAT:A\rREST", false, 80, "0:>PAT:A\n1:REST\n0:>",
         ">PAT:A\rREST"},
        {"unterminated highlight keeps the call's style", "a" + kOn + "bc", false, 80, "1:abc\n0:>", "abc"},
        {"unterminated echo keeps the call's style", "a" + kEcho + "bc", false, 80, "1:abc\n0:>", "abc"},
        {"echo and highlight interleaved", kEcho + "a\r" + kOn + "B" + kOff + kEcho + "c\rz", false, 80,
         "0:>a\n2: B |0:>c\n1:z\n0:>", ">a\r B >c\rz"},
        {"jump link between text", "PNR " + link + " OK", false, 80, "1:PNR |4#1:ABC12|1: OK\n0:>",
         "PNR ABC12 OK"},
        {"jump link without hint", JumpLinkWithoutHint("cmd://RT X", "X"), false, 80, "4#1:X\n0:>", "X"},
        {"hint-only link", HintLink("HINT", "TXT"), false, 80, "5#1:TXT\n0:>", "TXT"},
        {"tag tests ignore case", "<a><href><ALT>H</alt></href><tag>T</tag></a>", false, 80, "5#1:T\n0:>",
         "T"},
        {"link start must be exact", "<A><HREF><alt>H</alt></href><tag>T</tag></a>", false, 80,
         "1:<A\n1:><HREF\n1:><alt\n1:>H</alt\n1:></href\n1:><tag\n1:>T</tag\n1:></a\n1:>\n0:>",
         "<A\r><HREF\r><alt\r>H</alt\r></href\r><tag\r>T</tag\r></a\r>"},
        {"unknown element after the link start stops the scan", "x<a><href><b>y</b>", false, 80,
         "1:x<a\n1:><href\n1:><b\n1:>y</b\n1:>\n0:>", "x<a\r><href\r><b\r>y</b\r>"},
        {"broken target drops the consumed tags", "pre<a><href><jump>cmd://X</jump>zz", false, 80,
         "1:precmd://X</jump\n1:>zz\n0:>", "precmd://X</jump\r>zz"},
        {"unterminated link text shows from there", "<a><href><alt>H</alt></href><tag>TXT", false, 80,
         "1:TXT\n0:>", "TXT"},
        {"missing hint end", "<a><href><alt>HTXT", false, 80, "1:HTXT\n0:>", "HTXT"},
        {"link mark-up is not recognised with wrapping", link, true, 80,
         "1:<a\n1:><href\n1:><jump\n1:>cmd://RT ABC12</jump\n1:><alt\n1:>RT</alt\n1:></href\n1:><tag\n1:>"
         "ABC12</tag\n1:></a\n1:>\n1:\n0:>",
         "<a\r><href\r><jump\r>cmd://RT "
         "ABC12</jump\r><alt\r>RT</alt\r></href\r><tag\r>ABC12</tag\r></a\r>\r"},
        {"wrapping cuts at the line width", "ABCDEFGHIJ\r\nKL", true, 4,
         "1:ABCD\n1:EFGH\n1:IJ\n1:KL\n1:\n0:>", "ABCD\rEFGH\rIJ\rKL\r"},
        {"wrapping puts each prompt on a line of its own", "A>B\r>C", true, 80, "1:A\n1:>B\n1:>C\n1:\n0:>",
         "A\r>B\r>C\r"},
        {"no wrapping when it is off", "ABCDEFGHIJ", false, 4, "1:ABCDEFGHIJ\n0:>", "ABCDEFGHIJ"},
        {"no wrapping at width 0", "ABCDEFGHIJ", true, 0, "1:ABCDEFGHIJ\n0:>", "ABCDEFGHIJ"},
        {"ESC b stays before the first link and goes after the last",
         "A" + kEscB + "B" + HintLink("H", "L") + "C" + kEscB + "D", false, 80,
         "1:A" + kEscB + "B|5#1:L|1:CD\n0:>", "A" + kEscB + "BLCD"},
    };
    // Each case gets its own console, hint table and renderer, so link tags start at 1 again and
    // the expected #1 holds.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TRecordingConsoleSink console;
        TLinkHints table;
        TConsoleRenderer r(&console, nullptr, &table);
        r.SetLineWidth(c.LineWidth);
        EXPECT_EQ(r.ShowReply(c.Reply, c.Wrap, 1, true, false), c.Plain);
        EXPECT_EQ(console.Describe(), c.Items);
    }
}

TEST_F(ConsoleRendererTest, WrappingNeverSplitsADoubleByteCharacter) {
    // Each character takes two bytes, so a cut after three would halve the second one. The line
    // has to end after two bytes instead, which leaves one character per line.
    renderer.SetLineWidth(3);
    const QByteArray chinese = Utf8ToGbk("中文字");
    renderer.ShowReply(chinese, true, 1, false, false);
    ASSERT_GE(sink.ItemCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sink.Item(i).Text, chinese.mid(i * 2, 2)) << i;
}

TEST_F(ConsoleRendererTest, JumpLinkTagHoldsTargetAndHintTableHoldsHint) {
    const QByteArray plain =
        renderer.ShowReply(JumpLink("cmd://RT ABC12", "RT", "ABC12") +
                               JumpLinkWithoutHint("cmd://RT X", "X") + HintLink("H", "T"),
                           false, 1, true, false);
    EXPECT_EQ(plain, "ABC12XT");
    // Three links and the prompt. The assertion stops the test before the reads below could go
    // past the last item.
    ASSERT_EQ(sink.ItemCount(), 4);
    const uint64_t jump = sink.Item(0).LinkTag;
    const uint64_t bare = sink.Item(1).LinkTag;
    const uint64_t hintOnly = sink.Item(2).LinkTag;
    EXPECT_EQ(renderer.LinkTagText(jump), "cmd://RT ABC12");
    EXPECT_EQ(renderer.LinkHint(jump), "RT");
    EXPECT_EQ(renderer.LinkTagText(bare), "cmd://RT X");
    EXPECT_EQ(renderer.LinkHint(bare), "");
    // A link without a target keeps its hint as tag text and puts nothing into the hint table, so
    // the two lookups swap roles compared with a jump link.
    EXPECT_EQ(renderer.LinkTagText(hintOnly), "H");
    EXPECT_EQ(renderer.LinkHint(hintOnly), "");
    EXPECT_EQ(hints.Hint(jump), "RT");
}

TEST_F(ConsoleRendererTest, LinkTagsGrowAcrossRepliesAndKeepTheirTexts) {
    renderer.ShowReply(JumpLink("A", "HA", "a"), false, 1, true, false);
    renderer.ClearScreen();
    renderer.ShowReply(JumpLink("B", "HB", "b"), false, 1, true, false);
    // Item 0 is the prompt left by ClearScreen. The tag is 2 and not 1 because clearing the screen
    // neither restarts the count nor forgets earlier texts.
    const uint64_t second = sink.Item(1).LinkTag;
    EXPECT_EQ(second, 2u);
    EXPECT_EQ(renderer.LinkTagText(1), "A");
    EXPECT_EQ(renderer.LinkHint(1), "HA");
    EXPECT_EQ(renderer.LinkTagText(second), "B");
    EXPECT_EQ(renderer.LinkHint(second), "HB");
    EXPECT_EQ(renderer.LinkTagText(99), "");
    EXPECT_EQ(renderer.LinkHint(99), "");
    // The byte 1 inside a link text comes back as a blank. It is added as a separate char because
    // the digits of 123 would otherwise become part of the hex escape.
    EXPECT_EQ(renderer.LinkTagText(renderer.NewLinkTag(QByteArray("cmd://ID") + '\x01' + "123")),
              "cmd://ID 123");
    // Empty texts and ones with zero bytes keep their own and leave their neighbours whole.
    const uint64_t empty = renderer.NewLinkTag("");
    // The length is given because a constructor taking just the pointer would stop at the zero
    // byte.
    const uint64_t zeros = renderer.NewLinkTag(QByteArray("x\0y", 3));
    const uint64_t last = renderer.NewLinkTag("Z");
    EXPECT_EQ(renderer.LinkTagText(empty), "");
    EXPECT_EQ(renderer.LinkTagText(zeros), QByteArray("x\0y", 3));
    EXPECT_EQ(renderer.LinkTagText(last), "Z");
    // Tags start at 1, so 0 is as unknown as one past the last, and both give an empty text.
    EXPECT_EQ(renderer.LinkTagText(0), "");
    EXPECT_EQ(renderer.LinkTagText(last + 1), "");
}

TEST_F(ConsoleRendererTest, EveryHintIsFoundAfterManyReplies) {
    // As many links as megabytes of replies bring in a long session; each hint names its link.
    constexpr int kReplies = 2000;
    // Links 2, 5 and 8 of each reply have no hint, so 2000 replies bring 20000 tags but 14000
    // hints. Looking a hint up by counting entries would soon hit a neighbour's; it has to go by
    // the tag.
    constexpr int kLinksPerReply = 10;
    std::vector<std::pair<uint64_t, QByteArray>> shown;
    for (int reply = 0; reply < kReplies; ++reply) {
        QByteArray text;
        for (int link = 0; link < kLinksPerReply; ++link) {
            const QByteArray name = QByteArray::number(reply) + "/" + QByteArray::number(link);
            // Every third link has no hint.
            text += link % 3 == 2 ? JumpLinkWithoutHint("cmd://RT " + name, name)
                                  : JumpLink("cmd://RT " + name, "hint " + name, name);
        }
        // Emptying the sink puts the new links at items 0 to 9, with the prompt as item 10.
        sink.Clear();
        renderer.ShowReply(text, false, 1, true, false);
        ASSERT_EQ(sink.ItemCount(), kLinksPerReply + 1);
        for (int link = 0; link < kLinksPerReply; ++link)
            shown.emplace_back(sink.Item(link).LinkTag,
                               link % 3 == 2 ? QByteArray()
                                             : "hint " + QByteArray::number(reply) + "/" + QByteArray::number(link));
    }
    // ASSERT ends the test at the first wrong hint instead of reporting thousands of follow-up
    // failures.
    for (const auto& [tag, hint] : shown) ASSERT_EQ(renderer.LinkHint(tag), hint) << tag;
    EXPECT_EQ(renderer.LinkHint(shown.back().first + 1), "");
}

// The table holds at most one entry for tag 7: adding again replaces it, and adding an empty hint
// removes it, so Count goes from 1 to 0. Unlike the renderer's own tags, 0 is a usable key here,
// and a hint may contain zero bytes.
TEST(LinkHintsTest, AHintGivenAgainIsTheNewestAndAnEmptyOneIsNone) {
    TLinkHints hints;
    hints.Add(7, "old");
    hints.Add(7, "new");
    EXPECT_EQ(hints.Hint(7), "new");
    EXPECT_EQ(hints.Count(), 1);
    hints.Add(7, "");
    EXPECT_EQ(hints.Hint(7), "");
    EXPECT_EQ(hints.Count(), 0);
    hints.Add(0, QByteArray("a\0b", 3));
    EXPECT_EQ(hints.Hint(0), QByteArray("a\0b", 3));
    EXPECT_EQ(hints.Hint(1), "");
}

TEST_F(ConsoleRendererTest, PromptAndCaret) {
    renderer.ShowReply("ABC", false, 1, false, false);
    // Without a prompt the reply is still followed by an empty paragraph in style 0, and with the
    // last argument false the caret is not moved.
    EXPECT_EQ(sink.Describe(), "1:ABC\n0:");
    EXPECT_EQ(sink.CaretToEndCalls(), 0);

    sink.Clear();
    sink.AppendText("OLD", 1);
    sink.SetCaret(0, 1);
    // The new text continues the paragraph of OLD in its own style 3, and just the prompt gets a
    // new line. The caret, set into the old text before, is taken to the end twice.
    renderer.ShowReply("NEW", false, 3, true, true);
    EXPECT_EQ(sink.Describe(), "1:OLD|3:NEW\n0:>");
    EXPECT_EQ(sink.CaretToEndCalls(), 2);
    EXPECT_TRUE(renderer.CaretAtEnd());
    sink.SetCaret(0, 0);
    EXPECT_FALSE(renderer.CaretAtEnd());
    renderer.CaretToEnd();
    EXPECT_TRUE(renderer.CaretAtEnd());
}

// Text, highlight and link are separate appends, yet they must all fall inside an update that is
// closed again by the end, hence depth 0 and no append outside.
TEST_F(ConsoleRendererTest, ReplyIsAppendedInOneConsoleUpdate) {
    renderer.ShowReply("a" + kOn + "B" + kOff + HintLink("H", "T") + "c", false, 1, true, true);
    EXPECT_EQ(sink.UpdateDepth(), 0);
    EXPECT_EQ(sink.AppendsOutsideUpdate(), 0);
    // The caret moves before and after, when the console is laid out.
    EXPECT_EQ(sink.CaretMovesInsideUpdate(), 0);
    EXPECT_EQ(sink.CaretToEndCalls(), 2);
}

// The two CRs behind the message show as two empty paragraphs, which keep the prompt apart from
// it.
TEST_F(ConsoleRendererTest, SystemMessageIsHighlightedWithThePromptOnItsOwnLine) {
    EXPECT_EQ(renderer.ShowSystemMessage("HELLO"), " HELLO \r\r");
    EXPECT_EQ(sink.Describe(), "2: HELLO \n1:\n1:\n0:>");
    EXPECT_TRUE(sink.CaretAtEnd());
    EXPECT_EQ(sink.CaretToEndCalls(), 2);
}

// Unlike ShowReply, this writes no prompt and goes on directly behind the existing one. CR LF
// makes one paragraph break, but the returned text keeps both bytes.
TEST_F(ConsoleRendererTest, AddTermTextAppendsToTheLastParagraph) {
    sink.AppendText(">", 0);
    EXPECT_EQ(renderer.AddTermText("a" + kOn + "HI" + kOff + kEcho + "cmd\rb\r\nc", 1), "a HI >cmd\rb\r\nc");
    EXPECT_EQ(sink.Describe(), "0:>|1:a|2: HI |0:>cmd\n1:b\n1:c");
}

TEST_F(ConsoleRendererTest, ClearScreenLeavesOnlyThePrompt) {
    renderer.ShowReply("ABC", false, 1, true, true);
    renderer.ClearScreen();
    EXPECT_EQ(sink.Describe(), "0:>");
    EXPECT_TRUE(sink.CaretAtEnd());
}

TEST_F(ConsoleRendererTest, ReplyAndPlainTextGoToTheLog) {
    TTempClientFolder folder;
    auto log = std::make_unique<TLog>(folder.File("session.txt"));
    renderer.SetLog(log.get());
    renderer.ShowReply("x" + kOn + "WARN" + kOff + JumpLink("cmd://RT A", "RT", "A") + kEscB, false, 1, true,
                       false);
    // The renderer holds a plain pointer, so it is detached before the log is destroyed. The log
    // in turn is destroyed before the file is read, so that everything written has reached it.
    renderer.SetLog(nullptr);
    log.reset();
    const QByteArray written = folder.Read("session.txt");
    ASSERT_TRUE(written.startsWith("==="));
    // The plain text comes last, behind a closing === line: the highlight has become blanks, the
    // link just its text, and the ESC b behind the link is gone.
    EXPECT_TRUE(written.endsWith("===\r\nx WARN A\r\n")) << written.constData();
}

// With a null sink nothing can be drawn, but the reply is still parsed: the link gets tag 1 and
// its hint is found. Queries answer as an empty console would, with no command and the caret at
// the end.
TEST_F(ConsoleRendererTest, HeadlessRendererStillReturnsAndLogsPlainText) {
    TConsoleRenderer headless(nullptr, nullptr, &hints);
    EXPECT_EQ(headless.ShowReply("a" + JumpLink("T", "H", "b"), false, 1, true, true), "ab");
    EXPECT_EQ(headless.LinkHint(1), "H");
    EXPECT_EQ(headless.GetCommandLine(), "");
    EXPECT_TRUE(headless.CaretAtEnd());
    headless.ClearScreen();
}

struct TCommandLineCase {
    const char* Name;
    QByteArray Typed;  // typed in style 0 after the reply and its prompt
    int CaretItem;     // -1: caret at the end
    QByteArray Command;
};

// Reading starts at the caret's line and goes up to the nearest prompt, so lines below the caret
// are ignored and a caret on the reply, with no prompt at or above it, gives nothing. Within the
// prompt line the last > counts: foo>bar>av pek gives AV PEK. Upper-casing has to step over
// double-byte characters, as the second byte of a GBK character can have the value of a small
// ASCII letter.
TEST_F(ConsoleRendererTest, CommandLineIsReadBackToTheLastPrompt) {
    const TCommandLineCase cases[] = {
        {"one line after the prompt", "rt abc12", -1, "RT ABC12"},
        {"continuation lines joined by CR; only the prompt line upper-cased", "rt abc12\r\nxx", -1,
         "RT ABC12\rxx"},
        {"empty lines between are skipped", "rt abc\r\n\r\n  xx  ", -1, "RT ABC\rxx"},
        {"caret on the prompt line", "rt abc12\r\nxx", 1, "RT ABC12"},
        {"caret on a reply line", "rt abc12\r\nxx", 0, ""},
        {"nothing after the prompt", "", -1, ""},
        {"blanks and controls trimmed", "  rt\t \x01", -1, "RT"},
        {"text after the last prompt of the item", "foo>bar>av pek", -1, "AV PEK"},
        {"double-byte text is not upper-cased", "rt " + Utf8ToGbk("趙") + "x", -1,
         "RT " + Utf8ToGbk("趙") + "X"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TRecordingConsoleSink console;
        TConsoleRenderer r(&console, nullptr, &hints);
        r.ShowReply("REPLY", false, 1, true, true);
        console.AppendText(c.Typed, 0);
        // Item 0 is the reply and item 1 begins the prompt line. With -1 the caret is left where
        // the typed text put it, at the end.
        if (c.CaretItem >= 0) console.SetCaret(c.CaretItem, 0);
        EXPECT_EQ(r.GetCommandLine(), c.Command);
    }
}

TEST_F(ConsoleRendererTest, CommandLineStopsAtLinksAndOnAnEmptyConsole) {
    EXPECT_EQ(renderer.GetCommandLine(), "");
    // No prompt is written here, so the link is what the reader meets at the caret. It gives up
    // there and does not take the link's text for a command.
    renderer.ShowReply(HintLink("H", "T"), false, 1, false, false);
    sink.SetCaret(0, 1);
    EXPECT_EQ(renderer.GetCommandLine(), "");
}

}  // namespace
