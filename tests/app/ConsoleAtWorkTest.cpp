/*
 * Runs typed commands from the console through the interpreter to a scripted testbed server and
 * checks what was sent and what the desk shows. A lock started at the prompt has to be ended by
 * signing out, so the test follows the locked number from the server's reply to the UNLOCK
 * request.
 */
#include "app/ClientServices.h"
#include "console/terminal/QKClientCmd.h"
#include "console/ui/console/ConsoleEdit.h"
#include "support/gui/Desk.h"
#include "support/gui/DeskParts.h"
#include "support/gui/InputEvents.h"
#include "support/gui/SignInFixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QTimer>

namespace {

// Types a command at a fresh prompt and presses Enter.
void Enter(QWidget* console, const QString& command) {
    Key(console, Qt::Key_Escape);
    Type(console, command);
    Key(console, Qt::Key_Return);
}

// LOCK and UNLOCK share one address, so the cmd pattern tells their replies apart; the anchors
// keep ^LOCK$ from matching UNLOCK as well.
QJsonObject LockReply(const char* cmd, const char* body) {
    QJsonObject reply = ScriptedReply("qkair/index.php?ctl=client&act=lock", QString::fromLatin1(body));
    reply["cmd"] = cmd;
    return reply;
}

class ConsoleAtWorkTest : public SignInFixture {};

}  // namespace

TEST_F(ConsoleAtWorkTest, TypedCommandsRunThroughTheInterpreterAndSignOutUnlocks) {
    testbed.SetReplies({ScriptedReply("qkair/index.php?ctl=client&act=help", "HELP TEXT"),
                        LockReply("^LOCK$", "PID LOCKED:42"), LockReply("^UNLOCK$", "UNLOCK:OK")});
    Start();
    SignInThroughDialog("agent");
    ASSERT_TRUE(Desk()->SignedIn());

    Enter(DeskPart<TConsoleEdit>("MemoAir"), "help av");
    const QList<TTestbedRequest> help = RequestsTo("act=help");
    ASSERT_EQ(help.size(), 1);
    EXPECT_EQ(help[0].FormValue("cmd"), "HELP:AV");
    EXPECT_TRUE(DeskPart<TConsoleEdit>("MemoAir")->PlainText().contains("HELP TEXT"));

    Enter(DeskPart<TConsoleEdit>("MemoAir"), "lock");
    ASSERT_EQ(Desk()->Services().ClientCmd()->PidLock, 1);
    // The count-down starts at the full PID_LOCK_MAXTIME.
    EXPECT_EQ(DeskPart<QLabel>("stbLock")->text(), QString::number(Setting.PID_LOCK_MAXTIME));
    EXPECT_TRUE(DeskPart<QTimer>("TimerLock")->isActive());

    // Signing out sends UNLOCK through the interpreter, which ends the count-down.
    Desk()->actLogoutExecute();
    const QList<TTestbedRequest> lock = RequestsTo("act=lock");
    ASSERT_EQ(lock.size(), 2);
    // The pid comes from the scripted reply: "PID LOCKED:42" makes the later request carry 42.
    EXPECT_EQ(lock[1].Form, (TBytePairs{{"cmd", "UNLOCK"}, {"pid", "42"}}));
    EXPECT_EQ(DeskPart<QLabel>("stbLock")->text(), "000");
    EXPECT_FALSE(DeskPart<QTimer>("TimerLock")->isActive());
}
