/*
 * Checks both directions between the phone and its SIP agent, with a fake agent in place of the
 * engine. A test sets the fake's answers, calls the phone and reads in Calls what reached the
 * agent; the other way, it calls the listener through Agent() as the engine would and reads the
 * signals in events and the warnings in boxes. Login merely starts a registration, so a signed-in
 * seat also needs SuccessToRegister. The sign-out timer and the name look-ups need a running event
 * loop, which their tests provide.
 */
#include "console/base/Gbk.h"
#include "phone/SIPPhone.h"
#include "support/FakeSipUserAgent.h"
#include "support/SipPeers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHostInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

QByteArray Gbk(const char* utf8) {
    return Utf8ToGbk(QByteArray(utf8));
}

// One warning the phone asked to show. Tests count these as well as read them, since one problem
// must not give a row of boxes.
struct Box {
    QByteArray Caption;
    QByteArray Text;
};

class SIPPhoneTest : public ::testing::Test {
protected:
    // The handlers put the signals and their arguments into one list of texts, so a single
    // comparison checks content and order, also between different signals.
    SIPPhoneTest() {
        phone.WarningBox = [this](const QByteArray& caption, const QByteArray& text) {
            boxes.push_back({caption, text});
        };
        QObject::connect(&phone, &TVoipPhone::OnLogined,
                         [this](TVoipPhone* sender) { Event(sender, "Logined"); });
        QObject::connect(&phone, &TVoipPhone::OnLogouted,
                         [this](TVoipPhone* sender) { Event(sender, "Logouted"); });
        QObject::connect(
            &phone, &TVoipPhone::OnCallIn,
            [this](TVoipPhone* sender, const QByteArray& id, const QByteArray& name,
                   const QByteArray& number) { Event(sender, "CallIn " + id + " " + name + " " + number); });
        QObject::connect(&phone, &TVoipPhone::OnHangUped, [this](TVoipPhone* sender, int line) {
            Event(sender, "HangUped " + QByteArray::number(line));
        });
        QObject::connect(&phone, &TVoipPhone::OnDTMFDigit,
                         [this](TVoipPhone* sender, const QByteArray& d) { Event(sender, "Digit " + d); });
        QObject::connect(&phone, &TVoipPhone::OnDTMFString,
                         [this](TVoipPhone* sender, const QByteArray& d) { Event(sender, "String " + d); });
        QObject::connect(&phone, &TVoipPhone::OnConnected,
                         [this](TVoipPhone* sender) { Event(sender, "Connected"); });
        QObject::connect(&phone, &TVoipPhone::OnCallInStop, [this](TVoipPhone* sender, const QByteArray& id) {
            Event(sender, "CallInStop " + id);
        });
        QObject::connect(&phone, &TVoipPhone::OnMsged, [this](TVoipPhone* sender, const QByteArray& text) {
            Event(sender, "Msg " + text);
        });
    }

    // Listeners may serve several phones and tell them apart by the sender, so each recorded
    // signal is checked to carry this phone.
    void Event(TVoipPhone* sender, const QByteArray& text) {
        EXPECT_EQ(sender, &phone);
        events << text;
    }

    // The host is a numeric address, so no look-up is needed and the agent is initialised before
    // Login returns. The host also names its port, so the port setting does not change the
    // registrar's address.
    bool Login(const QByteArray& name = "Agent", int expire = 180) {
        return phone.Login("127.0.0.1:15060", 5060, "", 0, name, "8001", "secret", expire);
    }

    // The phone's own listener, as the fake holds it. Calling its methods plays the engine's part,
    // directly and on the test's thread.
    SipUserAgentListener* Agent() { return fake->Listener(); }

    // Declared before the phone, whose constructor runs the factory that sets it. Placed after the
    // phone, its initialiser would set it back to null.
    TFakeSipUserAgent* fake = nullptr;
    TSIPPhone phone{[this] {
        auto agent = std::make_unique<TFakeSipUserAgent>();
        fake = agent.get();
        return agent;
    }};
    std::vector<Box> boxes;
    QByteArrayList events;
};

// The factory may return null or throw. Neither may escape the constructor, and the phone that
// results must accept its calls without an agent behind it.
TEST(SIPPhoneCreate, AMissingOrFailingAgentLeavesAnUnusablePhoneThatDoesNothing) {
    std::vector<TSIPPhone::AgentFactory> factories = {
        [] { return std::unique_ptr<SipUserAgent>(); },
        []() -> std::unique_ptr<SipUserAgent> { throw std::runtime_error("no engine"); },
    };
    for (const auto& factory : factories) {
        TSIPPhone phone(factory);
        EXPECT_FALSE(phone.Usable);
        EXPECT_FALSE(phone.Logined);
        EXPECT_EQ(phone.CurrentLine, 0);
        EXPECT_FALSE(phone.Login("h", 5060, "", 0, "n", "1", "p", 180));
        EXPECT_FALSE(phone.Dial("8005"));
        // There is no result to check in these two: they must simply return without touching the
        // missing agent.
        phone.HangUp();
        phone.Answer();
        EXPECT_EQ(phone.GetSpeakerVolume(), 0);
    }
}

