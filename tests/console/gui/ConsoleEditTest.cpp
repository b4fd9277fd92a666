/*
 * Drives a console edit widget with synthetic key, mouse, drop, input method and menu events, then
 * checks the resulting text, selection, links and signals. The fixture starts with a reply line in
 * style 1 and a prompt line in style 0, and the tests count caret positions from that text. Edits
 * must leave reply text whole, while text typed, pasted or dropped in an allowed place becomes
 * style 0 and can be undone. Results are read back as plain text or as a description that also
 * shows styles and link tags. Some tests put a renderer in front of the widget to feed it replies
 * or read the command line.
 */
#include "console/base/Gbk.h"
#include "console/screen/ConsoleRenderer.h"
#include "console/screen/LinkHints.h"
#include "console/ui/console/ConsoleEdit.h"
#include "support/ConsoleItemsText.h"
#include "support/RecordingConsoleSink.h"
#include "support/gui/InputEvents.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Kept in GBK because caret positions count GBK bytes: this one character is two bytes and takes
// two positions.
const QByteArray kZhong = Utf8ToGbk("中");

// GoogleTest builds a new fixture for each test, so a test may edit or clear the console freely.
// Positions in the tests rest on the text from SetUp: R at 0, the line break at 5, the prompt at 6
// and the end of the text at 7.
class ConsoleEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixed size keeps the point (600, 380), which the mouse tests use to leave a link,
        // inside the widget and away from the short text.
        console.resize(640, 400);
        // "REPLY" in the reply style (positions 0-4), then the prompt on a line of its own (position 6).
        console.AppendText("REPLY", 1);
        // The break is sent as CR LF but takes one position and reads back as a single \n. Counted
        // as two, it would put the prompt at 7 instead of 6.
        console.AppendText("\r\n>", 0);
        console.CaretToEnd();
    }

    // Carries no styles or link tags, so a test that must tell reply text from typed text uses
    // Describe instead.
    std::string Text() const { return console.PlainText().toStdString(); }

    // An anchor of -1 leaves no selection. Otherwise the text between anchor and position is
    // selected: PutCaret(4, 1) selects characters 1 to 3, "EPL".
    void PutCaret(int position, int anchor = -1) { console.SetCaret(position, anchor); }

    // Writes each run as its style, then # and the tag for a link, then a colon and the text. Runs
    // on one line are joined by | and lines by \n, so the text from SetUp reads "1:REPLY\n0:>".
    // The GBK text becomes UTF-8 so that it can be compared with the literals in the tests.
    std::string Describe() const { return GbkToQString(DescribeConsoleItems(console)).toStdString(); }

    TConsoleEdit console;
};

// Covers edits inside the reply and those that only touch its border. At 5, Delete would remove
// the reply's line break, and at 6 Backspace would do the same from the other side. The selection
// from 3 to 7 mixes reply text with the prompt, and then nothing at all may go, not even the part
// outside the reply.
TEST_F(ConsoleEditTest, KeysCannotChangeReplyText) {
    const std::string before = Text();
    struct TCase {
        const char* Name;
        int Position;
        int Anchor;
        int Key;
        Qt::KeyboardModifiers Modifiers;
        QString Text;
    };
    const TCase cases[] = {
        {"typing inside the reply", 2, -1, Qt::Key_X, Qt::NoModifier, "x"},
        {"Enter inside the reply", 2, -1, Qt::Key_Return, Qt::NoModifier, ""},
        {"Backspace inside the reply", 2, -1, Qt::Key_Backspace, Qt::NoModifier, ""},
        {"Delete inside the reply", 2, -1, Qt::Key_Delete, Qt::NoModifier, ""},
        {"Ctrl+Backspace behind the reply", 5, -1, Qt::Key_Backspace, Qt::ControlModifier, ""},
        {"Delete of the reply's line end", 5, -1, Qt::Key_Delete, Qt::NoModifier, ""},
        {"Backspace joining the prompt line to the reply", 6, -1, Qt::Key_Backspace, Qt::NoModifier, ""},
        {"typing over a selection of reply text", 4, 1, Qt::Key_X, Qt::NoModifier, "x"},
        {"Delete of a selection reaching into the prompt", 7, 3, Qt::Key_Delete, Qt::NoModifier, ""},
        {"cut of reply text", 4, 1, Qt::Key_X, Qt::ControlModifier, ""},
    };
    // The console is not reset between cases. Each one relies on those before it having changed
    // nothing, so one wrong edit makes the later cases fail too.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        PutCaret(c.Position, c.Anchor);
        Key(&console, c.Key, c.Modifiers, c.Text);
        EXPECT_EQ(Text(), before);
    }
}

