/*
 * Exercises the dial pad with two USB handsets attached to a SIP phone whose agent is a fake.
 * Handset keys and hook changes go in through a script or through events posted to the vendor's
 * substitute library; they come out as calls recorded by the fake agent and as text on the pad.
 * Incoming calls take the other way, from the agent's listener to the handsets' ringers. SignIn()
 * has to come first in each test, because it creates the agent and opens the handsets.
 */
#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "app/AppWindows.h"
#include "console/ui/console/MessageBoxes.h"
#include "phone/SIPPhone.h"
#include "phone/USBPhone.h"
#include "phone/YearLinkUSBPhone.h"
#include "phone/ui/Phone.h"
#include "phone/ui/UsbHandsets.h"
#include "support/FakeSipUserAgent.h"
#include "support/TempFolder.h"
#include "support/WaitUntil.h"
#include "support/gui/Desk.h"
#include "support/gui/DeskParts.h"

namespace {

// The program's dial pad over a SIP phone with a fake agent, both handsets installed: the system's own
// simulated from a script, the vendor's our stand-in library. The seat signs in in each test.
class UsbHandsetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Replaced before any window exists, so a message box is answered with OK at once and
        // can't block the test waiting for a user.
        previous = SetMessageBoxHandler([](QWidget*, QMessageBox::Icon, const QString&, const QString&,
                                           QMessageBox::StandardButtons) { return QMessageBox::Ok; });
        const std::string stem = "usb-handset-" + std::to_string(getpid());
        script = std::filesystem::temp_directory_path() / (stem + ".txt");
        reports = std::filesystem::temp_directory_path() / (stem + ".reports");
        // The settings file and both library folders must be in place before the windows are
        // created and the seat signs in.
        folder.Write("QKClient.ini", "[PHONE]\r\nPHONE_TYPE=SIP\r\nPHONE_NAME=Desk\r\nPHONE_NUMBER=8001\r\n");
        SetUSBHandsetFolder(QK_DEVICE_LIBRARY_DIR);
        SetYearLinkHandsetFolder(QK_FAKE_YLUSBTEL_DIR);
        windows = CreateApplicationWindows();
        InstallUSBHandsets(*Desk(), *frmPhone);
        Desk()->MakeSipAgent = [this] {
            auto agent = std::make_unique<TFakeSipUserAgent>();
            // The desk gets ownership of the agent and the fixture keeps only a plain pointer,
            // usable as long as the desk keeps that agent alive.
            fake = agent.get();
            return agent;
        };
        Desk()->show();
    }
    void TearDown() override {
        // The handsets are closed while the windows still exist, since their keys act on the dial
        // pad. The desk, its close function and its phone are each checked, so a test that stopped
        // early can still be cleaned up.
        if (Desk() && Desk()->Handsets.Close) Desk()->Handsets.Close();
        if (Desk() && Desk()->Phone()) Desk()->Phone()->Logined = false;
        DestroyApplicationWindows(windows);
        // Put back only after the windows are destroyed, so that a message shown while they go
        // down is still answered automatically.
        SetMessageBoxHandler(previous);
        SetUSBHandsetFolder({});
        SetYearLinkHandsetFolder({});
        unsetenv("TESSALY_SIMULATOR");
        unsetenv("TESSALY_SIMULATOR_REPORTS");
        std::filesystem::remove(script);
        std::filesystem::remove(reports);
    }

    // Signs the seat in with the handset playing the steps from then on.
    void SignIn(const std::string& steps) {
        std::ofstream(script) << steps;
        setenv("TESSALY_SIMULATOR", script.c_str(), 1);
        setenv("TESSALY_SIMULATOR_REPORTS", reports.c_str(), 1);
        // The click makes the desk call MakeSipAgent, which fills in fake. The handsets are
        // expected to be open once the agent has reported its registration.
        DeskPart<QToolButton>("btnPhone")->click();
        ASSERT_NE(fake, nullptr);
        fake->Listener()->SuccessToRegister();
        ASSERT_TRUE(USBHandsetOpened()) << USBHandsetError().toStdString();
        // Drops the calls made while registering, so tests can compare the whole list with what
        // the handset caused.
        fake->Calls.clear();
    }

    void Ring(const QByteArray& callId, const QByteArray& number) {
        // A call is announced first and starts ringing second, both under the same call id.
        fake->Listener()->IncomingCall(callId, number, number, "", "");
        fake->Listener()->IncomingCallRingingStart(callId);
    }

    bool Called(const QByteArray& call) const { return fake->Calls.contains(call); }

    std::vector<std::string> RingerReports() const {
        std::ifstream in(reports);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line.substr(0, 11));
        return lines;
    }

    static void PostVendorEvent(int32_t event, uint8_t key = 0) {
        // Only a library that is already loaded will do: loading it here would hide that the
        // sign-in had failed to open it.
        void* library = dlopen(QK_FAKE_YLUSBTEL_DIR "/libYLUSBTEL.so", RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(library, nullptr) << "the vendor library is loaded while the seat is signed in";
        using TPost = void (*)(int32_t, uint8_t);
        reinterpret_cast<TPost>(dlsym(library, "FakeYL_Post"))(event, key);
        dlclose(library);
    }

    // The commands the vendor library got since the last look.
    static std::string TakeVendorLog() {
        void* library = dlopen(QK_FAKE_YLUSBTEL_DIR "/libYLUSBTEL.so", RTLD_NOW | RTLD_NOLOAD);
        // Not loaded gives the same empty text as an empty log, so a test that needs to tell them
        // apart must check the loading separately.
        if (!library) return {};
        using TTake = int32_t (*)(char*, int32_t);
        char buffer[1024];
        reinterpret_cast<TTake>(dlsym(library, "FakeYL_TakeLog"))(buffer, sizeof buffer);
        dlclose(library);
        return buffer;
    }

    TTempClientFolder folder;
    QList<QWidget*> windows;
    TFakeSipUserAgent* fake = nullptr;
    TMessageBoxHandler previous;
    std::filesystem::path script, reports;
};