TEST_F(SIPPhoneTest, SignInInitialisesOpensLineZeroRegistersAndKeepsTheSeatData) {
    EXPECT_TRUE(phone.Usable);
    ASSERT_TRUE(Login("Agent", 240));
    EXPECT_EQ(fake->Calls, QByteArrayList({"Initialize 5060", "OpenLine 0 7000", "RegisterToProxy 240",
                                           "EnableKeepAlive 10", "EnableEchoNoiseCancellation"}));
    EXPECT_EQ(fake->LastAccount.ListenAddress, "127.0.0.1");
    EXPECT_EQ(fake->LastAccount.DisplayName, "Agent");
    EXPECT_EQ(fake->LastAccount.UserName, "8001");
    EXPECT_EQ(fake->LastAccount.Domain, "127.0.0.1:15060");
    EXPECT_EQ(fake->LastAccount.Password, "secret");
    // Seven lines, numbered 0 to 6.
    EXPECT_EQ(fake->LastAccount.Lines, 7);
    EXPECT_EQ(fake->LastAccount.KeepAliveSeconds, 10);
    EXPECT_EQ(phone.LocalIP, "127.0.0.1");
    EXPECT_EQ(phone.Port, 5060);
    EXPECT_EQ(phone.FromAddress(), "Agent <sip:8001@127.0.0.1:15060>");
    // Registration is learnt from the agent's events only.
    EXPECT_FALSE(phone.Logined);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SIPPhoneTest, EveryListenerHearsTheEventsNotOnlyTheLastOneBound) {
    QByteArrayList second;
    // Used as the connection's context, so the extra listener is disconnected when the test body
    // ends, before the fixture's phone is destroyed.
    QObject scope;
    QObject::connect(&phone, &TVoipPhone::OnLogined, &scope, [&](TVoipPhone*) { second << "Logined"; });
    ASSERT_TRUE(Login());
    Agent()->SuccessToRegister();
    EXPECT_TRUE(events.contains("Logined"));
    EXPECT_EQ(second, QByteArrayList({"Logined"}));
}

// With an empty name the number stands in, both in the phone's own address and in the account
// given to the agent.
TEST_F(SIPPhoneTest, TheFromAddressUsesTheNumberWhenThereIsNoDisplayName) {
    ASSERT_TRUE(Login(""));
    EXPECT_EQ(phone.FromAddress(), "8001 <sip:8001@127.0.0.1:15060>");
    EXPECT_EQ(fake->LastAccount.DisplayName, "8001");
}

TEST_F(SIPPhoneTest, BusySipPortsAreSkippedUpTo7000) {
    // Ports 5060 to 6999 are refused, so the search succeeds at 7000, the last port it may try.
    // Calls holds the successful attempt alone, which is why that one comes first.
    fake->SipPortBusy = [](int port) { return port < 7000; };
    ASSERT_TRUE(Login());
    EXPECT_EQ(fake->Calls.first(), "Initialize 7000");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SIPPhoneTest, EverySipPortBusyGivesOneBox) {
    fake->SipPortBusy = [](int) { return true; };
    EXPECT_FALSE(Login());
    // Both ends of the range are tried: 7000 - 5060 + 1 = 1941 attempts.
    EXPECT_EQ(fake->InitializeAttempts, 7000 - 5060 + 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Caption, "QKVOIP");
    EXPECT_EQ(boxes[0].Text, Gbk("无法打开SIP通讯端口"));
    // Without a SIP port the sign-in stops before it opens a line.
    EXPECT_EQ(fake->OpenLineAttempts, 0);
}

// A busy port is worth another try at the next number, but an error of another kind would come
// back at each port, so the search ends after one attempt and shows that error's text.
TEST_F(SIPPhoneTest, AnotherInitialiseErrorStopsTheSearchWithItsText) {
    fake->InitializeError = SipUserAgent::kInputDevice;
    EXPECT_FALSE(Login());
    EXPECT_EQ(fake->InitializeAttempts, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Caption, Gbk("座席软件错误"));
    EXPECT_EQ(boxes[0].Text, "Cann't access Input/Mic device or device is already in use.");
}

TEST_F(SIPPhoneTest, EveryRtpPortBusyGivesOneBoxAfterTheThousandthAttempt) {
    fake->RtpPortBusy = [](int) { return true; };
    EXPECT_FALSE(Login());
    EXPECT_EQ(fake->OpenLineAttempts, 1000);
    // The attempts start at 7000 and go up by two, so the thousandth is at 7000 + 999 * 2 = 8998.
    EXPECT_EQ(fake->LastRtpPort, 8998);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Caption, "QKPHONE");
    EXPECT_EQ(boxes[0].Text, Gbk("无法打开RTP通讯端口"));
    // A seat without an open line must not register, or it would be offered calls it cannot take.
    EXPECT_FALSE(fake->Calls.contains("RegisterToProxy 180"));
}

TEST_F(SIPPhoneTest, BusyRtpPortsMoveOnByTwo) {
    // 7000, 7002, 7004, 7006 and 7008 are refused and the sixth attempt gets 7010. The step is two
    // because RTP by convention uses an even port and leaves the next one to RTCP.
    fake->RtpPortBusy = [](int port) { return port < 7010; };
    ASSERT_TRUE(Login());
    EXPECT_TRUE(fake->Calls.contains("OpenLine 0 7010"));
}

