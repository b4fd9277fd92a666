/*
 * Operates the dial pad window through its buttons, as an agent would, and checks the list of
 * waiting calls, the status text, the tray image and the commands that reach the SIP agent. The
 * first fixture uses a fake agent: the tests play the network by calling its listener and read
 * what the pad asked for from its Calls list. The second runs the pad over the real engine against
 * a registrar and peer phones, so there results have to be awaited. In both, the application
 * windows are global, created in SetUp and destroyed in TearDown.
 */
#include "app/AppWindows.h"
#include "chat/ui/SystemMsg.h"
#include "console/base/Utf8Text.h"
#include "console/ui/console/TrayIcon.h"
#include "phone/SIPPhone.h"
#include "phone/ui/Phone.h"
#include "support/FakeSipUserAgent.h"
#include "support/MessageBoxRecorder.h"
#include "support/SipPeers.h"
#include "support/TempFolder.h"
#include "support/gui/Desk.h"
#include "support/gui/DeskParts.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

namespace {

// The dial pad over the main window's phone, with a fake SIP agent; the seat is signed in.
class DialPadTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.Write("QKClient.ini", "[PHONE]\r\nPHONE_TYPE=SIP\r\nPHONE_NAME=Desk\r\nPHONE_NUMBER=8001\r\n");
        windows = CreateApplicationWindows();
        // The factory has to be in place before the seat button is clicked, because the click is
        // what creates the agent.
        Desk()->MakeSipAgent = [this] {
            auto agent = std::make_unique<TFakeSipUserAgent>();
            // Ownership passes to the caller, so this pointer is only borrowed and must not be
            // used once the agent is gone.
            fake = agent.get();
            return agent;
        };
        Desk()->show();
        DeskPart<QToolButton>("btnPhone")->click();
        ASSERT_NE(fake, nullptr);
        // The test reports the registration in place of a server. What signing in sent is then
        // cleared, so Calls starts empty in each test.
        fake->Listener()->SuccessToRegister();
        fake->Calls.clear();
    }
    void TearDown() override {
        // TearDown also runs when SetUp stopped early, so the desk and its phone may not exist.
        if (Desk() && Desk()->Phone()) Desk()->Phone()->Logined = false;
        DestroyApplicationWindows(windows);
    }

    // Reports a call the way the listener receives it: first the call itself, then that it rings.
    // Both reports carry the call id, which later events use to name the call.
    void Ring(const QByteArray& callId, const QByteArray& number) {
        fake->Listener()->IncomingCall(callId, number, number, "", "");
        fake->Listener()->IncomingCallRingingStart(callId);
    }

    // The tests expect 40 while a call waits, 25 when signed in with none waiting and 26 when
    // signed out.
    int TrayImage() const { return DeskPart<TTrayIcon>("trayIconPhone")->property("imageIndex").toInt(); }

    // Joins the shown number and the id kept for the same row, as in 8101/call-a, so a list that
    // drops one without the other shows at once.
    QStringList Waiting() const {
        QStringList entries;
        for (int i = 0; i < frmPhone->lbIncomingCall->count(); ++i)
            entries << frmPhone->lbIncomingCall->item(i)->text() + "/" +
                           QString::fromLatin1(frmPhone->IncomingCallId(i));
        return entries;
    }

    TTempClientFolder folder;
    QList<QWidget*> windows;
    TMessageBoxRecorder boxes;
    TFakeSipUserAgent* fake = nullptr;
};