TEST_F(ConsoleEditTest, PasteDeleteAndCutCommandsCannotChangeReplyText) {
    const std::string before = Text();
    QApplication::clipboard()->setText("PASTED");
    PutCaret(2);
    console.Paste();
    EXPECT_EQ(Text(), before);
    // Selects the whole text, reply and prompt together. Paste would have to replace the
    // selection, so it must be refused as a whole rather than insert beside it.
    PutCaret(7, 0);
    console.Paste();
    EXPECT_EQ(Text(), before);
    console.DeleteSelection();
    console.CutSelection();
    EXPECT_EQ(Text(), before);

    // Position 5 is behind the reply's last character but before its line break. Text may go in
    // here, since no reply character changes, and it becomes a run of style 0 on the reply's own
    // line.
    PutCaret(5);
    console.Paste();
    EXPECT_EQ(Text(), "REPLYPASTED\n>");
    EXPECT_EQ(Describe(), "1:REPLY|0:PASTED\n0:>");
}

TEST_F(ConsoleEditTest, DropAndInputMethodCannotChangeReplyText) {
    // The widget is shown first because the drop point is taken from the caret's rectangle in the
    // viewport.
    console.show();
    const std::string before = Text();
    QMimeData mime;
    mime.setText("DROP");
    const QPoint insidePoint = console.CaretRect(2).center();
    // A drag enter goes ahead of the drop, as in a real drag. Both events are sent straight to the
    // viewport and point to the same mime data, which must live until the drop has been handled.
    QDragEnterEvent enter(insidePoint, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(console.viewport(), &enter);
    QDropEvent drop(QPointF(insidePoint), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(console.viewport(), &drop);
    EXPECT_EQ(Text(), before);

    PutCaret(2);
    // The event has an empty composing text and only a commit string, so it stands for finished
    // input. With the caret at 2 the commit falls inside the reply and must be dropped.
    QInputMethodEvent commit(QString(), {});
    commit.setCommitString(QString::fromUtf8("中"));
    QApplication::sendEvent(&console, &commit);
    EXPECT_EQ(Text(), before);

    // The same commit is accepted at the end, which shows that the refusal above came from the
    // place and not from the kind of event.
    console.CaretToEnd();
    QInputMethodEvent atEnd(QString(), {});
    atEnd.setCommitString(QString::fromUtf8("中"));
    QApplication::sendEvent(&console, &atEnd);
    EXPECT_EQ(Describe(), "1:REPLY\n0:>中");
}

// A click while the input method composes ends the composition where it was typed: what the input method
// does not commit leaves the screen rather than following the caret to where the agent clicked.
TEST_F(ConsoleEditTest, AClickWhileComposingEndsTheComposition) {
    console.show();
    // Only composing text is sent, with no commit string. It is shown at the caret but is not part
    // of the content, so after the click the description is again the text from SetUp.
    QInputMethodEvent composing(QStringLiteral("zhong"), {});
    QApplication::sendEvent(&console, &composing);
    EXPECT_EQ(console.ComposingText(), "zhong");

    Click(console.viewport(), console.CaretRect(2).center());
    EXPECT_TRUE(console.ComposingText().isEmpty());
    EXPECT_EQ(console.CaretPosition(), 2);
    EXPECT_EQ(Describe(), "1:REPLY\n0:>");
}

TEST_F(ConsoleEditTest, ADropBehindThePromptInsertsTheAgentsTextThere) {
    console.show();
    QMimeData mime;
    mime.setText("RT\r\nAB");
    // Twenty pixels right of the last caret place there is no character. The drop must then go to
    // the end of that line, position 7.
    const QPoint behindPrompt = console.CaretRect(7).center() + QPoint(20, 0);
    QDragEnterEvent enter(behindPrompt, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(console.viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(behindPrompt), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(console.viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    EXPECT_EQ(Describe(), "1:REPLY\n0:>RT\n0:AB");
    // Five positions are added at 7: R, T, one for the line break, A and B. The caret ends behind
    // them at 7 + 5 = 12.
    EXPECT_EQ(console.CaretPosition(), 12);
}

// The link is appended at 7 to 10, so typing starts right behind protected text. Neither the
// link's style and tag nor the reply's style may spread to the typed characters.
TEST_F(ConsoleEditTest, TypingGoesInStyleZeroAndStaysEditable) {
    console.AppendLink("LINK", 4, 42);
    console.CaretToEnd();
    Type(&console, "rt ab");
    Key(&console, Qt::Key_Backspace);
    EXPECT_EQ(Describe(), "1:REPLY\n0:>|4#42:LINK|0:rt a");
    // Behind the reply's own line end, typed text is the agent's too.
    PutCaret(5);
    Type(&console, "x");
    EXPECT_EQ(Describe(), "1:REPLY|0:x\n0:>|4#42:LINK|0:rt a");
    // Style 0 only displays capitals. The stored text stays as typed, which is why the
    // descriptions above show "rt a" in lower case.
    EXPECT_EQ(console.StyleFormat(0).font().capitalization(), QFont::AllUppercase);

    // These four backspaces remove the four characters of "rt a" and leave the caret directly
    // behind the link.
    console.CaretToEnd();
    Key(&console, Qt::Key_Backspace);
    Key(&console, Qt::Key_Backspace);
    Key(&console, Qt::Key_Backspace);
    Key(&console, Qt::Key_Backspace);
    // The link is protected: further backspaces stop at it.
    Key(&console, Qt::Key_Backspace);
    EXPECT_EQ(Describe(), "1:REPLY|0:x\n0:>|4#42:LINK");
}

// Appending a reply empties the undo history. If the step for "cd" were kept, Ctrl+Z after the
// append would take out text that now has a reply behind it.
TEST_F(ConsoleEditTest, UndoTakesBackTypingButNeverReplies) {
    Type(&console, "ab");
    Key(&console, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Text(), "REPLY\n>");
    Type(&console, "cd");
    console.AppendText("\r\nMORE", 1);
    Key(&console, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Text(), "REPLY\n>cd\nMORE");

    // A whole reply appended in one update stays out of the undo history too.
    TLinkHints hints;
    TConsoleRenderer renderer(&console, nullptr, &hints);
    console.CaretToEnd();
    Type(&console, "ef");
    renderer.ShowReply("R2", false, 1, true, true);
    Key(&console, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Text(), "REPLY\n>cd\nMOREefR2\n>");
    // Typing after the reply starts a new history. One Ctrl+Z removes "gh" and must stop there,
    // with "ef" and the reply still in place.
    Type(&console, "gh");
    Key(&console, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Text(), "REPLY\n>cd\nMOREefR2\n>");
}

// Sends the same replies through two renderers, one writing to the widget and one to a plain
// recording, and compares the items one by one. A difference means that the widget splits or
// styles text in another way than the recording does.
TEST_F(ConsoleEditTest, RendererItemsMatchTheRecordingConsole) {
    TLinkHints hints;
    TRecordingConsoleSink recording;
    TConsoleRenderer toWidget(&console, nullptr, &hints);
    TConsoleRenderer toRecording(&recording, nullptr, &hints);
    // Packs the harder cases into one reply: control bytes, double-byte text, a link with both a
    // target and a hint, a carriage return without a line feed, a link with only a hint, and an
    // empty line.
    const QByteArray reply = "AV\x1CWARN\x1D" + Utf8ToGbk("中文") +
                             "<a><href><jump>cmd://SD1Y</jump><alt>SD</alt></href><tag>1Y</tag></a>\r\n"
                             "\x1E" +
                             "PAT:A\r<a><href><alt>H</alt></href><tag>T</tag></a>\r\n\r\nEND";
    // Removes the text from SetUp, which the recording never had.
    console.Clear();
    for (auto* renderer : {&toWidget, &toRecording}) {
        renderer->ClearScreen();
        renderer->ShowReply(reply, false, 1, true, true);
        renderer->ShowReply("NEXT", false, 1, false, true);
    }
    // An assertion and not an expectation, since the loop below reads both sides by the same
    // index.
    ASSERT_EQ(console.ItemCount(), recording.ItemCount());
    for (int i = 0; i < recording.ItemCount(); ++i) {
        SCOPED_TRACE(i);
        const TConsoleItem a = console.Item(i);
        const TConsoleItem b = recording.Item(i);
        EXPECT_EQ(a.Text, b.Text);
        EXPECT_EQ(a.Style, b.Style);
        // Only the presence of a tag is compared, so the two renderers need not give out equal
        // numbers.
        EXPECT_EQ(a.LinkTag != 0, b.LinkTag != 0);
        EXPECT_EQ(a.ParagraphStart, b.ParagraphStart);
    }
    EXPECT_EQ(console.CaretItem(), recording.CaretItem());
    EXPECT_TRUE(console.CaretAtEnd());
    // The widget's links carry the tags the renderer gave them.
    std::vector<quint64> tags;
    for (int i = 0; i < console.ItemCount(); ++i)
        if (console.Item(i).LinkTag) tags.push_back(console.Item(i).LinkTag);
    ASSERT_EQ(tags.size(), 2u);
    // For a link with a target, the tag leads to that target and the hint is held apart. The
    // second link has no target, so its tag text is the hint, "H".
    EXPECT_EQ(toWidget.LinkTagText(tags[0]), "cmd://SD1Y");
    EXPECT_EQ(toWidget.LinkHint(tags[0]), "SD");
    EXPECT_EQ(toWidget.LinkTagText(tags[1]), "H");
}

// No console input is attached here, so Enter only breaks the line and the renderer reads the
// command from the widget's text. The prompt itself is not part of the result.
TEST_F(ConsoleEditTest, CommandLineFromTypedKeys) {
    TLinkHints hints;
    TConsoleRenderer renderer(&console, nullptr, &hints);
    Type(&console, "rt abc12");
    Key(&console, Qt::Key_Return);
    Type(&console, "xx");
    // The command runs from the prompt down to the caret's line, with a bare \r where the line was
    // broken. Only the first line comes back in capitals here.
    EXPECT_EQ(renderer.GetCommandLine(), "RT ABC12\rxx");
    // Position 3 is in the reply, on a line without a prompt, so there is no command. Position 7
    // is directly behind the prompt and still gives its whole line, but not the "xx" on the line
    // below.
    PutCaret(3);
    EXPECT_EQ(renderer.GetCommandLine(), "");
    PutCaret(7);
    EXPECT_EQ(renderer.GetCommandLine(), "RT ABC12");
}

// Items are counted from 0, the reply being 0 and the prompt 1. An empty console has no item under
// the caret and reports -1, yet its caret still counts as being at the end.
TEST_F(ConsoleEditTest, CaretAtEndCaretToEndAndClear) {
    EXPECT_TRUE(console.CaretAtEnd());
    PutCaret(1);
    EXPECT_FALSE(console.CaretAtEnd());
    EXPECT_EQ(console.CaretItem(), 0);
    console.CaretToEnd();
    EXPECT_TRUE(console.CaretAtEnd());
    EXPECT_EQ(console.CaretItem(), 1);

    console.Clear();
    EXPECT_EQ(console.ItemCount(), 0);
    EXPECT_EQ(console.CaretItem(), -1);
    EXPECT_TRUE(console.CaretAtEnd());
    TLinkHints hints;
    TConsoleRenderer renderer(&console, nullptr, &hints);
    // Unlike Clear, the renderer's ClearScreen leaves a prompt behind, with the caret after it.
    renderer.ClearScreen();
    EXPECT_EQ(Describe(), "0:>");
    EXPECT_TRUE(console.CaretAtEnd());
}

// The link takes positions 7 to 10. Moving onto it must send one hover signal with its tag and
// style, and moving off must send another with tag 0.
TEST_F(ConsoleEditTest, LinksHoverRedAndReportClicks) {
    console.show();
    console.AppendLink("LINK", 4, 42);
    console.AppendText("\r\n", 0);
    std::vector<std::pair<quint64, int>> hovers;
    std::vector<std::pair<quint64, int>> clicks;
    QObject::connect(&console, &TConsoleEdit::LinkHovered,
                     [&](quint64 tag, int style) { hovers.emplace_back(tag, style); });
    QObject::connect(&console, &TConsoleEdit::LinkClicked,
                     [&](quint64 tag, int style) { clicks.emplace_back(tag, style); });

    // A caret rectangle lies on the border between two characters. Halfway between the carets at 8
    // and 9 is the middle of the I, so the point is clearly inside the link.
    const QPoint onLink((console.CaretRect(8).center().x() + console.CaretRect(9).center().x()) / 2,
                        console.CaretRect(8).center().y());
    Mouse(console.viewport(), QEvent::MouseMove, onLink);
    ASSERT_EQ(hovers.size(), 1u);
    EXPECT_EQ(hovers[0], std::make_pair(quint64(42), 4));
    EXPECT_EQ(console.viewport()->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(console.ColourAt(8), QColor(255, 0, 0));
    EXPECT_EQ(console.HoveredText(), "LINK");

    Click(console.viewport(), onLink);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], std::make_pair(quint64(42), 4));

    Mouse(console.viewport(), QEvent::MouseMove, QPoint(600, 380));
    // Two signals in total, one for entering and one for leaving. The click in between must not
    // have sent a hover of its own.
    ASSERT_EQ(hovers.size(), 2u);
    EXPECT_EQ(hovers[1].first, 0u);
    EXPECT_TRUE(console.HoveredText().isEmpty());
    EXPECT_NE(console.ColourAt(8), QColor(255, 0, 0));
    EXPECT_NE(console.viewport()->cursor().shape(), Qt::PointingHandCursor);
}

// When a full console drops its oldest lines, the link under the mouse may go with them: the desk hears
// that the mouse left it, so its hint does not stay behind.
TEST(ConsoleEditFullTest, DroppingTheHoveredLinksLinesTellsTheDeskTheMouseLeftIt) {
    TConsoleEdit console(nullptr, 64);
    console.resize(640, 400);
    console.show();
    console.AppendLink("LINK", 4, 42);
    console.AppendText("\r\n", 0);
    std::vector<quint64> hovers;
    QObject::connect(&console, &TConsoleEdit::LinkHovered, [&](quint64 tag, int) { hovers.push_back(tag); });
    Mouse(console.viewport(), QEvent::MouseMove, console.CaretRect(1).center());
    ASSERT_EQ(hovers, std::vector<quint64>{42});

    console.AppendText(QByteArray(60, 'A') + "\r\n", 1);
    EXPECT_EQ(console.PlainText().left(4), "AAAA");
    // The 0 comes from the append itself, as no mouse event is sent after the hover.
    EXPECT_EQ(hovers, (std::vector<quint64>{42, 0}));
    EXPECT_TRUE(console.HoveredText().isEmpty());
    EXPECT_EQ(console.viewport()->cursor().shape(), Qt::IBeamCursor);
}

// Colours are given with blue in the high byte and red in the low one: 0x00800000 becomes
// QColor(0, 0, 0x80). Text that is already shown takes the new styles, while its runs and link
// tags stay as they were.
TEST_F(ConsoleEditTest, NewStylesRestyleShownTextAndKeepLinks) {
    console.AppendLink("LINK", 4, 42);
    auto styles = console.Styles();
    styles[1].Color = 0x00FFFFFF;
    styles[4].FontSize = 20;
    console.ApplyStyles(styles, 0x00800000);
    EXPECT_EQ(console.palette().color(QPalette::Base), QColor(0, 0, 0x80));
    EXPECT_EQ(console.ColourAt(0), QColor(255, 255, 255));
    EXPECT_EQ(Describe(), "1:REPLY\n0:>|4#42:LINK");
    // Position 9 is the N of "LINK", which is in style 4.
    EXPECT_EQ(console.FontAt(9).pointSize(), 20);
}

TEST_F(ConsoleEditTest, LinksKeepTheirTagsWhileTextBeforeThemChanges) {
    console.show();
    // Two links side by side in one style, and one over two lines.
    console.AppendLink("AA", 4, 7);
    console.AppendLink("BB", 4, 8);
    console.AppendLink("C1\r\nC2", 4, 9);
    const std::string links = "|4#7:AA|4#8:BB|4#9:C1\n4#9:C2";
    EXPECT_EQ(Describe(), "1:REPLY\n0:>" + links);

    // Typed, pasted over two lines and undone in front of them.
    PutCaret(5);
    Type(&console, "xy");
    EXPECT_EQ(Describe(), "1:REPLY|0:xy\n0:>" + links);
    ASSERT_TRUE(console.InsertAtCaret("p\r\nq"));
    EXPECT_EQ(Describe(), "1:REPLY|0:xyp\n0:q\n0:>" + links);
    // The paste over two lines is one undo step of its own. Undoing it removes "p", the break and
    // "q" together but leaves the "xy" typed before.
    Key(&console, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Describe(), "1:REPLY|0:xy\n0:>" + links);

    // "REPLYxy", ">AABBC1", "C2": the mouse finds each link's own tag and whole text.
    std::vector<quint64> hovers;
    QObject::connect(&console, &TConsoleEdit::LinkHovered, [&](quint64 tag, int) { hovers.push_back(tag); });
    const auto overCharacter = [&](int position) {
        return QPoint(
            (console.CaretRect(position).center().x() + console.CaretRect(position + 1).center().x()) / 2,
            console.CaretRect(position).center().y());
    };
    // With "xy" inserted the links have moved up by two: "AA" is at 9 and 10, "BB" at 11 and 12,
    // "C1" at 13 and 14, and "C2" at 16 and 17. Positions 10 and 11 lie on either side of the
    // border between two links.
    const struct {
        int Position;
        quint64 Tag;
        const char* Text;
    } cases[] = {{10, 7, "AA"}, {11, 8, "BB"}, {14, 9, "C1"}, {16, 9, "C2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Position);
        // Leaves the links first, so that the next move enters one anew. This matters between the
        // last two cases, which share tag 9. The signal sent on leaving is cleared before the move
        // that counts.
        Mouse(console.viewport(), QEvent::MouseMove, QPoint(600, 380));
        hovers.clear();
        Mouse(console.viewport(), QEvent::MouseMove, overCharacter(c.Position));
        ASSERT_EQ(hovers.size(), 1u);
        EXPECT_EQ(hovers[0], c.Tag);
        EXPECT_EQ(console.HoveredText(), c.Text);
    }

    // Links appended later and new styles leave every link its own.
    console.AppendLink("DD", 4, 10);
    auto styles = console.Styles();
    styles[4].Color = 0x0000FF00;
    console.ApplyStyles(styles, 0);
    EXPECT_EQ(Describe(), "1:REPLY|0:xy\n0:>" + links + "|4#10:DD");
}

TEST_F(ConsoleEditTest, CaretKeysStepOverWholeCharactersAndShiftSelects) {
    // "REPLY" 0-4, LF 5, ">" 6, then the agent's "中文" (7-8, 9-10) and "a" 11.
    ASSERT_TRUE(console.InsertAtCaret(Utf8ToGbk("中文") + "a"));
    ASSERT_EQ(console.CaretPosition(), 12);
    struct TCase {
        const char* Name;
        int Key;
        Qt::KeyboardModifiers Modifiers;
        int Caret;
        int Anchor;
    };
    // The cases form a chain: each starts from the caret and anchor the one before left, beginning
    // at 12. Reordering them or dropping one changes what the later ones must give. A caret equal
    // to its anchor means that nothing is selected.
    const TCase cases[] = {
        {"left over a single byte", Qt::Key_Left, Qt::NoModifier, 11, 11},
        {"left over a double byte", Qt::Key_Left, Qt::NoModifier, 9, 9},
        {"shift+left selects a double byte", Qt::Key_Left, Qt::ShiftModifier, 7, 9},
        {"right without shift ends the selection at its right", Qt::Key_Right, Qt::NoModifier, 9, 9},
        {"home goes to the line's start", Qt::Key_Home, Qt::NoModifier, 6, 6},
        {"shift+end selects to its end", Qt::Key_End, Qt::ShiftModifier, 12, 6},
        {"up keeps the column as far as the line above goes", Qt::Key_Up, Qt::NoModifier, 5, 5},
        {"ctrl+end goes to the end", Qt::Key_End, Qt::ControlModifier, 12, 12},
        {"ctrl+home goes to the start", Qt::Key_Home, Qt::ControlModifier, 0, 0},
        {"down goes to the line below", Qt::Key_Down, Qt::NoModifier, 6, 6},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Key(&console, c.Key, c.Modifiers);
        EXPECT_EQ(console.CaretPosition(), c.Caret);
        EXPECT_EQ(console.AnchorPosition(), c.Anchor);
    }
    // A caret put into the middle of a double-byte character stands in front of it.
    PutCaret(10, 8);
    EXPECT_EQ(console.CaretPosition(), 9);
    EXPECT_EQ(console.AnchorPosition(), 7);
    EXPECT_EQ(console.SelectedText(), QString::fromUtf8("中"));
    // Backspace and Delete take whole characters.
    PutCaret(11);
    Key(&console, Qt::Key_Backspace);
    EXPECT_EQ(Describe(), "1:REPLY\n0:>" + GbkToQString(Utf8ToGbk("中")).toStdString() + "a");
    PutCaret(7);
    Key(&console, Qt::Key_Delete);
    EXPECT_EQ(Describe(), "1:REPLY\n0:>a");
}

TEST_F(ConsoleEditTest, UndoAndRedoSignalWhatTheyCanDo) {
    std::vector<std::pair<bool, bool>> states;
    // Reads both states whenever either signal arrives. Both must be up to date before the first
    // signal goes out, or a pair would mix old and new values.
    const auto record = [&] { states.emplace_back(console.CanUndo(), console.CanRedo()); };
    QObject::connect(&console, &TConsoleEdit::UndoAvailable, record);
    QObject::connect(&console, &TConsoleEdit::RedoAvailable, record);
    Type(&console, "ab");
    Key(&console, Qt::Key_Z, Qt::ControlModifier);
    Key(&console, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Text(), "REPLY\n>ab");
    console.AppendText("\r\nR", 1);
    // Each change is told once for undo and once for redo where both change.
    EXPECT_EQ(
        states,
        (std::vector<std::pair<bool, bool>>{
            {true, false}, {false, true}, {false, true}, {true, false}, {true, false}, {false, false}}));
}

// A double click selects a word; a third press there soon after selects its whole line with its break.
TEST_F(ConsoleEditTest, ATripleClickSelectsTheLine) {
    console.show();
    Type(&console, "AV PEK");
    const struct {
        int Position;
        QString Selected;
    } cases[] = {{2, "REPLY\n"}, {9, ">AV PEK"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Selected.toStdString());
        const QPoint at = console.CaretRect(c.Position).center();
        // Follows Qt's order for a double click: press, release, double click in place of the
        // second press, release. The next click is then the third press.
        Click(console.viewport(), at);
        Mouse(console.viewport(), QEvent::MouseButtonDblClick, at, Qt::LeftButton);
        Mouse(console.viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton);
        EXPECT_NE(console.SelectedText(), c.Selected);
        Click(console.viewport(), at);
        EXPECT_EQ(console.SelectedText(), c.Selected);
        // A further click is a click again.
        Click(console.viewport(), at);
        EXPECT_FALSE(console.HasSelection());
    }
}

// A reply line far taller than the view (no line break in 60 KB): its end can be scrolled to, the caret
// behind it is kept in view, and every character of it is shown in order, row by row.
TEST_F(ConsoleEditTest, ALineTallerThanTheViewCanBeShownToItsEnd) {
    console.show();
    QByteArray line;
    // Each round adds 14 bytes, so the loop ends after 4286 rounds at 60004 bytes. The numbers
    // differ from round to round, and the modulo would hold them to four digits if the line were
    // made longer.
    for (int i = 0; line.size() < 60000; ++i) line += "CA" + QByteArray::number(1000 + i % 9000) + " PEKSHA ";
    line += kZhong + "END";
    console.AppendText("\r\n" + line, 1);
    console.CaretToEnd();
    console.EnsureCaretVisible();
    const int end = console.Content().Size();
    EXPECT_TRUE(console.viewport()->rect().contains(console.CaretRect())) << console.CaretRect().y();
    // A click just right of the caret must lead back to the same position, which shows that points
    // and positions agree at the far end of the line too.
    Click(console.viewport(), console.CaretRect().center() + QPoint(2, 0));
    EXPECT_EQ(console.CaretPosition(), end);

    QScrollBar* bar = console.verticalScrollBar();
    bar->setValue(bar->maximum());
    EXPECT_TRUE(console.viewport()->rect().contains(console.CaretRect(end)));
    // From the end backwards, as far as the view reaches: each character left of or above the next.
    QRect later = console.CaretRect(end);
    // Steps by whole characters, so the two bytes near the end are not taken apart. The walk stops
    // at the first character above the view, which spares it most of the 60 KB.
    for (int at = console.Content().PreviousCharacter(end); console.CaretRect(at).top() >= 0;
         at = console.Content().PreviousCharacter(at)) {
        const QRect here = console.CaretRect(at);
        ASSERT_TRUE(here.top() < later.top() || (here.top() == later.top() && here.x() < later.x())) << at;
        later = here;
    }
    // Typing behind it still goes to its end.
    Type(&console, "X");
    EXPECT_TRUE(console.PlainText().endsWith(u"\u4E2DENDX"));
}

TEST_F(ConsoleEditTest, ContextMenuOffersNoCutOrDeleteOfReplyText) {
    console.show();
    PutCaret(4, 1);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            console.viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(console.viewport(), &event);
    QMenu* menu = nullptr;
    // The menu is a window of its own, so it is looked up among the visible top-level widgets.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* candidate = qobject_cast<QMenu*>(widget); candidate && candidate->isVisible())
            menu = candidate;
    ASSERT_NE(menu, nullptr);
    int checked = 0;
    for (QAction* action : menu->actions()) {
        // Actions are told apart by object name, which does not depend on the shown label.
        const QString name = action->objectName();
        if (name == "edit-cut" || name == "edit-delete" || name == "edit-paste") {
            EXPECT_FALSE(action->isEnabled()) << name.toStdString();
            ++checked;
        }
        if (name == "edit-copy") {
            EXPECT_TRUE(action->isEnabled());
        }
    }
    // Without this count the test would pass if one of the three actions were absent from the
    // menu.
    EXPECT_EQ(checked, 3);
    // Closes the menu so that it does not stay on screen after the test.
    menu->close();
}

}  // namespace
