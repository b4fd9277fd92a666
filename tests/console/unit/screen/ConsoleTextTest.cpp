#include "console/base/Gbk.h"
#include "console/screen/ConsoleText.h"
#include "support/ConsoleItemsText.h"
#include "support/RecordingConsoleSink.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::string Describe(const TConsoleText& text) {
    return DescribeConsoleItems(text).toStdString();
}

// A piece as the sink hands it over: tag 0 is plain text.
struct TPiece {
    QByteArray Text;
    int Style = 1;
    uint64_t Tag = 0;
};

void AppendAll(TConsoleText& text, const std::vector<TPiece>& pieces) {
    for (const TPiece& piece : pieces) text.Append(piece.Text, piece.Style, piece.Tag != 0, piece.Tag);
}

const QByteArray kZhong = Utf8ToGbk("中");  // two bytes
const QByteArray kWen = Utf8ToGbk("文");

TEST(ConsoleTextTest, AppendedPiecesBecomeLinesAndItemsAsTheRecordingConsoleKeepsThem) {
    struct TCase {
        const char* Name;
        std::vector<TPiece> Pieces;
        QByteArray Bytes;
        std::string Items;
    };
    const TCase cases[] = {
        {"nothing", {}, "", ""},
        {"one run", {{"REPLY"}}, "REPLY", "1:REPLY"},
        {"same style joins", {{"AB"}, {"CD"}}, "ABCD", "1:ABCD"},
        {"CR LF, CR and LF each break once", {{"A\r\nB\rC\nD"}}, "A\nB\nC\nD", "1:A\n1:B\n1:C\n1:D"},
        {"CR and LF in two pieces break twice", {{"A\r"}, {"\nB"}}, "A\n\nB", "1:A\n1:\n1:B"},
        {"a leading break leaves an empty first line in style 0", {{"\r\nX"}}, "\nX", "0:\n1:X"},
        {"an empty line takes the style of its break",
         {{"A"}, {"\r\n", 0}, {"\r\n", 2}},
         "A\n\n",
         "1:A\n0:\n2:"},
        {"styles change inside a line", {{"A"}, {"B", 2}, {"C", 1}}, "ABC", "1:A|2:B|1:C"},
        {"links never join", {{"L1", 4, 7}, {"L2", 4, 7}, {"L3", 4, 8}}, "L1L2L3", "4#7:L1|4#7:L2|4#8:L3"},
        {"a link over two lines is an item on each",
         {{">", 0}, {"C1\r\nC2", 4, 9}, {"END"}},
         ">C1\nC2END",
         "0:>|4#9:C1\n4#9:C2|1:END"},
        {"double bytes are kept as they came",
         {{kZhong + "X" + kWen, 1}},
         kZhong + "X" + kWen,
         "1:" + (kZhong + "X" + kWen).toStdString()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TConsoleText text;
        TRecordingConsoleSink recording;
        AppendAll(text, c.Pieces);
        for (const TPiece& piece : c.Pieces) {
            if (piece.Tag)
                recording.AppendLink(piece.Text, piece.Style, piece.Tag);
            else
                recording.AppendText(piece.Text, piece.Style);
        }
        EXPECT_EQ(text.Bytes(), c.Bytes);
        EXPECT_EQ(Describe(text), c.Items);
        EXPECT_EQ(Describe(text), recording.Describe().toStdString());
        EXPECT_EQ(text.LineCount(), c.Bytes.count('\n') + 1);
        EXPECT_EQ(text.ItemAt(text.Size()), recording.CaretItem());
    }
}

TEST(ConsoleTextTest, LinesAndTheItemOfACaret) {
    TConsoleText text;
    // "REPLY" 0-4, LF 5, ">" 6, link "LK" 7-8, LF 9, empty line at 10.
    AppendAll(text, {{"REPLY"}, {"\r\n>", 0}, {"LK", 4, 3}, {"\r\n", 0}});
    ASSERT_EQ(Describe(text), "1:REPLY\n0:>|4#3:LK\n0:");
    EXPECT_EQ(text.LineCount(), 3);
    EXPECT_EQ(text.LineStart(1), 6);
    EXPECT_EQ(text.LineEnd(1), 9);
    EXPECT_EQ(text.LineOf(5), 0);
    EXPECT_EQ(text.LineOf(6), 1);
    EXPECT_EQ(text.LineOf(10), 2);
    const struct {
        int Position;
        int Item;
    } cases[] = {{0, 0}, {3, 0}, {5, 0}, {6, 1}, {7, 1}, {8, 2}, {9, 2}, {10, 3}, {99, 3}};
    for (const auto& c : cases) EXPECT_EQ(text.ItemAt(c.Position), c.Item) << c.Position;
    // Walking back and forth over items gives the same items as a fresh walk.
    for (int i = text.ItemCount() - 1; i >= 0; --i)
        EXPECT_EQ(text.Item(i).Text, TConsoleText(text).Item(i).Text);
    EXPECT_EQ(text.Item(4).Text, "");
    EXPECT_EQ(text.Item(-1).Text, "");
}

TEST(ConsoleTextTest, CharacterStepsNeverSplitADoubleByteCharacter) {
    TConsoleText text;
    // "A" 0, "中" 1-2, "文" 3-4, LF 5, "B" 6.
    text.Append("A" + kZhong + kWen + "\r\nB", 1);
    const struct {
        int Position;
        int Start;
        int Next;
        int Previous;
    } cases[] = {{0, 0, 1, 0}, {1, 1, 3, 0}, {2, 1, 3, 0}, {3, 3, 5, 1},  {4, 3, 5, 1},
                 {5, 5, 6, 3}, {6, 6, 7, 5}, {7, 7, 7, 6}, {-3, 0, 1, 0}, {50, 7, 7, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Position);
        EXPECT_EQ(text.CharacterStart(c.Position), c.Start);
        EXPECT_EQ(text.NextCharacter(c.Position), c.Next);
        EXPECT_EQ(text.PreviousCharacter(c.Position), c.Previous);
    }
    // A lead byte with nothing behind it on its line is a character of one byte.
    TConsoleText broken;
    broken.Append(kZhong.left(1) + "\r\n" + kZhong.left(1), 1);
    EXPECT_EQ(broken.NextCharacter(0), 1);
    EXPECT_EQ(broken.NextCharacter(2), 3);

    TConsoleText words;
    words.Append("RT  ABC12," + kZhong + kWen + " X", 0);
    EXPECT_EQ(words.NextWord(0), 4);
    EXPECT_EQ(words.NextWord(4), 10);
    EXPECT_EQ(words.NextWord(10), 15);
    EXPECT_EQ(words.PreviousWord(15), 10);
    EXPECT_EQ(words.PreviousWord(10), 4);
    EXPECT_EQ(words.PreviousWord(3), 0);
}

// "REPLY" (style 1) 0-4, LF 5, ">" 6 (style 0), link "LINK" 7-10, LF 11, "ab" 12-13 (style 0).
TConsoleText Sample() {
    TConsoleText text;
    AppendAll(text, {{"REPLY"}, {"\r\n>", 0}, {"LINK", 4, 42}, {"\r\nab", 0}});
    return text;
}

TEST(ConsoleTextTest, EditsGoInStyleZeroAndNeverIntoProtectedText) {
    struct TCase {
        const char* Name;
        std::function<bool(TConsoleText&)> Edit;
        bool Done;
        std::string Items;  // afterwards
    };
    const std::string sample = "1:REPLY\n0:>|4#42:LINK\n0:ab";
    const TCase cases[] = {
        {"typing inside the reply", [](TConsoleText& t) { return t.Insert(2, "x"); }, false, sample},
        {"typing behind the reply, before its line end", [](TConsoleText& t) { return t.Insert(5, "x"); },
         true, "1:REPLY|0:x\n0:>|4#42:LINK\n0:ab"},
        {"typing in front of the reply", [](TConsoleText& t) { return t.Insert(0, "x"); }, true,
         "0:x|1:REPLY\n0:>|4#42:LINK\n0:ab"},
        {"typing between the prompt and the link joins the prompt",
         [](TConsoleText& t) { return t.Insert(7, "x"); }, true, "1:REPLY\n0:>x|4#42:LINK\n0:ab"},
        {"typing inside the link", [](TConsoleText& t) { return t.Insert(9, "x"); }, false, sample},
        {"typing behind the link", [](TConsoleText& t) { return t.Insert(11, "x"); }, true,
         "1:REPLY\n0:>|4#42:LINK|0:x\n0:ab"},
        {"a line break in the agent's text", [](TConsoleText& t) { return t.Insert(13, "\r\n"); }, true,
         "1:REPLY\n0:>|4#42:LINK\n0:a\n0:b"},
        {"two lines pasted behind the reply", [](TConsoleText& t) { return t.Insert(5, "p\r\nq"); }, true,
         "1:REPLY|0:p\n0:q\n0:>|4#42:LINK\n0:ab"},
        {"removing the agent's text", [](TConsoleText& t) { return t.Remove(12, 13); }, true,
         "1:REPLY\n0:>|4#42:LINK\n0:b"},
        {"removing the prompt", [](TConsoleText& t) { return t.Remove(6, 7); }, true,
         "1:REPLY\n4#42:LINK\n0:ab"},
        {"removing reply text", [](TConsoleText& t) { return t.Remove(4, 5); }, false, sample},
        {"removing a part of the link", [](TConsoleText& t) { return t.Remove(10, 11); }, false, sample},
        {"removing the reply's line end joins the prompt to it",
         [](TConsoleText& t) { return t.Remove(5, 6); }, false, sample},
        {"removing the link's line end joins the agent's text to it",
         [](TConsoleText& t) { return t.Remove(11, 12); }, false, sample},
        {"a selection from the reply into the prompt", [](TConsoleText& t) { return t.Remove(3, 7); }, false,
         sample},
        {"replacing the agent's text", [](TConsoleText& t) { return t.Replace(12, 14, "RT"); }, true,
         "1:REPLY\n0:>|4#42:LINK\n0:RT"},
        {"replacing over the link", [](TConsoleText& t) { return t.Replace(6, 12, "X"); }, false, sample},
        {"inserting into an empty stretch of nothing", [](TConsoleText& t) { return t.Insert(14, ""); }, true,
         sample},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TConsoleText text = Sample();
        EXPECT_EQ(c.Edit(text), c.Done);
        EXPECT_EQ(Describe(text), c.Items);
        EXPECT_EQ(text.CanUndo(), c.Done && Describe(text) != sample);
    }
}

TEST(ConsoleTextTest, ALinkOverTwoLinesTakesTextOnlyAtItsLineBreak) {
    TConsoleText text;
    AppendAll(text, {{">", 0}, {"C1\r\nC2", 4, 9}});
    // ">" 0, "C1" 1-2, LF 3, "C2" 4-5.
    EXPECT_FALSE(text.Insert(2, "x"));
    ASSERT_TRUE(text.Insert(3, "x"));
    ASSERT_TRUE(text.Insert(5, "y"));
    EXPECT_EQ(Describe(text), "0:>|4#9:C1|0:x\n0:y|4#9:C2");
    ASSERT_TRUE(text.Remove(3, 4));
    ASSERT_TRUE(text.Remove(4, 5));
    EXPECT_EQ(Describe(text), "0:>|4#9:C1\n4#9:C2");
    EXPECT_FALSE(text.Remove(3, 4));
}

TEST(ConsoleTextTest, EditsAtADoubleByteCharacterTakeItWhole) {
    TConsoleText text;
    text.Append(">" + kZhong + kWen, 0);
    // Into the middle of a character: in front of it.
    ASSERT_TRUE(text.Insert(2, "x"));
    EXPECT_EQ(text.Bytes(), ">x" + kZhong + kWen);
    // Half a character removed: all of it.
    ASSERT_TRUE(text.Remove(3, 4));
    EXPECT_EQ(text.Bytes(), ">x" + kWen);
    ASSERT_TRUE(text.Remove(3, 4));
    EXPECT_EQ(text.Bytes(), ">x");
}

TEST(ConsoleTextTest, UndoAndRedoTakeBackOnlyTheAgentsEdits) {
    TConsoleText text = Sample();
    int caret = -1;
    EXPECT_FALSE(text.Undo(caret));

    // Typing joins into one step; a paste is a step of its own.
    ASSERT_TRUE(text.Insert(14, "c", true));
    ASSERT_TRUE(text.Insert(15, "d", true));
    ASSERT_TRUE(text.Insert(16, "P\r\nQ"));
    ASSERT_TRUE(text.Insert(19, "e", true));
    EXPECT_EQ(text.Bytes(), "REPLY\n>LINK\nabcdP\nQe");
    ASSERT_TRUE(text.Undo(caret));
    EXPECT_EQ(caret, 19);
    ASSERT_TRUE(text.Undo(caret));
    EXPECT_EQ(text.Bytes(), "REPLY\n>LINK\nabcd");
    EXPECT_EQ(caret, 16);
    ASSERT_TRUE(text.Undo(caret));
    EXPECT_EQ(text.Bytes(), "REPLY\n>LINK\nab");
    EXPECT_FALSE(text.CanUndo());
    ASSERT_TRUE(text.Redo(caret));
    ASSERT_TRUE(text.Redo(caret));
    EXPECT_EQ(text.Bytes(), "REPLY\n>LINK\nabcdP\nQ");
    EXPECT_EQ(caret, 19);
    EXPECT_TRUE(text.CanRedo());
    // A new edit drops what could be redone.
    ASSERT_TRUE(text.Remove(12, 13));
    EXPECT_FALSE(text.CanRedo());
    ASSERT_TRUE(text.Undo(caret));
    EXPECT_EQ(text.Bytes(), "REPLY\n>LINK\nabcdP\nQ");
    EXPECT_EQ(Describe(text), "1:REPLY\n0:>|4#42:LINK\n0:abcdP\n0:Q");

    // Anything appended drops the whole history, so undo never reaches text in front of a reply.
    text.Append("\r\nMORE", 1);
    EXPECT_FALSE(text.CanUndo());
    EXPECT_FALSE(text.CanRedo());
    EXPECT_FALSE(text.Undo(caret));
    EXPECT_EQ(text.Bytes(), "REPLY\n>LINK\nabcdP\nQ\nMORE");
}

TEST(ConsoleTextTest, UndoingARemovedLineBreakGivesItBackItsStyle) {
    TConsoleText text;
    // The reply's line end is in the reply's style; the agent's text on both sides of it lets it go.
    AppendAll(text, {{"ab", 0}, {"\r\n", 1}, {"cd", 0}});
    ASSERT_EQ(Describe(text), "0:ab\n0:cd");
    ASSERT_TRUE(text.Remove(2, 3));
    EXPECT_EQ(Describe(text), "0:abcd");
    int caret = 0;
    ASSERT_TRUE(text.Undo(caret));
    EXPECT_EQ(Describe(text), "0:ab\n0:cd");
    EXPECT_EQ(text.RunCount(), 3);
    EXPECT_EQ(text.Run(1).Style, 1);
    EXPECT_EQ(caret, 3);
}

TEST(ConsoleTextTest, ClearEmptiesEverything) {
    TConsoleText text = Sample();
    ASSERT_TRUE(text.Insert(14, "x", true));
    text.Clear();
    EXPECT_EQ(text.Size(), 0);
    EXPECT_EQ(text.ItemCount(), 0);
    EXPECT_EQ(text.ItemAt(0), -1);
    EXPECT_EQ(text.LineCount(), 1);
    EXPECT_FALSE(text.CanUndo());
    text.Append(">", 0);
    EXPECT_EQ(Describe(text), "0:>");
}

TEST(ConsoleTextTest, ALongReplyLeavesLittleUnusedRoom) {
    TConsoleText text;
    QByteArray line = "  CA1234  PEKSHA 0800 1005 738 0^B  E  F8 A8 Y8 B8 M8 H8 K8 L8 ";
    int appended = 0;
    for (int i = 0; appended < (1 << 20); ++i) {
        text.Append(line, 1);
        text.Append("Y" + QByteArray::number(i), 4, true, static_cast<uint64_t>(i + 1));
        text.Append("\r\n", 1);
        appended += static_cast<int>(line.size()) + 8;
    }
    // Text, line index and runs: the text itself and an eighth more at most, plus 20 bytes a link.
    const auto links = static_cast<std::size_t>(text.LineCount());
    EXPECT_LE(text.Capacity(), static_cast<std::size_t>(text.Size()) * 9 / 8 +
                                   links * 2 * sizeof(TConsoleText::TRun) * 9 / 8 + links * 5);
}

}  // namespace

