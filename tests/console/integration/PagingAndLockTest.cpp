/*
 * Types commands into a console session that talks to a scripted testbed, then checks the requests
 * sent, the text shown and the state the session keeps. The paging tests carry the page number,
 * the last paging command and the availability result from one step to the next, so the order of
 * steps and of queued replies matters. The lock, check-code and failure tests follow a session
 * through an exceptional state and show that later commands run normally again.
 */
#include "console/integration/InterpreterFixture.h"

#include "console/screen/ConsoleRenderer.h"
#include "console/session/CheckCodePrompt.h"

#include <stdexcept>

namespace {

// Far longer than the 40 columns the paging test sets, so finding it in one piece in the console
// text shows that the display was not wrapped.
const char kFlightOne[] = "1- *CA1501  DS# FA AS JA CA DA ZA RA GA EA YA  PEKSHA 0800   1010   33A 0^S  E ";
// The first flight differs from page to page, CA1501 here and HU7605 on page two, so the stored
// result tells which page was read last.
const QByteArray kPageOne =
    DisplayText({" 17JUN26(WED)  PEKSHA", kFlightOne,
                 "2   MU5101  DS# F2 YA BA MA HA KA LA QA GA SA  PEKSHA 0900   1110   320 0 M  E "});
const QByteArray kPageTwo =
    DisplayText({" 17JUN26(WED)  PEKSHA",
                 "3   HU7605  DS# F2 YA BA MA HA KA LA QA GA SA  PEKSHA 1300   1510   738 0 M  E "});
// Flights in the two-line layout of the availability mode.
const QByteArray kPageOneTwoLines =
    DisplayText({" 17JUN(WED)  PEKSHA", "1- *CA1501 PEKSHA 0800   1010   33A 0^S  E  DS# FA AS JA CA DA",
                 "                     ZA RA GA EA YA BA MA HA KA LA QA",
                 "2   MU5102 PEKSHA 2300   0115+1 773 0 M  E  AS! F8 A2 JL C4 D4<S1>",
                 "    FM-MU5102            Y9 B9 M1"});

// Stands in for the check-code window: runs a step while the agent would be reading the picture.
class TFixedCodePrompt : public ICheckCodePrompt {
public:
    // During runs before the code is handed back, so a step placed there happens while the first
    // command is still waiting inside the session. It may be left unset.
    bool AskCheckCode(const QString&, QByteArray& code) override {
        if (During) During();
        code = "7K3P";
        return true;
    }
    std::function<void()> During;
};

}  // namespace

class PagingAndLock : public InterpreterFixture {
protected:
    // The next request to the route gets body; replies queue up in the order they are given.
    void AnswerOnce(const QByteArray& route, const QByteArray& body) {
        QJsonObject reply = ScriptedReply(route, QString::fromLatin1(body));
        // Limits the reply to one request. Without it the first page queued would go on answering
        // the route and the later ones would not get their turn.
        reply["times"] = 1;
        testbed.AddReply(reply);
    }

    // The first flight of the availability result.
    QByteArray FirstFlight() const {
        // value(0) gives a default item when the list is empty, where an index would be out of
        // range.
        return session->AvResult ? session->AvResult->Items.value(0).Flight : "";
    }
};

