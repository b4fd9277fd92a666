/*
 * Checks how the SIP client behaves when its engine program is missing, exits at once or stays
 * silent. The first test names a program that does not exist and walks through the operations
 * before a sign-in and after a failed one. The second writes a small shell script as the engine
 * program for each case. A failed sign-in shows at once in the return value and LastError, while
 * the listener hears the reason later.
 */
#include "phone/SipEngineClient.h"
#include "support/RecordingSipListener.h"
#include "support/SipPeers.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Before the first sign-in there is no engine: the agent answers as one that is not initialised, keeps
// the volumes for the engine to come, and starts nothing.
TEST(SipEngineClient, WithoutAnEngineOperationsAnswerAsSignedOutAndVolumesWait) {
    SipEngineClient agent({.Program = "/nonexistent/qk-sipengine"});
    EXPECT_EQ(agent.EngineProcessId(), 0);
    EXPECT_TRUE(agent.SetSpkVolume(200));
    EXPECT_TRUE(agent.SetMicVolume(0));
    // The refused 251 must leave the stored 0 alone, which GetMicVolume confirms below.
    EXPECT_FALSE(agent.SetMicVolume(251));
    EXPECT_EQ(agent.LastError(), SipUserAgent::kInvalidValue);
    EXPECT_EQ(agent.GetSpkVolume(), 200);
    EXPECT_EQ(agent.GetMicVolume(), 0);
    EXPECT_FALSE(agent.IsLineBusy(0));
    EXPECT_TRUE(agent.IsLineBusy(7));
    EXPECT_TRUE(agent.InputDeviceNames().isEmpty());
    EXPECT_FALSE(agent.SelectVoiceCodec(SipUserAgent::kPcma));
    EXPECT_EQ(agent.LastError(), SipUserAgent::kCodecNotSupported);
    // LastError still holds kCodecNotSupported when the loop starts, so the first pass proves that
    // the operation replaces it.
    for (const auto& operation : std::vector<std::function<bool()>>{
             [&] { return agent.OpenLine(0, "127.0.0.1", 7000); }, [&] { return agent.RegisterToProxy(60); },
             [&] { return agent.Connect(0, "8005", -1, -1); }, [&] { return agent.RejectCall("id"); },
             [&] { return agent.DigitDTMF(0, "1"); }}) {
        EXPECT_FALSE(operation());
        EXPECT_EQ(agent.LastError(), SipUserAgent::kNotLoggedIn);
    }
    agent.UnInitialize();
    agent.PlayRing("ring.wav");
    EXPECT_EQ(agent.MyIP("127.0.0.1:5060"), "127.0.0.1");
    // A missing engine program fails the sign-in as the engine's start would.
    EXPECT_FALSE(agent.Initialize(
        {.ListenAddress = "127.0.0.1", .ListenPort = 5060, .UserName = "8001", .Domain = "127.0.0.1"}));
    EXPECT_EQ(agent.LastError(), SipUserAgent::kInitFailed);
    EXPECT_EQ(agent.EngineProcessId(), 0);
    EXPECT_EQ(agent.ListenPort(), 0);
}

TEST(SipEngineClient, AnEngineThatEndsAtOnceOrNeverAnswersFailsTheSignInAndIsReported) {
    struct Case {
        QByteArray Script;  // the engine program's body
        QByteArray Reason;  // what the report holds
    };
    // The first script ends by itself with code 3 and its stderr text must reach the report. In
    // the second, exec puts sleep in the shell's place, so the signal hits sleep itself and no
    // child is left behind.
    const std::vector<Case> cases = {
        {"echo 'cannot load the engine' >&2; exit 3", "(exit code 3): cannot load the engine"},
        {"exec sleep 60", "did not answer Initialize in time (ended by a signal)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Script.toStdString());
        QTemporaryDir dir;
        QFile program(dir.filePath("engine"));
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\n" + c.Script + "\n");
        // Linux refuses to execute a file that is still open for writing, and closing also flushes
        // the script to disk.
        program.close();
        program.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        // Declared before the agent, so it is destroyed after it and the agent's pointer stays
        // valid.
        TRecordingSipListener listener;
        // The 500 ms wait is far shorter than the 60 second sleep, so the silent engine is sure to
        // run into the limit.
        SipEngineClient agent({.Program = program.fileName(), .ReplyWaitMs = 500});
        agent.SetListener(&listener);
        EXPECT_FALSE(agent.Initialize({.ListenAddress = "127.0.0.1", .ListenPort = 5060}));
        EXPECT_EQ(agent.LastError(), SipUserAgent::kInitFailed);
        EXPECT_EQ(agent.EngineProcessId(), 0);
        // Never inside the operation: the report comes from the event loop.
        EXPECT_TRUE(listener.Heard.isEmpty());
        ASSERT_TRUE(WaitUntil([&] { return !listener.Heard.isEmpty(); }));
        ASSERT_EQ(listener.Heard.size(), 1);
        EXPECT_TRUE(listener.Heard[0].startsWith("AgentFailed|")) << listener.Heard[0].toStdString();
        EXPECT_TRUE(listener.Heard[0].contains(c.Reason)) << listener.Heard[0].toStdString();
    }
}

}  // namespace
