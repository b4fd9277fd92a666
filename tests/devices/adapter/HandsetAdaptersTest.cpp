/*
 * Drives two USB handset adapters through their public open, ring and close functions, without
 * hardware. The first reads a script that plays the handset's keys and hook, and its ringer output
 * is read back from a report file; the second talks to a substitute library whose command log the
 * tests take and whose events they post. In both, callbacks must arrive on the main thread, so
 * tests wait with WaitUntil before they compare. Folders and environment variables are
 * process-wide, so they are set before opening and reset after closing.
 */
#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <utility>
#include <vector>

#include "phone/USBPhone.h"
#include "phone/YearLinkUSBPhone.h"
#include "support/WaitUntil.h"

namespace {

// RTLD_NOLOAD only asks whether the library is already in the process. A successful dlopen still
// adds a reference, so it is given back at once; otherwise the check itself would keep the library
// loaded.
bool Loaded(const char* path) {
    void* library = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (library) dlclose(library);
    return library != nullptr;
}

// Keeps the first 11 characters of each line, which is four two-digit bytes and the three spaces
// between them, as in "00 01 ff 11". The rest of a report is not compared.
std::vector<std::string> Lines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line.substr(0, 11));
    return lines;
}

// The system's own handset adapter over the handset library, its handset simulated from a script.
class USBHandsetAdapter : public ::testing::Test {
protected:
    // The process id in the names keeps test processes running side by side from sharing a script
    // or a report file.
    void SetUp() override {
        const std::string stem = "handset-adapter-" + std::to_string(getpid());
        script = std::filesystem::temp_directory_path() / (stem + ".txt");
        reports = std::filesystem::temp_directory_path() / (stem + ".reports");
        SetUSBHandsetFolder(QK_DEVICE_LIBRARY_DIR);
    }
    // Runs even when an ASSERT ended the test early, so the handset is closed here before its
    // folder, variables and files go away.
    void TearDown() override {
        CloseUSBHandset();
        SetUSBHandsetFolder({});
        unsetenv("TESSALY_SIMULATOR");
        unsetenv("TESSALY_SIMULATOR_REPORTS");
        std::filesystem::remove(script);
        std::filesystem::remove(reports);
    }
    // Called before Open() in these tests. The temporary stream is destroyed at the end of its
    // statement, so the script is complete on disk before the variable points to it.
    void Handset(const std::string& steps) {
        std::ofstream(script) << steps;
        setenv("TESSALY_SIMULATOR", script.c_str(), 1);
        setenv("TESSALY_SIMULATOR_REPORTS", reports.c_str(), 1);
    }
    void Open() {
        // The callback holds the fixture's address, so the handset must be closed before the
        // fixture goes. Because delivery is on the main thread, codes needs no lock.
        OpenUSBHandset([this](int code) {
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            codes.push_back(code);
        });
    }

    std::filesystem::path script, reports;
    std::vector<int> codes;
};

TEST_F(USBHandsetAdapter, KeysAndHookReachTheMainThreadInOrder) {
    Handset("300 lift\n0 keys 12*#D\n0 keys H\n50 hangup\n");
    Open();
    ASSERT_TRUE(USBHandsetOpened()) << USBHandsetError().toStdString();
    EXPECT_TRUE(USBHandsetError().isEmpty());
    ASSERT_TRUE(WaitUntil([this] { return codes.size() >= 8; }));
    // Traced from the script: lift gives 80, then 1 and 2 give themselves, * gives 20, # gives 21,
    // D gives 50, H gives 30, and hangup gives 70.
    EXPECT_EQ(codes, (std::vector<int>{80, 1, 2, 20, 21, 50, 30, 70}));
    CloseUSBHandset();
    EXPECT_FALSE(USBHandsetOpened());
    EXPECT_FALSE(Loaded(QK_DEVICE_LIBRARY_DIR "/libTessaly.so")) << "released at the close";
}

TEST_F(USBHandsetAdapter, TheRingerSendsAReportOnlyWhenItChanges) {
    Handset("");
    Open();
    ASSERT_TRUE(USBHandsetOpened());
    SetUSBHandsetRing(true);
    SetUSBHandsetRing(true);
    SetUSBHandsetRing(false);
    SetUSBHandsetRing(false);
    SetUSBHandsetRing(true);
    // Of the five ring calls so far, the two repeats send nothing, which leaves three reports;
    // closing while the ringer is on adds the fourth.
    CloseUSBHandset();
    // The close puts a ringing ringer off first.
    EXPECT_EQ(Lines(reports),
              (std::vector<std::string>{"00 01 ff 11", "00 01 00 11", "00 01 ff 11", "00 01 00 11"}));
    SetUSBHandsetRing(true);
    EXPECT_EQ(Lines(reports).size(), 4u) << "nothing is sent once closed";
}

TEST_F(USBHandsetAdapter, WithoutTheLibraryThereIsNoHandset) {
    Handset("");
    QTemporaryDir empty;
    // Replaces the folder chosen in SetUp, and has to do so before Open() looks for the library.
    SetUSBHandsetFolder(empty.path());
    Open();
    EXPECT_FALSE(USBHandsetOpened());
    EXPECT_TRUE(USBHandsetError().startsWith("no USB handset:")) << USBHandsetError().toStdString();
    SetUSBHandsetRing(true);
    CloseUSBHandset();
    // Ringing and closing without a handset are accepted and do nothing, so the report file is
    // never even created.
    EXPECT_FALSE(std::filesystem::exists(reports));
}