// Walks through one availability display: the page number goes 1, 2, 3, 2, 2, 1, and PL leaves it
// at 1. The stored result follows the pages that are read, not each page that is shown.
TEST_F(PagingAndLock, AvailabilityPagesMoveAndReadTheDisplaysTheySay) {
    // Narrow enough that a wrapped flight line would be cut.
    session->Renderer->SetLineWidth(40);
    // One reply for each step below that sends a request, in the same order. PB on page one sends
    // nothing and so has no reply here; adding or moving a step means changing this queue too.
    AnswerOnce(Route("av"), kPageOne);
    AnswerOnce(Route("av"), kPageTwo);
    AnswerOnce(Route("av"), "NO MORE FLIGHTS");
    AnswerOnce(Route("av"), kPageTwo);
    // This one answers PG. It holds page one although page two is current, so the first flight
    // staying HU7605 shows that PG leaves the stored result alone.
    AnswerOnce(Route("av"), kPageOne);
    AnswerOnce(Route("av"), kPageOne);
    AnswerOnce(Route("av"), kPageTwo);
    struct Step {
        const char* command;
        QByteArray text;  // sent; empty: nothing is sent
        int page;
        const char* firstFlight;  // of the availability result afterwards
    };
    const QByteArray av = "AV:/PEKSHA";
    const Step steps[] = {
        {"AV PEKSHA", av, 1, "CA1501"}, {"PB", "", 1, "CA1501"},
        {"PN", av, 2, "HU7605"},        {"PN", av, 3, "HU7605"},  // not a display: the last result stays
        {"PB", av, 2, "HU7605"},        {"PG", av, 2, "HU7605"},  // the current page is shown, not read
        {"PF", av, 1, "CA1501"},        {"PL", av + "\r\nPL", 1, "HU7605"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.command);
        const QList<TTestbedRequest> sent = Run(step.command);
        if (step.text.isEmpty()) {
            // PB on page one is answered by the session itself with the notice that the first page
            // is reached; the page number stays 1.
            EXPECT_TRUE(sent.isEmpty());
            EXPECT_EQ(MessageText(), " " + Gbk("系统提示：已经到达首页") + " ");
        } else {
            ASSERT_EQ(sent.size(), 1);
            EXPECT_EQ(sent[0].Target, Target("av"));
            // encode is 0 here, while the test that sets AvMode to 1 expects encode=1.
            EXPECT_EQ(sent[0].Body,
                      "cmd=" + URLEncode(step.text) + "&pg=" + QByteArray::number(step.page) + "&encode=0");
            if (console.Text().contains("CA1501")) {
                EXPECT_TRUE(console.Text().contains(kFlightOne)) << "unwrapped";
            }
        }
        EXPECT_EQ(session->PageNo, step.page);
        EXPECT_EQ(FirstFlight(), step.firstFlight);
        // Stays the bare command even after PL, whose request adds a second line. A later page
        // command therefore starts from AV:/PEKSHA and not from a text that already ends in PL.
        EXPECT_EQ(session->LastPagingCommand, av);
        EXPECT_EQ(session->LastPagingKind, 3);
    }
}

// Each display is opened, turned to pages 2 and 3 with PN and then sent to its end with PL, which
// puts the page number back to 1. That is why the next case can expect pg=2 again from its first
// PN.
TEST_F(PagingAndLock, OtherDisplaysPageWrappedAndFareDisplaysUnwrapped) {
    // Before anything pageable there is nothing to page through.
    EXPECT_TRUE(Run("PN").isEmpty());
    EXPECT_EQ(session->PageNo, 1);
    EXPECT_TRUE(Run("PF").isEmpty());

    // The route names no act, so this one reply serves the different acts of the cases below, as
    // often as they ask.
    testbed.SetReplies({ScriptedReply("qkair/index.php", "PAGE")});
    struct Case {
        const char* context;
        const char* act;
        const char* extra;  // fields after pg
        bool wrapped;
    };
    // The act need not be the typed word: TSL goes to tprtsl, and NFD and RRT go out in small
    // letters. Of these displays only the fare display NFD is shown unwrapped.
    const Case cases[] = {
        {"DETR:TN/7812345678901", "DETR", "", true},
        {"NFD:PEKSHA/CA", "nfd", "", false},
        {"RRT:V/CA1501/15MAR/PEKSHA", "rrt", "", true},
        {"TSL:1", "tprtsl", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.context);
        Run(c.context);
        for (int page = 2; page <= 3; ++page) {
            const QList<TTestbedRequest> sent = Run("PN");
            ASSERT_EQ(sent.size(), 1);
            EXPECT_EQ(sent[0].Target, Target(c.act));
            EXPECT_EQ(sent[0].Body,
                      "cmd=" + URLEncode(c.context) + "&pg=" + QByteArray::number(page) + c.extra);
            // A wrapped display leaves an empty line before the prompt and an unwrapped one does
            // not, which is how the test tells them apart.
            EXPECT_EQ(console.Text(), c.wrapped ? "PAGE\n\n>" : "PAGE\n>");
        }
        const QList<TTestbedRequest> sent = Run("PL");
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].FormValue("cmd"), QByteArray(c.context) + "\r\nPL");
        EXPECT_EQ(session->PageNo, 1);
    }
}

