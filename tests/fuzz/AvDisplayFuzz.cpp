// Availability displays in both layouts: the one-line layout as lines and as 80-column pieces, and the
// two-line layout. A display that is not one keeps the previous result.
#include "console/pnr/AvParser.h"
#include "fuzz/support/FuzzSupport.h"

#include <memory>

// Feeds arbitrary bytes to the availability parsers and checks what they leave in a result that
// already exists. The first byte picks the layout and the rest is the display text, parsed under a
// memory watch before the result is checked.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // For example, a first byte of 5 gives 2, the two-line layout.
    const int layout = data[0] % 3;
    const QByteArray text = FuzzBytes(data + 1, size - 1);

    auto previous = std::make_unique<TAVRESULT>();
    // Remembers the address only; moving the unique_ptr keeps it, so a later comparison shows
    // whether the object was swapped.
    const TAVRESULT* kept = previous.get();
    std::unique_ptr<TAVRESULT> result = std::move(previous);
    bool replaced = false;
    {
        const TMemoryWatch watch;
        replaced =
            layout == 2 ? TAvParser::ParseAV2(text, result) : TAvParser::ParseAV(text, layout == 1, result);
        watch.Check(size, 64, "availability display");
    }
    // Comes first because the checks below dereference the result.
    FUZZ_CHECK(result != nullptr, "a parse always leaves a result");
    if (!replaced) FUZZ_CHECK(result.get() == kept, "a text that is no display keeps the previous result");
    FUZZ_CHECK(result->Items.size() <= text.size(), "no more flights than bytes");
    const qsizetype slotCount = layout == 2 ? TAvParser::kSlots2 : TAvParser::kSlots;
    for (const TAVRESULT_ITEM& item : result->Items) {
        FUZZ_CHECK(item.SeatMarks.size() <= slotCount && item.ClassCodes.size() <= slotCount &&
                       item.SubClasses.size() <= slotCount && item.SubClassStates.size() <= slotCount,
                   "class slots bounded");
    }
    return 0;
}
