/*
 * Tests the check-code window by itself, behind its prompt and inside a relayed command, together
 * with console links and closing during a relay. When a reply asks for a code, RelayCommand waits
 * in an event loop while the window is up, then posts what the box holds. The cases must therefore
 * arrange their actions before they relay, which WhenCheckCodeShown does with a polling timer. The
 * testbed's request list shows what was finally sent.
 */
#include "app/AppWindowsFixture.h"
#include "app/ChkCodePrompt.h"
#include "app/ClientServices.h"
#include "app/ShowChkCode.h"
#include "console/base/Gbk.h"
#include "console/base/Log.h"
#include "console/screen/ConsoleRenderer.h"
#include "console/settings/ClientVersion.h"
#include "console/settings/GlobalSetting.h"
#include "console/terminal/QKClientCmd.h"
#include "console/ui/console/ConsoleEdit.h"
#include "console/ui/console/ConsoleInput.h"
#include "support/TempFolder.h"
#include "support/Testbed.h"
#include "support/gui/Desk.h"
#include "support/gui/DeskParts.h"
#include "support/gui/InputEvents.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

constexpr char kDemoPicture[] = QK_SOURCE_DIR "/testbed/demo-data/checkcode.png";
constexpr char kMemberRoute[] = "qkair/index.php?ctl=client&act=memberinfo";
// Compared with a received target, which starts with a slash; the scripted routes are written
// without one.
constexpr char kCheckCodeTarget[] = "/qkair/index.php?ctl=client&act=checkcode";

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Runs action from inside the check-code wait, once the window is up.
void WhenCheckCodeShown(std::function<void()> action) {
    // Has no parent and deletes itself after it has fired its action once. The callers' actions
    // capture locals by reference, which holds because they run while the caller is still inside
    // its relay.
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        if (!frmShowChkCode || !frmShowChkCode->isVisible()) return;
        // Stopped before the action runs, so that an event loop started by the action cannot fire
        // it a second time. deleteLater is needed because the timer is still inside its own
        // signal.
        poll->stop();
        poll->deleteLater();
        action();
    });
    poll->start();
}

}  // namespace

TEST(ShowChkCodeWindow, IsFramedAsDesignedAndCountsDown) {
    TTempClientFolder folder;
    LoadSettings("QKClient.ini");
    TfrmShowChkCode window;
    EXPECT_EQ(window.windowTitle(), Text("图片识别"));
    EXPECT_EQ(window.Label1->text(), Text("验证码："));
    EXPECT_EQ(window.Button1->text(), Text("确认"));
    EXPECT_TRUE(window.Button1->isDefault());
    // The designed text before the first showing. Showing the window replaces it with 20, in line
    // with the 20000 ms of TimerShow.
    EXPECT_EQ(window.lSeconds->text(), "10");
    EXPECT_EQ(window.lSeconds->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(window.lSeconds->font().pixelSize(), 16);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_EQ(window.TimerShow->interval(), 20000);
    EXPECT_FALSE(window.TimerShow->isActive());
    EXPECT_EQ(window.TimerSeconds->interval(), 1000);
    EXPECT_FALSE(window.TimerSeconds->isActive());

    window.show();
    EXPECT_EQ(window.lSeconds->text(), "20");
    EXPECT_TRUE(window.TimerSeconds->isActive());
    // Two steps called by hand take the display from 20 to 18 without waiting two seconds.
    window.TimerSecondsTimer();
    window.TimerSecondsTimer();
    EXPECT_EQ(window.lSeconds->text(), "18");
    window.Button1->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.TimerSeconds->isActive());
    window.show();
    // A new showing counts from 20 again and does not go on from 18.
    EXPECT_EQ(window.lSeconds->text(), "20");
    window.close();
    EXPECT_FALSE(window.isVisible());
}

TEST(ShowChkCodeWindow, PromptEndsWhenTheWindowHidesItselfAndKeepsTheLastCode) {
    TTempClientFolder folder;
    LoadSettings("QKClient.ini");
    // Milliseconds, set before the window is made because its timer already has its interval once
    // constructed.
    Setting.CHECKCODE_SHOWTIME = 50;
    TfrmShowChkCode window;
    // The prompt finds the window through this global. It points at a local here, so it is reset
    // at the end of the case.
    frmShowChkCode = &window;
    window.edChkCode->setText("AB12");
    TChkCodePrompt prompt;

    QByteArray code;
    // Nobody presses the button. The call returns true once the window hides itself, with the code
    // that stood in the box.
    ASSERT_TRUE(prompt.AskCheckCode(kDemoPicture, code));
    EXPECT_EQ(code, "AB12");
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.TimerShow->isActive());
    EXPECT_EQ(window.ImageEtermCode->pixmap().size(), QSize(68, 28));

    // A file that holds no picture is not shown.
    folder.Write("empty.bmp", "");
    // A marker that shows the code is left untouched when the prompt returns false.
    code = "kept";
    EXPECT_FALSE(prompt.AskCheckCode(folder.File("empty.bmp"), code));
    EXPECT_FALSE(prompt.AskCheckCode(folder.File("missing.bmp"), code));
    EXPECT_EQ(code, "kept");
    EXPECT_FALSE(window.isVisible());
    frmShowChkCode = nullptr;
}