TEST_F(DialPadTest, TheSeatButtonShowsThePadSignedInWithItsCaption) {
    EXPECT_TRUE(frmPhone->isVisible());
    EXPECT_EQ(frmPhone->windowTitle(), Text("座席:Desk/8001"));
    EXPECT_TRUE(frmPhone->grpPhone->isEnabled());
    EXPECT_TRUE(frmPhone->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(frmPhone->lCallIn->text(), Text("登录成功"));
}

TEST_F(DialPadTest, KeysSendOneDigitEachAndFillTheNumber) {
    // DialKeys starts with the digit 1, so index 0 sends 1 and index 1 sends 2.
    frmPhone->DialKeys[0]->click();
    frmPhone->DialKeys[1]->click();
    EXPECT_EQ(fake->Calls, QByteArrayList({"DigitDTMF 0 1", "DigitDTMF 0 2"}));
    EXPECT_EQ(frmPhone->edPhoneNo->text(), "12");
    EXPECT_TRUE(frmPhone->BtnDial->isEnabled());
    frmPhone->BtnDial->click();
    EXPECT_EQ(fake->Calls.last(), "Connect 0 12 -1 -1");
}

TEST_F(DialPadTest, TransferSendsTheNumberAfterAHashOneDigitAtATime) {
    // A number that already starts with the hash is not given a second one: both spellings send
    // the same five tones.
    for (const char* text : {"8005", "#8005"}) {
        fake->Calls.clear();
        frmPhone->edPhoneNo->setText(text);
        frmPhone->btnTransfer->click();
        EXPECT_EQ(fake->Calls, QByteArrayList({"DigitDTMF 0 #", "DigitDTMF 0 8", "DigitDTMF 0 0",
                                               "DigitDTMF 0 0", "DigitDTMF 0 5"}))
            << text;
    }
    fake->Calls.clear();
    frmPhone->edPhoneNo->clear();
    frmPhone->btnTransfer->click();
    EXPECT_TRUE(fake->Calls.isEmpty());
}

TEST_F(DialPadTest, WaitingCallsKeepNumberAndIdTogetherAndKeepRingingWhileAnyWaits) {
    QStringList handset;
    // Both ring hooks write to one list, so the exact comparison further down also shows that the
    // pad's own hook is not used as well.
    Desk()->Handsets.Ring = [&](bool on, const QByteArray& number) {
        handset << (on ? "on " + QString::fromLatin1(number) : "off");
    };
    frmPhone->SetUSBHandsetRing = [&](bool on) { handset << (on ? "pad on" : "pad off"); };
    Ring("call-a", "8101");
    Ring("call-b", "8102");
    EXPECT_EQ(Waiting(), QStringList({"8101/call-a", "8102/call-b"}));
    EXPECT_TRUE(frmPhone->btnRejectCall->isEnabled());
    EXPECT_EQ(frmPhone->lCallIn->text(), Text("来电：8102"));

    frmPhone->lbIncomingCall->setCurrentRow(1);
    frmPhone->btnRejectCall->click();
    EXPECT_EQ(fake->Calls.last(), "RejectCall call-b");
    EXPECT_EQ(Waiting(), QStringList({"8101/call-a"}));
    EXPECT_EQ(frmPhone->lCallIn->text(), Text("8102-未接"));
    // The other call still waits: it can be answered at once and everything still rings.
    EXPECT_TRUE(frmPhone->btnAcceptCall->isEnabled());
    EXPECT_TRUE(frmPhone->btnRejectCall->isEnabled());
    // The selection has moved to the remaining call, without which accepting would do nothing.
    EXPECT_EQ(frmPhone->lbIncomingCall->currentRow(), 0);
    EXPECT_TRUE(fake->Ringing);
    EXPECT_EQ(TrayImage(), 40);
    // The agent's word that the call has stopped ringing changes nothing more.
    fake->Listener()->IncomingCallRingingStop("call-b");
    EXPECT_EQ(Waiting(), QStringList({"8101/call-a"}));
    EXPECT_TRUE(frmPhone->btnAcceptCall->isEnabled());
    EXPECT_TRUE(fake->Ringing);

    // A caller who gives up while another waits leaves the rest ringing too.
    Ring("call-c", "8103");
    fake->Listener()->IncomingCallRingingStop("call-a");
    EXPECT_EQ(Waiting(), QStringList({"8103/call-c"}));
    EXPECT_EQ(frmPhone->lCallIn->text(), Text("8101-未接"));
    EXPECT_TRUE(frmPhone->btnAcceptCall->isEnabled());
    EXPECT_TRUE(fake->Ringing);
    EXPECT_EQ(TrayImage(), 40);
    // Three calls give three entries: neither the rejection nor the caller who gave up switched
    // the handset off or rang it again.
    EXPECT_EQ(handset, QStringList({"on 8101", "on 8102", "on 8103"}));

    fake->Listener()->IncomingCallRingingStop("call-c");
    EXPECT_TRUE(Waiting().isEmpty());
    EXPECT_EQ(frmPhone->lCallIn->text(), Text("8103-未接"));
    EXPECT_FALSE(frmPhone->btnAcceptCall->isEnabled());
    EXPECT_FALSE(frmPhone->btnRejectCall->isEnabled());
    EXPECT_FALSE(fake->Ringing);
    EXPECT_EQ(TrayImage(), 25);
    EXPECT_EQ(handset.last(), "off");
}

TEST_F(DialPadTest, ACallThatNeverConnectedKeepsTheReasonItFailedWith) {
    struct Case {
        std::function<void(SipUserAgentListener*)> Answer;
        const char* Status;
    };
    const Case cases[] = {
        {[](SipUserAgentListener* l) { l->ServerFailureResponse(0, 503, "Service Unavailable"); }, "对方忙"},
        {[](SipUserAgentListener* l) { l->RequestFailureResponse(0, 404, "Not Found"); }, "1:404-Not Found"},
        {[](SipUserAgentListener* l) { l->RequestFailureResponse(0, 408, "Request Timeout"); },
         "1:408-Request Timeout"},
        {[](SipUserAgentListener* l) { l->FailToConnect(0); }, "1: Fail to connect."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Status);
        Desk()->DialPad.DialNumber("8005");
        c.Answer(fake->Listener());
        // The end of the call is reported after the failure and must not replace the reason with a
        // hang-up text.
        fake->Listener()->DisconnectCall(0);
        EXPECT_EQ(frmPhone->lCallIn->text(), Text(c.Status));
        EXPECT_EQ(TrayImage(), 25);
    }
}

TEST_F(DialPadTest, TheWebPagesDialRequestDialsEveryTimeAndShowsThePad) {
    frmPhone->hide();
    Desk()->DialPad.DialNumber("98005");
    EXPECT_TRUE(frmPhone->isVisible());
    EXPECT_EQ(fake->Calls.last(), "Connect 0 98005 -1 -1");
    fake->Listener()->SuccessToConnect(0, "127.0.0.1", 9000);
    fake->Listener()->DisconnectCall(0);
    EXPECT_FALSE(frmPhone->BtnDial->isEnabled()) << "a call that ended leaves the dial button off";

    frmPhone->hide();
    fake->Calls.clear();
    // The dial button is off at this point, so the request must not depend on it. Exactly one
    // Connect is expected.
    Desk()->DialPad.DialNumber("98005");
    EXPECT_EQ(fake->Calls, QByteArrayList({"Connect 0 98005 -1 -1"})) << "the same number, asked again";
    EXPECT_TRUE(frmPhone->isVisible());
}

TEST_F(DialPadTest, ALapsedRegistrationShowsTheSeatSignedOutUntilTheAgentsRetryGetsThrough) {
    QStringList handsets;
    Desk()->Handsets.Open = [&] { handsets << "open"; };
    Desk()->Handsets.Close = [&] { handsets << "close"; };
    fake->Listener()->FailToRegister();
    EXPECT_FALSE(Desk()->Phone()->Logined);
    EXPECT_FALSE(frmPhone->grpPhone->isEnabled());
    EXPECT_TRUE(frmPhone->isVisible()) << "the pad stays in sight with the reason";
    EXPECT_EQ(frmPhone->lCallIn->text(), Text("登录失败"));
    EXPECT_EQ(DeskPart<QToolButton>("btnPhone")->toolTip(), Text("座席已退出"));
    EXPECT_EQ(DeskPart<QToolButton>("btnPhone")->property("imageIndex").toInt(), 26);
    EXPECT_EQ(TrayImage(), 26);
    EXPECT_EQ(handsets, QStringList({"close"}));

    // The retry is the agent's own: nobody presses the seat button between the failure and this
    // success.
    fake->Listener()->TryingToRegister();
    fake->Listener()->SuccessToRegister();
    EXPECT_TRUE(frmPhone->grpPhone->isEnabled());
    EXPECT_EQ(DeskPart<QToolButton>("btnPhone")->toolTip(), Text("座席已登录"));
    EXPECT_EQ(TrayImage(), 25);
    EXPECT_EQ(handsets, QStringList({"close", "open"}));
    DeskPart<QToolButton>("btnPhone")->click();
    EXPECT_EQ(fake->Calls.last(), "UnInitialize") << "the seat button signs out, as it looks";
}

TEST_F(DialPadTest, ARegistrationThatLapsesDuringACallKeepsThePadAndHandsetsUntilTheCallEnds) {
    int handsetCloses = 0;
    Desk()->Handsets.Close = [&] { ++handsetCloses; };
    Desk()->DialPad.DialNumber("8005");
    fake->Listener()->SuccessToConnect(0, "127.0.0.1", 9000);
    fake->Listener()->FailToRegister();
    EXPECT_EQ(DeskPart<QToolButton>("btnPhone")->toolTip(), Text("座席已退出"));
    EXPECT_TRUE(frmPhone->grpPhone->isEnabled());
    EXPECT_EQ(handsetCloses, 0);
    frmPhone->BtnHangUp->click();
    EXPECT_EQ(fake->Calls.last(), "Disconnect 0");
    fake->Listener()->DisconnectCall(0);
    EXPECT_FALSE(frmPhone->grpPhone->isEnabled());
    EXPECT_EQ(handsetCloses, 1);
    EXPECT_EQ(TrayImage(), 26);
}

TEST_F(DialPadTest, AnIncomingCallsNoticeOpensBesideThePad) {
    const QRect screen = frmPhone->screen()->availableGeometry();
    // At the left and at the right edge of the screen the notice has to go to opposite sides of
    // the pad, so both directions are tried.
    for (const QPoint& padAt :
         {screen.topLeft(), QPoint(screen.right() - frmPhone->frameGeometry().width(), screen.top())}) {
        SCOPED_TRACE(padAt.x());
        frmPhone->move(padAt);
        frmSystemMsg->hide();
        // Placed right on top of the pad, so the checks below fail unless the notice is moved. It
        // is hidden first because an open notice keeps its position.
        frmSystemMsg->move(frmPhone->pos());
        const QByteArray id = "call-" + QByteArray::number(padAt.x());
        Ring(id, "8101");
        ASSERT_TRUE(frmSystemMsg->isVisible());
        EXPECT_FALSE(frmSystemMsg->frameGeometry().intersects(frmPhone->frameGeometry()));
        EXPECT_TRUE(screen.contains(frmSystemMsg->frameGeometry()));
        fake->Listener()->IncomingCallRingingStop(id);
    }
    // A notice the agent already has open stays where it is.
    const QPoint kept = frmSystemMsg->pos();
    Ring("call-d", "8102");
    EXPECT_EQ(frmSystemMsg->pos(), kept);
}

TEST_F(DialPadTest, AcceptWithoutASelectionDoesNothing) {
    Ring("call-a", "8101");
    // Row -1 clears the selection. The press must then reach neither the agent nor the list.
    frmPhone->lbIncomingCall->setCurrentRow(-1);
    frmPhone->btnAcceptCall->click();
    EXPECT_TRUE(fake->Calls.isEmpty());
    EXPECT_EQ(Waiting(), QStringList({"8101/call-a"}));

    frmPhone->lbIncomingCall->setCurrentRow(0);
    frmPhone->btnAcceptCall->click();
    EXPECT_EQ(fake->Calls.last(), "AcceptCall 0 call-a -1 -1");
    EXPECT_TRUE(Waiting().isEmpty());
    fake->Listener()->SuccessToConnect(0, "127.0.0.1", 9000);
    EXPECT_EQ(frmPhone->lCallIn->text(), Text("8101-通话中"));
    EXPECT_FALSE(frmPhone->btnAcceptCall->isEnabled());
}

TEST_F(DialPadTest, ALocalHangUpShowsOnlyThatWeHungUp) {
    frmPhone->edPhoneNo->setText("8005");
    frmPhone->BtnDial->click();
    fake->Listener()->SuccessToConnect(0, "127.0.0.1", 9000);
    frmPhone->BtnHangUp->click();
    EXPECT_EQ(fake->Calls.last(), "Disconnect 0");
    // Both halves of the test end with this same report; whether hang up was pressed before it
    // decides between the two texts.
    fake->Listener()->DisconnectCall(0);
    EXPECT_EQ(frmPhone->lCallIn->text(), Text("8005-我方挂断"));

    // The dial button stays off after a call has ended, and a click on a disabled button does
    // nothing.
    frmPhone->BtnDial->setEnabled(true);
    frmPhone->BtnDial->click();
    fake->Listener()->SuccessToConnect(0, "127.0.0.1", 9000);
    fake->Listener()->DisconnectCall(0);
    EXPECT_EQ(frmPhone->lCallIn->text(), Text("8005-对方挂断"));
}

TEST_F(DialPadTest, GrabbingTheLineDialsStar77AndTheWebPageRequestDials) {
    frmPhone->btnGetPhone->click();
    EXPECT_EQ(fake->Calls.last(), "Connect 0 *77 -1 -1");
    // Checked first, since DialNumber is a function object that can be empty.
    ASSERT_TRUE(Desk()->DialPad.DialNumber);
    Desk()->DialPad.DialNumber("98005");
    EXPECT_EQ(frmPhone->edPhoneNo->text(), "98005");
    EXPECT_EQ(fake->Calls.last(), "Connect 0 98005 -1 -1");
}

// The pad over the real SIP engine, signed in at a real registrar (kamailio) as 8001; the other phones are
// baresip peers.
class DialPadWithPeers : public ::testing::Test {
protected:
    void SetUp() override {
        // Each account is a user with its password; a number outside this list, such as 7777, is
        // unknown to the registrar.
        ASSERT_TRUE(registrar.Start({{"8001", "secret"}, {"8002", "peerpw"}, {"8003", "otherpw"}}))
            << registrar.Error().toStdString();
        // With PHONE_IS_AUTO_CONNECT the seat signs in when the desk is shown, so no button is
        // pressed here.
        folder.Write("QKClient.ini",
                     "[PHONE]\r\nPHONE_TYPE=SIP\r\nPHONE_HOST=" + registrar.Domain() +
                         "\r\nPHONE_NUMBER=8001\r\nPHONE_PASSWORD=secret\r\nPHONE_CODEC=G711U\r\n"
                         "PHONE_IS_AUTO_CONNECT=1\r\n");
        windows = CreateApplicationWindows();
        // The engine is given this file by path, so it has to exist before the desk is shown and
        // the engine made.
        ASSERT_TRUE(WriteSilenceWave(folder.File("play.wav")));
        Desk()->MakeSipAgent = [this] { return MakeTestSipEngine(folder.File("play.wav")); };
        Desk()->show();
        ASSERT_TRUE(WaitUntil([] { return Desk()->Phone()->Logined; }));
        // The phone is also the context object, so the connection goes away with it.
        QObject::connect(Desk()->Phone(), &TVoipPhone::OnHangUped, Desk()->Phone(), [this] { ++hangUps; });
    }
    void TearDown() override {
        // The seat button toggles, so it may only be pressed while signed in. Waiting lets the
        // sign-out finish before the windows go; a timeout is ignored.
        if (Desk() && Desk()->Phone() && Desk()->Phone()->Logined) {
            DeskPart<QToolButton>("btnPhone")->click();
            WaitUntil([] { return !Desk()->Phone()->Logined; });
        }
        DestroyApplicationWindows(windows);
    }

    QByteArray Address(const QByteArray& user) const { return "sip:" + user + "@" + registrar.Domain(); }

    TTempClientFolder folder;
    TSipRegistrar registrar;
    QList<QWidget*> windows;
    // Counted from the signal so that tests can wait for the end of a call on this side, apart
    // from what the peer reports.
    int hangUps = 0;
};

TEST_F(DialPadWithPeers, ACallFromTheOtherPhoneIsListedAndAnsweredWithThePad) {
    TSipPeerPhone peer;
    ASSERT_TRUE(peer.Start(registrar.Domain(), "8002", "peerpw")) << peer.Error().toStdString();
    ASSERT_TRUE(peer.Command("dial", Address("8001")));
    ASSERT_TRUE(WaitUntil([] { return frmPhone->lbIncomingCall->count() == 1; }));
    EXPECT_EQ(frmPhone->lbIncomingCall->item(0)->text(), "8002");
    frmPhone->btnAcceptCall->click();
    ASSERT_TRUE(peer.WaitForEvent("CALL_ESTABLISHED"));
    ASSERT_TRUE(WaitUntil([] { return frmPhone->lCallIn->text() == Text("8002-通话中"); }))
        << frmPhone->lCallIn->text().toStdString();
    frmPhone->BtnHangUp->click();
    EXPECT_TRUE(peer.WaitForEvent("CALL_CLOSED"));
}

TEST_F(DialPadWithPeers, ABusyOrUnknownNumberKeepsItsReasonOnThePad) {
    struct Case {
        QByteArray Number;
        const char* Status;
    };
    for (const Case& c : {Case{"503", "对方忙"}, Case{"7777", "1:404-Not Found"}}) {
        SCOPED_TRACE(c.Number.toStdString());
        // The count goes on across both cases, so the wait is for an increase and cannot be met by
        // the hang-up of the first case.
        const int before = hangUps;
        Desk()->DialPad.DialNumber(c.Number);
        ASSERT_TRUE(WaitUntil([&] { return hangUps > before; })) << frmPhone->lCallIn->text().toStdString();
        // Read only after the hang-up was signalled, because that is the moment when the reason
        // could be overwritten.
        EXPECT_EQ(frmPhone->lCallIn->text(), Text(c.Status));
    }
}

TEST_F(DialPadWithPeers, TheWebPagesDialRequestCallsTheSameNumberAgain) {
    TSipPeerPhone peer;
    ASSERT_TRUE(peer.Start(registrar.Domain(), "8002", "peerpw")) << peer.Error().toStdString();
    for (int call = 1; call <= 2; ++call) {
        SCOPED_TRACE(call);
        frmPhone->hide();
        Desk()->DialPad.DialNumber("8002");
        EXPECT_TRUE(frmPhone->isVisible());
        ASSERT_TRUE(peer.WaitForEvent("CALL_ESTABLISHED"));
        ASSERT_TRUE(WaitUntil([] { return frmPhone->lCallIn->text() == Text("8002-通话中"); }))
            << frmPhone->lCallIn->text().toStdString();
        frmPhone->BtnHangUp->click();
        ASSERT_TRUE(peer.WaitForEvent("CALL_CLOSED"));
        // Waits for the end on this side too, so the second dial does not meet a call that is
        // still closing.
        ASSERT_TRUE(WaitUntil([&] { return hangUps == call; }));
    }
}

TEST_F(DialPadWithPeers, RejectingOneOfTwoCallersLeavesTheOtherToBeAnswered) {
    TSipPeerPhone first, second;
    ASSERT_TRUE(first.Start(registrar.Domain(), "8002", "peerpw")) << first.Error().toStdString();
    ASSERT_TRUE(second.Start(registrar.Domain(), "8003", "otherpw")) << second.Error().toStdString();
    ASSERT_TRUE(first.Command("dial", Address("8001")));
    // The first call has to be listed before the second is made, so that 8002 is row 0 and 8003
    // row 1.
    ASSERT_TRUE(WaitUntil([] { return frmPhone->lbIncomingCall->count() == 1; }));
    ASSERT_TRUE(second.Command("dial", Address("8001")));
    ASSERT_TRUE(WaitUntil([] { return frmPhone->lbIncomingCall->count() == 2; }));

    frmPhone->lbIncomingCall->setCurrentRow(1);
    ASSERT_EQ(frmPhone->lbIncomingCall->currentItem()->text(), "8003");
    frmPhone->btnRejectCall->click();
    ASSERT_TRUE(second.WaitForEvent("CALL_CLOSED"));
    ASSERT_EQ(frmPhone->lbIncomingCall->count(), 1);
    EXPECT_EQ(frmPhone->lbIncomingCall->item(0)->text(), "8002");
    EXPECT_EQ(DeskPart<TTrayIcon>("trayIconPhone")->property("imageIndex").toInt(), 40)
        << "the other call still rings";
    // No row is chosen here: accepting relies on the selection having moved to the remaining call.
    frmPhone->btnAcceptCall->click();
    ASSERT_TRUE(first.WaitForEvent("CALL_ESTABLISHED"));
    frmPhone->BtnHangUp->click();
    EXPECT_TRUE(first.WaitForEvent("CALL_CLOSED"));
}

}  // namespace