// As in the search for a SIP port, an error other than a busy port is shown at once and ends the
// sign-in.
TEST_F(SIPPhoneTest, AnOpenLineErrorOtherThanBusyIsShown) {
    fake->OpenLineError = SipUserAgent::kInvalidValue;
    EXPECT_FALSE(Login());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Caption, Gbk("座席软件错误"));
    EXPECT_EQ(boxes[0].Text, "Provided value is not valid.");
}

// No box appears here, so the result of Login is all the caller has to go by.
TEST_F(SIPPhoneTest, AFailedRegisterRequestFailsSilently) {
    fake->RegisterResult = false;
    EXPECT_FALSE(Login());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SIPPhoneTest, TheLastHandsetDeviceOfEachListIsChosen) {
    // Entries count from 0. Entry 1 also names a USB device, but the later entry 3 is the one
    // chosen. No output matches, which gives -1.
    fake->Inputs = {"Built-in Mic", "Generic usb audio device", "Line In", "C-Media USB Phone", "HDMI"};
    fake->Outputs = {"Speakers", "Headset"};
    ASSERT_TRUE(Login());
    EXPECT_EQ(phone.InputDevices, fake->Inputs);
    EXPECT_EQ(phone.InputDevice, 3);
    EXPECT_EQ(phone.OutputDevice, -1);
    ASSERT_TRUE(phone.Dial("8005"));
    // The trace reads line, number, input device, output device: the devices found at sign-in are
    // passed with each call.
    EXPECT_EQ(fake->Calls.last(), "Connect 0 8005 3 -1");
}

TEST_F(SIPPhoneTest, RegistrationEventsSetTheSeatStateOnChangesOnly) {
    ASSERT_TRUE(Login());
    // The seat is not signed in yet, so the failure gives its message but no "Logouted".
    Agent()->FailToRegister();
    EXPECT_FALSE(phone.RegistrationLost) << "a seat never signed in has nothing to lose";
    Agent()->TryingToRegister();
    Agent()->SuccessToRegister();
    EXPECT_TRUE(phone.Logined);
    Agent()->SuccessToRegister();  // refresh
    // Four callbacks give one "Logined" and one success text: the refresh finds the seat signed in
    // already and adds nothing.
    EXPECT_EQ(events, QByteArrayList({"Msg " + Gbk("登录失败"), "Msg " + Gbk("登录中....."), "Logined",
                                      "Msg " + Gbk("登录成功")}));
}

TEST_F(SIPPhoneTest, ALapsedRegistrationSignsTheSeatOutUntilTheAgentsRetryGetsThrough) {
    ASSERT_TRUE(Login());
    Agent()->SuccessToRegister();
    events.clear();
    bool lostAtEvent = false;
    QObject scope;
    QObject::connect(&phone, &TVoipPhone::OnLogouted, &scope,
                     [&](TVoipPhone* sender) { lostAtEvent = sender->RegistrationLost; });
    // A failure while the seat is signed in is a lapse. The seat is signed out and
    // RegistrationLost is set before the signal goes out, so a listener can tell it from a
    // sign-out the user asked for.
    Agent()->FailToRegister();
    EXPECT_FALSE(phone.Logined);
    EXPECT_TRUE(lostAtEvent);
    EXPECT_EQ(events, QByteArrayList({"Logouted", "Msg " + Gbk("登录失败")}));
    // Stopping the agent here would end its retries, and with them the way back to a signed-in
    // seat.
    EXPECT_FALSE(fake->Calls.contains("UnInitialize")) << "the agent goes on retrying";

    events.clear();
    Agent()->FailToRegister();  // a retry that failed too
    Agent()->TryingToRegister();
    Agent()->SuccessToRegister();
    EXPECT_TRUE(phone.Logined);
    EXPECT_FALSE(phone.RegistrationLost);
    // The retry that failed gives its message but no second "Logouted", as the seat was signed out
    // already. The success clears RegistrationLost.
    EXPECT_EQ(events, QByteArrayList({"Msg " + Gbk("登录失败"), "Msg " + Gbk("登录中....."), "Logined",
                                      "Msg " + Gbk("登录成功")}));
}

TEST_F(SIPPhoneTest, SignOutEndsWithTheUnregistrationEvent) {
    fake->Inputs = {"USB Audio"};
    ASSERT_TRUE(Login());
    Agent()->SuccessToRegister();
    events.clear();
    phone.Logout();
    // The device lists are cleared by Logout itself, whereas the signed-in state waits for the
    // agent's event.
    EXPECT_TRUE(phone.InputDevices.isEmpty());
    EXPECT_EQ(fake->Calls.last(), "UnInitialize");
    // The registrar has not confirmed yet, so the seat still counts as signed in; this also lets
    // the later event see a change to announce.
    EXPECT_TRUE(phone.Logined);
    Agent()->TryingToUnRegister();
    Agent()->SuccessToUnRegister();
    EXPECT_FALSE(phone.Logined);
    // A repeated confirmation finds the seat signed out and must not announce it twice.
    Agent()->SuccessToUnRegister();
    EXPECT_EQ(events, QByteArrayList({"Msg " + Gbk("退出中....."), "Logouted"}));
}

// A seat whose unregistration fails must not stay signed in on screen with its agent stopped, so a
// failure ends the sign-out as a success does, with another message.
TEST_F(SIPPhoneTest, AFailedUnregistrationStillSignsTheSeatOut) {
    ASSERT_TRUE(Login());
    Agent()->SuccessToRegister();
    events.clear();
    phone.Logout();
    Agent()->FailToUnRegister();
    EXPECT_FALSE(phone.Logined);
    EXPECT_EQ(events, QByteArrayList({"Msg " + Gbk("退出失败"), "Logouted"}));
}

