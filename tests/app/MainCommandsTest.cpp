/*
 * Triggers the main window's menu, toolbar and tray commands and checks what they leave behind in
 * the console, a browser page, the clipboard, the settings and the testbed's request list. The
 * fixture builds the windows and one session; the cases then find actions and controls by object
 * name and drive them or call the handlers directly. Message boxes and desktop openings end up in
 * recorders, so no case waits for a person. Actions have to be enabled first, because a disabled
 * QAction ignores trigger(). The edit tables reset text and clipboard per row, so rows stay
 * independent.
 */
#include "app/AppWindowsFixture.h"
#include "app/ClientServices.h"
#include "chat/ui/SystemMsg.h"
#include "console/base/ClientFolder.h"
#include "console/base/Gbk.h"
#include "console/base/IniFile.h"
#include "console/base/Log.h"
#include "console/settings/ClientVersion.h"
#include "console/settings/GlobalSetting.h"
#include "console/terminal/QKClientCmd.h"
#include "console/ui/browser/Browser.h"
#include "console/ui/console/ConsoleEdit.h"
#include "console/ui/console/TrayIcon.h"
#include "phone/ui/Phone.h"
#include "support/LocalWebServer.h"
#include "support/MessageBoxRecorder.h"
#include "support/Testbed.h"
#include "support/gui/BrowserWait.h"
#include "support/gui/Desk.h"
#include "support/gui/DeskParts.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontComboBox>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace {

// Locking and unlocking post to the same route, so the reply also carries a pattern for the
// command it answers. The anchors matter: a bare LOCK would be found inside UNLOCK as well.
QJsonObject LockCommandReply(const char* cmd, const char* body) {
    QJsonObject reply = ScriptedReply("qkair/index.php?ctl=client&act=lock", QString::fromLatin1(body));
    reply["cmd"] = cmd;
    return reply;
}

// Searches the whole object tree below the main window and gives null for an unknown name. The
// callers use the result unchecked, so the name has to match an action's object name exactly.
QAction* Item(const char* name) {
    return Desk()->findChild<QAction*>(QString::fromLatin1(name));
}

// The steps of a case: the named commands in turn. The names are copied, since the steps outlive the list
// they were written in.
std::function<void()> Trigger(std::initializer_list<const char*> names) {
    // Only the pointers are copied, which is enough for string literals. The actions themselves
    // are looked up when the steps run, not when the table is built.
    return [names = std::vector<const char*>(names)] {
        for (const char* name : names) Item(name)->trigger();
    };
}

// The program's windows and a session against the testbed that reports its lock to the main window; boxes
// and desktop openings are recorded instead of shown.
class MainCommandsTest : public AppWindowsFixture {
protected:
    void SetUp() override {
        AppWindowsFixture::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so it has to be checked
        // here before the services and the window are used.
        if (HasFatalFailure()) return;
        session = &Services().NewClientCmd("localhost", testbed.Port(), nullptr, nullptr);
        // Looks the window up at the time of the call, so nothing about it is captured in the
        // session.
        session->UpdateLockStatus = [] { Desk()->UpdateLockStatus(); };
        Desk()->OpenThroughDesktop = [this](const QUrl& url) { opened << url; };
        // The commands as a signed-in agent finds them.
        for (const char* name :
             {"menuUndo", "menuRedo", "menuCut", "menuCopy", "menuPaste", "menuSelectAll", "menuClear",
              "menuLog", "menuUpdate", "pmenuUndo", "pmenuRedo", "pmenuSelectAll", "pmenuClear"})
            Item(name)->setEnabled(true);
    }
    void TearDown() override {
        // The session goes first because its callback still refers to the main window. GoogleTest
        // runs TearDown even after a failed SetUp, so this can be reached with no session made.
        Services().FreeClientCmd();
        AppWindowsFixture::TearDown();
    }

    // Owned by the services: set in SetUp, released through FreeClientCmd and not to be deleted
    // here.
    TQKClientCmd* session = nullptr;
    TMessageBoxRecorder boxes;
    QList<QUrl> opened;
};

}  // namespace