namespace {

// The program's windows, a session in the main window's console against the testbed, signed in as far as
// the console is concerned (the page control shown).
class RelayWindowTest : public AppWindowsFixture {
protected:
    void SetUp() override {
        AppWindowsFixture::SetUp();
        if (HasFatalFailure()) return;
        // The owner keeps the session, as after a sign-in: closing the main window signs out and frees it.
        session = &Desk()->Services().NewClientCmd("localhost", testbed.Port(),
                                                   DeskPart<TConsoleEdit>("MemoAir"), MainLog);
        // Puts the window into its signed-in look by hand, as no sign-in is run here.
        DeskPart<QWidget>("PanelLogin")->hide();
        DeskPart<QTabWidget>("pgcMain")->show();
        Desk()->show();
    }

    // Relays and shows the reply as the interpreter does; link mark-up is only read without wrapping.
    QByteArray Relay(const QByteArray& command, uint16_t kind, bool wrap = true) {
        // RelayCommand may leave this alone, as it does when another relay is under way, and the
        // result is then empty.
        QByteArray reply;
        session->RelayCommand(command, kind, 1, reply);
        session->ShowReply(reply, wrap, 1, true, true);
        return reply;
    }

    QList<TTestbedRequest> CheckCodePosts() const {
        QList<TTestbedRequest> posts;
        for (const TTestbedRequest& request : testbed.Requests())
            if (request.Target == kCheckCodeTarget) posts.append(request);
        return posts;
    }

    TQKClientCmd* session = nullptr;
};

}  // namespace

TEST_F(RelayWindowTest, RelayedReplyShowsInTheConsoleWithWorkingLinks) {
    testbed.SetReplies(
        {ScriptedReply("qkair/index.php?ctl=client&act=DETR",
                       "TICKET 7812345678901 <a><href><jump>cmd://RTN/HX9Y2</jump><alt>提取记录</alt>"
                       "</href><tag>HX9Y2</tag></a> OPEN FOR USE"),
         ScriptedReply("qkair/index.php?ctl=client&act=rt", " 1.ZHANG/SAN HX9Y2")});
    // The console input runs a clicked command the way the interpreter will: relayed, its reply shown.
    QList<QByteArray> ran;
    TConsoleInputSession input;
    input.Renderer = session->Renderer.get();
    // Captures locals of this case by reference, so the console input has to be given an empty
    // session before they go.
    input.RunCommand = [&](const QByteArray& command) {
        ran.append(command);
        Relay(command, 7);
    };
    DeskPart<TConsoleInput>("ConsoleInput")->SetSession(input);

    Relay("DETR:TN/7812345678901", 1, false);
    TConsoleEdit* console = DeskPart<TConsoleEdit>("MemoAir");
    // Of the mark-up only the tag text is visible. The jump address and the hint are kept by the
    // renderer under the link's number.
    EXPECT_TRUE(console->PlainText().contains("TICKET 7812345678901 HX9Y2 OPEN FOR USE"));
    uint64_t tag = 0;
    // Takes the first item with a link number; 0 means the item belongs to no link.
    for (int i = 0; i < console->ItemCount() && !tag; ++i)
        if (console->Item(i).LinkTag) tag = console->Item(i).LinkTag;
    ASSERT_NE(tag, 0u);
    EXPECT_EQ(session->Renderer->LinkTagText(tag), "cmd://RTN/HX9Y2");
    EXPECT_EQ(session->Renderer->LinkHint(tag), Utf8ToGbk("提取记录"));

    const auto link = static_cast<int>(console->Content().Bytes().indexOf("HX9Y2"));
    ASSERT_GE(link, 0);
    // Two characters in is the middle of the five-character HX9Y2, so the click lands on the link
    // and not at its edge.
    Click(console->viewport(), console->CaretRect(link + 2).center());
    EXPECT_EQ(ran, QList<QByteArray>{"RTN/HX9Y2"});
    const TTestbedRequest retrieval = testbed.LastRequest();
    EXPECT_EQ(retrieval.Target, "/qkair/index.php?ctl=client&act=rt");
    EXPECT_EQ(retrieval.FormValue("cmd"), "RTN/HX9Y2");
    EXPECT_TRUE(console->PlainText().contains("1.ZHANG/SAN HX9Y2"));
    DeskPart<TConsoleInput>("ConsoleInput")->SetSession({});
}