TEST_F(SIPPhoneTest, ARegistrarThatNeverAnswersTheSignOutTimesOut) {
    // Set before Logout, which starts the wait; the short time keeps the test quick.
    phone.LogoutTimeoutMs = 10;
    ASSERT_TRUE(Login());
    Agent()->SuccessToRegister();
    events.clear();
    phone.Logout();
    // The timeout can fire only while an event loop runs. The loop ends on the signal itself, so
    // no fixed waiting time is needed.
    QEventLoop loop;
    QObject::connect(&phone, &TVoipPhone::OnLogouted, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(phone.Logined);
    // The timeout brings the signal without a message, as neither a success nor a failure was
    // reported.
    EXPECT_EQ(events, QByteArrayList({"Logouted"}));
}

TEST_F(SIPPhoneTest, ASecondSignInStopsTheAgentFirst) {
    ASSERT_TRUE(Login());
    Agent()->SuccessToRegister();
    // The first sign-in's trace is dropped, so that first() and [1] below refer to the second one.
    fake->Calls.clear();
    ASSERT_TRUE(Login());
    EXPECT_EQ(fake->Calls.first(), "UnInitialize");
    EXPECT_EQ(fake->Calls[1], "Initialize 5060");
    // The new registration is not confirmed yet, so the state from the first sign-in must not
    // carry over.
    EXPECT_FALSE(phone.Logined);
    Agent()->SuccessToRegister();
    EXPECT_TRUE(phone.Logined);
}

TEST_F(SIPPhoneTest, AFailedEngineSignsTheSeatOutAndTheNextSignInStartsAfresh) {
    QByteArrayList logs;
    phone.LogLine = [&](const QByteArray& text) { logs << text; };
    ASSERT_TRUE(Login());
    Agent()->SuccessToRegister();
    // These three calls leave a current line other than 0, a collected digit and a waiting call:
    // the state that must not outlive the engine.
    Agent()->SuccessToConnect(2, "127.0.0.1", 40000);
    Agent()->DTMFDigit(2, "5");
    Agent()->IncomingCallRingingStart("call-waiting");
    ASSERT_TRUE(phone.InCall);
    events.clear();
    Agent()->AgentFailed("the engine ended (ended by a signal)");
    EXPECT_FALSE(phone.Logined);
    EXPECT_FALSE(phone.InCall) << "the call went with the engine";
    EXPECT_EQ(phone.CurrentLine, 0);
    EXPECT_TRUE(phone.DTMFBuffer.isEmpty());
    // The message comes before the signal here; for a lapsed registration it is the other way
    // round.
    EXPECT_EQ(events, QByteArrayList({"Msg " + Gbk("座席软件错误"), "Logouted"}));
    EXPECT_EQ(logs, QByteArrayList({"SIP engine failed: the engine ended (ended by a signal)"}));
    // A failed engine is told through the message and the log. It can fail at any moment, and a
    // box would then stand in the agent's way.
    EXPECT_TRUE(boxes.empty());
    // The engine is gone: the next sign-in does not stop it first.
    fake->Calls.clear();
    ASSERT_TRUE(Login());
    EXPECT_EQ(fake->Calls.first(), "Initialize 5060");
    Agent()->SuccessToRegister();
    EXPECT_TRUE(phone.Logined);
    // The call that waited when the engine died rings no more: a new call's end stops the ring.
    Agent()->IncomingCallRingingStart("call-new");
    Agent()->IncomingCallRingingStop("call-new");
    EXPECT_FALSE(fake->Ringing);
}

// No unregistration event can come from an agent that was never started, so Logout must announce
// the end itself, or a listener waiting for it would hang.
TEST_F(SIPPhoneTest, SigningOutWithoutAnAgentRunningSignsOutAtOnce) {
    phone.Logout();
    EXPECT_EQ(events, QByteArrayList({"Logouted"}));
    EXPECT_FALSE(fake->Calls.contains("UnInitialize"));
}

TEST_F(SIPPhoneTest, DialTakesTheLowestFreeLineAndShowsTheAgentsRefusal) {
    ASSERT_TRUE(Login());
    fake->BusyLines = {0};
    fake->ConnectResult = false;
    EXPECT_FALSE(phone.Dial("8005"));
    EXPECT_EQ(fake->Calls.last(), "Connect 1 8005 -1 -1");
    // The line and the number are set even though the agent refused the call, so code that reads
    // them after a failed Dial sees that attempt.
    EXPECT_EQ(phone.CurrentLine, 1);
    EXPECT_EQ(phone.RemoteNumber, "8005");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Caption, "QKPHONE");
    EXPECT_EQ(boxes[0].Text, Gbk("线路没有打开."));
}