TEST_F(MainCommandsTest, EditCommandsOfTheMenuAndThePopUpMenuActOnTheConsole) {
    struct Case {
        const char* Name;
        std::function<void()> Steps;
        QString Text;       // the console afterwards
        QString Clipboard;  // afterwards
    };
    // Rows start with "AV PEKSHA" in the console, the caret behind it, and "old" on the clipboard.
    // Paste therefore gives "AV PEKSHAold", and a single undo empties the console. Delete differs
    // from cut in leaving "old" on the clipboard. The last two rows run with the messaging tab in
    // front: clear still empties the console, whereas select all, cut and paste leave it alone.
    const Case cases[] = {
        {"copy", Trigger({"menuSelectAll", "menuCopy"}), "AV PEKSHA", "AV PEKSHA"},
        {"cut", Trigger({"pmenuSelectAll", "pmenuCut"}), "", "AV PEKSHA"},
        {"delete", Trigger({"menuSelectAll", "pmenuDel"}), "", "old"},
        {"paste", Trigger({"pmenuPaste"}), "AV PEKSHAold", "old"},
        {"undo", Trigger({"menuUndo"}), "", "old"},
        {"redo", Trigger({"menuUndo", "pmenuRedo"}), "AV PEKSHA", "old"},
        {"clear", Trigger({"pmenuClear"}), "", "old"},
        {"clear on another tab",
         [] {
             DeskPart<QTabWidget>("pgcMain")->setCurrentWidget(DeskPart<QWidget>("tabChat"));
             Item("menuClear")->trigger();
         },
         "", "old"},
        {"nothing on the messaging tab",
         [] {
             DeskPart<QTabWidget>("pgcMain")->setCurrentWidget(DeskPart<QWidget>("tabChat"));
             Item("menuSelectAll")->trigger();
             Item("menuCut")->trigger();
             Item("menuPaste")->trigger();
         },
         "AV PEKSHA", "old"},
    };
    DeskPart<QTabWidget>("pgcMain")->show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Goes back to the console tab each time, because the messaging rows leave another one in
        // front.
        DeskPart<QTabWidget>("pgcMain")->setCurrentWidget(DeskPart<QWidget>("tabAir"));
        DeskPart<TConsoleEdit>("MemoAir")->Clear();
        // Dropped after the emptying and before the insertion, so that the inserted text is the
        // only step undo can take back. Otherwise undo could bring back text from the row before.
        DeskPart<TConsoleEdit>("MemoAir")->ClearHistory();
        ASSERT_TRUE(DeskPart<TConsoleEdit>("MemoAir")->InsertAtCaret("AV PEKSHA"));
        // Replaces what an earlier copy or cut left, so a row that should not touch the clipboard
        // is caught if it does.
        QApplication::clipboard()->setText("old");
        c.Steps();
        EXPECT_EQ(DeskPart<TConsoleEdit>("MemoAir")->PlainText(), c.Text);
        EXPECT_EQ(QApplication::clipboard()->text(), c.Clipboard);
    }
}

