#include "app/AppWindows.h"
#include "console/base/Utf8Text.h"
#include "console/ui/console/TrayIcon.h"
#include "phone/IAXPhone.h"
#include "phone/iax/control/FakeIax.h"
#include "phone/ui/Phone.h"
#include "support/MessageBoxRecorder.h"
#include "support/TempFolder.h"
#include "support/gui/Desk.h"
#include "support/gui/DeskParts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include <memory>

namespace {

// The IAX seat as the main window makes and drives it, with the stand-in library in the program's folder.
class IaxSeatTest : public ::testing::Test {
protected:
    // The windows go here, before the fixture's members are destroyed, so the phone is gone by the
    // time the fake resets the library.
    void TearDown() override { DestroyApplicationWindows(windows); }

    // With realPad the links are left alone and events reach frmPhone; otherwise they end in the
    // fixture's lists. Either way the desk is shown last, since automatic sign-in can start there.
    void Start(const QByteArray& phoneSettings, bool realPad = false) {
        folder.Write("QKClient.ini", "[PHONE]\r\n" + phoneSettings);
        windows = CreateApplicationWindows();
        if (realPad) {
            Desk()->show();
            return;
        }
        TDialPadLink& pad = Desk()->DialPad;
        pad.Show = [this](const QString& caption) { padCaption = caption; };
        pad.SetStatus = [this](const QString& text) { status << text; };
        pad.AddIncomingCall = [this](const QByteArray& number, const QByteArray& callId) {
            // Number and call id are joined so one comparison covers both. An IAX call comes with
            // an empty id, which gives "13900001111|".
            waiting << number + "|" + callId;
        };
        Desk()->show();
    }

    // Events are raised on the library's thread and handled on this one. The wait comes first,
    // because an event not yet handed over has nothing posted to send. A failed ASSERT here leaves
    // only this helper, and the calling test goes on.
    void Deliver() {
        ASSERT_TRUE(fake.WaitDelivered());
        QCoreApplication::sendPostedEvents();
    }