TEST_F(SIPPhoneTest, DialWithEveryLineBusy) {
    ASSERT_TRUE(Login());
    // These are all seven lines, 0 to 6. Dial finds none to use and shows its own text.
    fake->BusyLines = {0, 1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(phone.Dial("8005"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, Gbk("无空闲线路"));
    EXPECT_EQ(boxes[0].Caption, "QKPHONE");
}

TEST_F(SIPPhoneTest, OnlyDialableNumbersReachTheAgent) {
    ASSERT_TRUE(Login());
    // Letters, digits, star, plus, hash, dot, underscore and hyphen pass. The single call counted
    // below is the Connect.
    for (const char* good : {"8005", "*77", "+8610#", "sales.desk_2-a"}) {
        fake->Calls.clear();
        EXPECT_TRUE(phone.Dial(good)) << good;
        EXPECT_EQ(fake->Calls.size(), 1) << good;
    }
    // The number becomes part of a SIP address, where a space, an at sign, a semicolon, a colon,
    // angle brackets or a line break would change its meaning. Such a number, and an empty one, is
    // refused before the agent sees it.
    for (const char* bad : {"", "80 05", "8005@evil.example", "a;b", "sip:8005", "<8005>", "8005\r\n"}) {
        fake->Calls.clear();
        boxes.clear();
        EXPECT_FALSE(phone.Dial(bad)) << bad;
        EXPECT_TRUE(fake->Calls.isEmpty()) << bad;
        ASSERT_EQ(boxes.size(), 1u) << bad;
        EXPECT_EQ(boxes[0].Text, "Provided SIP URI is not valid.");
    }
}

TEST_F(SIPPhoneTest, HangUpDisconnectsTheCurrentLineAndAlwaysEndsDoNotDisturb) {
    ASSERT_TRUE(Login());
    // A connection makes its line the current one and turns do-not-disturb on.
    Agent()->SuccessToConnect(2, "127.0.0.1", 9000);
    EXPECT_TRUE(fake->DoNotDisturb);
    fake->DisconnectResult = false;
    fake->FailureError = SipUserAgent::kNotInVoiceSession;
    phone.HangUp();
    EXPECT_EQ(fake->Calls.last(), "Disconnect 2");
    // Do-not-disturb ends even though the agent refused to disconnect; otherwise the seat would go
    // on turning calls away.
    EXPECT_FALSE(fake->DoNotDisturb);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, "Selected line is not in voice session.");
}

TEST_F(SIPPhoneTest, TheEndOfACallTellsWhetherItWasHungUpHere) {
    ASSERT_TRUE(Login());
    // Starts as true, so the false expected after the second call can come only from the handler
    // having run.
    bool localAtEvent = true;
    QObject scope;
    QObject::connect(&phone, &TVoipPhone::OnHangUped, &scope,
                     [&](TVoipPhone* sender, int) { localAtEvent = sender->LocalHangUp; });
    Agent()->SuccessToConnect(0, "127.0.0.1", 9000);
    phone.HangUp();
    EXPECT_TRUE(phone.LocalHangUp);
    Agent()->DisconnectCall(0);
    EXPECT_TRUE(localAtEvent);
    // The flag holds from the hang-up until its end was announced and is then cleared, so the next
    // call, ended by the other side, is not taken for one hung up here.
    EXPECT_FALSE(phone.LocalHangUp);

    Agent()->SuccessToConnect(0, "127.0.0.1", 9000);
    Agent()->DisconnectCall(0);
    EXPECT_FALSE(localAtEvent);

    // A hang-up the agent refused is not ours either.
    Agent()->SuccessToConnect(0, "127.0.0.1", 9000);
    fake->DisconnectResult = false;
    phone.HangUp();
    EXPECT_FALSE(phone.LocalHangUp);
}

TEST_F(SIPPhoneTest, AnIncomingCallRingsIsAnsweredOnAFreeLineAndConnects) {
    QTemporaryDir dir;
    phone.RingFile = dir.filePath("ring.wav");
    // The phone hands the file to the agent only if it exists, so an empty one is created here.
    QFile ring(phone.RingFile);
    ASSERT_TRUE(ring.open(QIODevice::WriteOnly));
    ring.close();
    ASSERT_TRUE(Login());
    // Digits left from an earlier call; the connection below must clear them.
    phone.DTMFBuffer = "99";
    Agent()->IncomingCall("call-1", "Caller", "8005", "\"Caller\" <sip:8005@h>", "<sip:8001@h>");
    Agent()->IncomingCallRingingStart("call-1");
    EXPECT_EQ(phone.RemoteNumber, "8005");
    EXPECT_EQ(phone.CallId, "call-1");
    EXPECT_TRUE(fake->Ringing);
    EXPECT_EQ(fake->Ring, phone.RingFile);
    fake->BusyLines = {0};
    phone.Answer();
    EXPECT_EQ(fake->Calls.last(), "AcceptCall 1 call-1 -1 -1");
    EXPECT_FALSE(fake->Ringing);
    Agent()->SuccessToConnect(1, "127.0.0.1", 9000);
    EXPECT_EQ(phone.CurrentLine, 1);
    EXPECT_TRUE(phone.DTMFBuffer.isEmpty());
    Agent()->DisconnectCall(1);
    EXPECT_EQ(phone.CurrentLine, 0);
    EXPECT_FALSE(fake->DoNotDisturb);
    // An answered call gives no "CallInStop": that signal is for calls that ended unanswered.
    EXPECT_EQ(events, QByteArrayList({"CallIn call-1 Caller 8005", "Connected", "HangUped 1"}));
}

// A missing file must not keep the phone from reporting a ring to the agent, so the ring starts
// with an empty file name.
TEST_F(SIPPhoneTest, AMissingRingFileRingsSilently) {
    phone.RingFile = "/nonexistent/ring.wav";
    ASSERT_TRUE(Login());
    Agent()->IncomingCallRingingStart("call-1");
    EXPECT_TRUE(fake->Ringing);
    EXPECT_TRUE(fake->Ring.isEmpty());
}

// The ring stops when the last waiting call is gone. The waiting calls go from a and b to a after
// the rejection, stay so when b's end arrives, become a and c, then c alone, and none after the
// answer.
TEST_F(SIPPhoneTest, TheRingGoesOnWhileAnotherCallWaits) {
    ASSERT_TRUE(Login());
    Agent()->IncomingCallRingingStart("call-a");
    Agent()->IncomingCallRingingStart("call-b");
    // Reject and Answer act on the call in CallId, so setting it chooses which of the waiting
    // calls is meant.
    phone.CallId = "call-b";
    phone.Reject();
    EXPECT_TRUE(fake->Ringing) << "call-a still waits";
    Agent()->IncomingCallRingingStop("call-b");  // the rejected call's end
    EXPECT_TRUE(fake->Ringing);
    Agent()->IncomingCallRingingStart("call-c");
    Agent()->IncomingCallRingingStop("call-a");  // its caller gave up
    EXPECT_TRUE(fake->Ringing) << "call-c still waits";
    phone.CallId = "call-c";
    phone.Answer();
    EXPECT_FALSE(fake->Ringing);
}

TEST_F(SIPPhoneTest, InCallHoldsFromTheConnectionUntilTheHangUpWasAnnounced) {
    ASSERT_TRUE(Login());
    // Collects InCall as listeners see it during the signal, where it tells a call that was
    // connected from one that never was.
    QList<bool> inCallAtHangUp;
    QObject scope;
    QObject::connect(&phone, &TVoipPhone::OnHangUped, &scope,
                     [&](TVoipPhone* sender, int) { inCallAtHangUp << sender->InCall; });
    ASSERT_TRUE(phone.Dial("503"));
    Agent()->ServerFailureResponse(0, 503, "Service Unavailable");
    Agent()->DisconnectCall(0);
    ASSERT_TRUE(phone.Dial("8005"));
    Agent()->SuccessToConnect(0, "127.0.0.1", 9000);
    EXPECT_TRUE(phone.InCall);
    Agent()->DisconnectCall(0);
    // It becomes false only after the signal. The busy call gives false and the connected one
    // true, hence the two values below.
    EXPECT_FALSE(phone.InCall);
    EXPECT_EQ(inCallAtHangUp, QList<bool>({false, true})) << "the busy call never connected";
}

// A port in the host wins over the setting. 5060 is SIP's default and is left out, as are 0 and
// 70000, which are no valid ports. The colons of a bare "::1" are not taken for a port: the
// address is put in brackets before one is added. An empty host stays empty.
TEST(SIPPhoneRegistrar, ThePortSettingCountsWhenTheHostNamesNoPort) {
    struct Case {
        QByteArray Host;
        int Port;
        QByteArray Address;
    };
    for (const Case& c :
         {Case{"127.0.0.1", 15060, "127.0.0.1:15060"}, Case{"127.0.0.1:5070", 15060, "127.0.0.1:5070"},
          Case{"pbx.example", 5060, "pbx.example"}, Case{"pbx.example", 0, "pbx.example"},
          Case{"pbx.example", 70000, "pbx.example"}, Case{"pbx.example", 5062, "pbx.example:5062"},
          Case{"::1", 15060, "[::1]:15060"}, Case{"[::1]:5070", 15060, "[::1]:5070"}, Case{"", 15060, ""}}) {
        SCOPED_TRACE(c.Host.toStdString());
        EXPECT_EQ(TSIPPhone::RegistrarAddress(c.Host, c.Port), c.Address);
    }
}

TEST_F(SIPPhoneTest, TheRegistrarsPortComesFromThePortSettingWhenTheHostHasNone) {
    ASSERT_TRUE(phone.Login("127.0.0.1", 15060, "", 0, "Agent", "8001", "secret", 180));
    EXPECT_EQ(fake->LastAccount.Domain, "127.0.0.1:15060");
    // The local address is looked for with the registrar's full address, while Host and Port keep
    // what the caller gave.
    EXPECT_EQ(fake->MyIPHosts, QByteArrayList({"127.0.0.1:15060"}));
    EXPECT_EQ(phone.Host, "127.0.0.1") << "the seat's data stay as given";
    EXPECT_EQ(phone.Port, 15060);
}

TEST_F(SIPPhoneTest, ARegistrarNameIsLookedUpWithoutHoldingTheSignIn) {
    // Login returns true once the look-up has started, so here true says even less than with an
    // address: the agent has not been initialised.
    ASSERT_TRUE(phone.Login("localhost", 15060, "", 0, "Agent", "8001", "secret", 180));
    EXPECT_EQ(fake->InitializeAttempts, 0) << "the sign-in goes on when the name's address is known";
    // The answer to a look-up arrives through the event loop, which this wait runs.
    ASSERT_TRUE(WaitUntil([this] { return fake->InitializeAttempts > 0; }));
    EXPECT_EQ(fake->MyIPHosts, QByteArrayList({"127.0.0.1:15060"}))
        << "the local address comes from an address";
    EXPECT_EQ(fake->LastAccount.Domain, "localhost:15060") << "the agent still registers by the name";
    EXPECT_TRUE(fake->Calls.contains("RegisterToProxy 180"));
}

TEST_F(SIPPhoneTest, ALookUpThatAnswersAfterASignOutOrAnotherSignInIsDropped) {
    ASSERT_TRUE(phone.Login("localhost", 5060, "", 0, "Agent", "8001", "secret", 180));
    // The look-up is still open and no agent runs, so the sign-out is announced at once. The
    // answer that comes later must not start the agent.
    phone.Logout();
    EXPECT_EQ(events, QByteArrayList({"Logouted"}));
    ASSERT_TRUE(phone.Login("localhost", 5060, "", 0, "Agent", "8001", "secret", 180));
    // This sign-in replaces the one before it, whose look-up is still open. It needs no look-up of
    // its own, so it alone accounts for the single attempt.
    ASSERT_TRUE(Login());  // by address, at once
    ASSERT_EQ(fake->InitializeAttempts, 1);

    // The phone's look-ups are answered no later than one made after them.
    bool answered = false;
    QHostInfo::lookupHost("localhost", &phone, [&](const QHostInfo&) { answered = true; });
    ASSERT_TRUE(WaitUntil([&] { return answered; }));
    QCoreApplication::processEvents();
    // Both open look-ups have been answered by now. Had either gone on, there would be a second
    // attempt or "localhost" as the domain.
    EXPECT_EQ(fake->InitializeAttempts, 1);
    EXPECT_EQ(fake->LastAccount.Domain, "127.0.0.1:15060");
}

TEST(SIPPhoneLookUp, APhoneGoneBeforeTheAnswerIsLeftAlone) {
    auto phone = std::make_unique<TSIPPhone>([] { return std::make_unique<TFakeSipUserAgent>(); });
    ASSERT_TRUE(phone->Login("localhost", 5060, "", 0, "Agent", "8001", "secret", 180));
    // The phone is destroyed with its look-up still open. There is no value to compare afterwards:
    // the test passes when the answer is delivered without reaching the destroyed phone.
    phone.reset();
    bool answered = false;
    // The later look-up needs a context of its own, as the phone can no longer serve as one.
    QObject context;
    QHostInfo::lookupHost("localhost", &context, [&](const QHostInfo&) { answered = true; });
    ASSERT_TRUE(WaitUntil([&] { return answered; }));
    QCoreApplication::processEvents();
}

TEST_F(SIPPhoneTest, RejectAndAnUnansweredCallStopTheRing) {
    ASSERT_TRUE(Login());
    Agent()->IncomingCallRingingStart("call-1");
    phone.Reject();
    EXPECT_EQ(fake->Calls.last(), "RejectCall call-1");
    // Reject silences the ring itself, without waiting for the agent's event.
    EXPECT_FALSE(fake->Ringing);
    Agent()->IncomingCallRingingStart("call-2");
    Agent()->IncomingCallRingingStop("call-2");
    EXPECT_FALSE(fake->Ringing);
    EXPECT_EQ(phone.CallId, "call-2");
    // The rejected call has no entry, as "CallInStop" follows from the agent's RingingStop, which
    // was played for "call-2" alone.
    EXPECT_EQ(events, QByteArrayList({"CallInStop call-2"}));
    fake->RejectResult = false;
    fake->FailureError = SipUserAgent::kInvalidCallId;
    phone.Reject();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, "Invalid Call-Id.");
}