TEST_F(MainCommandsTest, EditCommandsOnABrowserTabActOnItsPage) {
    TLocalWebServer server;
    server.SetPage("/edit", "<html><body><textarea id=t></textarea></body></html>");
    // The engine edits only a page that is on the screen.
    Desk()->show();
    DeskPart<QTabWidget>("pgcMain")->show();
    DeskPart<QTabWidget>("pgcMain")->setCurrentWidget(DeskPart<QWidget>("tabTemp"));
    // Selecting the tab has to make its browser the active one. Stopping here gives one clear
    // failure instead of a timeout for each row.
    ASSERT_EQ(Services().ActiveBrowser, Services().BrowserTemp.get());
    ASSERT_TRUE(NavigateAndWait(*Services().BrowserTemp.get(), server.Url("/edit")));
    // SetUp does not enable these five, and the rows below need them.
    for (const char* name : {"menuDel", "pmenuCut", "pmenuCopy", "pmenuPaste", "pmenuDel"})
        Item(name)->setEnabled(true);

    // Paste replaces the text here because everything is selected first, so the result is "old"
    // and not "AV PEKSHAold". The redo row goes from the full text to "" by cut, back to the full
    // text by undo and to "" again by redo, while the clipboard keeps what the cut put there.
    const struct {
        const char* Name;
        std::function<void()> Steps;
        QString Value;      // the text area afterwards
        QString Clipboard;  // afterwards
    } cases[] = {
        {"copy", Trigger({"menuSelectAll", "pmenuCopy"}), "AV PEKSHA", "AV PEKSHA"},
        {"cut", Trigger({"pmenuSelectAll", "menuCut"}), "", "AV PEKSHA"},
        // Delete sends the browser's cut command, as Cut does.
        {"delete", Trigger({"menuSelectAll", "pmenuDel"}), "", "AV PEKSHA"},
        {"delete of the menu", Trigger({"menuSelectAll", "menuDel"}), "", "AV PEKSHA"},
        {"paste", Trigger({"menuSelectAll", "pmenuPaste"}), "old", "old"},
        {"undo", Trigger({"menuSelectAll", "menuCut", "menuUndo"}), "AV PEKSHA", "AV PEKSHA"},
        {"redo", Trigger({"menuSelectAll", "menuCut", "pmenuUndo", "menuRedo"}), "", "AV PEKSHA"},
    };
    const QString value = "document.getElementById('t').value";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QApplication::clipboard()->setText("old");
        // The text has nine characters, so the range 9 to 9 is a bare caret at its end and nothing
        // is selected until the row does so. The focus is needed because the edit commands act on
        // the focused element. The closing t.value gives the script a plain string as its result.
        Eval(*Services().BrowserTemp.get(),
             "var t = document.getElementById('t'); t.value = 'AV PEKSHA'; t.focus(); "
             "t.setSelectionRange(9, 9); t.value");
        c.Steps();
        // The engine carries out edit commands asynchronously, so an immediate comparison could
        // still see the old state. Page and clipboard are polled together, as either may change
        // first; on failure both are printed.
        EXPECT_TRUE(WaitForEngine([&] {
            return Eval(*Services().BrowserTemp.get(), value) == c.Value &&
                   QApplication::clipboard()->text() == c.Clipboard;
        })) << Eval(*Services().BrowserTemp.get(), value).toStdString()
            << " / " << QApplication::clipboard()->text().toStdString();
    }

    // Clear empties the console only.
    Eval(*Services().BrowserTemp.get(), "document.getElementById('t').value = 'AV PEKSHA'");
    // Gives the console text although the browser tab is in front, so the clear command finds
    // something to empty in both places.
    DeskPart<TConsoleEdit>("MemoAir")->InsertAtCaret("AV PEKSHA");
    Item("menuClear")->trigger();
    EXPECT_EQ(DeskPart<TConsoleEdit>("MemoAir")->PlainText(), "");
    EXPECT_EQ(Eval(*Services().BrowserTemp.get(), value), "AV PEKSHA");
}