TEST_F(UsbHandsetTest, LiftingTheHandsetAndPressingKeysDialsFromThePad) {
    SignIn("500 lift\n0 keys 8005D\n");
    ASSERT_TRUE(WaitUntil([this] { return Called("Connect 0 8005 -1 -1"); }));
    // Each digit sends its own tone as it is pressed, and D then connects with the collected text
    // 8005. The exact list shows that lifting alone sends nothing.
    EXPECT_EQ(fake->Calls, QByteArrayList({"DigitDTMF 0 8", "DigitDTMF 0 0", "DigitDTMF 0 0", "DigitDTMF 0 5",
                                           "Connect 0 8005 -1 -1"}));
    EXPECT_EQ(frmPhone->edPhoneNo->text(), "8005");
    EXPECT_TRUE(frmPhone->isVisible());
}

TEST_F(UsbHandsetTest, PuttingTheHandsetDownHangsUpAndHidesThePad) {
    SignIn("300 lift\n0 keys 12D\n300 hangup\n");
    // The pad was shown by the lift and goes away with the hangup, so its being hidden marks the
    // end of the script.
    ASSERT_TRUE(WaitUntil([] { return !frmPhone->isVisible(); }));
    EXPECT_TRUE(Called("Connect 0 12 -1 -1"));
    EXPECT_TRUE(fake->Calls.last().startsWith("Disconnect")) << fake->Calls.join(", ").toStdString();
}

