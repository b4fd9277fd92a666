#include "phone/integration/SipPhoneFixture.h"
#include "support/HostileSipPeer.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <signal.h>
#include <functional>
#include <string>
#include <vector>

namespace {

using Request = THostileSipPeer::Request;

// A signed-in seat that other local processes send to straight, past the registrar: whatever the engine
// makes of it, the desk lives, and an engine that went down signs the seat out until it signs in again.
class HostileSipTest : public TSipPhoneFixture {
protected:
    // The seat asks its engine every second whether it still answers.
    HostileSipTest() { engineCheckEveryMs = 1000; }

    void SetUp() override {
        TSipPhoneFixture::SetUp();
        ASSERT_TRUE(hostile.Open());
        ASSERT_TRUE(bystander.Open());
        StartRegistrar();
        SignInAndWait();
        hostile.Aim(engine->ListenPort());
        bystander.Aim(engine->ListenPort());
        events.clear();
        messages.clear();
    }

    // Waits until the engine answers a probe (true) or the seat was signed out because it went down.
    // The probe comes from the hostile sender itself unless another is given.
    bool EngineLived(THostileSipPeer* prober = nullptr) {
        THostileSipPeer& from = prober ? *prober : hostile;
        const QByteArray probe = from.SendProbe();
        const bool settled = WaitUntil([&] { return from.AnswerTo(probe) != 0 || !phone->Logined; });
        EXPECT_TRUE(settled) << "neither an answer nor a sign-out";
        return phone->Logined;
    }

    // What the seat shows when its engine went down: signed out, once, with the engine's error.
    void ExpectSignedOutByTheEngine() {
        EXPECT_FALSE(phone->Logined);
        EXPECT_EQ(events, QByteArrayList({"Logouted"}));
        EXPECT_EQ(messages.value(messages.size() - 1), Gbk("座席软件错误"));
        EXPECT_TRUE(logs.value(logs.size() - 1).startsWith("SIP engine failed: "))
            << logs.join('|').toStdString();
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
    }

    void SignInAgain() {
        events.clear();
        messages.clear();
        SignInAndWait();
        hostile.Aim(engine->ListenPort());
        bystander.Aim(engine->ListenPort());
    }