// A star is announced as a digit like the others, and then the digits before it go out as one
// string without it. The buffer is empty after that, so a second star gives an empty string.
TEST_F(SIPPhoneTest, ReceivedDigitsAreCollectedUntilAStar) {
    ASSERT_TRUE(Login());
    for (const char* digit : {"1", "2", "*", "*"}) Agent()->DTMFDigit(0, digit);
    EXPECT_EQ(events, QByteArrayList({"Digit 1", "Digit 2", "Digit *", "String 12", "Digit *", "String "}));
    EXPECT_TRUE(phone.DTMFBuffer.isEmpty());
}

// The other side decides how many digits it sends, so the buffer stops growing at its limit and
// further digits are dropped.
TEST_F(SIPPhoneTest, TheDigitBufferIsCapped) {
    ASSERT_TRUE(Login());
    for (int i = 0; i < 100; ++i) Agent()->DTMFDigit(0, "5");
    EXPECT_EQ(phone.DTMFBuffer, QByteArray(TSIPPhone::kDtmfBufferLimit, '5'));
}

TEST_F(SIPPhoneTest, CallProgressStatusTexts) {
    ASSERT_TRUE(Login());
    Agent()->Connecting(0);
    Agent()->ProvisionalResponse(0, 180, "Ringing");
    Agent()->RequestFailureResponse(1, 486, "Busy Here");
    Agent()->RedirectionResponse(0, 302, "Moved Temporarily");
    Agent()->GeneralFailureResponse(0, 603, "Decline");
    Agent()->ServerFailureResponse(0, 503, "Service Unavailable");
    Agent()->ServerFailureResponse(0, 500, "Server Internal Error");
    Agent()->FailToConnect(0);
    Agent()->CallTransferAccepted(0);
    EXPECT_EQ(events, QByteArrayList({"Msg Connecting.", "Msg 1:180-Ringing", "Msg 2:486-Busy Here",
                                      "Msg 1:302-Moved Temporarily", "Msg 1:603-Decline",
                                      "Msg " + Gbk("对方忙"), "Msg Server Internal Error",
                                      "Msg 1: Fail to connect.", "Msg Line-1: Transfer accepted."}));
}

