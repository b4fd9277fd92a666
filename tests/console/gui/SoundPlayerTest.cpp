/*
 * Checks that the sound player runs one sound at a time and drops requests made meanwhile. A shell
 * script takes the place of the audio program: it appends its second argument to the file
 * "starts", then polls until a file "release" exists. Counting the lines of "starts" tells how
 * many sounds began, and writing "release" lets them end.
 */
#include "console/ui/console/SoundPlayer.h"
#include "support/Chatbed.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// A player that notes each start and plays until the test lets it end.
class SoundPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.Write("msg.wav", "RIFF");
        folder.Write("player.sh", "#!/bin/sh\necho \"$2\" >>\"" + folder.File("starts").toUtf8() +
                                      "\"\nwhile [ ! -e \"" + folder.File("release").toUtf8() +
                                      "\" ]; do sleep 0.02; done\n");
        // The script is run as a program, so it needs the execute bit, and the shell must be able
        // to read it.
        QFile::setPermissions(folder.File("player.sh"), QFile::ReadOwner | QFile::ExeOwner);
    }
    int Starts() const { return folder.Read("starts").count('\n'); }

    TTempClientFolder folder;
};

}  // namespace

TEST_F(SoundPlayerTest, ABurstRingsOnceAndTheNextSoundFollowsTheEndOfTheLast) {
    TSoundPlayer player(nullptr, folder.File("player.sh"));
    for (int i = 0; i < 1000; ++i) player.Play(folder.File("msg.wav"));
    ASSERT_TRUE(WaitUntil([&] { return Starts() == 1; }));
    EXPECT_TRUE(player.IsPlaying());
    for (int i = 0; i < 100; ++i) player.Play(folder.File("msg.wav"));

    folder.Write("release", "");
    ASSERT_TRUE(WaitUntil([&] { return !player.IsPlaying(); }));
    // Still one start after playback ended: the 1099 further calls were dropped, not queued.
    EXPECT_EQ(Starts(), 1);
    // "release" still exists, so this run ends at its first check.
    player.Play(folder.File("msg.wav"));
    ASSERT_TRUE(WaitUntil([&] { return !player.IsPlaying(); }));
    EXPECT_EQ(Starts(), 2);
    EXPECT_EQ(folder.Read("starts"),
              (folder.File("msg.wav") + "\n" + folder.File("msg.wav") + "\n").toUtf8());
}

TEST_F(SoundPlayerTest, AMissingFileOrPlayerIsSilence) {
    TSoundPlayer player(nullptr, folder.File("player.sh"));
    player.Play(folder.File("none.wav"));
    // Checked without waiting: a missing sound file starts nothing at all.
    EXPECT_FALSE(player.IsPlaying());
    TSoundPlayer noPlayer(nullptr, folder.File("no-such-player"));
    noPlayer.Play(folder.File("msg.wav"));
    ASSERT_TRUE(WaitUntil([&] { return !noPlayer.IsPlaying(); }));
    // Once it failed, the next sound is tried again.
    noPlayer.Play(folder.File("msg.wav"));
    ASSERT_TRUE(WaitUntil([&] { return !noPlayer.IsPlaying(); }));
    EXPECT_EQ(Starts(), 0);
}
