/*
 * Checks the 8-byte setup packets that TLineBox calls send, the results they return, and the CRC
 * and number text helpers. The simulated backend records the line, packet and tick of each
 * request, and the tests compare that record with expected values. Hook, tone and configuration
 * calls work on a line that was never opened, while Check asks only an open one. Since the clock
 * is virtual, the pauses of Dial can be compared as exact ticks.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kavrin/Crc16.h"
#include "kavrin/LineBox.h"
#include "kavrin/LineNumber.h"
#include "kavrin/SimLineBackend.h"

namespace {

using TPacket = std::array<uint8_t, 8>;

// Line is the line the backend must see, which can differ from the one Run passes: 130 is cut to 7
// bits and arrives as 2.
struct TEncodingCase {
    const char* Call;
    std::function<int32_t(TLineBox&)> Run;
    int Line;
    TPacket Packet;
};

class KavrinRequests : public ::testing::Test {
protected:
    KavrinRequests() {
        auto backend = std::make_unique<TSimLineBackend>(true);
        sim = backend.get();
        sim->SetBoxes(4);
        box = std::make_unique<TLineBox>(std::move(backend));
    }
    TSimLineBackend* sim = nullptr;
    std::unique_ptr<TLineBox> box;
};

TEST_F(KavrinRequests, EachCallSendsItsSetupPacket) {
    // Port, hook and tone packets carry a value and then its complement to 255: 0x12 goes with
    // 0xED. A tone has 0x80 added after the cut to 8 bits, so 0x105 becomes 0x05 and then 0x85,
    // followed by 0x7A. SetupFsk, Shield and SetConfig send no complement: SetupFsk packs its last
    // two arguments into one byte, 3 and 4 giving 0x34, and SetConfig sends 0x1234 low byte first.
    const TEncodingCase cases[] = {
        {"SetExPort 0x12",
         [](TLineBox& b) { return b.SetExPort(1, 0x12); },
         1,
         {0x42, 0x10, 0x12, 0xED, 0, 0, 0, 0}},
        {"Hookup off-hook",
         [](TLineBox& b) { return b.Hookup(1, 1); },
         1,
         {0x42, 0x10, 0xFA, 0x05, 0, 0, 0, 0}},
        {"Hookup on-hook",
         [](TLineBox& b) { return b.Hookup(1, 0); },
         1,
         {0x42, 0x10, 0xFE, 0x01, 0, 0, 0, 0}},
        {"DiaDTMF 0", [](TLineBox& b) { return b.DiaDtmf(2, 10); }, 2, {0x42, 0x0D, 0x8A, 0x75, 0, 0, 0, 0}},
        {"DiaDTMF tone end",
         [](TLineBox& b) { return b.DiaDtmf(2, 0x1F); },
         2,
         {0x42, 0x0D, 0x9F, 0x60, 0, 0, 0, 0}},
        {"DiaDTMF cut to 8 bits",
         [](TLineBox& b) { return b.DiaDtmf(2, 0x105); },
         2,
         {0x42, 0x0D, 0x85, 0x7A, 0, 0, 0, 0}},
        {"SetupFSK",
         [](TLineBox& b) { return b.SetupFsk(0, 0x12, 3, 4); },
         0,
         {0x42, 0x0F, 0x12, 0x34, 0, 0, 0, 0}},
        {"SetupFSK cut to 8 bits",
         [](TLineBox& b) { return b.SetupFsk(0, 0x1FF, 0x101, 2); },
         0,
         {0x42, 0x0F, 0xFF, 0x12, 0, 0, 0, 0}},
        {"Shield on", [](TLineBox& b) { return b.Shield(3, 1); }, 3, {0x42, 0x10, 0x60, 0x00, 0, 0, 0, 0}},
        {"Shield off", [](TLineBox& b) { return b.Shield(3, 0); }, 3, {0x42, 0x10, 0x40, 0x00, 0, 0, 0, 0}},
        {"SetConfig_USB",
         [](TLineBox& b) { return b.SetConfig(0, 0x0F, 0x1234); },
         0,
         {0x42, 0x0F, 0x34, 0x12, 0, 0, 0, 0}},
        {"line cut to 7 bits",
         [](TLineBox& b) { return b.Hookup(130, 1); },
         2,
         {0x42, 0x10, 0xFA, 0x05, 0, 0, 0, 0}},
    };
    for (const TEncodingCase& c : cases) {
        SCOPED_TRACE(c.Call);
        const size_t before = sim->Requests().size();
        EXPECT_EQ(c.Run(*box), 1);
        const auto requests = sim->Requests();
        // The count taken before the call proves that exactly one request went out, and guards the
        // back() calls below against an empty list.
        ASSERT_EQ(requests.size(), before + 1);
        EXPECT_EQ(requests.back().Line, c.Line);
        EXPECT_EQ(requests.back().Packet, c.Packet);
    }
}

TEST_F(KavrinRequests, BeginSendsTheModeAndCheckTheQuery) {
    ASSERT_EQ(box->Begin(1, 10), 1);
    ASSERT_EQ(sim->Requests().size(), 1u);
    EXPECT_EQ(sim->Requests()[0].Packet, (TPacket{0x42, 0x0F, 0x02, 0xFD, 0, 0, 0, 0}));

    sim->SetQueryAnswer(1, 0x1234);
    EXPECT_EQ(box->Check(1, 0x00050006), 0x1234);
    // The 32-bit query travels low byte first, so 0x00050006 becomes 06 00 05 00.
    EXPECT_EQ(sim->Requests().back().Packet, (TPacket{0x42, 0x0E, 0x06, 0x00, 0x05, 0x00, 0, 0}));
    EXPECT_EQ(box->Check(2, 1), 0) << "a line that is not open is not asked";
    EXPECT_EQ(box->End(1), 1);
}

TEST_F(KavrinRequests, ARequestToAMissingBoxFails) {
    EXPECT_EQ(box->Hookup(5, 1), 0);
    EXPECT_EQ(box->SetConfig(5, 0x10, 1), 0);
    EXPECT_EQ(box->Dial(5, "1"), 0);
    uint8_t report[8] = {};
    EXPECT_EQ(box->GetData(5, report), 0);
    EXPECT_EQ(box->GetData(1, nullptr), 1) << "a read without a buffer still counts";
    // Failed calls leave no request behind, and GetData is a read that does not count as one.
    EXPECT_TRUE(sim->Requests().empty());
}

TEST_F(KavrinRequests, DialGoesOffHookAndPlaysEachKeyWithItsPauses) {
    // Brackets and the dash are skipped, while comma and space only lengthen a pause. Five keys
    // remain, each with a tone and a tone end, so with the off-hook packet there are 11 requests:
    // key i starts at 1 + 2i and ends at 2 + 2i.
    ASSERT_EQ(box->Dial(0, "9,1(2)-3 #"), 1);
    const auto requests = sim->Requests();
    const TPacket offHook{0x42, 0x10, 0xFA, 0x05, 0, 0, 0, 0}, toneEnd{0x42, 0x0D, 0x9F, 0x60, 0, 0, 0, 0};
    const uint8_t keys[] = {9, 1, 2, 3, 12};
    ASSERT_EQ(requests.size(), 1u + 2 * std::size(keys));
    EXPECT_EQ(requests[0].Packet, offHook);
    for (size_t i = 0; i < std::size(keys); ++i) {
        const uint8_t x = keys[i] | 0x80;
        EXPECT_EQ(requests[1 + 2 * i].Packet,
                  (TPacket{0x42, 0x0D, x, static_cast<uint8_t>(255 - x), 0, 0, 0, 0}));
        EXPECT_EQ(requests[2 + 2 * i].Packet, toneEnd);
    }
    // 100 ms after going off-hook; tone and gap 200 ms each; "," 500 ms more, " " 1000 ms more.
    EXPECT_EQ(requests[1].Tick - requests[0].Tick, 100u);
    EXPECT_EQ(requests[2].Tick - requests[1].Tick, 200u);
    // Request 2 ends the 9 and request 3 starts the 1, so the gap is 200 plus 500 for the comma.
    // The "(" between requests 4 and 5 adds nothing, and the space before "#" makes 200 + 1000.
    EXPECT_EQ(requests[3].Tick - requests[2].Tick, 700u);
    EXPECT_EQ(requests[5].Tick - requests[4].Tick, 200u);
    EXPECT_EQ(requests[9].Tick - requests[8].Tick, 1200u);
}

TEST_F(KavrinRequests, DialStopsAtTwoHundredCharacters) {
    ASSERT_EQ(box->Dial(0, std::string(300, '5').c_str()), 1);
    // Only 200 of the 300 characters are played, which gives 401 requests.
    EXPECT_EQ(sim->Requests().size(), 1u + 2 * 200);
    EXPECT_EQ(box->Dial(0, nullptr), 1) << "no text: off-hook only";
}

TEST(KavrinCrc, IsCrc16Arc) {
    auto box = std::make_unique<TLineBox>(std::make_unique<TSimLineBackend>(true));
    uint16_t crc = 0;
    // The box keeps the running CRC between calls, so the last returned value covers all nine
    // characters. 0xBB3D is the standard check value of CRC-16/ARC for this text, and ClearCrc
    // brings the start back to 0.
    for (char c : std::string("123456789")) crc = box->UpdateCrc(static_cast<uint8_t>(c));
    EXPECT_EQ(crc, 0xBB3D);
    box->ClearCrc();
    EXPECT_EQ(box->UpdateCrc('1'), Crc16ArcUpdate(0, '1'));
}

TEST(KavrinNumberText, BringsCharactersToDigitsAndSkipsTheDate) {
    // Byte 0 holds the digit count, with 0x80 marking a date. 0x8E means 14 digits, of which the 8
    // date digits are dropped; 0x8D means 13, and there nothing is dropped. A count of 30 still
    // yields at most 22 digits. The literals are split so that an escape does not swallow the
    // digits after it, and those with a zero byte need an explicit length, since the zero would
    // end the text.
    struct TCase {
        std::string Record;
        std::string Number;
    } cases[] = {
        {std::string("\x0B") + "13800138000", "13800138000"},
        // Low nibbles 0xA to 0xF become "2" to "7": the keyed "*" and "#" (0x3B, 0x3C) read "3" and "4".
        {std::string("\x03") + "1;<", "134"},
        {std::string("\x8E") + "12171030" + "123456", "123456"},
        {std::string("\x8D") + "12171030" + "12345", "1217103012345"},
        {std::string("\x0E") + "12171030" + "123456", "12171030123456"},
        {std::string("\x1E") + "1234567890123456789012345", "1234567890123456789012"},
        // Keys without a ring leave a zero byte 0: what follows is still the number, converted like any.
        {std::string("\0"
                     "1;<",
                     4),
         "134"},
        {std::string("\0\x01\x1B"
                     "AB",
                     5),
         "1312"},
        {std::string(1, '\0'), ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Number);
        // The record starts zeroed and the copy is limited to its size, so short cases are
        // followed by zeros and the long one cannot run over the end.
        TNumberRecord record{};
        std::copy_n(c.Record.begin(), std::min<size_t>(c.Record.size(), record.size()), record.begin());
        TNumberText text{};
        EXPECT_EQ(std::string(NumberTextFromRecord(record, text)), c.Number);
    }
}

}  // namespace