TEST_F(SIPPhoneTest, SetCodecSelectsExactlyOneCodec) {
    ASSERT_TRUE(Login());
    // Case does not matter, and an unknown or empty name falls back to GSM. So does "ilibc", as
    // long as the agent does not list that codec as supported.
    const std::vector<std::pair<const char*, int>> cases = {
        {"G711A", SipUserAgent::kPcma}, {"g711u", SipUserAgent::kPcmu}, {"GSM", SipUserAgent::kGsm},
        {"OPUS", SipUserAgent::kGsm},   {"", SipUserAgent::kGsm},       {"ilibc", SipUserAgent::kGsm}};
    for (const auto& [name, codec] : cases) {
        phone.SetCodec(name);
        // The whole set is compared, so the codec chosen in the round before must have been
        // switched off.
        EXPECT_EQ(fake->Codecs, QSet<int>({codec})) << name;
    }
    // With the agent now supporting it, the name that fell back to GSM above selects its own
    // codec.
    fake->SupportedCodecs.insert(SipUserAgent::kIlbc);
    phone.SetCodec("ILIBC");
    EXPECT_EQ(fake->Codecs, QSet<int>({SipUserAgent::kIlbc}));
}

TEST_F(SIPPhoneTest, VolumesAndDigitsPassThrough) {
    ASSERT_TRUE(Login());
    phone.SetSpeakerVolume(130);
    phone.SetMicVolume(250);
    EXPECT_EQ(phone.GetSpeakerVolume(), 130);
    // The pairs agree with 25 volume units to a position: 130 gives 5 with the rest dropped, 250
    // gives 10, and position 4 gives 100.
    EXPECT_EQ(TVoipPhone::VolumeToPosition(phone.GetSpeakerVolume()), 5);
    EXPECT_EQ(TVoipPhone::VolumeToPosition(phone.GetMicVolume()), 10);
    EXPECT_EQ(TVoipPhone::PositionToVolume(4), 100);
    // Set by hand to something other than 0, to show that digits and transfers go to the current
    // line.
    phone.CurrentLine = 3;
    phone.SendDTMF("#");
    EXPECT_EQ(fake->Calls.last(), "DigitDTMF 3 #");
    phone.Reregister();
    // Reregister asks for 60 seconds, not for the 180 that this seat signed in with.
    EXPECT_EQ(fake->Calls.last(), "RegisterToProxy 60");
    phone.Transfer("8006");
    EXPECT_EQ(fake->Calls.last(), "TransferCall 3 8006");
}

