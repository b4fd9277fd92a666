#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "phone/LaiDianTong.h"

namespace {

// The adapter with the program's own line libraries and a simulated box on Kavrin's line 0 (line 64).
class LaiDianTong : public ::testing::Test {
protected:
    // Cleans up for every test, including one that never calls Box(): script is then an empty
    // path, and removing it finds nothing.
    ~LaiDianTong() override {
        unsetenv("KAVRIN_SIMULATOR");
        std::filesystem::remove(script);
        SetLaiDianTongFolder({});
    }

    void Box(const std::string& steps) {
        // Process id and test name together make the file unique, so tests run in parallel don't
        // overwrite each other's script.
        script = std::filesystem::temp_directory_path() /
                 ("laidiantong-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt");
        std::ofstream(script) << steps;
        setenv("KAVRIN_SIMULATOR", script.c_str(), 1);
    }

    TLaiDianTongNumberRoutine Recorder() {
        // onMainThread starts true and stays false after one delivery on another thread, so a
        // later correct delivery can't hide it.
        return [this](const QByteArray& number) {
            numbers << number;
            onMainThread = onMainThread && QThread::currentThread() == qApp->thread();
        };
    }

    // Runs the main thread's events until the count of numbers is reached (or a guard time passed).
    void WaitForNumbers(int count) {
        // Running out of the 60 seconds is not reported here; the caller's check of numbers fails
        // instead.
        QDeadlineTimer guard(60000);
        while (numbers.size() < count && !guard.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    static bool SolvekLoaded(const char* folder) {
        void* library = dlopen((std::string(folder) + "/libSolvek.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (library) dlclose(library);
        return library != nullptr;
    }

    std::filesystem::path script;
    QList<QByteArray> numbers;
    bool onMainThread = true;
};

TEST_F(LaiDianTong, TheCallersNumberReachesTheMainThreadOnce) {
    // Ringing and a key come first and are delivered in order before the number: they are passed over.
    Box("boxes 1\n0 0 ring 2\n0 0 keys 5\n0 0 cid 13800138000\n");
    SetLaiDianTongFolder(QK_DEVICE_LIBRARY_DIR);
    ASSERT_TRUE(OpenLaiDianTong(64, Recorder())) << LaiDianTongError().toStdString();
    WaitForNumbers(1);
    CloseLaiDianTong(64);
    // One more pass over the event queue, so that a delivery still pending would show up as a
    // second number.
    QCoreApplication::processEvents();
    EXPECT_EQ(numbers, QList<QByteArray>{"13800138000"});
    EXPECT_TRUE(onMainThread);
    EXPECT_FALSE(SolvekLoaded(QK_DEVICE_LIBRARY_DIR));
}

TEST_F(LaiDianTong, AnUnpluggedBoxFailsAndStillCloses) {
    Box("boxes 0\n");
    SetLaiDianTongFolder(QK_DEVICE_LIBRARY_DIR);
    EXPECT_FALSE(OpenLaiDianTong(64, Recorder()));
    EXPECT_FALSE(LaiDianTongError().isEmpty());
    // A failed open doesn't unload the library, so the caller still has to close the line.
    EXPECT_TRUE(SolvekLoaded(QK_DEVICE_LIBRARY_DIR)) << "loaded until closed";
    CloseLaiDianTong(64);
    EXPECT_FALSE(SolvekLoaded(QK_DEVICE_LIBRARY_DIR));
}

TEST_F(LaiDianTong, WithoutItsLineLibrariesTheBoxIsUnavailable) {
    Box("boxes 1\n");
    SetLaiDianTongFolder(QK_NO_VARNEL_DIR);
    ::testing::internal::CaptureStderr();
    // Standard error is captured around this call and thrown away, which keeps the expected load
    // failure out of the test output.
    EXPECT_FALSE(OpenLaiDianTong(64, Recorder()));
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(LaiDianTongError().contains("unavailable"));
    EXPECT_FALSE(SolvekLoaded(QK_NO_VARNEL_DIR));
    CloseLaiDianTong(64);
}

TEST_F(LaiDianTong, AfterTheCloseEventsAreDropped) {
    // No line is open in this test. The low byte of each code is 0x40, or 64, the line the other
    // tests use.
    for (uint32_t code : {0xFE40u, 0x0140u, 0xFC40u, 0x0040u}) LaiDianTongCallback(code);
    QCoreApplication::processEvents();
    EXPECT_TRUE(numbers.isEmpty());
}

}  // namespace