TEST_F(MainCommandsTest, CopyAndCutEnablePasteAndThePopUpMenuReplacesTheToolkitsMenu) {
    // Both start disabled, so the enabled state checked below can only come from the copy.
    for (const char* name : {"menuPaste", "pmenuPaste"}) Item(name)->setEnabled(false);
    ASSERT_TRUE(DeskPart<TConsoleEdit>("MemoAir")->InsertAtCaret("RT HX9Y2"));
    Item("menuSelectAll")->trigger();
    Item("menuCopy")->trigger();
    EXPECT_TRUE(Item("menuPaste")->isEnabled());
    EXPECT_TRUE(Item("pmenuPaste")->isEnabled());

    QStringList captions;
    // actions() lists the entries in display order, so the comparison checks the order as well as
    // the wording. Separators carry no caption and are skipped.
    for (QAction* action : DeskPart<QMenu>("PopupMenu")->actions())
        if (!action->isSeparator()) captions << action->text();
    EXPECT_EQ(captions, QString::fromUtf8("撤销 重做 剪切 复制 粘贴 删除 全选 清屏").split(' '));
    // Paste is on Ctrl+P and clear on Ctrl+N, not on the keys Qt's standard shortcuts would give,
    // so the sequences are spelled out.
    EXPECT_EQ(Item("menuPaste")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    EXPECT_EQ(Item("menuClear")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
}

TEST_F(MainCommandsTest, TheLockCountDownStepsToZeroAndThenUnlocks) {
    // Set before the click, since the count starts from this limit when the lock is taken.
    Setting.PID_LOCK_MAXTIME = 3;
    testbed.SetReplies(
        {LockCommandReply("^LOCK$", "PID LOCKED:42"), LockCommandReply("^UNLOCK$", "UNLOCK:OK")});
    DeskPart<QToolButton>("btnLock")->setEnabled(true);
    DeskPart<QToolButton>("btnLock")->click();
    ASSERT_EQ(session->PidLock, 1);
    EXPECT_EQ(DeskPart<QLabel>("stbLock")->text(), "3");
    EXPECT_TRUE(DeskPart<QTimer>("TimerLock")->isActive());

    // Calls the timer's handler directly, so a step costs no real second. The label starts as the
    // plain "3" and is padded to three digits from the first step on: "002", "001", "000".
    Desk()->TimerLockTimer();
    EXPECT_EQ(DeskPart<QLabel>("stbLock")->text(), "002");
    Desk()->TimerLockTimer();
    EXPECT_EQ(DeskPart<QLabel>("stbLock")->text(), "001");
    EXPECT_EQ(session->PidLock, 1);
    // The third step reaches zero, which sends the unlock command by itself; its reply clears
    // PidLock and the timer stops.
    Desk()->TimerLockTimer();
    EXPECT_EQ(session->PidLock, 0);
    EXPECT_EQ(DeskPart<QLabel>("stbLock")->text(), "000");
    EXPECT_FALSE(DeskPart<QTimer>("TimerLock")->isActive());

    QList<QByteArray> sent;
    for (const TTestbedRequest& request : testbed.Requests())
        if (request.Target.contains("act=lock")) sent << request.FormValue("cmd");
    // The exact list also shows that the count-down sends UNLOCK once and nothing on the steps
    // before zero.
    EXPECT_EQ(sent, (QList<QByteArray>{"LOCK", "UNLOCK"}));
}

// Starting from 0, an empty LOCAL_HOST makes the clicks alternate between 1 and 0. With a host
// set, mode 2 joins in and the clicks give 1, 2, 0, 1.
TEST_F(MainCommandsTest, AVModeCyclesThroughTheModesTheSettingsAllow) {
    struct Case {
        QByteArray LocalHost;
        // The value of Setting.ENCODE expected after each click, in order.
        QList<int> Modes;
    };
    for (const Case& c : {Case{"", {1, 0, 1, 0}}, Case{"10.0.0.9", {1, 2, 0, 1}}}) {
        SCOPED_TRACE(c.LocalHost.toStdString());
        Setting.LOCAL_HOST = c.LocalHost;
        // The expected lists assume a start from 0, whatever the settings or the previous round
        // left.
        Setting.ENCODE = 0;
        for (int mode : c.Modes) {
            DeskPart<QToolButton>("btnAVMode")->setEnabled(true);
            DeskPart<QToolButton>("btnAVMode")->click();
            EXPECT_EQ(Setting.ENCODE, mode);
            // Mode 2 is the local one, yet for the session it counts like mode 1. For mode 2 this
            // means IS_LOCAL true, AvMode 1 and picture 22 on both the button and the tray icon.
            EXPECT_EQ(Setting.IS_LOCAL, mode == 2);
            EXPECT_EQ(session->AvMode, mode != 0 ? 1 : 0);
            EXPECT_EQ(DeskPart<QToolButton>("btnAVMode")->property("imageIndex").toInt(), 20 + mode);
            EXPECT_EQ(DeskPart<TTrayIcon>("TrayIcon")->property("iconIndex").toInt(), 20 + mode);
        }
    }
}

TEST_F(MainCommandsTest, TheOfficeChoiceRunsUseEtermOnTheConsoleTabOnly) {
    testbed.SetReplies({ScriptedReply("qkair/index.php?ctl=client&act=useibeeterm", "OK")});
    // The first entry means a random office and has no name to send; the second is sent by its
    // name.
    DeskPart<QComboBox>("cbOffice")->addItems({QString::fromUtf8("随机"), "BJS123"});
    DeskPart<QTabWidget>("pgcMain")->setCurrentWidget(DeskPart<QWidget>("tabAir"));
    for (int index : {0, 1}) {
        DeskPart<QComboBox>("cbOffice")->setCurrentIndex(index);
        // Called by hand after the index is set. The two requests expected below leave no room for
        // one sent by setCurrentIndex itself.
        Desk()->cbOfficeChange();
    }
    QList<QByteArray> sent;
    for (const TTestbedRequest& request : testbed.Requests())
        if (request.Target.contains("act=useibeeterm")) sent << request.FormValue("cmd");
    // The first command ends in a space, because the first entry adds no office name after it.
    EXPECT_EQ(sent, (QList<QByteArray>{"USE ETERM ", "USE ETERM BJS123"}));
    EXPECT_TRUE(boxes.Shown.isEmpty());

    // Refused on another tab: nothing is sent and the box shows the office in force again.
    DeskPart<QTabWidget>("pgcMain")->setCurrentWidget(DeskPart<QWidget>("tabMain"));
    DeskPart<QComboBox>("cbOffice")->setCurrentIndex(0);
    Desk()->cbOfficeChange();
    EXPECT_EQ(boxes.Shown, QStringList{QString::fromUtf8("警告: 请切换到黑屏下进行操作")});
    // Counts requests of every kind, so the refused choice may not have sent anything under
    // another route either.
    EXPECT_EQ(testbed.Requests().size(), 2);
    EXPECT_EQ(DeskPart<QComboBox>("cbOffice")->currentText(), "BJS123");
}

TEST_F(MainCommandsTest, HelpOpensThroughTheDesktop) {
    Item("menuHelp")->trigger();
    ASSERT_EQ(opened.size(), 1);
    // The page is expected on the host and port the session was created with.
    EXPECT_EQ(opened[0].toString(), QString("http://localhost:%1/qkair/help/index.html").arg(testbed.Port()));
}

TEST_F(MainCommandsTest, TheConfirmedDisplayTakesEffectAtOnceAndIsSavedAndReadBack) {
    const auto configured = Setting.TermStyles;
    DeskPart<QSpinBox>("spFontSize")->setEnabled(true);
    // Picks a size that surely differs from the present one, since setting an equal value emits no
    // change signal and would not enable the confirm button. From 12 it goes to 15, from 15 to 16.
    DeskPart<QSpinBox>("spFontSize")->setValue(DeskPart<QSpinBox>("spFontSize")->value() == 15 ? 16 : 15);
    EXPECT_TRUE(DeskPart<QToolButton>("btnColorOK")->isEnabled());
    const int size = DeskPart<QSpinBox>("spFontSize")->value();
    // The editors' values in toolbar order. The background is not a style of its own and is
    // checked separately.
    const std::pair<QToolButton*, uint32_t> colours[] = {
        {DeskPart<QToolButton>("edBackColor"), 0x102030},
        {DeskPart<QToolButton>("edCmdColor"), 0x0000FF},
        {DeskPart<QToolButton>("edResultColor"), 0x00FF00},
        {DeskPart<QToolButton>("edSystemInfoColor"), 0xFF},
        {DeskPart<QToolButton>("edJump1Color"), 0x808080},
        {DeskPart<QToolButton>("edJump2Color"), 0x123456},
    };
    for (const auto& [editor, value] : colours) editor->setProperty("colorValue", value);
    // Style 3 has no editor in the list above, so its colour is noted before confirming and must
    // come through unchanged.
    const uint32_t disOrder = Setting.TermStyles[3].Color;

    DeskPart<QToolButton>("btnColorOK")->click();
    EXPECT_FALSE(DeskPart<QToolButton>("btnColorOK")->isEnabled());
    const auto& shown = DeskPart<TConsoleEdit>("MemoAir")->Styles();
    EXPECT_EQ(DeskPart<TConsoleEdit>("MemoAir")->Background(), 0x102030u);
    // In the order of the styles: command, result, system information, the untouched style 3, and
    // the two jump colours.
    const uint32_t expected[] = {0x0000FF, 0x00FF00, 0xFF, disOrder, 0x808080, 0x123456};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(shown[i].FontSize, size) << i;
        // The face was left alone: each style keeps its own, not the editor's stand-in for it.
        EXPECT_EQ(shown[i].FontName, configured[i].FontName) << i;
        EXPECT_EQ(shown[i].Color, expected[i]) << i;
    }

    // Opened after the click, so it reads what confirming wrote.
    const TIniFile ini(ClientPath("QKClient.ini"));
    EXPECT_EQ(ini.ReadInteger("TERM_SETTING", "BACKGROUND", 0), 0x102030);
    // Overwrites the values in memory, so that those found after LoadSettings can only have come
    // from the file.
    Setting.TermStyles = DefaultConsoleTextStyles();
    Setting.BACKGROUND = 0;
    LoadSettings("QKClient.ini");
    EXPECT_EQ(Setting.BACKGROUND, 0x102030u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Setting.TermStyles[i].FontSize, size) << i;
        EXPECT_EQ(Setting.TermStyles[i].Color, expected[i]) << i;
    }
}

