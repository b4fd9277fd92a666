/*
 * Checks sign-in, calls in both directions and the loss of a registration end to end, by calling
 * the phone's public methods and watching what the fixture records. The usual order is registrar,
 * peer phone where a call needs one, sign-in, then the call. Answers come from other processes, so
 * a step that depends on one first waits for its event, and a failed wait ends the test there.
 * Tests that need a registrar with special behaviour build the phone with MakePhone and start
 * their own.
 */
#include "phone/integration/SipPhoneFixture.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTcpServer>

namespace {

using SipPhoneIntegrationTest = TSipPhoneFixture;

TEST_F(SipPhoneIntegrationTest, TheSeatRegistersAndUnregisters) {
    StartRegistrar();
    SignInAndWait();
    // The whole list is compared, so a second "Logined" or a stray event would fail here too.
    EXPECT_EQ(events, QByteArrayList({"Logined"}));
    EXPECT_TRUE(messages.contains(Gbk("登录成功")));
    EXPECT_EQ(phone->LocalIP, "127.0.0.1");
    phone->Logout();
    ASSERT_TRUE(WaitForEvent("Logouted"));
    EXPECT_FALSE(phone->Logined);
    EXPECT_TRUE(messages.contains(Gbk("退出中.....")));
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(SipPhoneIntegrationTest, KeepAlivesGoToTheRegistrarEveryTenSeconds) {
    TSipWireRegistrar wire;
    ASSERT_TRUE(wire.Start());
    MakePhone();
    SignInTo(wire.Domain());
    ASSERT_TRUE(WaitUntil([&] {
        // Serve runs inside the condition, so this registrar gets its turn at each poll.
        // SignInAndWait would wait without calling it.
        wire.Serve();
        return phone->Logined;
    }));
    // Bounded well past two periods of ten seconds; the engine's own period (30 s) would not get there.
    ASSERT_TRUE(WaitUntil(
        [&] {
            wire.Serve();
            return wire.KeepAlives().size() >= 2;
        },
        45000));
    // The wait above guarantees two entries, so indexing 0 and 1 is in range.
    const auto keepAlives = wire.KeepAlives();
    const qint64 gap = keepAlives[1].AtMs - keepAlives[0].AtMs;
    // Wide of ten seconds either way, so a loaded machine passes and 30 s never does.
    EXPECT_GT(gap, 5000);
    EXPECT_LT(gap, 20000);
    phone->Logout();
    // The sign-out is done here because it needs Serve as well; the wait in TearDown does not call
    // it.
    EXPECT_TRUE(WaitUntil([&] {
        wire.Serve();
        return !phone->Logined;
    }));
}

TEST_F(SipPhoneIntegrationTest, ThePeerPhoneStartsAgainOnFreshPortsWhenItsPortsAreTaken) {
    StartRegistrar();
    // Another program holds the first pick's TLS port (baresip ends at once), then the second pick's control
    // port (baresip runs without it, and the holder never answers).
    QTcpServer tlsHolder, controlHolder;
    // No port is given, so the system picks a free one. Both holders live until the end of the
    // test, which keeps the two ports taken through all the peer's attempts.
    ASSERT_TRUE(tlsHolder.listen(QHostAddress::LocalHost));
    ASSERT_TRUE(controlHolder.listen(QHostAddress::LocalHost));
    const int takenTls = tlsHolder.serverPort(), takenControl = controlHolder.serverPort();
    int picks = 0;
    peer.PickPorts = [&]() -> TSipPeerPhone::Ports {
        ++picks;
        // The TLS port is one above the first port of a pick. With the holder on 40001, the pick
        // is 40000 and the TLS port falls on the taken 40001.
        if (picks == 1) return {takenTls - 1, FreeLoopbackPort()};
        if (picks == 2) return {FreeLoopbackPort(), takenControl};
        return {FreeLoopbackPort(), FreeLoopbackPort()};
    };
    StartPeer();
    // Two picks fail on the taken ports; on a busy machine a fresh pick may fail too and is tried again.
    EXPECT_GE(picks, 3);
    // The call proves that the peer which finally started is registered and can be reached, not
    // merely that it runs.
    SignInAndWait();
    ASSERT_TRUE(phone->Dial("1002"));
    EXPECT_TRUE(WaitForEvent("Connected")) << messages.join('|').toStdString();
}

TEST_F(SipPhoneIntegrationTest, AWrongPasswordFailsTheRegistration) {
    StartRegistrar();
    // SignInAndWait would fail here, since Logined never becomes true with this password.
    SignIn("wrong");
    // Waiting for the failure text first makes the two checks below meaningful: before the
    // registrar's answer they would hold for a right password too.
    ASSERT_TRUE(WaitForMessage(Gbk("登录失败")));
    EXPECT_FALSE(phone->Logined);
    EXPECT_FALSE(events.contains("Logined"));
}

TEST_F(SipPhoneIntegrationTest, ACallOutIsAnsweredCarriesDigitsBothWaysAndIsHungUp) {
    StartRegistrar();
    StartPeer();
    SignInAndWait();
    ASSERT_TRUE(phone->Dial("1002"));
    ASSERT_TRUE(WaitForEvent("Connected")) << messages.join('|').toStdString();
    ASSERT_TRUE(peer.WaitForEvent("CALL_ESTABLISHED"));
    EXPECT_EQ(phone->RemoteNumber, "1002");
    EXPECT_TRUE(messages.contains("Connecting."));

    phone->SendDTMF("5");
    // The peer reports the digit it heard in the event's "param" field, which shows that it
    // crossed the call and did not just leave the phone.
    QJsonObject dtmf;
    ASSERT_TRUE(peer.WaitForEvent("CALL_DTMF_START", &dtmf));
    EXPECT_EQ(dtmf.value("param").toString(), "5");

    ASSERT_TRUE(peer.Command("sndcode", "7"));
    ASSERT_TRUE(WaitForEvent("Digit 7"));
    // The star ends the string: the 7 collected before it is announced as "String 7", without the
    // star.
    ASSERT_TRUE(peer.Command("sndcode", "*"));
    ASSERT_TRUE(WaitForEvent("String 7"));

    phone->HangUp();
    ASSERT_TRUE(WaitForEvent("HangUped 0"));
    EXPECT_TRUE(peer.WaitForEvent("CALL_CLOSED"));
    EXPECT_EQ(phone->CurrentLine, 0);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
}

TEST_F(SipPhoneIntegrationTest, ACallInIsAnsweredAndTheCallerHangsUp) {
    StartRegistrar();
    StartPeer();
    SignInAndWait();
    ASSERT_TRUE(peer.Command("dial", OurAddress()));
    ASSERT_TRUE(WaitForEvent("CallIn 1002"));
    EXPECT_EQ(phone->RemoteNumber, "1002");
    EXPECT_FALSE(phone->CallId.isEmpty());
    // The id kept by the phone and the one passed with OnCallIn must be the same, as Answer and
    // Reject work on the phone's own.
    EXPECT_EQ(phone->CallId, callId);
    phone->Answer();
    ASSERT_TRUE(WaitForEvent("Connected"));
    ASSERT_TRUE(peer.WaitForEvent("CALL_ESTABLISHED"));
    ASSERT_TRUE(peer.Command("hangup"));
    ASSERT_TRUE(WaitForEvent("HangUped 0"));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
}

TEST_F(SipPhoneIntegrationTest, ACallInIsRejected) {
    StartRegistrar();
    StartPeer();
    SignInAndWait();
    ASSERT_TRUE(peer.Command("dial", OurAddress()));
    ASSERT_TRUE(WaitForEvent("CallIn 1002"));
    phone->Reject();
    // Rejecting ends the incoming call with OnCallInStop; OnHangUped belongs to calls that took a
    // line.
    ASSERT_TRUE(WaitForEvent("CallInStop " + callId));
    EXPECT_TRUE(peer.WaitForEvent("CALL_CLOSED"));
    EXPECT_FALSE(events.contains("Connected"));
}

TEST_F(SipPhoneIntegrationTest, TheCallerGivesUpBeforeTheAnswer) {
    StartRegistrar();
    StartPeer();
    SignInAndWait();
    ASSERT_TRUE(peer.Command("dial", OurAddress()));
    ASSERT_TRUE(WaitForEvent("CallIn 1002"));
    ASSERT_TRUE(peer.Command("hangup"));
    ASSERT_TRUE(WaitForEvent("CallInStop " + callId));
    // The call is gone: answering it now is refused with the agent's text.
    phone->Answer();
    EXPECT_EQ(boxes, QByteArrayList({"QKPHONE: Invalid Call-Id."}));
}

TEST_F(SipPhoneIntegrationTest, TheCallIsTransferred) {
    StartRegistrar();
    StartPeer();
    SignInAndWait();
    ASSERT_TRUE(phone->Dial("1002"));
    ASSERT_TRUE(WaitForEvent("Connected"));
    phone->Transfer("1003");
    EXPECT_TRUE(WaitForMessage("Line-1: Transfer accepted.")) << messages.join('|').toStdString();
}

TEST_F(SipPhoneIntegrationTest, ABusyAnswerIsShownAndTheChosenCodecIsOffered) {
    TSipScriptedPeer scripted;
    // The scripted peer starts before the registrar, which needs its port to forward the call
    // there.
    ASSERT_TRUE(scripted.StartAnswering(486, "Busy Here")) << scripted.Error().toStdString();
    StartRegistrar(scripted.Port());
    SignInAndWait();
    // The codec is set before Dial because the offer goes out with the call.
    phone->SetCodec("G711A");
    ASSERT_TRUE(phone->Dial("9000"));
    ASSERT_TRUE(WaitForEvent("HangUped 0")) << messages.join('|').toStdString();
    EXPECT_TRUE(messages.contains("1:486-Busy Here")) << messages.join('|').toStdString();
    // The group takes the payload numbers of the offer: "m=audio 4000 RTP/AVP 8 101" gives "8
    // 101", whose first entry is 8. In RTP's static numbering 8 is G.711 A-law, 0 is G.711 mu-law
    // and 3 is GSM, so the other two codecs must be absent.
    const QRegularExpression media("m=audio \\d+ RTP/AVP ([0-9 ]+)");
    const auto match = media.match(QString::fromLatin1(scripted.Messages()));
    ASSERT_TRUE(match.hasMatch()) << scripted.Messages().toStdString();
    const QStringList payloads = match.captured(1).trimmed().split(' ');
    EXPECT_EQ(payloads.first(), "8");
    EXPECT_FALSE(payloads.contains("0"));
    EXPECT_FALSE(payloads.contains("3"));
}

TEST_F(SipPhoneIntegrationTest, AnUnavailableAnswerShowsTheOtherSideIsBusy) {
    StartRegistrar();
    SignInAndWait();
    ASSERT_TRUE(phone->Dial("503"));
    ASSERT_TRUE(WaitForEvent("HangUped 0")) << messages.join('|').toStdString();
    // The phone shows this fixed text for a 503, in place of the response's own reason phrase.
    EXPECT_TRUE(messages.contains(Gbk("对方忙"))) << messages.join('|').toStdString();
}

TEST_F(SipPhoneIntegrationTest, AnotherServerFailureShowsItsReasonPhrase) {
    // The proxy turns the peer's 503 into a 500 with the peer's phrase.
    TSipScriptedPeer scripted;
    ASSERT_TRUE(scripted.StartAnswering(503, "Service Unavailable")) << scripted.Error().toStdString();
    StartRegistrar(scripted.Port());
    SignInAndWait();
    ASSERT_TRUE(phone->Dial("9000"));
    ASSERT_TRUE(WaitForEvent("HangUped 0")) << messages.join('|').toStdString();
    // The phrase must be the last message: the hang-up that follows must not replace it with
    // another text.
    EXPECT_EQ(messages.last(), "Service Unavailable") << messages.join('|').toStdString();
}

TEST_F(SipPhoneIntegrationTest, ARegistrarThatGoesAwaySignsTheSeatOutUntilTheEnginesRetryGetsThrough) {
    TSipScriptedPeer gone, back;
    // The short lifetime makes the refresh fall due soon after the sign-in, when this registrar no
    // longer answers.
    ASSERT_TRUE(gone.StartRegistrar(2, true)) << gone.Error().toStdString();
    MakePhone();
    bool lostAtSignOut = false;
    // Declared after the flag, so it is destroyed first and takes the connection with it. TearDown
    // signs out after this body has ended, and the handler would otherwise write to a local that
    // is gone.
    QObject scope;
    // RegistrationLost is read while the signal runs, since listeners must already be able to tell
    // a lapse from a sign-out at that moment.
    QObject::connect(phone.get(), &TVoipPhone::OnLogouted, &scope,
                     [&](TVoipPhone* sender) { lostAtSignOut = sender->RegistrationLost; });
    ASSERT_TRUE(phone->Login("127.0.0.1", gone.Port(), "", 0, "Desk", "1001", "secret", 2));
    ASSERT_TRUE(WaitForEvent("Logined")) << messages.join('|').toStdString();
    // The refresh goes unanswered until the request times out (half a minute).
    ASSERT_TRUE(WaitUntil([this] { return events.contains("Logouted"); }, 120000))
        << gone.Messages().toStdString();
    EXPECT_TRUE(lostAtSignOut);
    EXPECT_FALSE(phone->Logined);
    EXPECT_TRUE(messages.contains(Gbk("登录失败")));
    // The second registrar takes the port of the first, because the engine goes on retrying the
    // address it was given at sign-in.
    ASSERT_TRUE(back.StartRegistrar(3600, false, gone.Port())) << back.Error().toStdString();
    // The first sign-in is still in the list, so two entries mean that the retry got through.
    // Login is not called again.
    ASSERT_TRUE(WaitUntil([this] { return events.count("Logined") == 2; }, 120000))
        << events.join('|').toStdString() << " " << back.Messages().toStdString();
    EXPECT_TRUE(phone->Logined);
    EXPECT_FALSE(phone->RegistrationLost);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
}

}  // namespace
