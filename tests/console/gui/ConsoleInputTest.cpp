/*
 * Checks the layer that turns keys and clicks in a console into commands, history steps, key map
 * texts and opened links. The fixture joins a real editor, renderer and history to the input
 * through a session of callbacks, which record what would be run or opened instead of doing it. A
 * command that is run answers with the reply "OK" and a new prompt, so the expected texts show
 * both the echo and the answer. Further tests use the whole main window to check the order of
 * destruction and the typing mode in the status bar.
 */
#include "app/ClientServices.h"
#include "app/Main.h"
#include "console/base/CmdHistory.h"
#include "console/base/Gbk.h"
#include "console/screen/ConsoleRenderer.h"
#include "console/screen/LinkHints.h"
#include "console/settings/GlobalSetting.h"
#include "console/ui/browser/Browser.h"
#include "console/ui/console/ConsoleEdit.h"
#include "console/ui/console/ConsoleInput.h"
#include "support/TempFolder.h"
#include "support/gui/Desk.h"
#include "support/gui/DeskParts.h"
#include "support/gui/InputEvents.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The key map and the default host and port are globals, so SetUp saves them and TearDown puts
// them back. The rest of the state belongs to the fixture and is new for each test.
class ConsoleInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedKeyMap = KeyMap;
        savedHost = Setting.DEFAULT_HOST;
        savedPort = Setting.DEFAULT_PORT;
        // Starts from an empty map, so that an entry set elsewhere cannot insert text into these
        // tests.
        KeyMap.clear();

        console.resize(640, 400);
        input = new TConsoleInput(&console, PendingCommand, InsertMode);
        TConsoleInputSession session;
        session.Renderer = &renderer;
        session.History = &history;
        // The callbacks read the fixture's fields when they are called, so a test can change the
        // airline or the lock after SetUp and the input sees the new value.
        session.Airline = [this] { return airline; };
        session.PidLock = [this] { return pidLock; };
        session.Scheme = [] { return QByteArray("https://"); };
        session.RunCommand = [this](const QByteArray& command) {
            ran.append(command);
            // The interpreter shows its reply and a fresh prompt at the end.
            renderer.ShowReply("OK", false, 1, true, true);
        };
        session.OpenInTempTab = [this](const QString& address) { tempTab.append(address); };
        input->SetSession(session);
        // Web links are recorded here, so clicking one in a test does not start a browser.
        input->SetUrlOpener([this](const QUrl& url) { opened.append(url); });

        // Leaves "REPLY TEXT\n>" with the caret behind the prompt, the start of the expected texts
        // below.
        renderer.ShowReply("REPLY TEXT", false, 1, true, true);
    }

    void TearDown() override {
        KeyMap = savedKeyMap;
        Setting.DEFAULT_HOST = savedHost;
        Setting.DEFAULT_PORT = savedPort;
    }

    QString Text() const { return console.PlainText(); }

    // Where the first occurrence of text starts in the console's text.
    int PositionOf(const QString& text) const {
        // Gives a byte offset in the GBK text, which is what SetCaret takes, or -1 if the text is
        // not there. Only shown text is searched: a link is found by its label, not by its target.
        return static_cast<int>(console.Content().Bytes().indexOf(QStringToGbk(text)));
    }

    // The caret behind the first occurrence of text (or in it, offset characters from its start).
    void PutCaretAt(const QString& text, int offset) {
        const int at = PositionOf(text);
        // This assertion only leaves the helper and not the calling test. GoogleTest allows it in
        // void functions alone, which is why PointOf uses an expectation.
        ASSERT_GE(at, 0) << text.toStdString();
        console.SetCaret(at + offset);
    }

    // Takes the caret place before the second character and goes two pixels to the right, which
    // lands inside that character. The text therefore has to be at least two characters long.
    QPoint PointOf(const QString& text) {
        const int at = PositionOf(text);
        EXPECT_GE(at, 0) << text.toStdString();
        const QRect rect = console.CaretRect(at + 1);
        return QPoint(rect.center().x() + 2, rect.center().y());
    }

    // The pointer moves onto the text, then clicks there.
    void ClickOn(const QString& text) {
        // The point is worked out once and used for both events, so the click lands where the
        // pointer has just arrived.
        const QPoint at = PointOf(text);
        Mouse(console.viewport(), QEvent::MouseMove, at);
        Click(console.viewport(), at);
    }

    // Sends a full click first and then the double click, as Qt does. The point is worked out
    // again because the first click may already have changed the console.
    void DoubleClickOn(const QString& text) {
        ClickOn(text);
        const QPoint at = PointOf(text);
        Mouse(console.viewport(), QEvent::MouseButtonDblClick, at, Qt::LeftButton);
        Mouse(console.viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton);
    }

    // What the input's owner holds for it; made before the console, so they outlive the input.
    QByteArray PendingCommand;
    // 1 inserts and 2 overwrites. The input changes this field itself when the Insert key is
    // pressed, so tests read the mode from here.
    int InsertMode = 1;
    TConsoleEdit console;
    TLinkHints hints;
    TConsoleRenderer renderer{&console, nullptr, &hints};
    TCmdHistory history{20};
    TConsoleInput* input = nullptr;

    QByteArray airline;
    bool pidLock = false;
    QList<QByteArray> ran;
    QList<QString> tempTab;
    QList<QUrl> opened;

    QList<KEYMAPING> savedKeyMap;
    QByteArray savedHost;
    int savedPort = 0;
};

}  // namespace

