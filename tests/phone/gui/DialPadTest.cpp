#include "AppWindows.h"
#include "FakeSipUserAgent.h"
#include "Main.h"
#include "MessageBoxes.h"
#include "Phone.h"
#include "SIPPhone.h"
#include "SipPeers.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

namespace {

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The dial pad over the main window's phone, with a fake SIP agent; the seat is signed in.
class DialPadTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = SetMessageBoxHandler([this](QWidget*, QMessageBox::Icon, const QString& caption,
                                               const QString& text, QMessageBox::StandardButtons) {
            boxes << caption + ": " + text;
            return QMessageBox::Ok;
        });
        folder.Write("QKClient.ini", "[PHONE]\r\nPHONE_TYPE=SIP\r\nPHONE_NAME=Desk\r\nPHONE_NUMBER=8001\r\n");
        windows = CreateApplicationWindows();
        frmMain->MakeSipAgent = [this] {
            auto agent = std::make_unique<TFakeSipUserAgent>();
            fake = agent.get();
            return agent;
        };
        frmMain->show();
        frmMain->btnPhone->click();
        ASSERT_NE(fake, nullptr);
        fake->Listener()->SuccessToRegister();
        fake->Calls.clear();
    }
    void TearDown() override {
        if (CurPhone) CurPhone->Logined = false;
        DestroyApplicationWindows(windows);
        SetMessageBoxHandler(previous);
    }

    void Ring(const QByteArray& callId, const QByteArray& number) {
        fake->Listener()->IncomingCall(callId, number, number, "", "");
        fake->Listener()->IncomingCallRingingStart(callId);
    }

    QStringList Waiting() const {
        QStringList entries;
        for (int i = 0; i < frmPhone->lbIncomingCall->count(); ++i)
            entries << frmPhone->lbIncomingCall->item(i)->text() + "/" +
                           QString::fromLatin1(frmPhone->IncomingCallId(i));
        return entries;
    }

    TTempClientFolder folder;
    QList<QWidget*> windows;
    QStringList boxes;
    TFakeSipUserAgent* fake = nullptr;
    TMessageBoxHandler previous;
};

TEST_F(DialPadTest, TheSeatButtonShowsThePadSignedInWithItsCaption) {
    EXPECT_TRUE(frmPhone->isVisible());
    EXPECT_EQ(frmPhone->windowTitle(), Text("座席:Desk/8001"));
    EXPECT_TRUE(frmPhone->grpPhone->isEnabled());
    EXPECT_TRUE(frmPhone->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(frmPhone->lCallIn->text(), Text("登录成功"));
}

TEST_F(DialPadTest, KeysSendOneDigitEachAndFillTheNumber) {
    frmPhone->DialKeys[0]->click();
    frmPhone->DialKeys[1]->click();
    EXPECT_EQ(fake->Calls, QByteArrayList({"DigitDTMF 0 1", "DigitDTMF 0 2"}));
    EXPECT_EQ(frmPhone->edPhoneNo->text(), "12");
    EXPECT_TRUE(frmPhone->BtnDial->isEnabled());
    frmPhone->BtnDial->click();
    EXPECT_EQ(fake->Calls.last(), "Connect 0 12 -1 -1");
}

TEST_F(DialPadTest, TransferSendsTheNumberAfterAHashOneDigitAtATime) {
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

TEST_F(DialPadTest, WaitingCallsKeepNumberAndIdTogether) {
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
    // The agent's word that the call has stopped ringing changes nothing more.
    fake->Listener()->IncomingCallRingingStop("call-b");
    EXPECT_EQ(Waiting(), QStringList({"8101/call-a"}));

    fake->Listener()->IncomingCallRingingStop("call-a");
    EXPECT_TRUE(Waiting().isEmpty());
    EXPECT_EQ(frmPhone->lCallIn->text(), Text("8101-未接"));
}

TEST_F(DialPadTest, AcceptWithoutASelectionDoesNothing) {
    Ring("call-a", "8101");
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
    fake->Listener()->DisconnectCall(0);
    EXPECT_EQ(frmPhone->lCallIn->text(), Text("8005-我方挂断"));

    frmPhone->BtnDial->setEnabled(true);
    frmPhone->BtnDial->click();
    fake->Listener()->SuccessToConnect(0, "127.0.0.1", 9000);
    fake->Listener()->DisconnectCall(0);
    EXPECT_EQ(frmPhone->lCallIn->text(), Text("8005-对方挂断"));
}

TEST_F(DialPadTest, GrabbingTheLineDialsStar77AndTheWebPageRequestDials) {
    frmPhone->btnGetPhone->click();
    EXPECT_EQ(fake->Calls.last(), "Connect 0 *77 -1 -1");
    ASSERT_TRUE(frmMain->DialPad.DialNumber);
    frmMain->DialPad.DialNumber("98005");
    EXPECT_EQ(frmPhone->edPhoneNo->text(), "98005");
    EXPECT_EQ(fake->Calls.last(), "Connect 0 98005 -1 -1");
}

TEST(DialPadWithPeers, ACallFromTheOtherPhoneIsListedAndAnsweredWithThePad) {
    TTempClientFolder folder;
    TSipRegistrar registrar;
    ASSERT_TRUE(registrar.Start({{"8001", "secret"}, {"8002", "peerpw"}})) << registrar.Error().toStdString();
    TSipPeerPhone peer;
    ASSERT_TRUE(peer.Start(registrar.Domain(), "8002", "peerpw")) << peer.Error().toStdString();
    folder.Write("QKClient.ini", "[PHONE]\r\nPHONE_TYPE=SIP\r\nPHONE_HOST=" + registrar.Domain() +
                                     "\r\nPHONE_NUMBER=8001\r\nPHONE_PASSWORD=secret\r\nPHONE_CODEC=G711U\r\n"
                                     "PHONE_IS_AUTO_CONNECT=1\r\n");
    QList<QWidget*> windows = CreateApplicationWindows();
    frmMain->show();
    ASSERT_TRUE(WaitUntil([] { return CurPhone->Logined; }));
    ASSERT_TRUE(peer.Command("dial", "sip:8001@" + registrar.Domain()));
    ASSERT_TRUE(WaitUntil([] { return frmPhone->lbIncomingCall->count() == 1; }));
    EXPECT_EQ(frmPhone->lbIncomingCall->item(0)->text(), "8002");
    frmPhone->btnAcceptCall->click();
    ASSERT_TRUE(peer.WaitForEvent("CALL_ESTABLISHED"));
    ASSERT_TRUE(WaitUntil([] { return frmPhone->lCallIn->text() == Text("8002-通话中"); }))
        << frmPhone->lCallIn->text().toStdString();
    frmPhone->BtnHangUp->click();
    EXPECT_TRUE(peer.WaitForEvent("CALL_CLOSED"));
    frmMain->btnPhone->click();
    ASSERT_TRUE(WaitUntil([] { return !CurPhone->Logined; }));
    DestroyApplicationWindows(windows);
}

}  // namespace