// The vendor handset adapter over our stand-in for the vendor's library.
class YearLinkAdapter : public ::testing::Test {
protected:
    void SetUp() override { SetYearLinkHandsetFolder(QK_FAKE_YLUSBTEL_DIR); }
    void TearDown() override {
        CloseYearLinkHandset();
        SetYearLinkHandsetFolder({});
    }
    bool Open() {
        return OpenYearLinkHandset([this](int event, int key) {
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            events.emplace_back(event, key);
        });
    }
    // The commands the library got since the last look (empty when it is not loaded).
    static std::string TakeLog() {
        // RTLD_NOLOAD keeps a look at the log from loading the library again after a close. The
        // text is copied into the local buffer, so it outlives the dlclose.
        void* library = dlopen(QK_FAKE_YLUSBTEL_DIR "/libYLUSBTEL.so", RTLD_NOW | RTLD_NOLOAD);
        if (!library) return {};
        using TTake = int32_t (*)(char*, int32_t);
        char buffer[1024];
        reinterpret_cast<TTake>(dlsym(library, "FakeYL_TakeLog"))(buffer, sizeof buffer);
        dlclose(library);
        return buffer;
    }
    static void Call(const char* name, int32_t a, uint8_t b = 0) {
        // Unlike TakeLog, this loads the library if it isn't there. While the adapter has it open,
        // it is the same instance, so the posted event reaches the adapter's callback.
        void* library = dlopen(QK_FAKE_YLUSBTEL_DIR "/libYLUSBTEL.so", RTLD_NOW);
        ASSERT_NE(library, nullptr);
        using TCall = void (*)(int32_t, uint8_t);
        reinterpret_cast<TCall>(dlsym(library, name))(a, b);
        dlclose(library);
    }

    std::vector<std::pair<int, int>> events;
};

TEST_F(YearLinkAdapter, OpensRingsAndClosesWithTheSixArgumentEntry) {
    ASSERT_TRUE(Open()) << YearLinkHandsetError().toStdString();
    EXPECT_EQ(TakeLog(), "0 - -\n");
    EXPECT_EQ(SetYearLinkHandsetRing(true, "13800138000"), 1);
    EXPECT_EQ(SetYearLinkHandsetRing(false, {}), 1);
    // The ring command carries the number and its length, 11 characters here; switching the ringer
    // off sends 1001 without either.
    EXPECT_EQ(TakeLog(), "1003 - - 13800138000 11\n1001 - -\n");
    // Opened again: the handset is also put to idle, and that answer counts.
    EXPECT_TRUE(Open());
    EXPECT_EQ(TakeLog(), "0 - -\n1001 - -\n");
    EXPECT_EQ(CloseYearLinkHandset(), 1);
    EXPECT_FALSE(Loaded(QK_FAKE_YLUSBTEL_DIR "/libYLUSBTEL.so")) << "released at the close";
    // A close returns 1 only when it had an open handset to close, so the second one returns 0,
    // and ringing afterwards returns 0 too.
    EXPECT_EQ(CloseYearLinkHandset(), 0);
    EXPECT_EQ(SetYearLinkHandsetRing(true, "1"), 0);
}

TEST_F(YearLinkAdapter, EventsFromTheLibrarysThreadReachTheMainThread) {
    ASSERT_TRUE(Open());
    Call("FakeYL_Post", 8);
    Call("FakeYL_Post", 11, 0x85);
    Call("FakeYL_Post", 9);
    ASSERT_TRUE(WaitUntil([this] { return events.size() >= 3; }));
    // Event and key arrive unchanged and in posting order; the events posted without a key carry
    // the helper's default of 0.
    EXPECT_EQ(events, (std::vector<std::pair<int, int>>{{8, 0}, {11, 0x85}, {9, 0}}));
    EXPECT_EQ(CloseYearLinkHandset(), 1);
    // The command from opening was never taken from the log, so empty text here means the library
    // is gone, not that its log was empty.
    EXPECT_EQ(TakeLog(), "");
}

TEST_F(YearLinkAdapter, AbsentHandsetOrLibraryMeansNoHandset) {
    // Has to be set before Open(). Only EXPECT checks follow until it is unset, so a failed check
    // can't leave it behind for later tests.
    setenv("FAKE_YLUSBTEL_ABSENT", "1", 1);
    EXPECT_FALSE(Open());
    EXPECT_EQ(YearLinkHandsetError(), "the vendor USB handset did not open (0)");
    EXPECT_EQ(SetYearLinkHandsetRing(true, "1"), 0);
    EXPECT_EQ(CloseYearLinkHandset(), 0);
    EXPECT_FALSE(Loaded(QK_FAKE_YLUSBTEL_DIR "/libYLUSBTEL.so"));
    unsetenv("FAKE_YLUSBTEL_ABSENT");

    QTemporaryDir empty;
    SetYearLinkHandsetFolder(empty.path());
    EXPECT_FALSE(Open());
    EXPECT_TRUE(YearLinkHandsetError().startsWith("no vendor USB handset (libYLUSBTEL.so)"))
        << YearLinkHandsetError().toStdString();
    EXPECT_EQ(CloseYearLinkHandset(), 0);
}

}  // namespace