TEST_F(MainCommandsTest, TheDisplayConfirmationGivesEveryStyleOnlyWhatTheAgentChanged) {
    // Faces the desk lacks, which the font editor shows as a stand-in, and sizes of their own.
    Setting.TermStyles = DefaultConsoleTextStyles();
    // Makes styles 0, 2 and 5 differ from the rest, so that confirming would show if it pressed
    // one face or size on all of them.
    Setting.TermStyles[0].FontName = "No Such Face QK";
    Setting.TermStyles[2].FontName = Utf8ToGbk("宋体");
    Setting.TermStyles[2].FontSize = 9;
    Setting.TermStyles[5].FontSize = 14;
    // Brings the toolbar in line with the settings just made, so that later differences are the
    // agent's changes.
    Desk()->ShowSettingsOnToolbar();
    const auto configured = Setting.TermStyles;
    // The font editor can only show an installed family, so it stands on another one here. Writing
    // that back unasked would lose the configured name.
    ASSERT_NE(DeskPart<QFontComboBox>("edFont")->currentFont().family(), "No Such Face QK");

    const auto confirm = [] {
        // Enabled by hand, so the steps below do not depend on which edit enables the button.
        DeskPart<QToolButton>("btnColorOK")->setEnabled(true);
        DeskPart<QToolButton>("btnColorOK")->click();
    };
    // A colour alone.
    DeskPart<QToolButton>("edCmdColor")->setProperty("colorValue", 0x0000FF);
    confirm();
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Setting.TermStyles[i].FontName, configured[i].FontName) << i;
        EXPECT_EQ(Setting.TermStyles[i].FontSize, configured[i].FontSize) << i;
    }
    EXPECT_EQ(Setting.TermStyles[0].Color, 0x0000FFu);
    TIniFile ini(ClientPath("QKClient.ini"));
    // The missing face is saved under its own name, and style 2 keeps its size of 9.
    EXPECT_EQ(ini.ReadString("TERM_SETTING_FONT", "STYLE0_FONT", {}), "No Such Face QK");
    EXPECT_EQ(ini.ReadString("TERM_SETTING_FONT", "STYLE2_SIZE", {}), "9");

    // The face the agent chooses goes to every style; the sizes stay.
    int other = 0;
    // Looks for the first family other than the current one, as choosing the same one again would
    // be no change. With no other family installed the index runs up to count() and the check
    // below stops the case.
    while (other < DeskPart<QFontComboBox>("edFont")->count() &&
           DeskPart<QFontComboBox>("edFont")->itemText(other) ==
               DeskPart<QFontComboBox>("edFont")->currentFont().family())
        ++other;
    ASSERT_LT(other, DeskPart<QFontComboBox>("edFont")->count());
    DeskPart<QFontComboBox>("edFont")->setCurrentFont(
        QFont(DeskPart<QFontComboBox>("edFont")->itemText(other)));
    // Style names are held as GBK bytes, so the family is converted before comparing. It is read
    // back from the editor, which gives the name as the editor settled on it.
    const QByteArray face = QStringToGbk(DeskPart<QFontComboBox>("edFont")->currentFont().family());
    confirm();
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Setting.TermStyles[i].FontName, face) << i;
        EXPECT_EQ(Setting.TermStyles[i].FontSize, configured[i].FontSize) << i;
    }

    // Then a size: every style takes it, and the chosen face stays.
    DeskPart<QSpinBox>("spFontSize")->setValue(DeskPart<QSpinBox>("spFontSize")->value() + 1);
    confirm();
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Setting.TermStyles[i].FontName, face) << i;
        EXPECT_EQ(Setting.TermStyles[i].FontSize, DeskPart<QSpinBox>("spFontSize")->value()) << i;
    }
}

