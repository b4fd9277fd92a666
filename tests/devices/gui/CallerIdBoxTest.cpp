/*
 * Follows a caller's number from the simulated box through the whole signed-in program to the
 * notice on screen, and checks that a missing box costs the user only a warning. Each test writes
 * the script and settings before starting the program, installs the box on the desk, and then
 * signs in, which is when the box is opened. Signing out must unload the box's library again.
 */
#include <dlfcn.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTextBrowser>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "chat/ui/LinkView.h"
#include "chat/ui/SystemMsg.h"
#include "phone/LaiDianTong.h"
#include "phone/ui/CallerIdBox.h"
#include "support/WaitUntil.h"
#include "support/gui/Desk.h"
#include "support/gui/SignInFixture.h"

namespace {

// The program signed in with the caller-ID box as its caller-ID source, the box simulated on the line
// box library's line 0 (line 64 of the multiplexer).
class CallerIdBoxTest : public SignInFixture {
protected:
    void SetUp() override {
        SignInFixture::SetUp();
        script =
            std::filesystem::temp_directory_path() / ("callerid-box-" + std::to_string(getpid()) + ".txt");
        SetLaiDianTongFolder(QK_DEVICE_LIBRARY_DIR);
    }
    // The program is taken down first, so nothing still uses the box when its folder, variable and
    // script are removed.
    void TearDown() override {
        SignInFixture::TearDown();
        SetLaiDianTongFolder({});
        unsetenv("KAVRIN_SIMULATOR");
        std::filesystem::remove(script);
    }

    void Box(const std::string& steps) {
        std::ofstream(script) << steps;
        setenv("KAVRIN_SIMULATOR", script.c_str(), 1);
    }

    static bool BoxLibraryLoaded() {
        // Looks without loading, and returns the reference a successful look adds, so that
        // checking doesn't change the answer.
        void* library = dlopen(QK_DEVICE_LIBRARY_DIR "/libSolvek.so", RTLD_NOW | RTLD_NOLOAD);
        if (library) dlclose(library);
        return library != nullptr;
    }

    QStringList Warnings() const {
        QStringList warnings;
        // Picks the shown boxes by their warning caption, so other messages during sign-in don't
        // disturb the comparison.
        for (const TShownBox& box : boxes)
            if (box.Caption == Utf8("警告")) warnings << box.Text;
        return warnings;
    }

    std::filesystem::path script;
};

TEST_F(CallerIdBoxTest, ACallersNumberOnTheLineShowsAsTheCallerNotice) {
    Box("boxes 1\n300 0 ring 2\n0 0 cid 13800138000\n");
    WriteSettings({}, "[CALLER]\r\nCALLER_METHOD=1\r\nCALLER_LAIDIANTONGPORT=64\r\n");
    Start();
    // Needs the desk that Start() provides, and must come before the sign-in that opens the box.
    InstallCallerIdBox(*Desk());
    SignInThroughDialog("agent");
    ASSERT_TRUE(Desk()->SignedIn());
    // An empty list means the box opened without complaint, so a notice missing below would be a
    // delivery problem rather than a failed open.
    EXPECT_EQ(Warnings(), QStringList());
    ASSERT_TRUE(WaitUntil([] { return frmSystemMsg->isVisible(); }));
    const QString text = frmSystemMsg->rvChat->toPlainText();
    EXPECT_TRUE(text.contains(Utf8("【来电】"))) << text.toStdString();
    EXPECT_TRUE(text.contains("13800138000")) << text.toStdString();

    Desk()->actLogoutExecute();
    EXPECT_FALSE(BoxLibraryLoaded()) << "closed at sign-out";
}

TEST_F(CallerIdBoxTest, WithoutTheBoxTheSignInGoesOnWithAWarning) {
    Box("boxes 0\n");
    WriteSettings({}, "[CALLER]\r\nCALLER_METHOD=1\r\nCALLER_LAIDIANTONGPORT=64\r\n");
    Start();
    InstallCallerIdBox(*Desk());
    SignInThroughDialog("agent");
    EXPECT_TRUE(Desk()->SignedIn());
    // Compares the full list, so a repeated warning would fail as well as a missing one.
    EXPECT_EQ(Warnings(), QStringList{Utf8("来电通初始化失败，请检查来电通是否接好")});
    Desk()->actLogoutExecute();
    EXPECT_FALSE(BoxLibraryLoaded());
}

}  // namespace
