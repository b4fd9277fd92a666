// The airline web shops' reading of loaded pages: the address a page reports (origin and comparison) and
// the search for the signed-in and signed-out markers in its markup.
#include "console/airline/AirlineAddress.h"
#include "console/airline/AirlineWeb.h"
#include "console/base/Gbk.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSetUp();
    return 0;
}

// Input: the page's address, a line break, the marker, a line break, then the page's markup.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = FuzzBytes(data, size);
    const TMemoryWatch watch;
    const qsizetype first = input.indexOf('\n');
    const QByteArray address = first < 0 ? input : input.left(first);
    const qsizetype second = first < 0 ? -1 : input.indexOf('\n', first + 1);
    const QByteArray marker =
        first < 0 ? QByteArray() : input.mid(first + 1, second < 0 ? -1 : second - first - 1);
    const QByteArray source = second < 0 ? QByteArray() : input.mid(second + 1);

    const QByteArray origin = AddressOrigin(address);
    FUZZ_CHECK(origin.isEmpty() || origin.startsWith("http://") || origin.startsWith("https://"),
               "an origin is an http or https one");
    FUZZ_CHECK(SameAddress(address, address), "an address is the same as itself");
    FUZZ_CHECK(SameAddress(address, marker) == SameAddress(marker, address), "sameness is symmetric");

    const bool found = GbkContains(source, marker);
    FUZZ_CHECK(!found || source.contains(marker), "a marker found is in the bytes");
    FUZZ_CHECK(!marker.isEmpty() || !TAirlineWeb::MatchesMarker(address, source, marker),
               "an empty marker matches nothing");
    TAirlineWeb::PageMatches(address, GbkToQString(source), marker);
    return 0;
}