    // Declared first, so the library is loaded and reset before any window or phone exists.
    TFakeIax fake{QCoreApplication::applicationDirPath().toUtf8().constData()};
    TTempClientFolder folder;
    QList<QWidget*> windows;
    QStringList status;
    TMessageBoxRecorder boxes;
    QByteArrayList waiting;
    QString padCaption;
};

TEST_F(IaxSeatTest, TheSeatButtonSignsTheIaxSeatInTakesACallAndSignsOut) {
    Start(
        "PHONE_TYPE=IAX\r\nPHONE_HOST=pbx.example\r\nPHONE_NAME=Desk\r\nPHONE_NUMBER=8001\r\n"
        "PHONE_PASSWORD=secret\r\n");
    auto* phone = dynamic_cast<TIAXPhone*>(Desk()->Phone());
    ASSERT_NE(phone, nullptr);
    ASSERT_TRUE(phone->Usable) << phone->LoadError().constData();
    ASSERT_TRUE(DeskPart<QToolButton>("btnPhone")->isEnabled());
    // Making and showing the phone calls nothing in the library; the first call belongs to the
    // sign-in.
    EXPECT_TRUE(fake.Calls().isEmpty());

    // The scripted result becomes the registration id. It is set before the click so that the
    // reply raised with 7 matches, and sign-out must later unregister 7.
    fake.SetResult("iaxc_register", 7);
    DeskPart<QToolButton>("btnPhone")->click();
    ASSERT_FALSE(fake.Calls().isEmpty());
    EXPECT_EQ(fake.Calls().first(), "iaxc_initialize(1, 1)");
    EXPECT_TRUE(fake.Calls().contains("iaxc_register(8001, secret, pbx.example)"));
    EXPECT_EQ(padCaption, Text("座席:Desk/8001"));

    ASSERT_TRUE(fake.RaiseRegistration(7, kIaxcRegistrationReplyAck));
    Deliver();
    EXPECT_TRUE(Desk()->Phone()->Logined);
    EXPECT_EQ(DeskPart<QToolButton>("btnPhone")->toolTip(), Text("座席已登录"));
    EXPECT_EQ(status.last(), Text("登录成功"));
    EXPECT_FALSE(Desk()->close());
    EXPECT_EQ(boxes.Shown,
              QStringList{Text("警告: 您的坐席已经登陆，退出后将不能接听电话!\n请先点击座席退出座席")});

    // Active together with ringing, without the outgoing bit, is how an incoming call shows
    // itself.
    ASSERT_TRUE(fake.RaiseState(0, kIaxcCallStateActive | kIaxcCallStateRinging, "13900001111", "Li"));
    Deliver();
    EXPECT_EQ(waiting, QByteArrayList{"13900001111|"});
    EXPECT_TRUE(status.contains(Text("来电：Li/13900001111")));
    Desk()->Phone()->Answer();
    EXPECT_EQ(fake.Calls().last(), "iaxc_answer_call(0)");
    // Both events are queued before one Deliver, so they are handled in order: the call is first
    // shown as connected, then as ended by the other side because nobody here hung up, and the
    // free state, 0, gives the last line.
    ASSERT_TRUE(fake.RaiseState(0, kIaxcCallStateActive | kIaxcCallStateComplete, "13900001111", "Li"));
    ASSERT_TRUE(fake.RaiseState(0, kIaxcCallStateFree));
    Deliver();
    EXPECT_TRUE(status.contains(Text("13900001111-通话中")));
    EXPECT_TRUE(status.contains(Text("13900001111-对方挂断")));
    EXPECT_EQ(status.last(), Text("状态:0"));

    DeskPart<QToolButton>("btnPhone")->click();
    // No reply is raised for the sign-out. The click alone unregisters, clears Logined and stops
    // the library's thread.
    EXPECT_TRUE(fake.Calls().contains("iaxc_unregister(7)"));
    EXPECT_FALSE(Desk()->Phone()->Logined);
    EXPECT_FALSE(fake.Running());
    EXPECT_EQ(DeskPart<QToolButton>("btnPhone")->toolTip(), Text("座席已退出"));
    EXPECT_TRUE(Desk()->close());
    EXPECT_TRUE(fake.Misuse().isEmpty()) << fake.Misuse().constData();
}

TEST_F(IaxSeatTest, ARejectedRegistrationLeavesTheSeatSignedOutAndTheButtonSignsInAgain) {
    // The lower-case type still selects the IAX phone, and automatic sign-in means no click is
    // needed before the reply.
    Start("PHONE_TYPE=iax\r\nPHONE_IS_AUTO_CONNECT=1\r\nPHONE_HOST=pbx.example\r\nPHONE_NUMBER=8001\r\n");
    ASSERT_NE(dynamic_cast<TIAXPhone*>(Desk()->Phone()), nullptr);
    ASSERT_TRUE(fake.Running());  // signed in at start
    // No result was set for iaxc_register in this test, and the reply is matched with id 1.
    ASSERT_TRUE(fake.RaiseRegistration(1, kIaxcRegistrationReplyReject));
    Deliver();
    EXPECT_FALSE(Desk()->Phone()->Logined);
    // A rejection also stops the library, so the next click has to start it again from the
    // beginning.
    EXPECT_FALSE(fake.Running());
    EXPECT_EQ(status.last(), Text("登录错误"));

    DeskPart<QToolButton>("btnPhone")->click();
    EXPECT_TRUE(fake.Running());
    EXPECT_TRUE(fake.Misuse().isEmpty()) << fake.Misuse().constData();
    // The second sign-in has had no reply, so Logined is still false and closing is not refused.
    EXPECT_TRUE(Desk()->close());
}

TEST_F(IaxSeatTest, ACallerWhoGivesUpLeavesTheWaitingListAndTheHandsetStopsRinging) {
    Start("PHONE_TYPE=IAX\r\nPHONE_HOST=pbx.example\r\nPHONE_NUMBER=8001\r\n", true);
    QStringList rings;
    // The hook is installed before the click that signs in, so no ring can be missed.
    Desk()->Handsets.Ring = [&](bool on, const QByteArray& number) {
        rings << (on ? "on " + QString::fromLatin1(number) : "off");
    };
    DeskPart<QToolButton>("btnPhone")->click();
    ASSERT_TRUE(fake.RaiseRegistration(1, kIaxcRegistrationReplyAck));
    Deliver();
    ASSERT_TRUE(fake.RaiseState(0, kIaxcCallStateActive | kIaxcCallStateRinging, "13900001111", "Li"));
    Deliver();
    ASSERT_EQ(frmPhone->lbIncomingCall->count(), 1);

    // Free arrives without a completed state before it, which is what a caller giving up before an
    // answer looks like.
    ASSERT_TRUE(fake.RaiseState(0, kIaxcCallStateFree));
    Deliver();
    EXPECT_EQ(frmPhone->lbIncomingCall->count(), 0);
    // The exact list shows one start and one stop, with no repeated ring.
    EXPECT_EQ(rings, QStringList({"on 13900001111", "off"}));
    EXPECT_EQ(DeskPart<TTrayIcon>("trayIconPhone")->property("imageIndex").toInt(), 25);
    DeskPart<QToolButton>("btnPhone")->click();
    EXPECT_TRUE(fake.Misuse().isEmpty()) << fake.Misuse().constData();
}

TEST_F(IaxSeatTest, TheDialPadDrivesTheIaxPhone) {
    Start("PHONE_TYPE=IAX\r\nPHONE_HOST=pbx.example\r\nPHONE_NUMBER=8001\r\nPHONE_PASSWORD=secret\r\n", true);
    ASSERT_NE(dynamic_cast<TIAXPhone*>(Desk()->Phone()), nullptr);
    DeskPart<QToolButton>("btnPhone")->click();
    ASSERT_TRUE(fake.RaiseRegistration(1, kIaxcRegistrationReplyAck));
    Deliver();
    ASSERT_TRUE(frmPhone->isVisible());
    ASSERT_TRUE(frmPhone->grpPhone->isEnabled());
    EXPECT_EQ(frmPhone->lCallIn->text(), Text("登录成功"));

    // Keys 8, 0, 0 and the dial button.
    for (int key : {7, 9, 9}) frmPhone->DialKeys[key]->click();
    // Index 7 is key 8 and index 9 is key 0, so 7, 9, 9 types "800".
    EXPECT_EQ(frmPhone->edPhoneNo->text(), "800");
    frmPhone->BtnDial->click();
    // Calls() builds a new list each time, so one copy is kept and its end compared. Each key
    // sends its tone even before a call exists, and the dial string is built as
    // number:password@host/dialled number.
    QByteArrayList calls = fake.Calls();
    EXPECT_EQ(calls.mid(calls.size() - 4),
              QByteArrayList({"iaxc_send_dtmf(8)", "iaxc_send_dtmf(0)", "iaxc_send_dtmf(0)",
                              "iaxc_call(8001:secret@pbx.example/800)"}));
    ASSERT_TRUE(fake.RaiseState(0, kIaxcCallStateActive | kIaxcCallStateOutgoing | kIaxcCallStateComplete));
    Deliver();
    // The state is shown as the sum of its bits: active 2, outgoing 4 and complete 16 make 22.
    EXPECT_EQ(frmPhone->lCallIn->text(), Text("状态:22"));
    frmPhone->BtnHangUp->click();
    EXPECT_EQ(fake.Calls().last(), "iaxc_dump_call()");
    // The pad names this side as the one hanging up at the click itself, before the library
    // reports the line free.
    EXPECT_EQ(frmPhone->lCallIn->text(), Text("800-我方挂断"));
    ASSERT_TRUE(fake.RaiseState(0, kIaxcCallStateFree));
    Deliver();
    EXPECT_EQ(frmPhone->lCallIn->text(), Text("状态:0"));

    // An incoming call waits in the list; the pad answers it, then the other side hangs up.
    ASSERT_TRUE(fake.RaiseState(0, kIaxcCallStateActive | kIaxcCallStateRinging, "13900001111", "Li"));
    Deliver();
    ASSERT_EQ(frmPhone->lbIncomingCall->count(), 1);
    EXPECT_EQ(frmPhone->lbIncomingCall->item(0)->text(), "13900001111");
    ASSERT_TRUE(frmPhone->btnAcceptCall->isEnabled());
    // Answering from the pad both calls the library and takes the caller off the waiting list.
    frmPhone->btnAcceptCall->click();
    EXPECT_EQ(fake.Calls().last(), "iaxc_answer_call(0)");
    EXPECT_EQ(frmPhone->lbIncomingCall->count(), 0);
    ASSERT_TRUE(fake.RaiseState(0, kIaxcCallStateActive | kIaxcCallStateComplete, "13900001111", "Li"));
    Deliver();
    // A transfer is sent as tones within the call: # first, then each digit of the typed number,
    // so "8005" gives five calls.
    frmPhone->edPhoneNo->setText("8005");
    frmPhone->btnTransfer->click();
    calls = fake.Calls();
    EXPECT_EQ(calls.mid(calls.size() - 5),
              QByteArrayList({"iaxc_send_dtmf(#)", "iaxc_send_dtmf(8)", "iaxc_send_dtmf(0)",
                              "iaxc_send_dtmf(0)", "iaxc_send_dtmf(5)"}));
    ASSERT_TRUE(fake.RaiseState(0, kIaxcCallStateFree));
    Deliver();
    // The first call was hung up from the pad, and that mark must not remain once this later call
    // is over.
    EXPECT_FALSE(Desk()->Phone()->LocalHangUp);

    // A second caller is rejected from the pad.
    ASSERT_TRUE(fake.RaiseState(0, kIaxcCallStateActive | kIaxcCallStateRinging, "010", "010"));
    Deliver();
    ASSERT_EQ(frmPhone->lbIncomingCall->count(), 1);
    frmPhone->btnRejectCall->click();
    // Rejecting uses the same library call as hanging up; the status tells them apart, with the
    // caller shown as missed.
    EXPECT_EQ(fake.Calls().last(), "iaxc_dump_call()");
    EXPECT_EQ(frmPhone->lbIncomingCall->count(), 0);
    EXPECT_EQ(frmPhone->lCallIn->text(), Text("010-未接"));

    DeskPart<QToolButton>("btnPhone")->click();
    EXPECT_FALSE(Desk()->Phone()->Logined);
    // Signing out also hides the pad that sign-in had brought up.
    EXPECT_FALSE(frmPhone->isVisible());
    EXPECT_TRUE(fake.Misuse().isEmpty()) << fake.Misuse().constData();
}

}  // namespace
