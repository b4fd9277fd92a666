#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "devices/HandsetKeyEvents.h"
#include "tessaly/Handset.h"
#include "tessaly/HidrawHandsetBackend.h"

// Runs inside umockdev-run with the emulated handset of handset.umockdev and handset.script: a hidraw node
// whose HID parent has the handset's ids and report descriptor.
namespace {

TEST(HidrawHandset, KeysAndHookFromTheNodeAndTheRingerToIt) {
    THandset handset(std::make_unique<THidrawHandsetBackend>());
    ASSERT_EQ(handset.Open(nullptr), 0) << "found by the ids of its HID parent";
    handset.Bind(HandsetKeyEvents::Callback, nullptr);
    ASSERT_EQ(HandsetKeyEvents::WaitForCount(2, std::chrono::seconds(30)), (std::vector<int32_t>{1, 80}));
    EXPECT_EQ(handset.GetHookStatus(), 0);
    EXPECT_EQ(handset.Ring(1), 0) << "the whole 34-byte report, as the descriptor says";
    handset.Close();
}

}  // namespace
