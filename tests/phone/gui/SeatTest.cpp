/*
 * Drives the desk window with a SIP phone through its seat button, against either a fake agent or
 * a real engine talking to a local registrar. Start writes the settings, creates the windows,
 * swaps in the agent factory and recording links, and then shows the desk. The tests click
 * btnPhone and follow the result through Logined, the button's tool tip, the status lines and the
 * message boxes. They also check that the desk refuses to close while the seat is signed in and
 * closes once it is signed out.
 */
#include "app/AppWindows.h"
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
#include <QToolButton>

#include <signal.h>

namespace {

// The seat's phone as the main window makes and drives it.
class SeatTest : public ::testing::Test {
protected:
    // A test can end signed in, for instance after a failed ASSERT, so the seat is signed out here
    // while the desk and its phone still exist.
    void TearDown() override {
        if (Desk() && Desk()->Phone() && Desk()->Phone()->Logined) {
            Desk()->Phone()->Logout();
            // Desk()->Phone() is read afresh at each check, so a phone that disappears during
            // sign-out also ends the wait.
            WaitUntil([] { return !Desk()->Phone() || !Desk()->Phone()->Logined; });
        }
        DestroyApplicationWindows(windows);
    }

    enum Agent { kFakeAgent, kRealAgent, kNoAgent };

    // The order matters: the settings must be on disk before the windows are created, and the
    // factory and links must be in place before show(), because the phone is made at first show
    // and may sign in at once.
    void Start(const QByteArray& phoneSettings, Agent agent = kFakeAgent) {
        folder.Write("QKClient.ini", "[PHONE]\r\n" + phoneSettings);
        windows = CreateApplicationWindows();
        if (agent == kFakeAgent)
            Desk()->MakeSipAgent = [this] {
                // The caller of the factory gets ownership; the fixture keeps only a raw pointer
                // for scripting the agent, valid as long as that agent lives.
                auto made = std::make_unique<TFakeSipUserAgent>();
                fake = made.get();
                return made;
            };
        else if (agent == kNoAgent)
            Desk()->MakeSipAgent = nullptr;
        else
            Desk()->MakeSipAgent = [this]() -> std::unique_ptr<SipUserAgent> {
                // The engine is given this path, so the wave file is written before the engine is
                // made.
                WriteSilenceWave(folder.File("play.wav"));
                auto made = MakeTestSipEngine(folder.File("play.wav"));
                engine = made.get();
                return made;
            };
        // Only these two links are replaced with recorders; the others stay as
        // CreateApplicationWindows left them.
        Desk()->DialPad.Show = [this](const QString& caption) { padCaption = caption; };
        Desk()->DialPad.SetStatus = [this](const QString& text) { status << text; };
        Desk()->show();
    }

