// URL and integer decoding: form and percent decoding of what pages hand to the client, the client's
// pseudo-addresses, and integers as the settings and replies write them.
#include "console/base/TextUtil.h"
#include "console/bridge/PseudoUrl.h"
#include "fuzz/support/FuzzSupport.h"

#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray text = FuzzBytes(data, size);
    const TMemoryWatch watch;

    const QByteArray decoded = URLDecode(text);
    // An escape such as "%41" shrinks from three bytes to one, and other bytes may at most stay as
    // they are.
    FUZZ_CHECK(decoded.size() <= text.size(), "form decoding never grows");
    FUZZ_CHECK(PercentDecode(text).size() <= text.size(), "percent decoding never grows");
    const QByteArray encoded = URLEncode(text);
    FUZZ_CHECK(URLDecode(encoded) == text, "form encoding round-trips");
    // The form encoder writes a blank as '+', which plain percent decoding does not turn back,
    // hence "%20". A literal plus is already escaped, so only blanks are replaced.
    FUZZ_CHECK(PercentDecode(QByteArray(encoded).replace('+', "%20")) == text,
               "percent encoding round-trips");

    int value = 0;
    if (ParseInteger(text, value)) {
        // Starts at 1, unlike value, so a parser that reports success without storing a zero is
        // noticed.
        int again = 1;
        FUZZ_CHECK(ParseInteger(QByteArray::number(value), again) && again == value, "integers round-trip");
    }
    // Four raw bytes reach any 32-bit integer, negative and extreme ones included; memcpy, since
    // data need not be aligned.
    if (size >= 4) {
        int32_t given;
        std::memcpy(&given, data, sizeof given);
        int back = 0;
        FUZZ_CHECK(ParseInteger(QByteArray::number(given), back) && back == given, "decimal round-trips");
    }
    // The result is not used; the call only has to return within the memory bound.
    IsFloat(text);

    const TPseudoUrl url = ParsePseudoUrl(QString::fromUtf8(text));
    if (url.Kind == TPseudoUrlKind::None)
        FUZZ_CHECK(url.Command.isEmpty() && url.Fields.isEmpty(), "nothing");
    watch.Check(size, 64, "URL and integer decoding");
    return 0;
}