TEST_F(RelayWindowTest, CheckCodeRoundTripThroughTheWindow) {
    testbed.SetReplies({ScriptedReply(kMemberRoute, "NEEDCODE:42:checkcode.png")});
    // Shows that opening the window leaves the earlier code in the box.
    frmShowChkCode->edChkCode->setText("OLD");
    QString shownText;
    QSize pictureSize;
    WhenCheckCodeShown([&] {
        shownText = frmShowChkCode->edChkCode->text();
        pictureSize = frmShowChkCode->ImageEtermCode->pixmap().size();
        frmShowChkCode->edChkCode->setText("7K3P");
        frmShowChkCode->Button1->click();
    });
    // The result is the answer to the posted code, not the first reply that asked for it.
    EXPECT_EQ(Relay("ID:1001", 6), Utf8ToGbk("验证码正确，指令已执行。"));
    EXPECT_EQ(shownText, "OLD");
    EXPECT_EQ(pictureSize, QSize(68, 28));
    EXPECT_FALSE(frmShowChkCode->isVisible());
    EXPECT_TRUE(DeskPart<TConsoleEdit>("MemoAir")->PlainText().contains(Text("验证码正确，指令已执行。")));
    ASSERT_EQ(CheckCodePosts().size(), 1);
    // The number between the colons of the first reply, 42, comes back as pid. %3A is the encoded
    // colon of checkcode:7K3P.
    EXPECT_EQ(CheckCodePosts()[0].Body, "cmd=checkcode%3A7K3P&pid=42");
}

TEST_F(RelayWindowTest, WindowLeftAloneTimesOutAndAnEmptyBoxSendsFourZeros) {
    testbed.SetReplies({ScriptedReply(kMemberRoute, "NEEDCODE:7:checkcode.png")});
    frmShowChkCode->edChkCode->clear();
    // This window already exists, so the timer is shortened directly.
    frmShowChkCode->TimerShow->setInterval(50);
    bool shown = false;
    WhenCheckCodeShown([&] { shown = true; });
    // With no valid code the first reply is what the caller gets back, although the code was
    // posted. The empty box goes out as 0000, with 7 as pid.
    EXPECT_EQ(Relay("ID:1001", 6), "NEEDCODE:7:checkcode.png");
    EXPECT_TRUE(shown);
    EXPECT_FALSE(frmShowChkCode->isVisible());
    ASSERT_EQ(CheckCodePosts().size(), 1);
    EXPECT_EQ(CheckCodePosts()[0].Body, "cmd=checkcode%3A0000&pid=7");
}

TEST_F(RelayWindowTest, ClosingTheMainWindowWaitsForTheRelay) {
    testbed.SetReplies({ScriptedReply(kMemberRoute, "NEEDCODE:42:checkcode.png")});
    // Starts as true so that the check below also fails if the action never ran.
    bool closedInside = true;
    WhenCheckCodeShown([&] {
        // Refused while the relay waits, because closing frees the session that is still at work
        // further down the stack.
        closedInside = Desk()->close();
        // A second command meanwhile does nothing.
        QByteArray second = "untouched";
        // Runs inside the first relay's wait. It returns at once and leaves its reply as it was.
        session->RelayCommand("ID:2002", 6, 1, second);
        EXPECT_EQ(second, "untouched");
        frmShowChkCode->edChkCode->setText("7K3P");
        frmShowChkCode->close();
    });
    QByteArray reply;
    session->RelayCommand("ID:1001", 6, 1, reply);
    EXPECT_FALSE(closedInside);
    EXPECT_EQ(reply, Utf8ToGbk("验证码正确，指令已执行。"));
    EXPECT_TRUE(Desk()->isVisible());
    // The settings file is written by the real close, so its absence shows that nothing of the
    // closing has happened yet.
    EXPECT_FALSE(QFile::exists(folder.File("QKClient.ini")));
    // Counts all requests, so a relayed ID:2002 would have raised the number.
    EXPECT_EQ(testbed.Requests().size(), 3);

    // The postponed close waits in the event queue and only takes place once events are processed.
    QApplication::processEvents();
    EXPECT_FALSE(Desk()->isVisible());
    EXPECT_TRUE(QFile::exists(folder.File("QKClient.ini")));
}