TEST_F(MainCommandsTest, TrayIconsBringTheirPagesForward) {
    DeskPart<QTabWidget>("pgcMain")->show();
    // Starts on a third tab. Each expected tab then differs from the one before it, so a handler
    // that does nothing is noticed.
    DeskPart<QTabWidget>("pgcMain")->setCurrentWidget(DeskPart<QWidget>("tabMain"));
    Desk()->TrayIconChatBalloonHintClick();
    EXPECT_EQ(DeskPart<QTabWidget>("pgcMain")->currentWidget(), DeskPart<QWidget>("tabChat"));
    Desk()->TrayIconLButtonDblClick();
    EXPECT_EQ(DeskPart<QTabWidget>("pgcMain")->currentWidget(), DeskPart<QWidget>("tabAir"));
    Desk()->TrayIconChatLButtonDblClick();
    EXPECT_EQ(DeskPart<QTabWidget>("pgcMain")->currentWidget(), DeskPart<QWidget>("tabChat"));
}

TEST_F(MainCommandsTest, MenuItemsShowTheNoticeWindowAndTheDialPad) {
    // Enabled here, as it is not among the items SetUp enables.
    Item("menuShowSystemMsg")->setEnabled(true);
    Item("menuShowSystemMsg")->trigger();
    EXPECT_TRUE(frmSystemMsg->isVisible());
    Item("menuShowPhone")->trigger();
    EXPECT_TRUE(frmPhone->isVisible());
}
