/*
 * Runs commands through the session as typed ones or as ones from a web page, and checks the main
 * window's status bar, its count-down timer and the request that reaches the testbed. The session
 * reports lock changes through a callback, and the window then sets the text, the pictures and the
 * timer. The session is created through the window's own services, so that the web bridge can find
 * it.
 */
#include "app/AppWindowsFixture.h"
#include "app/ClientServices.h"
#include "app/WebTabs.h"
#include "console/bridge/WebBridge.h"
#include "console/settings/ClientVersion.h"
#include "console/settings/GlobalSetting.h"
#include "console/terminal/QKClientCmd.h"
#include "support/Testbed.h"
#include "support/gui/Desk.h"
#include "support/gui/DeskParts.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

constexpr char kLockRoute[] = "qkair/index.php?ctl=client&act=lock";

// The program's windows and a session against the testbed, known to the main window, that reports its lock
// to it.
class MainInterpreterTest : public AppWindowsFixture {
protected:
    void SetUp() override {
        AppWindowsFixture::SetUp();
        if (HasFatalFailure()) return;
        session = &Desk()->Services().NewClientCmd("localhost", testbed.Port(), nullptr, nullptr);
        session->UpdateLockStatus = [] { Desk()->UpdateLockStatus(); };
    }
    void TearDown() override {
        // Freed before the base class's TearDown, while the window its callback refers to can
        // still be reached.
        Desk()->Services().FreeClientCmd();
        AppWindowsFixture::TearDown();
    }

    TQKClientCmd* session = nullptr;
};

}  // namespace

TEST_F(MainInterpreterTest, LockAndUnlockShowOnTheStatusBarAndRunTheCountDown) {
    Setting.PID_LOCK_MAXTIME = 90;
    testbed.SetReplies({ScriptedReply(kLockRoute, "PID LOCKED:42")});
    session->ExecCommand("LOCK");
    ASSERT_EQ(session->PidLock, 1);
    EXPECT_EQ(DeskPart<QLabel>("stbLock")->text(), "90");
    EXPECT_EQ(DeskPart<QLabel>("stbLock")->property("imageIndex").toInt(), 28);
    EXPECT_EQ(DeskPart<QToolButton>("btnLock")->property("imageIndex").toInt(), 28);
    EXPECT_TRUE(DeskPart<QTimer>("TimerLock")->isActive());

    // A command while locked starts the count-down afresh.
    DeskPart<QLabel>("stbLock")->setText("017");
    session->ExecCommand("RT HX9Y2");
    EXPECT_EQ(DeskPart<QLabel>("stbLock")->text(), "90");

    // Unlocking resets the text to "000", the pictures from 28 to 27, and stops the timer.
    session->ExecCommand("UNLOCK");
    EXPECT_EQ(session->PidLock, 0);
    EXPECT_EQ(DeskPart<QLabel>("stbLock")->text(), "000");
    EXPECT_EQ(DeskPart<QLabel>("stbLock")->property("imageIndex").toInt(), 27);
    EXPECT_EQ(DeskPart<QToolButton>("btnLock")->property("imageIndex").toInt(), 27);
    EXPECT_FALSE(DeskPart<QTimer>("TimerLock")->isActive());
}

TEST_F(MainInterpreterTest, ACommandFromAWebPageRunsThroughTheInterpreter) {
    testbed.SetReplies({ScriptedReply("qkair/index.php?ctl=client&act=help", "HELP TEXT")});
    // Takes the way a page's script would take. The command is sent as HELP:AV, with a colon for
    // the space, while LastPagingCommand keeps it as it was given.
    Desk()->WebTabs().Bridge.Targets.RunConsoleCommand("HELP AV");
    const TTestbedRequest request = testbed.LastRequest();
    EXPECT_EQ(request.Target, "/qkair/index.php?ctl=client&act=help");
    EXPECT_EQ(request.FormValue("cmd"), "HELP:AV");
    EXPECT_EQ(session->LastPagingCommand, "HELP AV");
}
