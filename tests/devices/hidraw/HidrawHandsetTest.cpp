#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "tessaly/Handset.h"
#include "tessaly/HidrawHandsetBackend.h"

// Runs inside umockdev-run with the emulated handset of handset.umockdev and handset.script: a hidraw node
// whose HID parent has the handset's ids and report descriptor.
namespace {

std::mutex gMutex;
std::condition_variable gChanged;
std::vector<int32_t> gKeys;

void KeyCallback(int32_t code) {
    {
        std::lock_guard lock(gMutex);
        gKeys.push_back(code);
    }
    gChanged.notify_all();
}

TEST(HidrawHandset, KeysAndHookFromTheNodeAndTheRingerToIt) {
    THandset handset(std::make_unique<THidrawHandsetBackend>());
    ASSERT_EQ(handset.Open(nullptr), 0) << "found by the ids of its HID parent";
    handset.Bind(KeyCallback, nullptr);
    {
        std::unique_lock lock(gMutex);
        ASSERT_TRUE(gChanged.wait_for(lock, std::chrono::seconds(30), [] { return gKeys.size() >= 2; }));
        EXPECT_EQ(gKeys, (std::vector<int32_t>{1, 80}));
    }
    EXPECT_EQ(handset.GetHookStatus(), 0);
    EXPECT_EQ(handset.Ring(1), 0) << "the whole 34-byte report, as the descriptor says";
    handset.Close();
}

}  // namespace
