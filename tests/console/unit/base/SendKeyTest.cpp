#include "console/base/KeyDefs.h"
#include "console/base/SendKey.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// A player that keeps what it was given; the test decides when the playback ends.
class TRecordingPlayer : public IKeystrokePlayer {
public:
    bool Refuse = false;
    QList<TMessageList> Played;
    std::function<void()> Finished;

    bool Play(const TMessageList& events, std::function<void()> finished) override {
        if (Refuse) return false;
        Played.append(events);
        Finished = std::move(finished);
        return true;
    }
    void FinishPlayback() { std::exchange(Finished, nullptr)(); }
};

// (message, key) pairs of the events, the part a test cares about.
using TKeys = QList<std::pair<uint32_t, uint32_t>>;

TKeys KeysOf(const TMessageList& events) {
    TKeys keys;
    for (const TKeyEventRecord& e : events) keys.append({e.Message, e.Key});
    return keys;
}

constexpr uint32_t D = kKeyDownMessage, U = kKeyUpMessage, SD = kSysKeyDownMessage, SU = kSysKeyUpMessage;

class SendKeyTest : public ::testing::Test {
protected:
    void SetUp() override { SetKeystrokePlayer(&player); }
    void TearDown() override { SetKeystrokePlayer(nullptr); }

    TRecordingPlayer player;
};

}  // namespace

TEST(KeyDefs, FindsNamesWithoutCase) {
    uint8_t code = 0;
    EXPECT_TRUE(FindKeyDef("DELETE", code));
    EXPECT_EQ(code, 46);
    EXPECT_TRUE(FindKeyDef("pgdn", code));
    EXPECT_EQ(code, 34);
    EXPECT_TRUE(FindKeyDef("Escape", code));
    EXPECT_EQ(code, 27);
    EXPECT_TRUE(FindKeyDef("F12", code));
    EXPECT_EQ(code, 123);
    code = 0;
    EXPECT_FALSE(FindKeyDef("DEL", code));
    EXPECT_FALSE(FindKeyDef("", code));
    EXPECT_EQ(code, 0);
}

TEST(SendKey, KeyStringsBecomeEvents) {
    struct Case {
        const char* keys;
        TKeys expected;
    } cases[] = {
        {"{DELETE}", {{D, 46}, {U, 46}}},
        {"{delete}", {{D, 46}, {U, 46}}},
        {"a", {{D, 65}, {U, 65}}},
        {"A", {{D, 16}, {D, 65}, {U, 65}, {U, 16}}},
        {"1!", {{D, 49}, {U, 49}, {D, 16}, {D, 49}, {U, 49}, {U, 16}}},
        // A character's own Shift is left out under Ctrl.
        {"^A", {{D, 17}, {D, 65}, {U, 65}, {U, 17}}},
        {"^~a", {{D, 17}, {D, 16}, {D, 65}, {U, 65}, {U, 16}, {U, 17}}},
        {"@f", {{SD, 18}, {SD, 70}, {SU, 70}, {SU, 18}}},
        {"@{F4}", {{SD, 18}, {SD, 115}, {SU, 115}, {SU, 18}}},
        // Keys outside the Alt set stay plain events, and so does Shift.
        {"@{TAB}", {{SD, 18}, {D, 9}, {U, 9}, {SU, 18}}},
        {"@!", {{SD, 18}, {D, 16}, {D, 49}, {U, 49}, {U, 16}, {SU, 18}}},
        // Ctrl and Alt together: plain events until Ctrl is released before Alt.
        {"^@a", {{D, 18}, {D, 17}, {D, 65}, {U, 65}, {U, 17}, {SU, 18}}},
        // A braced key has no Shift of its own; a pending Shift still applies.
        {"~{TAB}", {{D, 16}, {D, 9}, {U, 9}, {U, 16}}},
        // Prefixes hold for the next key only.
        {"^ab", {{D, 17}, {D, 65}, {U, 65}, {U, 17}, {D, 66}, {U, 66}}},
        {"}", {{D, 16}, {D, 221}, {U, 221}, {U, 16}}},
        {"\r", {{D, 13}, {U, 13}}},
    };
    for (const Case& c : cases) EXPECT_EQ(KeysOf(BuildKeystrokes(c.keys)), c.expected) << c.keys;
}

TEST(SendKey, EventsCarryScanCodesAndNoWindow) {
    const TMessageList events = BuildKeystrokes("{DELETE}q");
    ASSERT_EQ(events.size(), 4);
    EXPECT_EQ(events[0].ScanCode, 0x53u);
    EXPECT_EQ(events[2].ScanCode, 0x10u);
    for (const TKeyEventRecord& e : events) EXPECT_EQ(e.Window, 0u);
}

TEST_F(SendKeyTest, ResultCodes) {
    struct Case {
        const char* keys;
        int expected;
    } cases[] = {
        {"{DELETE}", SendKeyStarted},
        {"{DEL}", SendKeyInvalidToken},
        {"{}", SendKeyInvalidToken},
        {"{ABCDEFG}", SendKeyInvalidToken},   // seven characters: a name, but an unknown one
        {"{ABCDEFGH}", SendKeyInvalidToken},  // no closing brace within seven characters
        {"{DELETE", SendKeyInvalidToken},
        {"a{", SendKeyInvalidToken},
        {"", SendKeyFailed},
        {"^@~", SendKeyFailed},
        {"\x81\x40", SendKeyFailed},  // a Chinese character: no key types it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QueueKeystrokes(c.keys), c.expected) << c.keys;
        if (player.Finished) player.FinishPlayback();
        EXPECT_FALSE(KeystrokesPlaying()) << c.keys;
    }
    ASSERT_EQ(player.Played.size(), 1);  // only the good string reached the player
}

TEST_F(SendKeyTest, SecondStringWhilePlayingIsRefusedAndTheFirstCompletes) {
    ASSERT_EQ(QueueKeystrokes("{DELETE}"), SendKeyStarted);
    EXPECT_TRUE(KeystrokesPlaying());
    EXPECT_EQ(QueueKeystrokes("x"), SendKeyAlreadyPlaying);
    EXPECT_EQ(QueueKeystrokes("{BAD}"), SendKeyAlreadyPlaying);
    ASSERT_EQ(player.Played.size(), 1);
    EXPECT_EQ(KeysOf(player.Played[0]), (TKeys{{D, 46}, {U, 46}}));

    player.FinishPlayback();
    EXPECT_FALSE(KeystrokesPlaying());
    EXPECT_EQ(QueueKeystrokes("x"), SendKeyStarted);
}

TEST_F(SendKeyTest, NoPlayerOrARefusingOneIsAHookFailure) {
    player.Refuse = true;
    EXPECT_EQ(QueueKeystrokes("{DELETE}"), SendKeySetHookFailed);
    EXPECT_FALSE(KeystrokesPlaying());
    SetKeystrokePlayer(nullptr);
    EXPECT_EQ(QueueKeystrokes("{DELETE}"), SendKeySetHookFailed);
    // A bad string is reported as such before the player is needed.
    EXPECT_EQ(QueueKeystrokes("{DEL}"), SendKeyInvalidToken);
}

TEST_F(SendKeyTest, AFailedStringLeavesNoPendingModifier) {
    EXPECT_EQ(QueueKeystrokes("^@~{BAD}"), SendKeyInvalidToken);
    ASSERT_EQ(QueueKeystrokes("{DELETE}"), SendKeyStarted);
    EXPECT_EQ(KeysOf(player.Played.last()), (TKeys{{D, 46}, {U, 46}}));
    player.FinishPlayback();
}
