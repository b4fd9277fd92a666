/*
 * Plays queued keystrokes into a real Qt window and checks what a line edit makes of them. The
 * fixture registers its player as the one QueueKeystrokes uses and gives the edit the focus.
 * Playback needs the event loop, so the typing tests pump events until KeystrokesPlaying turns
 * false before they read the text.
 */
#include "console/base/SendKey.h"
#include "console/ui/console/FocusKeystrokePlayer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

namespace {

class FocusKeystrokePlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetKeystrokePlayer(&player);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        edit->setFocus();
        QApplication::processEvents();
    }
    // Unregisters the player while it still exists, as the fixture's members are destroyed only
    // after this.
    void TearDown() override { SetKeystrokePlayer(nullptr); }

    static void WaitForPlayback() {
        while (KeystrokesPlaying()) QApplication::processEvents(QEventLoop::AllEvents);
    }

    TFocusKeystrokePlayer player;
    QWidget window;
    // The window is the Qt parent and deletes the edit. It must be declared above, because this
    // initializer takes its address.
    QLineEdit* edit = new QLineEdit(&window);
};

}  // namespace

TEST_F(FocusKeystrokePlayerTest, DeleteRemovesTheCharacterAfterTheCaret) {
    ASSERT_EQ(QApplication::focusWidget(), edit);
    edit->setText("XY");
    edit->setCursorPosition(0);
    ASSERT_EQ(QueueKeystrokes("{DELETE}"), SendKeyStarted);
    EXPECT_EQ(edit->text(), "XY");  // nothing is played before the event loop runs
    WaitForPlayback();
    EXPECT_EQ(edit->text(), "Y");
}

TEST_F(FocusKeystrokePlayerTest, TypedCharactersArriveWithTheirShiftState) {
    ASSERT_EQ(QApplication::focusWidget(), edit);
    // {BKSP} takes back the 1, so "Ab1" is "Ab" again before "!/ " is typed.
    ASSERT_EQ(QueueKeystrokes("Ab1{BKSP}!/ "), SendKeyStarted);
    WaitForPlayback();
    EXPECT_EQ(edit->text(), "Ab!/ ");
}

TEST_F(FocusKeystrokePlayerTest, NothingIsPlayedWithoutAFocusedWidgetOfOurs) {
    edit->clearFocus();
    window.hide();
    QApplication::setActiveWindow(nullptr);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QueueKeystrokes("{DELETE}"), SendKeySetHookFailed);
    EXPECT_FALSE(KeystrokesPlaying());
}
