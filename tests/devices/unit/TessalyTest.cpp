/*
 * Runs a THandset on a simulated backend and checks both directions: input reports that become key
 * codes and hook states, and calls that become 34-byte output reports. The callbacks fill global
 * lists under one mutex, which the tests wait on or copy. A test first calls Make, then usually
 * Open and Bind, and feeds the simulator through Input and Plug. Calls that fail return -1, and
 * GetLastError gives the reason once.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "tessaly/Handset.h"
#include "tessaly/SimHandsetBackend.h"

namespace {

// What the handset library reported: key codes and device changes, in order.
std::mutex gMutex;
std::condition_variable gChanged;
std::vector<int32_t> gKeys;
std::vector<int32_t> gDevices;

void KeyCallback(int32_t code) {
    {
        std::lock_guard lock(gMutex);
        gKeys.push_back(code);
    }
    gChanged.notify_all();
}

void DeviceCallback(int32_t attached, int32_t) {
    {
        std::lock_guard lock(gMutex);
        gDevices.push_back(attached);
    }
    gChanged.notify_all();
}

bool WaitForKeys(size_t count) {
    std::unique_lock lock(gMutex);
    // The count is a minimum, and keys that came before the wait count too. The 60 seconds only
    // bound a failing run.
    return gChanged.wait_for(lock, std::chrono::seconds(60), [count] { return gKeys.size() >= count; });
}

std::vector<int32_t> Keys() {
    std::lock_guard lock(gMutex);
    return gKeys;
}

std::vector<int32_t> Devices() {
    std::lock_guard lock(gMutex);
    return gDevices;
}

class Tessaly : public ::testing::Test {
protected:
    // The lists outlive a test, so they are emptied here. The handset is left to Make, because
    // some tests need it to start without a device.
    Tessaly() {
        std::lock_guard lock(gMutex);
        gKeys.clear();
        gDevices.clear();
    }

    void Make(bool present = true) {
        auto backend = std::make_unique<TSimHandsetBackend>();
        sim = backend.get();
        // Unplugged before the THandset exists, so it never sees the device as present. The
        // pointer stays usable only as long as the handset, which owns the backend.
        if (!present) sim->Plug(false);
        handset = std::make_unique<THandset>(std::move(backend));
    }

    static THidReport Output(std::initializer_list<uint8_t> start) {
        // The list must not exceed the 34 bytes of the report; what it leaves out stays zero.
        THidReport report(34, 0);
        std::copy(start.begin(), start.end(), report.begin());
        return report;
    }

    TSimHandsetBackend* sim = nullptr;
    std::unique_ptr<THandset> handset;
};

TEST_F(Tessaly, AKeyHeldDownIsReportedOnce) {
    Make();
    ASSERT_EQ(handset->Open(nullptr), 0);
    handset->Bind(KeyCallback, nullptr);
    // Three equal reports are one press held down. The empty report releases the key, so the same
    // key counts again, and a different key counts even without a release. Report values are not
    // key codes: 4 comes out as 1 and 20 as 21.
    for (int i = 0; i < 3; ++i) sim->Input(TSimHandsetBackend::KeyReport(4, false));
    sim->Input({});
    sim->Input(TSimHandsetBackend::KeyReport(4, false));
    sim->Input(TSimHandsetBackend::KeyReport(20, false));
    ASSERT_TRUE(WaitForKeys(3));
    while (!sim->Drained()) std::this_thread::yield();
    handset->Close();
    EXPECT_EQ(Keys(), (std::vector<int32_t>{1, 1, 21}));
}

TEST_F(Tessaly, LiftingAndPuttingDownTheHandset) {
    Make();
    ASSERT_EQ(handset->Open(nullptr), 0);
    // -1 means unknown, 0 lifted and 1 put down.
    EXPECT_EQ(handset->GetHookStatus(), -1) << "not known before the first key report";
    handset->Bind(KeyCallback, nullptr);
    sim->Input(TSimHandsetBackend::KeyReport(0, true));
    ASSERT_TRUE(WaitForKeys(1));
    EXPECT_EQ(handset->GetHookStatus(), 0);
    // The handset is already lifted, so this report adds no second 80. Only the change back to
    // down gives 70.
    sim->Input(TSimHandsetBackend::KeyReport(0, true));
    sim->Input(TSimHandsetBackend::KeyReport(21, true));
    sim->Input(TSimHandsetBackend::KeyReport(0, false));
    ASSERT_TRUE(WaitForKeys(3));
    handset->Close();
    EXPECT_EQ(Keys(), (std::vector<int32_t>{80, 0, 70}));
    EXPECT_EQ(handset->GetHookStatus(), 1);
}

TEST_F(Tessaly, RingerLightAndLcdReports) {
    Make();
    EXPECT_EQ(handset->Ring(1), -1) << "no device open";
    ASSERT_EQ(handset->Open(nullptr), 0);
    EXPECT_EQ(handset->Ring(1), 0);
    EXPECT_EQ(handset->Ring(0), 0);
    EXPECT_EQ(handset->Light(1), 0);
    EXPECT_EQ(handset->DisplayLcd(3, 0, 0, "123", 0), 0);
    const auto outputs = sim->Outputs();
    // The ring tried before Open was refused and sent nothing, so four reports remain.
    ASSERT_EQ(outputs.size(), 4u);
    // Byte 2 belongs to the ringer and byte 3 to the light; the one not addressed is sent as 0x11.
    EXPECT_EQ(outputs[0], Output({0, 1, 0xFF, 0x11}));
    EXPECT_EQ(outputs[1], Output({0, 1, 0x00, 0x11}));
    EXPECT_EQ(outputs[2], Output({0, 1, 0x11, 0xFF}));
    THidReport lcd(34, 0);
    lcd[1] = 3;
    lcd[2 + 22] = 0xE5, lcd[2 + 23] = 0xC7, lcd[2 + 24] = 0x60;
    EXPECT_EQ(outputs[3], lcd);
    handset->Close();
    EXPECT_EQ(handset->Light(0), -1);
}

TEST_F(Tessaly, EepromWritesAndReadsInBlocks) {
    Make();
    std::vector<uint8_t> eeprom(256);
    for (int i = 0; i < 256; ++i) eeprom[i] = static_cast<uint8_t>(i);
    sim->SetEeprom(eeprom);
    const uint8_t data[6] = {10, 11, 12, 13, 14, 15};
    EXPECT_EQ(handset->WriteEeprom(250, 5, data), -1) << "nothing open";
    ASSERT_EQ(handset->Open(nullptr), 0);

    // Addresses are shifted up by one, so 250 with 5 bytes fills 251 to 255. A sixth byte would
    // need 256 and the whole write is refused with error 1, before anything is sent.
    EXPECT_EQ(handset->WriteEeprom(250, 6, data), -1);
    EXPECT_EQ(handset->GetLastError(), 1);
    EXPECT_EQ(handset->WriteEeprom(250, 5, data), 0);
    auto outputs = sim->Outputs();
    ASSERT_EQ(outputs.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        const auto at = static_cast<uint8_t>(251 + i);
        EXPECT_EQ(outputs[i], Output({0, 2, 1, at, at, data[i]}));
    }

    uint8_t read[20] = {};
    // Reading 20 bytes takes two blocks of 16, starting at 1 and at 17, each with one report for
    // the address and one to fetch. That adds four reports to the five writes. Byte i holds i + 1
    // because of the shift by one.
    EXPECT_EQ(handset->ReadEeprom(0, 20, read), 0);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(read[i], i + 1);
    outputs = sim->Outputs();
    ASSERT_EQ(outputs.size(), 9u);
    EXPECT_EQ(outputs[5], Output({0, 2, 2, 1, 0}));
    EXPECT_EQ(outputs[6], Output({0, 2, 3}));
    EXPECT_EQ(outputs[7], Output({0, 2, 2, 17, 0}));
    EXPECT_EQ(outputs[8], Output({0, 2, 3}));
    EXPECT_EQ(handset->ReadEeprom(250, 6, read), -1);
    EXPECT_EQ(handset->GetLastError(), 1);
    handset->Close();
}

TEST_F(Tessaly, AnUnansweredEepromReadIsAFailure) {
    Make();
    ASSERT_EQ(handset->Open(nullptr), 0);
    uint8_t read[4] = {1, 2, 3, 4};
    // No EEPROM content was set, so no answer comes. The caller's buffer is zeroed rather than
    // left with its old values.
    EXPECT_EQ(handset->ReadEeprom(0, 4, read), -1);
    EXPECT_EQ(std::vector<uint8_t>(read, read + 4), std::vector<uint8_t>(4, 0));
    handset->Close();
}

TEST_F(Tessaly, RemovalAndReturn) {
    Make();
    ASSERT_EQ(handset->Open(nullptr), 0);
    handset->Bind(KeyCallback, DeviceCallback);
    sim->Plug(false);
    // Checked without a wait, so the device callback has to run before Plug returns.
    EXPECT_EQ(Devices(), std::vector<int32_t>{0});
    EXPECT_EQ(handset->Ring(1), -1);
    // The returning handset is taken up again without another Open: keys arrive and Ring works.
    sim->Plug(true);
    EXPECT_EQ(Devices(), (std::vector<int32_t>{0, 1}));
    sim->Input(TSimHandsetBackend::KeyReport(21, false));
    ASSERT_TRUE(WaitForKeys(1));
    EXPECT_EQ(Keys(), std::vector<int32_t>{0});
    EXPECT_EQ(handset->Ring(1), 0);
    handset->Close();
    sim->Plug(false);
    EXPECT_EQ(Devices(), (std::vector<int32_t>{0, 1})) << "closed: no more device changes";
}

TEST_F(Tessaly, WithoutAHandsetTheOpenFailsUntilItArrives) {
    Make(false);
    EXPECT_EQ(handset->Open(nullptr), -1);
    EXPECT_EQ(handset->GetLastError(), 4);
    EXPECT_EQ(handset->GetLastError(), 0);
    // The failed Open still leaves the handset watching for a device, so plugging one in is
    // reported and its keys arrive.
    handset->Bind(KeyCallback, DeviceCallback);
    sim->Plug(true);
    EXPECT_EQ(Devices(), std::vector<int32_t>{1});
    EXPECT_EQ(handset->Open(nullptr), 0) << "opening again keeps the one device";
    sim->Input(TSimHandsetBackend::KeyReport(2, false));
    ASSERT_TRUE(WaitForKeys(1));
    EXPECT_EQ(Keys(), std::vector<int32_t>{3});
}

TEST_F(Tessaly, FixedAnswers) {
    Make();
    EXPECT_EQ(handset->NotSupported(), -1);
    EXPECT_EQ(handset->GetLastError(), 2);
    const std::pair<int32_t, int32_t> capacities[] = {{1, 0x04B4}, {2, 0x0302}, {3, 1}, {4, 255}, {5, 1},
                                                      {6, 1},      {7, -1},     {8, 0}, {9, 1},   {0, -1}};
    // The handset was not opened, so these answers do not depend on an open device.
    for (const auto& [item, value] : capacities) EXPECT_EQ(handset->GetDeviceCapacity(item), value) << item;
}

}  // namespace