    TTempClientFolder folder;
    QList<QWidget*> windows;
    QStringList status;
    TMessageBoxRecorder boxes;
    QString padCaption;
    // Set only when the fake factory runs, so null after Start(..., kFakeAgent) means that no
    // agent was asked for.
    TFakeSipUserAgent* fake = nullptr;
    SipEngineClient* engine = nullptr;
};

TEST_F(SeatTest, TheSipPhoneIsMadeAtFirstShowAndTheSeatButtonSignsIn) {
    Start(
        "PHONE_TYPE=sip\r\nPHONE_HOST=192.0.2.10\r\nPHONE_NAME=Desk\r\nPHONE_NUMBER=8001\r\n"
        "PHONE_PASSWORD=secret\r\nPHONE_CODEC=G711U\r\nPHONE_AUTOREGISTERTIME=240\r\n");
    ASSERT_NE(dynamic_cast<TSIPPhone*>(Desk()->Phone()), nullptr);
    ASSERT_NE(fake, nullptr);
    EXPECT_TRUE(DeskPart<QToolButton>("btnPhone")->isEnabled());
    EXPECT_TRUE(fake->Calls.isEmpty());  // no automatic sign-in unless set

    DeskPart<QToolButton>("btnPhone")->click();
    // The click carries the settings through to the agent: number to user name, host to domain,
    // PHONE_AUTOREGISTERTIME=240 to the registration call, and G711U to a codec set holding PCMU
    // alone.
    EXPECT_EQ(fake->LastAccount.UserName, "8001");
    EXPECT_EQ(fake->LastAccount.Domain, "192.0.2.10");
    EXPECT_EQ(fake->LastAccount.Password, "secret");
    EXPECT_TRUE(fake->Calls.contains("RegisterToProxy 240"));
    EXPECT_EQ(fake->Codecs, QSet<int>({SipUserAgent::kPcmu}));
    EXPECT_EQ(padCaption, QString::fromUtf8("座席:Desk/8001"));

    // The test plays the registrar's part by calling the listener itself, so the moment of success
    // is under its control.
    fake->Listener()->SuccessToRegister();
    EXPECT_TRUE(Desk()->Phone()->Logined);
    EXPECT_EQ(DeskPart<QToolButton>("btnPhone")->toolTip(), QString::fromUtf8("座席已登录"));
    EXPECT_EQ(status.last(), QString::fromUtf8("登录成功"));
    // close() returns false when the window rejects the close event. The size is asserted next
    // because Shown[0] needs an entry.
    EXPECT_FALSE(Desk()->close());
    ASSERT_EQ(boxes.Shown.size(), 1);
    EXPECT_EQ(boxes.Shown[0],
              QString::fromUtf8("警告: 您的坐席已经登陆，退出后将不能接听电话!\n请先点击座席退出座席"));

    // On a signed-in seat the same button signs out. The reply is again given by hand before the
    // signed-out state is checked.
    DeskPart<QToolButton>("btnPhone")->click();
    EXPECT_EQ(fake->Calls.last(), "UnInitialize");
    fake->Listener()->SuccessToUnRegister();
    EXPECT_FALSE(Desk()->Phone()->Logined);
    EXPECT_EQ(DeskPart<QToolButton>("btnPhone")->toolTip(), QString::fromUtf8("座席已退出"));
    EXPECT_TRUE(Desk()->close());
}

TEST_F(SeatTest, TheSeatSignsInAtStartWhenSetTo) {
    Start("PHONE_TYPE=SIP\r\nPHONE_IS_AUTO_CONNECT=1\r\nPHONE_NUMBER=8001\r\n");
    ASSERT_NE(fake, nullptr);
    // No click is made, so this call can only come from showing the desk. PHONE_PORT is not set
    // and the call still carries 5060.
    EXPECT_TRUE(fake->Calls.contains("Initialize 5060"));
}

// In each case the phone object exists but is not Usable. Two cases also ask for automatic
// sign-in, which must not get round that.
TEST_F(SeatTest, AnotherPhoneTypeOrAMissingEngineLeavesTheSeatButtonOff) {
    struct Case {
        QByteArray Settings;
        bool Engine;
    };
    for (const Case& c :
         {Case{"PHONE_TYPE=IAX\r\nPHONE_IS_AUTO_CONNECT=1\r\n", true}, Case{"PHONE_TYPE=\r\n", true},
          Case{"PHONE_TYPE=SIP\r\nPHONE_IS_AUTO_CONNECT=1\r\n", false}}) {
        SCOPED_TRACE(c.Settings.toStdString());
        Start(c.Settings, c.Engine ? kFakeAgent : kNoAgent);
        ASSERT_NE(Desk()->Phone(), nullptr);
        EXPECT_FALSE(Desk()->Phone()->Usable);
        EXPECT_FALSE(DeskPart<QToolButton>("btnPhone")->isEnabled());
        // In the first two rounds a factory was on offer, so null shows that it was not called for
        // a type other than SIP.
        EXPECT_EQ(fake, nullptr);
        EXPECT_TRUE(Desk()->close());
        // Each round needs a desk built from its own settings, so the old windows go before the
        // next Start overwrites the list.
        DestroyApplicationWindows(windows);
        // The phone went with the desk that held it.
        EXPECT_EQ(Desk(), nullptr);
    }
}

TEST_F(SeatTest, TheSeatRegistersWithARealRegistrarAndClosingIsRefusedUntilItSignsOut) {
    TSipRegistrar registrar;
    ASSERT_TRUE(registrar.Start({{"8001", "secret"}})) << registrar.Error().toStdString();
    Start("PHONE_TYPE=SIP\r\nPHONE_HOST=" + registrar.Domain() +
              "\r\nPHONE_NAME=Desk\r\nPHONE_NUMBER=8001\r\nPHONE_PASSWORD=secret\r\nPHONE_IS_AUTO_CONNECT="
              "1\r\n",
          kRealAgent);
    ASSERT_TRUE(Desk()->Phone()->Usable);
    // The answer comes from a real registrar, so the sign-in started by show() has to be waited
    // for. The collected status lines are printed if it does not arrive.
    ASSERT_TRUE(WaitUntil([] { return Desk()->Phone()->Logined; })) << status.join('|').toStdString();
    EXPECT_FALSE(Desk()->close());
    EXPECT_EQ(boxes.Shown.size(), 1);
    DeskPart<QToolButton>("btnPhone")->click();
    // Signing out also takes a round trip; closing before Logined drops would be refused again.
    ASSERT_TRUE(WaitUntil([] { return !Desk()->Phone()->Logined; }));
    EXPECT_EQ(DeskPart<QToolButton>("btnPhone")->toolTip(), QString::fromUtf8("座席已退出"));
    EXPECT_TRUE(Desk()->close());
}

TEST_F(SeatTest, TheSeatFindsARealRegistrarByThePortSettingOrByName) {
    TSipRegistrar registrar;
    ASSERT_TRUE(registrar.Start({{"8001", "secret"}})) << registrar.Error().toStdString();
    const QByteArray port = QByteArray::number(registrar.Port());
    for (const QByteArray& where :
         {"PHONE_HOST=127.0.0.1\r\nPHONE_PORT=" + port, "PHONE_HOST=localhost\r\nPHONE_PORT=" + port,
          "PHONE_HOST=localhost:" + port + "\r\nPHONE_PORT=5060"}) {
        SCOPED_TRACE(where.toStdString());
        // Cleared so that a failure message shows this round's status lines only.
        status.clear();
        Start("PHONE_TYPE=SIP\r\n" + where + "\r\nPHONE_NUMBER=8001\r\nPHONE_PASSWORD=secret\r\n",
              kRealAgent);
        DeskPart<QToolButton>("btnPhone")->click();
        ASSERT_TRUE(WaitUntil([] { return Desk()->Phone()->Logined; })) << status.join('|').toStdString();
        DeskPart<QToolButton>("btnPhone")->click();
        ASSERT_TRUE(WaitUntil([] { return !Desk()->Phone()->Logined; }));
        EXPECT_TRUE(Desk()->close());
        DestroyApplicationWindows(windows);
    }
    // Each round signed out before closing, so the refusal warning must not have appeared.
    EXPECT_TRUE(boxes.Shown.isEmpty()) << boxes.Shown.join('|').toStdString();
}

TEST_F(SeatTest, AnEngineThatGoesDownShowsTheSeatSignedOutAndTheSeatButtonSignsInAgain) {
    TSipRegistrar registrar;
    ASSERT_TRUE(registrar.Start({{"8001", "secret"}})) << registrar.Error().toStdString();
    Start("PHONE_TYPE=SIP\r\nPHONE_HOST=" + registrar.Domain() +
              "\r\nPHONE_NAME=Desk\r\nPHONE_NUMBER=8001\r\nPHONE_PASSWORD=secret\r\n",
          kRealAgent);
    DeskPart<QToolButton>("btnPhone")->click();
    ASSERT_TRUE(WaitUntil([] { return Desk()->Phone()->Logined; })) << status.join('|').toStdString();
    ASSERT_NE(engine, nullptr);
    ASSERT_TRUE(frmPhone->grpPhone->isEnabled());

    // SIGKILL cannot be caught, so the engine process ends without signing out or reporting
    // anything, and the seat has to notice the loss by itself.
    ASSERT_EQ(::kill(pid_t(engine->EngineProcessId()), SIGKILL), 0);
    ASSERT_TRUE(WaitUntil([] { return !Desk()->Phone()->Logined; }));
    EXPECT_EQ(DeskPart<QToolButton>("btnPhone")->toolTip(), QString::fromUtf8("座席已退出"));
    EXPECT_FALSE(frmPhone->grpPhone->isEnabled());
    EXPECT_EQ(status.last(), QString::fromUtf8("座席软件错误"));
    // The loss is told in the status line alone, with no box to dismiss, and the desk then closes
    // without a refusal.
    EXPECT_TRUE(boxes.Shown.isEmpty()) << boxes.Shown.join('|').toStdString();
    EXPECT_TRUE(Desk()->close());

    // The accepted close hid the desk. Showing it again and clicking checks that the same desk can
    // sign in after losing its engine.
    Desk()->show();
    DeskPart<QToolButton>("btnPhone")->click();
    ASSERT_TRUE(WaitUntil([] { return Desk()->Phone()->Logined; })) << status.join('|').toStdString();
    EXPECT_EQ(DeskPart<QToolButton>("btnPhone")->toolTip(), QString::fromUtf8("座席已登录"));
    EXPECT_TRUE(frmPhone->grpPhone->isEnabled());
    DeskPart<QToolButton>("btnPhone")->click();
    EXPECT_TRUE(WaitUntil([] { return !Desk()->Phone()->Logined; }));
}

}  // namespace