// Each piece's characters are read within the piece, as the console showed them before its own store: a
// lead byte that ends a reply never takes the first byte of what comes next, however it comes next.
TEST(ConsoleTextTest, ALeadByteAtAPiecesEndNeverTakesTheNextCharacter) {
    const QByteArray lead = kZhong.left(1);
    struct TCase {
        const char* Name;
        std::function<void(TConsoleText&)> Build;
        QByteArray Bytes;
        std::vector<int> Starts;  // every character start, then the end
    };
    const TCase cases[] = {
        {"a link behind the reply",
         [&](TConsoleText& t) { AppendAll(t, {{"AB" + lead}, {"XY", 4, 7}}); },
         "AB" + lead + "XY",
         {0, 1, 2, 3, 4, 5}},
        {"the next reply in the same style",
         [&](TConsoleText& t) { AppendAll(t, {{lead}, {"A"}}); },
         lead + "A",
         {0, 1, 2}},
        {"the agent's typing behind the reply",
         [&](TConsoleText& t) {
             t.Append("AB" + lead, 1);
             t.Insert(3, "Q", true);
         },
         "AB" + lead + "Q",
         {0, 1, 2, 3, 4}},
        {"two replies that meet when the agent's text between them goes",
         [&](TConsoleText& t) {
             t.Append(lead, 1);
             t.Insert(1, " ");
             t.Append("B", 1);
             t.Remove(1, 2);
         },
         lead + "B",
         {0, 1, 2}},
        {"a whole character of one piece stays whole", [&](TConsoleText& t) { AppendAll(t, {{kZhong}, {kWen}}); },
         kZhong + kWen, {0, 2, 4}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TConsoleText text;
        c.Build(text);
        ASSERT_EQ(text.Bytes(), c.Bytes);
        std::vector<int> starts{0};
        for (int at = 0; at < text.Size(); at = text.NextCharacter(at)) starts.push_back(text.NextCharacter(at));
        EXPECT_EQ(starts, c.Starts);
        for (std::size_t i = 1; i < c.Starts.size(); ++i) {
            EXPECT_EQ(text.CharacterStart(c.Starts[i]), c.Starts[i]);
            EXPECT_EQ(text.PreviousCharacter(c.Starts[i]), c.Starts[i - 1]);
        }
    }

    // The agent's own character behind a broken reply is the agent's to take back.
    TConsoleText typed;
    typed.Append("AB" + lead, 1);
    ASSERT_TRUE(typed.Insert(3, "Q", true));
    EXPECT_TRUE(typed.Remove(typed.PreviousCharacter(4), 4));
    EXPECT_EQ(typed.Bytes(), "AB" + lead);
    int caret = 0;
    ASSERT_TRUE(typed.Undo(caret));
    EXPECT_EQ(typed.Bytes(), "AB" + lead + "Q");
    EXPECT_EQ(typed.NextCharacter(3), 4);
}

// Word steps and the character in front over a line of a quarter megabyte, double-byte or not: each walks
// the line once (a walk from the line's start for every step would not end in any useful time).
TEST(ConsoleTextTest, WordStepsOverAVeryLongLineReachItsEnds) {
    const QByteArray dashes(1 << 18, '-');
    QByteArray chinese;
    for (int i = 0; i < (1 << 17); ++i) chinese += kZhong;
    for (const QByteArray& line : {dashes, chinese}) {
        TConsoleText text;
        text.Append(line, 1);
        const int size = text.Size();
        EXPECT_EQ(text.PreviousWord(size), 0);
        EXPECT_EQ(text.NextWord(0), size);
        const auto [from, to] = text.WordAt(size / 2);
        EXPECT_EQ(to - from, line == dashes ? 1 : size);
        EXPECT_EQ(text.PreviousCharacter(size), size - (line == dashes ? 1 : 2));
        EXPECT_EQ(text.CharacterStart(size - 1), size - (line == dashes ? 1 : 2));
    }
}

// Undo puts back the characters the text had, not the ones its bytes would make read afresh: here the
// agent's lone lead bytes, once taken back and redone in other pieces, must not take the reply's "R".
TEST(ConsoleTextTest, UndoGivesBackTheCharactersAsTheyWere) {
    const QByteArray lead = kZhong.left(1);
    TConsoleText text;
    text.Append("R", 2);
    ASSERT_TRUE(text.Insert(0, "M" + lead + lead + lead));  // M, a pair, a lone lead, then R
    ASSERT_EQ(text.CharacterStart(4), 4);
    ASSERT_TRUE(text.Replace(0, 3, "MM" + lead + lead + lead));
    ASSERT_TRUE(text.Remove(2, 6));
    ASSERT_EQ(text.Bytes(), "MMR");
    int caret = 0;
    ASSERT_TRUE(text.Undo(caret));
    EXPECT_EQ(text.Bytes(), "MM" + lead + lead + lead + lead + "R");
    EXPECT_EQ(text.NextCharacter(4), 5);
    EXPECT_EQ(text.NextCharacter(5), 6);
    ASSERT_TRUE(text.Undo(caret));
    EXPECT_EQ(text.Bytes(), "M" + lead + lead + lead + "R");
    EXPECT_EQ(text.CharacterStart(4), 4);
    EXPECT_EQ(text.NextCharacter(3), 4);
    ASSERT_TRUE(text.Redo(caret));
    ASSERT_TRUE(text.Redo(caret));
    EXPECT_EQ(text.Bytes(), "MMR");
}

// Positions are 32-bit: the store keeps at most so many bytes (a gigabyte; a few here) and makes room for
// more by dropping its oldest whole lines, never by overflowing or cutting into a line it keeps.
TEST(ConsoleTextTest, AFullStoreDropsItsOldestLinesToMakeRoom) {
    TConsoleText text(16);
    EXPECT_EQ(text.Append("AAAA\r\nBBBB\r\n", 1), 0);
    ASSERT_TRUE(text.Insert(9, "x", true));
    EXPECT_EQ(text.Append("CC\r\nDDD", 2), 5);  // 17 bytes would not fit: the first line goes
    EXPECT_EQ(text.Bytes(), "BBBBx\nCC\nDDD");
    EXPECT_EQ(Describe(text), "1:BBBB|0:x\n2:CC\n2:DDD");
    EXPECT_EQ(text.LineCount(), 3);
    EXPECT_EQ(text.LineStart(1), 6);
    EXPECT_FALSE(text.CanUndo());
    // More than the store holds at once: only the text's last whole lines that fit are kept.
    EXPECT_EQ(text.Append("1111\r\n2222\r\n3333\r\n4444\r\n", 1), 12);
    EXPECT_EQ(text.Bytes(), "2222\n3333\n4444\n");
    EXPECT_EQ(text.LineCount(), 4);
    EXPECT_LE(text.Size(), 16);
}

// A line of double-byte characters appended one at a time: each append looks at the text's end once, not
// back over the whole line (which for a line of 128K characters would not end in any useful time).
TEST(ConsoleTextTest, ManyTinyAppendsOfDoubleByteCharactersStayLinear) {
    TConsoleText text;
    for (int i = 0; i < (1 << 17); ++i) text.Append(i % 2 ? kZhong : kWen, i % 3 == 0 ? 1 : 2);
    EXPECT_EQ(text.Size(), 1 << 18);
    EXPECT_EQ(text.CharacterStart(text.Size() - 1), text.Size() - 2);
    EXPECT_EQ(text.NextCharacter(0), 2);
}