// No signal is connected and neither WarningBox nor LogLine is set, so each callback must manage
// without a receiver. The calls below take such a phone through a sign-in, an incoming call, a
// connection, a digit string and a sign-out.
TEST_F(SIPPhoneTest, UnassignedEventsAreSkipped) {
    TFakeSipUserAgent* agent = nullptr;
    TSIPPhone bare([&] {
        auto a = std::make_unique<TFakeSipUserAgent>();
        agent = a.get();
        return a;
    });
    ASSERT_TRUE(bare.Login("127.0.0.1", 5060, "", 0, "", "1", "p", 180));
    SipUserAgentListener* l = agent->Listener();
    l->SuccessToRegister();
    l->IncomingCall("c", "n", "u", "f", "t");
    l->IncomingCallRingingStart("c");
    l->IncomingCallRingingStop("c");
    l->SuccessToConnect(0, "a", 1);
    l->DTMFDigit(0, "*");
    l->DisconnectCall(0);
    l->ServerFailureResponse(0, 503, "x");
    bare.Logout();
    l->SuccessToUnRegister();
    EXPECT_FALSE(bare.Logined);
}

// Codes outside the known ones, such as 9, 38 and -1, and the gap at 12 give an empty text, not a
// neighbour's.
TEST(SIPPhoneErrorText, CodesAndTheirTexts) {
    const std::vector<std::pair<int, QByteArray>> cases = {
        {10, Gbk("未登录，请登录")},
        {11, "Cann't open local communication port."},
        {13, "Fail to initialize VaxVoIP task window."},
        {25, "Error to create CONNECTION request. Please check the provided SIP URI is valid."},
        {30, Gbk("线路忙.")},
        {37, "Unsupported wave file format."},
        {9, ""},
        {12, ""},
        {38, ""},
        {-1, ""}};
    for (const auto& [code, text] : cases) EXPECT_EQ(TSIPPhone::ErrorText(code), text) << code;
}

// The base class can be used by itself: it refuses to sign in or dial and reports volume 0, so
// callers need no null check for a seat without a phone.
TEST(VoipPhone, TheBasePhoneHasNoEngine) {
    TVoipPhone phone;
    EXPECT_FALSE(phone.Usable);
    EXPECT_FALSE(phone.Login("h", 5060, "", 0, "n", "1", "p", 180));
    EXPECT_FALSE(phone.Dial("1"));
    EXPECT_EQ(phone.GetMicVolume(), 0);
}

}  // namespace
