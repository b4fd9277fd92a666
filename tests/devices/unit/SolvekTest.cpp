#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "LineLibrary.h"
#include "devices/unit/LineEvents.h"

namespace {

using LineEvents::Code;

// Loads the line multiplexer from a folder laid out for the test, with the box simulated from a script.
class Solvek : public ::testing::Test {
protected:
    Solvek() { LineEvents::Clear(); }
    // The library is unloaded before its script is removed. The handle is null when a test has
    // already unloaded it or the load failed.
    ~Solvek() override {
        if (handle) dlclose(handle);
        unsetenv("KAVRIN_SIMULATOR");
        std::filesystem::remove(script);
    }

    void Load(const std::string& folder, const std::string& steps) {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id and test name keep tests that run in parallel from overwriting each other's
        // script.
        script = std::filesystem::temp_directory_path() /
                 ("solvek-" + std::to_string(getpid()) + "-" + test->name() + ".txt");
        // The temporary stream is closed at the end of this statement, so the script is complete
        // on disk before the library is loaded.
        std::ofstream(script) << steps;
        setenv("KAVRIN_SIMULATOR", script.c_str(), 1);
        handle = dlopen((folder + "/libSolvek.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
    }

    template <typename T>
    T Entry(const char* name) {
        // The cast is unchecked, so T has to match the entry's real signature.
        auto entry = reinterpret_cast<T>(dlsym(handle, name));
        EXPECT_NE(entry, nullptr) << name;
        return entry;
    }
    // An entry of the fake outside line library the multiplexer loaded.
    template <typename T>
    T FakeVarnel(const char* name) {
        // RTLD_NOLOAD finds the library only if it is already loaded, so the test talks to the
        // very copy the multiplexer uses. The dlclose below gives back just this extra reference;
        // the entry stays valid while the multiplexer holds its own.
        void* fake = dlopen(QK_LINES_DIR "/libVarnel.so", RTLD_NOW | RTLD_NOLOAD);
        EXPECT_NE(fake, nullptr);
        auto entry = reinterpret_cast<T>(dlsym(fake, name));
        dlclose(fake);
        return entry;
    }

    std::filesystem::path script;
    void* handle = nullptr;
};

// A callback that reads its line's state and number from inside, as callers of the line libraries do.
struct TReadingCallback {
    // The callback is a plain function without a context argument, so what it needs is static.
    // Both entries must be set before Setup_Tel can bring the first event.
    static inline TLineCheckState CheckState = nullptr;
    static inline TLineGetNumber GetNumber = nullptr;
    static inline std::mutex Mutex;
    static inline std::vector<std::pair<int32_t, std::string>> Seen;

    static void Callback(uint32_t code) {
        const int line = static_cast<int>(code & 0xFF);
        const int32_t state = CheckState(line);
        const std::string number = GetNumber(line);
        {
            std::lock_guard lock(Mutex);
            Seen.emplace_back(state, number);
        }
        // Recorded last, so once WaitForCount returns, Seen already holds the matching entry.
        LineEvents::Callback(code);
    }
};

TEST_F(Solvek, LinesFromSixtyFourAreTheBoxsLines) {
    Load(QK_LINES_DIR, "boxes 1\n0 0 cid 13800138000\n");
    Entry<TLineSetup>("Setup_Tel")(LineEvents::Callback, 0);
    const auto begin = Entry<TLineBegin>("Begin_Tel");
    const auto end = Entry<TLineEnd>("End_Tel");
    const auto lastVarnelLine = FakeVarnel<int32_t (*)()>("FakeVarnel_LastLine");

    EXPECT_EQ(Entry<TLineV>("V")(), 200);
    EXPECT_EQ(begin(65, 2), 0) << "the box's line 1 has no box";
    ASSERT_EQ(begin(64, 2), 1);
    ASSERT_TRUE(LineEvents::WaitForCount(64, 1));
    EXPECT_EQ(LineEvents::CodesOfLine(64), (std::vector<uint32_t>{Code(64, 0)}));
    EXPECT_STREQ(Entry<TLineGetNumber>("GetNumber_Tel")(64), "13800138000");
    // A number event has code 0, which would look like "no event", so it is shown as 255.
    EXPECT_EQ(Entry<TLineCheckState>("Check_State")(64), 255);
    EXPECT_EQ(Entry<TLineHookup>("Hookup_Tel")(64, 1), 1);
    EXPECT_EQ(end(64), 1);

    // 63 and 128 lie just outside the box's range on either side.
    for (int line : {63, 128, 0, -1}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(begin(line, 2), 1);
        EXPECT_EQ(lastVarnelLine(), line) << "the outside library gets the line unchanged";
    }
    EXPECT_EQ(Entry<TLineDial>("Dial_Tel")(10, "123"), 0);
    EXPECT_EQ(Entry<TLineHookup>("Hookup_Tel")(10, 1), 0);
    EXPECT_EQ(Entry<TLineCheck>("Check_Tel")(127 + 256, 0), 0) << "line 127 is open on no box";
}

TEST_F(Solvek, TheEventTableKeepsTheNumberReadyUntilRead) {
    Load(QK_LINES_DIR, "boxes 8\n0 6 cid 123\n0 6 ring 2\n");
    Entry<TLineSetup>("Setup_Tel")(LineEvents::Callback, 0);
    const auto checkState = Entry<TLineCheckState>("Check_State");
    ASSERT_EQ(Entry<TLineBegin>("Begin_Tel")(70, 2), 1);
    ASSERT_TRUE(LineEvents::WaitForCount(70, 3));
    Entry<TLineEnd>("End_Tel")(70);
    EXPECT_EQ(LineEvents::CodesOfLine(70),
              (std::vector<uint32_t>{Code(70, 0), Code(70, 0xFE), Code(70, 0xFE)}));
    EXPECT_EQ(checkState(0), 1) << "one line has an unread event";
    // Two rings came after the number, yet the state still shows 255. Reading it clears the entry,
    // so the next read gives 0 and the count drops as well.
    EXPECT_EQ(checkState(70), 255);
    EXPECT_EQ(checkState(70), 0);
    EXPECT_EQ(checkState(0), 0);
}

TEST_F(Solvek, OutsideLinesKeepTheirNumbersAndTheFirstEvent) {
    Load(QK_LINES_DIR, "boxes 0\n");
    Entry<TLineSetup>("Setup_Tel")(LineEvents::Callback, 0);
    const auto post = FakeVarnel<void (*)(uint32_t)>("FakeVarnel_Post");
    const auto checkState = Entry<TLineCheckState>("Check_State");
    // The codes are compared without a wait, so the test relies on each post being forwarded
    // before it returns.
    post(Code(5, 3));
    post(Code(5, 0xFE));
    post(Code(0, 2));
    EXPECT_EQ(LineEvents::Codes(), (std::vector<uint32_t>{Code(5, 3), Code(5, 0xFE), Code(0, 2)}));
    EXPECT_EQ(checkState(0), 1) << "line 0's event does not disturb the count";
    // The first unread event wins: the later 0xFE does not replace the 3.
    EXPECT_EQ(checkState(5), 3);
    EXPECT_EQ(checkState(0), 0);
    EXPECT_STREQ(Entry<TLineGetNumber>("GetNumber_Tel")(5 + 256), "12345678901234567890123456789");
}

TEST_F(Solvek, TheCallbackReadsTheStateAndNumberOfItsLineFromInside) {
    Load(QK_LINES_DIR, "boxes 1\n0 0 cid 13800138000\n0 0 ring 1\n");
    TReadingCallback::CheckState = Entry<TLineCheckState>("Check_State");
    TReadingCallback::GetNumber = Entry<TLineGetNumber>("GetNumber_Tel");
    TReadingCallback::Seen.clear();
    Entry<TLineSetup>("Setup_Tel")(TReadingCallback::Callback, 0);
    ASSERT_EQ(Entry<TLineBegin>("Begin_Tel")(64, 2), 1);
    ASSERT_TRUE(LineEvents::WaitForCount(64, 2)) << "the box's events reach the callback";
    EXPECT_EQ(Entry<TLineEnd>("End_Tel")(64), 1);
    FakeVarnel<void (*)(uint32_t)>("FakeVarnel_Post")(Code(5, 0));
    ASSERT_TRUE(LineEvents::WaitForCount(5, 1)) << "and so do the outside library's";

    std::lock_guard lock(TReadingCallback::Mutex);
    // The ring shows as 0xFE because the callback had already read, and so cleared, the number
    // event before it.
    EXPECT_EQ(TReadingCallback::Seen,
              (std::vector<std::pair<int32_t, std::string>>{
                  {255, "13800138000"}, {0xFE, "13800138000"}, {255, "12345678901234567890123456789"}}));
    EXPECT_EQ(TReadingCallback::CheckState(0), 0) << "every event was read";
}

TEST_F(Solvek, EventsAfterUnloadingBeganAreNotForwarded) {
    Load(QK_LINES_DIR, "boxes 0\n");
    Entry<TLineSetup>("Setup_Tel")(LineEvents::Callback, 0);
    FakeVarnel<void (*)(uint32_t)>("FakeVarnel_PostAtUnload")(Code(9, 0));
    dlclose(handle);
    // Keeps the destructor from closing the library a second time.
    handle = nullptr;
    EXPECT_TRUE(LineEvents::Codes().empty());
}

TEST_F(Solvek, WithoutTheOutsideLibraryTheLoadFails) {
    ::testing::internal::CaptureStderr();
    Load(QK_NO_VARNEL_DIR, "boxes 1\n");
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("加载动态库失败！"), std::string::npos) << said;
    EXPECT_EQ(Entry<int32_t (*)()>("SolvekLoaded")(), 0);
    EXPECT_EQ(Entry<TLineBegin>("Begin_Tel")(64, 2), 0);
}

}  // namespace