TEST_F(PagingAndLock, TheAvailabilityModeShowsWrappedAndReadsTheTwoLineLayout) {
    session->AvMode = 1;
    // Replies in the order of the AV commands below: two-line layout for the mode display,
    // one-line for AVH, then two-line again.
    AnswerOnce(Route("av"), kPageOneTwoLines);
    AnswerOnce(Route("av"), kPageOne);
    AnswerOnce(Route("av"), kPageOneTwoLines);
    QList<TTestbedRequest> sent = Run("AV PEKSHA");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].Body, "cmd=" + URLEncode("AV:/PEKSHA") + "&pg=1&encode=1");
    ASSERT_TRUE(session->AvResult);
    EXPECT_EQ(session->AvResult->Items.size(), 2);
    EXPECT_EQ(session->AvResult->Items[1].ClassCodes.size(), 27) << "read as the two-line layout";

    // Dropping the old result first means that the check below can pass only on a result read from
    // the new reply.
    session->AvResult.reset();
    Run("AVH/PEKSHA");
    ASSERT_TRUE(session->AvResult);
    EXPECT_EQ(session->AvResult->Items[1].ClassCodes.size(), 32)
        << "an option letter asks for one-line flights";

    session->AvResult.reset();
    Run("AV PEKSHA");
    Run("PN");
    ASSERT_TRUE(session->AvResult) << "pages of a mode display are read in its layout";
}

// LOCK takes the id 42 from its reply. From then on a command goes out as typed with pid=42 added,
// until UNLOCK resets the id to -1.
TEST_F(PagingAndLock, WhileLockedEveryCommandGoesToTheLockEndpoint) {
    int notices = 0;
    session->UpdateLockStatus = [&] { ++notices; };
    session->PnrCode = "HX9Y2";
    // The anchors keep this reply to LOCK alone. UNLOCK contains the same letters and must get the
    // plain reply set next.
    Answer(Route("lock"), "PID LOCKED:42", "^LOCK$");
    Answer(Route("lock"), "LOCKED REPLY");
    QList<TTestbedRequest> sent = Run("LOCK");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].Body, "cmd=LOCK");
    EXPECT_EQ(session->PidLock, 1);
    EXPECT_EQ(session->PidLockId, 42);
    EXPECT_EQ(notices, 1);

    struct Case {
        const char* command;
        QByteArray body;
        int style;
        bool locked;  // afterwards
    };
    // UNLOCK with a trailing space is passed on, the space as +, and leaves the lock in place; the
    // exact word releases it. That row has to stay last, because the others need the lock.
    const Case cases[] = {
        {"RT ABC12", "cmd=RT+ABC12&pid=42", 1, true},
        {"PAT:A", "cmd=PAT%3AA&pid=42", 0, true},
        {"UNLOCK ", "cmd=UNLOCK+&pid=42", 1, true},
        {"UNLOCK", "cmd=UNLOCK&pid=42", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const int before = notices;
        sent = Run(c.command);
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].Target, Target("lock"));
        EXPECT_EQ(sent[0].Body, c.body);
        EXPECT_EQ(StyleOf("LOCKED REPLY"), c.style);
        EXPECT_EQ(session->PidLock, c.locked ? 1 : 0);
        // The exact UNLOCK gives two notices, one as a command like the others and one more as the
        // lock ends.
        EXPECT_EQ(notices, before + (c.locked ? 1 : 2)) << "each command restarts the count-down";
    }
    EXPECT_EQ(session->PidLockId, -1);
    EXPECT_EQ(session->PnrCode, "HX9Y2") << "commands sent while locked are not interpreted";

    // Unlocked, commands are interpreted again; a lock reply without an id locks nothing.
    Answer(Route("rt"), "RETRIEVED");
    // The same command went to the lock endpoint in the first case above.
    sent = Run("RT ABC12");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].Target, Target("rt"));
    // Replaces the earlier replies, or LOCK would still be answered with id 42.
    testbed.SetReplies({ScriptedReply(Route("lock"), "LOCK REFUSED")});
    Run("LOCK");
    EXPECT_EQ(session->PidLock, 0);
    EXPECT_EQ(session->PidLockId, -1);
}