    THostileSipPeer hostile;
    THostileSipPeer bystander;  // another sender on the same host
};

// The garbage's bytes come from a seed that every failure names; QK_HOSTILE_SEED=<seed> replays them.
quint32 GarbageSeed() {
    bool given = false;
    const quint32 seed = qEnvironmentVariable("QK_HOSTILE_SEED").toUInt(&given);
    return given ? seed : QRandomGenerator::global()->generate();
}

QByteArray Garbage(QRandomGenerator& random, int size) {
    QByteArray bytes(size, '\0');
    for (char& c : bytes) c = char(random.bounded(256));
    return bytes;
}

TEST_F(HostileSipTest, HostileDatagramsLeaveTheDeskRunningAndAFailedEngineSignsTheSeatOut) {
    struct Case {
        std::string What;
        std::function<QByteArrayList(THostileSipPeer&)> Datagrams;
        // Whether the engine must live through it (else either may happen: the engine has faults of its own).
        bool EngineMustLive;
        // Whether another sender probes: the hostile one is no longer heard.
        bool AnotherSenderProbes = false;
    };
    const auto one = [](Request request) {
        return [request](THostileSipPeer& p) { return QByteArrayList{p.Build(request)}; };
    };
    const quint32 seed = GarbageSeed();
    const std::vector<Case> cases = {
        {"a caller name of 1,500 characters", one({.FromName = QByteArray(1500, 'A'), .WithOffer = true}),
         false},
        {"a caller name of 60,000 characters", one({.FromName = QByteArray(60000, 'N'), .WithOffer = true}),
         false},
        {"a user part of 3,000 characters", one({.FromUser = QByteArray(3000, '7'), .WithOffer = true}),
         false},
        {"a header of 30,000 characters", one({.Headers = {"X-Filler: " + QByteArray(30000, 'x')}}), false},
        {"2,000 headers", one({.Headers = QByteArrayList(2000, "X-Many: 1")}), false},
        {"a presence subscription without a lifetime",
         one({.Method = "SUBSCRIBE", .Headers = {"Event: presence"}}), false},
        // The engine reads messages with grammars it loads from files: without them it aborts.
        {"a text message", one({.Method = "MESSAGE", .ContentType = "text/plain", .Body = "hello"}), true},
        {"a text message with a name of 1,500 characters",
         one({.Method = "MESSAGE",
              .FromName = QByteArray(1500, 'M'),
              .ContentType = "text/plain",
              .Body = "hi"}),
         false},
        {"garbage (QK_HOSTILE_SEED=" + std::to_string(seed) + " replays it)",
         [seed](THostileSipPeer&) {
             QRandomGenerator random(seed);
             const QByteArray first = Garbage(random, 1400);
             return QByteArrayList{first, Garbage(random, 9000)};
         },
         true},
        // The SIP stack keeps the end of garbage for the sender's next datagram, which then starts with a
        // form feed or vertical tab and is dropped: the probe is answered when it is sent again.
        {"garbage that ends in a form feed or a vertical tab",
         [](THostileSipPeer&) {
             return QByteArrayList{QByteArray("\xa6+\x06\x0b"), QByteArray("\xd8\xfb\x0c")};
         },
         true},
        {"empty and cut datagrams",
         [](THostileSipPeer& p) {
             const QByteArray invite = p.Build({.WithOffer = true});
             return QByteArrayList{"",
                                   "\r\n\r\n",
                                   "INVITE",
                                   invite.left(invite.size() / 2),
                                   "SIP/2.0 200 OK\r\n\r\n",
                                   QByteArray(1000, '\0')};
         },
         true},
        // The stack waits for the rest of such a body and takes all of the sender's next datagrams as part of
        // it; other senders are answered. Last, as the sender stays unheard.
        {"a Content-Length far beyond the datagram",
         [](THostileSipPeer& p) {
             QByteArrayList datagrams;
             for (const QByteArray& length : {"2147483647", "4294967296"}) {
                 QByteArray request =
                     p.Build({.Method = "OPTIONS", .ContentType = "text/plain", .Body = "hi"});
                 request.replace("Content-Length: 2\r\n", "Content-Length: " + length + "\r\n");
                 datagrams << request;
             }
             return datagrams;
         },
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        if (!phone->Logined) SignInAgain();
        events.clear();
        messages.clear();
        logs.clear();
        for (const QByteArray& datagram : c.Datagrams(hostile)) hostile.Send(datagram);
        if (EngineLived(c.AnotherSenderProbes ? &bystander : nullptr)) continue;
        EXPECT_FALSE(c.EngineMustLive);
        ExpectSignedOutByTheEngine();
    }
}

TEST_F(HostileSipTest, ALongCallerNameFromSippLeavesTheDeskRunningAndTheSeatTakesCallsAfterSigningInAgain) {
    const QByteArray invite =
        "INVITE sip:1001@[remote_ip]:[remote_port] SIP/2.0\n"
        "Via: SIP/2.0/UDP [local_ip]:[local_port];branch=[branch]\n"
        "From: \"" +
        QByteArray(1500, 'S') +
        "\" <sip:6000@[local_ip]:[local_port]>;tag=[call_number]\n"
        "To: <sip:1001@[remote_ip]:[remote_port]>\n"
        "Call-ID: [call_id]\n"
        "CSeq: 1 INVITE\n"
        "Contact: <sip:6000@[local_ip]:[local_port]>\n"
        "Max-Forwards: 70\n"
        "Content-Type: application/sdp\n"
        "Content-Length: [len]\n"
        "\n"
        "v=0\n"
        "o=- 1 1 IN IP4 [local_ip]\n"
        "s=-\n"
        "c=IN IP4 [local_ip]\n"
        "t=0 0\n"
        "m=audio [media_port] RTP/AVP 0\n";
    TSipScriptedPeer sipp;
    ASSERT_TRUE(sipp.SendOnce(invite, engine->ListenPort())) << sipp.Error().toStdString();
    if (!EngineLived()) {
        ExpectSignedOutByTheEngine();
        SignInAgain();
    }
    StartPeer();
    ASSERT_TRUE(peer.Command("dial", OurAddress()));
    ASSERT_TRUE(WaitForEvent("CallIn 1002"));
    phone->Answer();
    ASSERT_TRUE(WaitForEvent("Connected"));
    ASSERT_TRUE(peer.WaitForEvent("CALL_ESTABLISHED"));
}

TEST_F(HostileSipTest, AnEngineThatIsKilledSignsTheSeatOutAndSigningInStartsAnother) {
    const qint64 first = engine->EngineProcessId();
    ASSERT_GT(first, 0);
    ASSERT_EQ(::kill(pid_t(first), SIGKILL), 0);
    ASSERT_TRUE(WaitForEvent("Logouted"));
    ExpectSignedOutByTheEngine();
    EXPECT_TRUE(logs.last().contains("ended by a signal")) << logs.last().toStdString();
    // Operations meanwhile are refused as signed out, and nothing is left running.
    EXPECT_FALSE(phone->Dial("1002"));
    EXPECT_EQ(boxes, QByteArrayList({"QKPHONE: " + Gbk("未登录，请登录")}));
    EXPECT_EQ(engine->EngineProcessId(), 0);

    SignInAgain();
    EXPECT_NE(engine->EngineProcessId(), first);
    StartPeer();
    ASSERT_TRUE(phone->Dial("1002"));
    ASSERT_TRUE(WaitForEvent("Connected")) << messages.join('|').toStdString();
    phone->HangUp();
    ASSERT_TRUE(WaitForEvent("HangUped 0"));
}

// An engine that no longer answers, whether stopped or held by the SIP stack itself (it takes minutes to
// parse a long address), is ended as a failed one; the seat is signed out and signing in starts another.
TEST_F(HostileSipTest, AnEngineThatStopsAnsweringSignsTheSeatOutAndSigningInStartsAnother) {
    struct Case {
        const char* What;
        std::function<void(qint64 engineProcess)> Hold;
    };
    const std::vector<Case> cases = {
        {"stopped", [](qint64 process) { ASSERT_EQ(::kill(pid_t(process), SIGSTOP), 0); }},
        {"a To address of 60,000 characters",
         [this](qint64) {
             hostile.Send(
                 hostile.Build({.Method = "BYE", .Headers = {"To: <sip:" + QByteArray(60000, 'a')}}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        events.clear();
        messages.clear();
        logs.clear();
        const qint64 first = engine->EngineProcessId();
        ASSERT_GT(first, 0);
        c.Hold(first);
        // The bound is far above a check's wait for its answer.
        ASSERT_TRUE(WaitUntil([&] { return events.contains("Logouted"); }, 120000));
        ExpectSignedOutByTheEngine();
        EXPECT_TRUE(logs.last().contains("did not answer a check in time")) << logs.last().toStdString();
        EXPECT_EQ(engine->EngineProcessId(), 0);
        EXPECT_FALSE(phone->Dial("1002"));

        SignInAgain();
        EXPECT_NE(engine->EngineProcessId(), first);
        const QByteArray probe = hostile.SendProbe();
        EXPECT_TRUE(WaitUntil([&] { return hostile.AnswerTo(probe) == 200; }));
        boxes.clear();
    }
}

TEST_F(HostileSipTest, ACallersNameAndNumberReachTheSeatWhole) {
    struct Case {
        QByteArray Name;  // UTF-8, as sent
        QByteArray Number;
    };
    const std::vector<Case> cases = {
        {QByteArray(500, 'B'), "6001"},
        {"张三 <a@b>; x=1, 李四", "6002"},
        {"", "6003"},
        {"Desk", QByteArray(64, '9')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name.left(40).toStdString());
        events.clear();
        callerName = "unset";
        hostile.Send(hostile.Build({.FromName = c.Name, .FromUser = c.Number, .WithOffer = true}));
        ASSERT_TRUE(WaitForEvent("CallIn " + c.Number)) << events.join('|').toStdString();
        EXPECT_EQ(callerName, Utf8ToGbk(c.Name));
        EXPECT_EQ(phone->RemoteNumber, c.Number);
        phone->Reject();
        ASSERT_TRUE(WaitForEvent("CallInStop " + callId));
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
}

}  // namespace