// The editor breaks the line on Enter even when there is nothing to run, which leaves ">\n" after
// the first key. Escape then adds a break and a new prompt, and this explains the empty line in
// the last expected text.
TEST_F(ConsoleInputTest, EnterRunsTheCommandLineAndNothingForAnEmptyPrompt) {
    Key(&console, Qt::Key_Return);
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_EQ(Text(), "REPLY TEXT\n>\n");

    Key(&console, Qt::Key_Escape);
    Type(&console, "av peksha");
    Key(&console, Qt::Key_Return);
    // The command is run in capitals, while the line on screen keeps the letters as typed.
    EXPECT_EQ(ran, QList<QByteArray>{"AV PEKSHA"});
    EXPECT_TRUE(PendingCommand.isEmpty());
    EXPECT_EQ(Text(), "REPLY TEXT\n>\n\n>av peksha\nOK\n>");
}

// ">av peksha" is 10 characters long, so offset 10 is the line's end and offset 4 lies before the
// p. In both cases the command is written in capitals at the last prompt and run from there. Only
// Enter leaves an empty line behind the older one.
TEST_F(ConsoleInputTest, EnterAndF12OnAnOlderLineCopyTheCommandDownAndRunIt) {
    struct TCase {
        const char* Name;
        int Key;
        int Offset;  // where in the older line the caret stands
        const char* Text;
    };
    // Enter lets the editor break the older line first; F12 leaves it as it is.
    const TCase cases[] = {
        {"Enter at the line end", Qt::Key_Return, 10, "REPLY TEXT\n>av peksha\n\nOK\n>AV PEKSHA\nOK\n>"},
        {"F12 inside the line", Qt::Key_F12, 4, "REPLY TEXT\n>av peksha\nOK\n>AV PEKSHA\nOK\n>"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case builds the same start: a reply, then a command that was already run, with its
        // answer and a new prompt.
        console.Clear();
        renderer.ShowReply("REPLY TEXT", false, 1, true, true);
        Type(&console, "av peksha");
        Key(&console, Qt::Key_Return);
        // Forgets the first run, so that the check below counts only the one from the older line.
        ran.clear();
        PutCaretAt(">av peksha", c.Offset);
        Key(&console, c.Key);
        EXPECT_EQ(ran, QList<QByteArray>{"AV PEKSHA"});
        EXPECT_EQ(Text(), c.Text);
        EXPECT_TRUE(console.CaretAtEnd());
        EXPECT_TRUE(PendingCommand.isEmpty());
    }
}

// Under the lock Enter still breaks the line but runs nothing, and no new prompt follows. F12 then
// copies the command to that last line, which is why "RT ABC123" stands there without a prompt in
// front.
TEST_F(ConsoleInputTest, PidLockStopsEnterButNotF12) {
    pidLock = true;
    Type(&console, "rt abc123");
    Key(&console, Qt::Key_Return);
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_EQ(Text(), "REPLY TEXT\n>rt abc123\n");

    PutCaretAt(">rt", 3);
    Key(&console, Qt::Key_F12);
    EXPECT_EQ(ran, QList<QByteArray>{"RT ABC123"});
    EXPECT_EQ(Text(), "REPLY TEXT\n>rt abc123\nRT ABC123\nOK\n>");
}

// Each Escape puts a break and a prompt at the end. What was typed stays on its line and is not
// run.
TEST_F(ConsoleInputTest, EscapeTwiceGivesTwoFreshPrompts) {
    Type(&console, "xs");
    Key(&console, Qt::Key_Escape);
    Key(&console, Qt::Key_Escape);
    EXPECT_EQ(Text(), "REPLY TEXT\n>xs\n>\n>");
    EXPECT_TRUE(ran.isEmpty());
}

// Ctrl+Down goes to older commands, starting with the one added last, and Ctrl+Up goes back to
// newer ones.
TEST_F(ConsoleInputTest, CtrlUpAndCtrlDownWalkTheHistory) {
    history.Add("AV PEKSHA");
    history.Add("RT ABC123");
    struct TStep {
        int Key;
        Qt::KeyboardModifiers Modifiers;
        const char* Line;
    };
    // The steps form a chain, as each starts from the line and the place in the history that the
    // one before left.
    const TStep steps[] = {
        {Qt::Key_Down, Qt::ControlModifier, ">RT ABC123"},  // at a bare prompt the command goes behind it
        {Qt::Key_Down, Qt::ControlModifier, ">AV PEKSHA"},  // then it replaces the line
        {Qt::Key_Up, Qt::ControlModifier, ">RT ABC123"},
        {Qt::Key_Up, Qt::ControlModifier, ">"},  // past the newest command
        {Qt::Key_Down, Qt::NoModifier, ">"},     // without Ctrl nothing
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Line);
        Key(&console, step.Key, step.Modifiers);
        const TConsoleText& shown = console.Content();
        // Compares only the last line. The line count of 2 shows that a step replaced the command
        // instead of adding a line.
        EXPECT_EQ(shown.Slice(shown.LineStart(shown.LineCount() - 1), shown.Size()), step.Line);
        EXPECT_EQ(shown.LineCount(), 2);
        EXPECT_TRUE(console.CaretAtEnd());
    }
    EXPECT_TRUE(ran.isEmpty());

    // On an older command line of the agent's the walk rewrites that line.
    Type(&console, "xx");
    Key(&console, Qt::Key_Escape);
    Type(&console, "yy");
    PutCaretAt(">xx", 2);
    // The walk above ended past the newest command, so this step starts with the newest again. It
    // rewrites ">xx", where the caret stands, and leaves ">yy" at the end alone.
    Key(&console, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(Text(), "REPLY TEXT\n>RT ABC123\n>yy");
}

// With the caret in a reply there is no line to rewrite, so the walk moves to the last line. Text
// typed there is replaced, as the "xx" of the second case shows.
TEST_F(ConsoleInputTest, CtrlUpOnAReplyLeavesTheReplyAndUsesThePromptAtTheEnd) {
    history.Add("RT ABC123");
    struct TCase {
        const char* Name;
        const char* Before;
        const char* After;
    };
    const TCase cases[] = {
        {"prompt at the end", "", "REPLY TEXT\n>RT ABC123"},
        {"typed text at the end", "xx", "REPLY TEXT\n>RT ABC123"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        console.Clear();
        renderer.ShowReply("REPLY TEXT", false, 1, true, true);
        Type(&console, c.Before);
        PutCaretAt("REPLY", 2);
        Key(&console, Qt::Key_Down, Qt::ControlModifier);
        EXPECT_EQ(Text(), c.After);
        EXPECT_TRUE(console.CaretAtEnd());
    }
}

// Follows one line through both modes: "xy" becomes "Ay" when A replaces x, the double-byte
// character is then inserted before y, and B replaces y. The line below, ">z", must stay the same
// throughout.
TEST_F(ConsoleInputTest, OverwriteReplacesSingleByteCharactersWithinTheLine) {
    QList<int> modes;
    QObject::connect(input, &TConsoleInput::InsertModeChanged, [&](int mode) { modes.append(mode); });
    Type(&console, "xy");
    Key(&console, Qt::Key_Escape);
    Type(&console, "z");
    Key(&console, Qt::Key_Insert);
    EXPECT_EQ(InsertMode, 2);

    PutCaretAt(">xy", 1);
    Type(&console, "A");
    EXPECT_EQ(Text(), "REPLY TEXT\n>Ay\n>z");
    Type(&console, QString::fromUtf8("中"));  // a double-byte character never overwrites
    EXPECT_EQ(Text(), QString::fromUtf8("REPLY TEXT\n>A中y\n>z"));
    Type(&console, "BC");  // B replaces y; C at the line end goes in without touching the next line
    EXPECT_EQ(Text(), QString::fromUtf8("REPLY TEXT\n>A中BC\n>z"));
    // In front of the first reply character typing is allowed, as it changes no reply text.
    // Overwriting would have to remove the R, so the Q is inserted instead.
    PutCaretAt("REPLY", 0);
    Type(&console, "Q");  // reply text is never overwritten
    EXPECT_EQ(Text(), QString::fromUtf8("QREPLY TEXT\n>A中BC\n>z"));

    Key(&console, Qt::Key_Insert);
    EXPECT_EQ(InsertMode, 1);
    PutCaretAt(">A", 1);
    Type(&console, "I");
    EXPECT_EQ(Text(), QString::fromUtf8("QREPLY TEXT\n>IA中BC\n>z"));
    // One signal for each press of Insert, carrying the new mode. Typing sends none.
    EXPECT_EQ(modes, (QList<int>{2, 1}));
}

// Replacing a character means removing x and inserting A. Were these two steps, a single undo
// would leave ">y" instead of bringing back ">xy".
TEST_F(ConsoleInputTest, OverwriteIsOneUndoStep) {
    Type(&console, "xy");
    Key(&console, Qt::Key_Insert);
    PutCaretAt(">xy", 1);
    Type(&console, "A");
    ASSERT_EQ(Text(), "REPLY TEXT\n>Ay");
    console.Undo();
    EXPECT_EQ(Text(), "REPLY TEXT\n>xy");
}

TEST_F(ConsoleInputTest, KeyMapInsertsItsTextsWithTheWorkingPnrsAirline) {
    auto entry = [](uint8_t ctrl, uint8_t shift, int code, const char* function) {
        KEYMAPING e;
        e.Ctrl = ctrl;
        e.Shift = shift;
        e.Code = code;
        e.Function = function;
        return e;
    };
    // Two entries share the code 113 with Shift, and their texts are inserted in the order of the
    // list. The entry for 118 starts with blanks and is in lower case, to check that the SSR FOID
    // text is recognised all the same.
    KeyMap = {entry(1, 0, 116, "SSR FOID"), entry(0, 0, 117, "OSI MU CTCT"), entry(0, 1, 113, "XN:"),
              entry(0, 1, 113, "PN:"),      entry(0, 0, 118, "  ssr foid"),  entry(0, 0, 49, "PAT:A")};
    struct TCase {
        const char* Name;
        QByteArray Airline;
        int Key;
        Qt::KeyboardModifiers Modifiers;
        QString Inserted;
    };
    // With an airline, "SSR FOID" is completed by the airline and "HK/NI", and in the OSI text the
    // airline takes the place of "MU". Without one, both texts are cut to their opening words and
    // a blank, ready for typing.
    const TCase cases[] = {
        {"SSR FOID with an airline", "CA", Qt::Key_F5, Qt::ControlModifier, "SSR FOID CA HK/NI"},
        {"SSR FOID without one", "", Qt::Key_F5, Qt::ControlModifier, "SSR FOID "},
        {"SSR FOID in any case behind blanks", "MU", Qt::Key_F7, Qt::NoModifier, "  ssr foid MU HK/NI"},
        {"OSI takes the working PNR's airline", "CA", Qt::Key_F6, Qt::NoModifier, "OSI CA CTCT"},
        {"OSI without an airline", "", Qt::Key_F6, Qt::NoModifier, "OSI "},
        {"two entries of one key, in order", "CA", Qt::Key_F2, Qt::ShiftModifier, "XN:PN:"},
        {"Ctrl must match", "CA", Qt::Key_F5, Qt::NoModifier, ""},
        {"Shift must match", "CA", Qt::Key_F2, Qt::NoModifier, ""},
        {"a character key by its virtual key", "", Qt::Key_1, Qt::NoModifier, "1PAT:A"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        console.Clear();
        renderer.ShowReply("REPLY TEXT", false, 1, true, true);
        airline = c.Airline;
        // Key_1 brings its own character with it, the function keys bring none. The "1" is typed
        // first and the mapped text follows, giving "1PAT:A".
        Key(&console, c.Key, c.Modifiers, c.Key == Qt::Key_1 ? "1" : "");
        EXPECT_EQ(Text(), "REPLY TEXT\n>" + c.Inserted);
    }
    EXPECT_TRUE(ran.isEmpty());
}

// The kind of target decides: a command runs at the prompt, a full web address goes to the opener,
// and a relative path goes to a temporary tab. The path is completed from the session's scheme and
// the default host and port set here.
TEST_F(ConsoleInputTest, LinkClicksRunOpenOrShowTheirTargets) {
    Setting.DEFAULT_HOST = "agency.example";
    Setting.DEFAULT_PORT = 8443;
    console.show();
    renderer.ShowReply(
        "<a><href><jump>cmd://RT ABC123</jump><alt>RT</alt></href><tag>ABC123</tag></a> "
        "<a><href><jump>HTTPS://example.com/x?a=1</jump></href><tag>WEB</tag></a> "
        "<a><href><jump>qkair/page.php?id=7</jump></href><tag>PAGE</tag></a> "
        "<a><href><alt>cmd://XS</alt></href><tag>HINT</tag></a>",
        false, 1, true, true);
    const QString shown = Text();

    // The links that must not change the text are clicked first, so one check against the saved
    // text covers all three. The hint of this one looks like a command, but without a target it
    // must not run.
    ClickOn("HINT");  // a hint-only link does nothing
    ClickOn("WEB");
    ClickOn("PAGE");
    EXPECT_EQ(Text(), shown);
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_EQ(opened, QList<QUrl>{QUrl("https://example.com/x?a=1")});
    EXPECT_EQ(tempTab, QList<QString>{"https://agency.example:8443/qkair/page.php?id=7"});

    // Clicked last because it writes to the console: the command appears behind the final prompt,
    // followed by its answer.
    ClickOn("ABC123");
    EXPECT_EQ(ran, QList<QByteArray>{"RT ABC123"});
    EXPECT_EQ(Text(), shown + "RT ABC123\nOK\n>");
}

TEST_F(ConsoleInputTest, HoveringALinkShowsItsHint) {
    console.show();
    renderer.ShowReply(
        "<a><href><jump>cmd://RT ABC123</jump><alt>RT</alt></href><tag>ABC123</tag></a> "
        "<a><href><jump>cmd://XS</jump></href><tag>PLAIN</tag></a> "
        "<a><href><alt>HINT\x01TEXT</alt></href><tag>HOT</tag></a>",
        false, 1, true, true);
    struct TCase {
        const char* Over;
        const char* Hint;
    };
    // The order matters. Going from a link with a hint to one without must clear the old hint, and
    // so must going to plain text. The return to the first link shows that its hint comes back.
    // The \x01 inside a hint is shown as a blank.
    const TCase cases[] = {
        {"ABC123", "RT"}, {"PLAIN", ""}, {"HOT", "HINT TEXT"}, {"REPLY", ""}, {"ABC123", "RT"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Over);
        Mouse(console.viewport(), QEvent::MouseMove, PointOf(c.Over));
        EXPECT_EQ(console.toolTip(), c.Hint);
    }
    // The console shows the hint when the platform asks the viewport for one.
    const QPoint over = PointOf("HOT");
    Mouse(console.viewport(), QEvent::MouseMove, over);
    // The tooltip event is sent by hand, so the test does not have to wait for the platform's
    // hover delay.
    QHelpEvent help(QEvent::ToolTip, over, console.viewport()->mapToGlobal(over));
    QApplication::sendEvent(console.viewport(), &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "HINT TEXT");

    Mouse(console.viewport(), QEvent::MouseMove, QPoint(600, 380));
    EXPECT_EQ(console.toolTip(), "");
}

// The > inside the reply begins a line of its own, which gives a reply line that holds a command.
// A double click on it runs that command at the last prompt, in capitals.
TEST_F(ConsoleInputTest, DoubleClickRunsTheCommandOfTheLine) {
    console.show();
    renderer.ShowReply("1. CA1501 >rt abc123", false, 1, true, true);
    ASSERT_EQ(Text(), "REPLY TEXT\n>1. CA1501 \n>rt abc123\n>");
    const QString shown = Text();

    DoubleClickOn("REPLY");  // no prompt on that line: only the editor's word selection
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_EQ(Text(), shown);

    // The leftover must neither run nor be joined to the clicked command, and it has to be gone
    // afterwards.
    PendingCommand = "XS";  // left over from an Enter refused by the lock
    DoubleClickOn("abc123");
    EXPECT_EQ(ran, QList<QByteArray>{"RT ABC123"});
    EXPECT_EQ(Text(), shown + "RT ABC123\nOK\n>");
    EXPECT_TRUE(PendingCommand.isEmpty());
}

// The actions start disabled, so an enabled one can only have been switched on by the input.
TEST_F(ConsoleInputTest, EditCommandsFollowSelectionAndUndo) {
    QAction menuCopy, menuCut, menuDel, pmenuCopy, pmenuCut, pmenuDel, menuUndo, menuRedo;
    for (QAction* a : {&menuCopy, &menuCut, &menuDel, &pmenuCopy, &pmenuCut, &pmenuDel, &menuUndo, &menuRedo})
        a->setEnabled(false);
    input->SetEditActions(
        {&menuCopy, &menuCut, &menuDel, &pmenuCopy, &pmenuCut, &pmenuDel, &menuUndo, &menuRedo});

    console.SelectAll();
    for (QAction* a : {&menuCopy, &menuCut, &menuDel, &pmenuCopy, &pmenuCut, &pmenuDel})
        EXPECT_TRUE(a->isEnabled());
    // Moving the caret ends the selection. The first three actions stay enabled, while the three
    // pmenu actions are switched off again.
    console.CaretToEnd();
    for (QAction* a : {&menuCopy, &menuCut, &menuDel}) EXPECT_TRUE(a->isEnabled());
    for (QAction* a : {&pmenuCopy, &pmenuCut, &pmenuDel}) EXPECT_FALSE(a->isEnabled());

    Type(&console, "xs");
    EXPECT_TRUE(menuUndo.isEnabled());
    EXPECT_FALSE(menuRedo.isEnabled());
    // Undoing the only step turns the two actions round: nothing is left to undo, but there is
    // something to redo.
    console.Undo();
    EXPECT_FALSE(menuUndo.isEnabled());
    EXPECT_TRUE(menuRedo.isEnabled());
}

// Enter still breaks the line because the editor does that itself, but Escape and Ctrl+Up change
// nothing, even with a command in the history. The typing mode is not part of the session, so
// Insert goes on working.
TEST_F(ConsoleInputTest, WithoutASessionOnlyEditingAndTheInsertKeyWork) {
    input->SetSession({});
    history.Add("RT ABC123");
    Type(&console, "av pek");
    Key(&console, Qt::Key_Return);
    Key(&console, Qt::Key_Escape);
    Key(&console, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_EQ(Text(), "REPLY TEXT\n>av pek\n");
    Key(&console, Qt::Key_Insert);
    EXPECT_EQ(InsertMode, 2);
}

// The input holds the owner's pending command and typing mode, which go with the owner before the desk's
// widgets: the desk frees the input first.
TEST(ConsoleInputMainWindowTest, TheInputGoesBeforeTheOwnerOfItsTypingState) {
    TTempClientFolder folder;
    std::vector<std::string> gone;
    // Made with new so that the test can delete the window itself and then look at the order in
    // which the parts went.
    auto* window = new TfrmMain(std::make_unique<TClientServices>());
    QObject::connect(DeskPart<TConsoleInput>(*window, "ConsoleInput"), &QObject::destroyed,
                     [&gone] { gone.push_back("input"); });
    // The owner's browsers are objects of their own: their going shows the owner's.
    QObject::connect(window->Services().BrowserMain.get(), &QObject::destroyed,
                     [&gone] { gone.push_back("owner"); });
    delete window;
    // The other order would mean that the input still referred to the pending command and typing
    // mode after their owner had gone.
    EXPECT_EQ(gone, (std::vector<std::string>{"input", "owner"}));
}

// The key is sent to the editor of a complete window. Each press must change both the stored mode
// and the label, first to overwriting (2) and then back to inserting (1).
TEST(ConsoleInputMainWindowTest, TheInsertKeyShowsTheTypingModeInTheStatusBar) {
    // Declared before the window, so it is destroyed after it.
    TTempClientFolder folder;
    TfrmMain window(std::make_unique<TClientServices>());
    ASSERT_NE(DeskPart<TConsoleInput>(window, "ConsoleInput"), nullptr);
    Key(DeskPart<TConsoleEdit>(window, "MemoAir"), Qt::Key_Insert);
    EXPECT_EQ(DeskPart<QLabel>(window, "stbKey")->text(), QString::fromUtf8("改写"));
    EXPECT_EQ(window.Services().InsertMode, 2);
    Key(DeskPart<TConsoleEdit>(window, "MemoAir"), Qt::Key_Insert);
    EXPECT_EQ(DeskPart<QLabel>(window, "stbKey")->text(), QString::fromUtf8("插入"));
    EXPECT_EQ(window.Services().InsertMode, 1);
}