TEST_F(PagingAndLock, ACommandDuringTheCheckCodeWaitIsRefused) {
    TFixedCodePrompt prompt;
    session->CheckCodePrompt = &prompt;
    session->PnrCode = "HX9Y2";
    QByteArray shownMeanwhile;
    // Runs inside the first command's wait. The console text is copied at once, before the first
    // command goes on and writes more.
    prompt.During = [&] {
        session->ExecCommand("RT ABC12");
        shownMeanwhile = console.Text();
    };
    Answer(Route("memberinfo"), "NEEDCODE:42:checkcode.png\r\n");
    const QList<TTestbedRequest> sent = Run("ID:1001");
    for (const TTestbedRequest& request : sent) EXPECT_NE(request.Target, Target("rt"));
    EXPECT_TRUE(shownMeanwhile.contains(Gbk("系统提示：上一条指令尚未完成，请稍后再试")));
    EXPECT_EQ(session->PnrCode, "HX9Y2");
    EXPECT_EQ(sent.last().Target, Target("checkcode"));
    EXPECT_EQ(session->MemberId, "1001") << "the first command goes on";

    // Once it has returned, the next command runs.
    Answer(Route("rt"), "RETRIEVED");
    EXPECT_EQ(Run("RT ABC12").size(), 1);
    EXPECT_EQ(session->PnrCode, "ABC12");
}

// A 500 counts as no answer, so the record locator and the working PNR stay. A normal reply, here
// DONE, clears both.
TEST_F(PagingAndLock, AddAndSfcKeepTheBookingWhenNoAnswerCame) {
    for (const char* command : {"ADD", "SFC:1"}) {
        SCOPED_TRACE(command);
        session->PnrCode = "HX9Y2";
        session->WorkingPnr->Clear();
        session->WorkingPnr->AddElement("RMK", "RMK:CALL BEFORE");
        testbed.SetReplies({ScriptedReply("qkair/index.php", "", 500)});
        EXPECT_EQ(Run(command).size(), 1);
        EXPECT_TRUE(MessageText().contains(Gbk("数据读取时间过长，错误信息:")));
        EXPECT_EQ(session->PnrCode, "HX9Y2");
        EXPECT_EQ(session->WorkingPnr->Count(), 1);

        testbed.SetReplies({ScriptedReply("qkair/index.php", "DONE")});
        EXPECT_EQ(Run(command).size(), 1);
        EXPECT_EQ(session->PnrCode, "");
        EXPECT_EQ(session->WorkingPnr->Count(), 0);
    }
}

// The callback throws after the lock has been taken, so the lock outlives the error: the RT at the
// end still gets the reply of the lock endpoint.
TEST_F(PagingAndLock, AnErrorEndsTheCommandWithAMessageAndTheNextOneRuns) {
    session->UpdateLockStatus = [] { throw std::runtime_error("lock display gone"); };
    Answer(Route("lock"), "PID LOCKED:42");
    Run("LOCK");
    EXPECT_EQ(MessageText(), " " + Gbk("系统提示：") + "lock display gone ");
    EXPECT_TRUE(LogText().contains(Gbk("系统提示：") + "lock display gone"));

    // Unset, the callback is skipped; left in place it would throw again on the next command.
    session->UpdateLockStatus = nullptr;
    testbed.SetReplies({ScriptedReply(Route("lock"), "LOCKED REPLY")});
    EXPECT_EQ(Run("RT ABC12").size(), 1);
    EXPECT_EQ(StyleOf("LOCKED REPLY"), 1);
}
