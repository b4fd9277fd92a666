/*
 * Plays scripted reads into a TLineBox through a simulated backend and checks the event codes, the
 * caller's number and the state flags that come out. A typical test schedules reads for a line and
 * calls Run, which opens the line, waits for enough codes in the shared LineEvents log and closes
 * it. The number and the state are read after the close, when no further poll can change them. The
 * log is global to the process, so the fixture empties it before the box is built.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "devices/unit/LineEvents.h"
#include "kavrin/LineBox.h"
#include "kavrin/SimLineBackend.h"

namespace {

using LineEvents::Code;
using TReads = std::vector<TSimLineBackend::TRead>;

// The box on a virtual clock: waits and key time-outs follow the schedule, not the machine's speed.
class KavrinPoll : public ::testing::Test {
protected:
    KavrinPoll() {
        LineEvents::Clear();
        auto backend = std::make_unique<TSimLineBackend>(true);
        sim = backend.get();
        sim->SetBoxes(8);
        box = std::make_unique<TLineBox>(std::move(backend));
        box->Setup(LineEvents::Callback, 0);
    }

    // Turns dialled characters into the reads for their key numbers: "0" is key 10, "*" is 11, "#"
    // is 12, and the other digits stand for themselves. Any other character would give a
    // meaningless key number.
    static TReads Keys(const std::string& keys) {
        TReads reads;
        for (char c : keys) {
            const int key = c == '0' ? 10 : c == '*' ? 11 : c == '#' ? 12 : c - '0';
            for (const auto& read : TSimLineBackend::Key(key)) reads.push_back(read);
        }
        return reads;
    }

    // Opens the line, waits for the events and closes it again, so no more can come.
    std::vector<uint32_t> Run(int line, size_t events) {
        // These are EXPECTs rather than ASSERTs, so the line is closed even when the wait fails.
        // The wait ends at or above the count, and codes beyond it are returned too, so an exact
        // comparison also catches surplus events.
        EXPECT_EQ(box->Begin(line, 2), 1);
        EXPECT_TRUE(LineEvents::WaitForCount(line, events));
        EXPECT_EQ(box->End(line), 1);
        return LineEvents::CodesOfLine(line);
    }

    TSimLineBackend* sim = nullptr;
    std::unique_ptr<TLineBox> box;
};

TEST_F(KavrinPoll, CallerIdDataEndsInANumber) {
    sim->Schedule(3, 0, TSimLineBackend::CallerId(11, "13800138000"));
    EXPECT_EQ(Run(3, 1), (std::vector<uint32_t>{Code(3, 0)}));
    EXPECT_STREQ(box->GetNumber(3), "13800138000");
    uint16_t state = 0;
    // The first read returns the number flag 0x01 and clears it, so the second read must go into a
    // fresh look at the same line.
    box->GetState(3, &state);
    EXPECT_EQ(state & 0x0F, 0x01);
    box->GetState(3, &state);
    EXPECT_EQ(state & 0x0F, 0x00) << "reading the state clears its flags";
}

TEST_F(KavrinPoll, DatedCallerIdSkipsTheDateAndTime) {
    // The low bits count 14 digits, 8 of date and time and 6 of the number; the bit 0x80 says that
    // the date is there.
    sim->Schedule(1, 0,
                  TSimLineBackend::CallerId(0x80 | 14,
                                            "12171030"
                                            "123456"));
    Run(1, 1);
    EXPECT_STREQ(box->GetNumber(1), "123456");
}

TEST_F(KavrinPoll, KeysBeforeTheRingAreTheCallersNumber) {
    sim->Schedule(0, 0, Keys("1"));
    sim->Schedule(0, 1000, Keys("2"));
    sim->Schedule(0, 2000, Keys("3"));
    sim->Schedule(0, 7000, TSimLineBackend::Ring(1));
    // The ring is what completes the number: code 0 follows the ringing code 0xFE, which makes
    // five codes from three keys and one ring. The ring comes 5000 after the last key, still soon
    // enough for the keys to count.
    EXPECT_EQ(Run(0, 5),
              (std::vector<uint32_t>{Code(0, 1), Code(0, 2), Code(0, 3), Code(0, 0xFE), Code(0, 0)}));
    EXPECT_STREQ(box->GetNumber(0), "123");
    uint16_t state = 0;
    box->GetState(0, &state);
    // 0x0B is 0x01 + 0x02 + 0x08; the error flag 0x04 stays clear. The next four bits hold the
    // key, so the low byte reads 0x3B here.
    EXPECT_EQ(state & 0x0F, 0x0B) << "number, ringing and key";
    EXPECT_EQ(state >> 4 & 0x0F, 3) << "the last key";
}

TEST_F(KavrinPoll, KeysWithoutARingAreTheNumberSoFar) {
    struct Case {
        int Line;
        const char* Keys;
        const char* Number;
    };
    // Each case has its own line because the log is not cleared between them and Run counts codes
    // by line. "*" is key 11 and shows as 3 in the number.
    for (const Case& c : {Case{5, "1", "1"}, Case{6, "12", "12"}, Case{7, "12*", "123"}}) {
        SCOPED_TRACE(c.Keys);
        sim->Schedule(c.Line, 0, Keys(c.Keys));
        Run(c.Line, std::string(c.Keys).size());
        EXPECT_STREQ(box->GetNumber(c.Line), c.Number);
    }
    EXPECT_STREQ(box->GetNumber(3), "") << "a line that heard nothing has no number";
}

// Keys 1000 apart form one number in the test above, but 1700 is too long a gap, so "1" is
// dropped. The four codes are two keys, the ring and the number.
TEST_F(KavrinPoll, AKeyAfterTheGapStartsANewNumber) {
    sim->Schedule(2, 0, Keys("1"));
    sim->Schedule(2, 1700, Keys("2"));
    sim->Schedule(2, 1800, TSimLineBackend::Ring(1));
    Run(2, 4);
    EXPECT_STREQ(box->GetNumber(2), "2");
}

TEST_F(KavrinPoll, KeysLongBeforeTheRingAreForgotten) {
    sim->Schedule(2, 0, Keys("12"));
    sim->Schedule(2, 7000, TSimLineBackend::Ring(1));
    EXPECT_EQ(Run(2, 3), (std::vector<uint32_t>{Code(2, 1), Code(2, 2), Code(2, 0xFE)}));
}

TEST_F(KavrinPoll, TwentyKeysAreStoredAndTheNextStillReported) {
    // There are 21 keys: 18 digits, "*", "#" and 9. The number holds the first 20, with "*" and
    // "#" read as 3 and 4, while the 9 appears only as code 20 of the list. Ring and number bring
    // the total to 23 codes.
    sim->Schedule(4, 0, Keys("123456789012345678*#9"));
    sim->Schedule(4, 0, TSimLineBackend::Ring(1));
    const auto codes = Run(4, 23);
    ASSERT_EQ(codes.size(), 23u);
    EXPECT_EQ(codes[18], Code(4, 11));
    EXPECT_EQ(codes[19], Code(4, 12));
    EXPECT_EQ(codes[20], Code(4, 9));
    EXPECT_EQ(codes[21], Code(4, 0xFE));
    EXPECT_EQ(codes[22], Code(4, 0));
    EXPECT_STREQ(box->GetNumber(4), "12345678901234567834");
}

TEST_F(KavrinPoll, EveryRingingReadIsReported) {
    sim->Schedule(5, 0, TSimLineBackend::Ring(3));
    EXPECT_EQ(Run(5, 3), (std::vector<uint32_t>(3, Code(5, 0xFE))));
}

TEST_F(KavrinPoll, EveryFailedReadIsADeviceError) {
    sim->Schedule(6, 0, TSimLineBackend::Failures(4));
    EXPECT_EQ(Run(6, 4), (std::vector<uint32_t>(4, Code(6, 0xFC))));
    uint16_t state = 0;
    box->GetState(6, &state);
    EXPECT_EQ(state & 0x04, 0x04);
}

TEST_F(KavrinPoll, RawKeysAreReportedWhenAsked) {
    // Setup may be called again to change the option. With 1, a single read yields two codes,
    // first the raw byte 0x35 and then the key 5 decoded from it.
    box->Setup(LineEvents::Callback, 1);
    sim->Schedule(1, 0, {TSimLineBackend::TRead{true, {0, 0, 0, 0, 0, 0, 0, 0x35}}});
    EXPECT_EQ(Run(1, 2), (std::vector<uint32_t>{Code(1, 0x35), Code(1, 5)}));
}

TEST_F(KavrinPoll, OpeningAndClosing) {
    EXPECT_EQ(box->Begin(9, 2), 0) << "no box on the line";
    EXPECT_EQ(box->End(9), 1) << "a line never opened";
    ASSERT_EQ(box->Begin(1, 2), 1);
    EXPECT_EQ(box->Begin(1, 2), 0) << "already open";
    sim->Schedule(1, 0, TSimLineBackend::Ring(1));
    EXPECT_TRUE(LineEvents::WaitForCount(1, 1)) << "still watched";
    EXPECT_EQ(box->End(1), 1);
    EXPECT_EQ(box->Begin(1, 2), 1) << "opens again after closing";
    EXPECT_EQ(box->End(1), 1);
}

TEST_F(KavrinPoll, TheCallbackRunsOnADeliveryThreadOnly) {
    sim->Schedule(0, 0, TSimLineBackend::Ring(2));
    Run(0, 2);
    EXPECT_FALSE(LineEvents::CameOn(std::this_thread::get_id()));
}

TEST_F(KavrinPoll, WithoutACallbackEventsAreDropped) {
    // With no callback nothing reaches the log, so progress is followed through the backend's
    // Played instead.
    box->Setup(nullptr, 0);
    sim->Schedule(0, 0, TSimLineBackend::Ring(2));
    ASSERT_EQ(box->Begin(0, 2), 1);
    // One more read played means the ringing reads have been handled.
    while (!sim->Played(0)) std::this_thread::yield();
    sim->Schedule(0, 0, {TSimLineBackend::TRead{}});
    while (!sim->Played(0)) std::this_thread::yield();
    box->Setup(LineEvents::Callback, 0);
    sim->Schedule(0, 0, TSimLineBackend::Failures(1));
    EXPECT_TRUE(LineEvents::WaitForCount(0, 1));
    EXPECT_EQ(box->End(0), 1);
    // The ringing reads must not turn up late: events without a callback are lost, not kept until
    // one is set.
    EXPECT_EQ(LineEvents::Codes(), (std::vector<uint32_t>{Code(0, 0xFC)}));
}

// The callback may close the line it reports on; the library's threads still end.
void CloseFromCallback(uint32_t code);
// The test thread writes this while the delivery thread reads it, hence the atomic. Null makes the
// callback only record the code.
std::atomic<TLineBox*> gClosingBox{nullptr};
void CloseFromCallback(uint32_t code) {
    LineEvents::Callback(code);
    if (TLineBox* box = gClosingBox) box->End(code & 0xFF);
}

TEST_F(KavrinPoll, TheCallbackMayCloseTheLine) {
    gClosingBox = box.get();
    box->Setup(CloseFromCallback, 0);
    sim->Schedule(2, 0, TSimLineBackend::Ring(5));
    ASSERT_EQ(box->Begin(2, 2), 1);
    EXPECT_TRUE(LineEvents::WaitForCount(2, 1));
    EXPECT_EQ(box->Begin(3, 2), 1) << "a new poll thread starts";
    sim->Schedule(3, 0, TSimLineBackend::Ring(1));
    EXPECT_TRUE(LineEvents::WaitForCount(3, 1));
    // Cleared before the box is destroyed, so a callback that starts from here on no longer
    // reaches for it. The reset inside the test makes the box's shutdown part of what is tested;
    // sim dangles afterwards.
    gClosingBox = nullptr;
    box.reset();
}

}  // namespace
