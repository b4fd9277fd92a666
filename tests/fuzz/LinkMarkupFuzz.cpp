// The console's link mark-up: outside values stripped of it can neither open, close nor forge a link, and
// any reply renders into the console within its bounds.
#include "console/screen/ConsoleRenderer.h"
#include "console/screen/LinkHints.h"
#include "console/screen/LinkMarkup.h"
#include "fuzz/support/FuzzSupport.h"
#include "support/RecordingConsoleSink.h"

#include <QSet>

#include <array>

namespace {

constexpr std::array<const char*, 10> kTags = {"<a>",    "<href>",  "<jump>", "</jump>", "<alt>",
                                               "</alt>", "</href>", "<tag>",  "</tag>",  "</a>"};

void CheckStripped(const QByteArray& value) {
    const QByteArray stripped = StripLinkMarkup(value);
    FUZZ_CHECK(stripped.size() <= value.size(), "stripping never adds");
    for (const char* tag : kTags)
        FUZZ_CHECK(!stripped.toLower().contains(tag), "no mark-up tag left after stripping");
    for (char c : stripped) {
        const auto b = static_cast<unsigned char>(c);
        FUZZ_CHECK(b < 0x1B || b > 0x1E, "no terminal control byte left after stripping");
    }
    FUZZ_CHECK(StripLinkMarkup(stripped) == stripped, "stripping twice changes nothing");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSetUp();
    return 0;
}

// Input: a reply in mark-up; its three thirds are also used as target, hint and text of one link.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = FuzzBytes(data, size);
    const TMemoryWatch watch;
    CheckStripped(input);

    TLinkHints hints;
    {
        TRecordingConsoleSink console;
        TConsoleRenderer renderer(&console, nullptr, &hints);
        renderer.ShowReply(input, true, 1, true, true);
    }

    const qsizetype third = input.size() / 3;
    const QByteArray target = StripLinkMarkup(input.left(third));
    const QByteArray hint = StripLinkMarkup(input.mid(third, third));
    const QByteArray text = StripLinkMarkup(input.mid(2 * third));
    TRecordingConsoleSink console;
    TConsoleRenderer renderer(&console, nullptr, &hints);
    renderer.ShowReply(JumpLink(target, hint, text), false, 1, false, false);
    QSet<uint64_t> tags;
    for (const TConsoleItem& item : console.Items())
        if (item.LinkTag != 0) tags.insert(item.LinkTag);
    FUZZ_CHECK(tags.size() <= 1, "one link built from stripped values stays one link");
    watch.Check(size, 64, "link mark-up");
    return 0;
}