TEST_F(UsbHandsetTest, AnIncomingCallRingsOnceAndLiftingAnswersIt) {
    // The lift is delayed so that both calls and the selected row are in place before it happens.
    SignIn("1500 lift\n");
    Ring("call-a", "8101");
    Ring("call-b", "8102");
    EXPECT_EQ(RingerReports(), std::vector<std::string>{"00 01 ff 11"}) << "no second ring report";
    // Leftover text, there to show that answering clears the number field.
    frmPhone->edPhoneNo->setText("99");
    // Selects call-a, the first to arrive. Lifting answers the selected call, and the one row left
    // at the end is call-b.
    frmPhone->lbIncomingCall->setCurrentRow(0);
    ASSERT_TRUE(WaitUntil([this] { return Called("AcceptCall 0 call-a -1 -1"); }))
        << fake->Calls.join(", ").toStdString();
    EXPECT_EQ(RingerReports(), (std::vector<std::string>{"00 01 ff 11", "00 01 00 11"}));
    EXPECT_EQ(frmPhone->edPhoneNo->text(), "");
    EXPECT_EQ(frmPhone->lbIncomingCall->count(), 1);
}

TEST_F(UsbHandsetTest, DisabledButtonsStayStill) {
    SignIn("");
    // Lifting with no call waiting: the answer button is off, so nothing is answered.
    USBHandsetKeyAction(*frmPhone, 80);
    // Disabling the group also disables the buttons inside it, so neither the digit 5 nor the dial
    // key 50 may have an effect.
    frmPhone->grpPhone->setEnabled(false);
    USBHandsetKeyAction(*frmPhone, 5);
    USBHandsetKeyAction(*frmPhone, 50);
    EXPECT_TRUE(fake->Calls.isEmpty()) << fake->Calls.join(", ").toStdString();
    EXPECT_EQ(frmPhone->edPhoneNo->text(), "");
}

TEST_F(UsbHandsetTest, TheVendorHandsetDialsAndRingsWithTheNumber) {
    SignIn("");
    EXPECT_EQ(TakeVendorLog(), "0 - -\n");
    Ring("call-a", "8101");
    fake->Listener()->IncomingCallRingingStop("call-a");
    // The ring command ends with the number and its length, 4 for 8101; the stop sends the idle
    // command.
    EXPECT_EQ(TakeVendorLog(), "1003 - - 8101 4\n1001 - -\n");
    PostVendorEvent(8);
    // Traced: 0x81 types 1, 0x8A nothing, 0x80 types 0, 0x8B types *, 0x8C types #, and 0x91 dials
    // the resulting 10*#.
    for (uint8_t key : {0x81, 0x8A, 0x80, 0x8B, 0x8C, 0x91}) PostVendorEvent(11, key);
    ASSERT_TRUE(WaitUntil([this] { return Called("Connect 0 10*# -1 -1"); }))
        << fake->Calls.join(", ").toStdString();
    EXPECT_EQ(frmPhone->edPhoneNo->text(), "10*#") << "0x8A does nothing";
    PostVendorEvent(9);
    ASSERT_TRUE(WaitUntil([] { return !frmPhone->isVisible(); }));
    EXPECT_EQ(TakeVendorLog(), "1001 - -\n") << "put down: the ringer idles";
    // TearDown calls this function again, so closing twice has to be harmless.
    Desk()->Handsets.Close();
    EXPECT_EQ(CloseYearLinkHandset(), 0) << "closed at the seat's sign-out already";
}

TEST_F(UsbHandsetTest, WithoutTheVendorLibraryTheSeatWorksWithoutThatHandset) {
    QTemporaryDir empty;
    // Changed before SignIn(), which opens the handsets. The other handset must still dial even
    // though this one can't load.
    SetYearLinkHandsetFolder(empty.path());
    SignIn("300 lift\n0 keys 7D\n");
    EXPECT_TRUE(YearLinkHandsetError().startsWith("no vendor USB handset"))
        << YearLinkHandsetError().toStdString();
    EXPECT_EQ(SetYearLinkHandsetRing(true, "1"), 0);
    ASSERT_TRUE(WaitUntil([this] { return Called("Connect 0 7 -1 -1"); }));
}

}  // namespace
