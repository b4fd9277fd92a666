// Retrieved PNR displays read into the working PNR, and the relay text built back from that PNR.
// Input: the record locator on the first line, the display after it.
#include "console/pnr/RetrievedPnrParser.h"
#include "console/pnr/SDList.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = FuzzBytes(data, size);
    const qsizetype lineEnd = input.indexOf('\n');
    const QByteArray pnrCode = lineEnd < 0 ? QByteArray() : input.left(lineEnd).left(8);
    const QByteArray reply = lineEnd < 0 ? input : input.mid(lineEnd);

    const TMemoryWatch watch;
    const QList<QByteArray> elements = SplitPnrElementLines(reply);
    FUZZ_CHECK(elements.size() <= reply.size(), "no more elements than bytes");

    TSDList list;
    const bool parsed = ParseRetrievedPnr(list, pnrCode, reply);
    if (!parsed) FUZZ_CHECK(list.Count() == 0, "a text that is no PNR adds no element line");
    FUZZ_CHECK(list.RetrievedCount <= list.Count(), "the retrieved lines are lines of the list");

    for (const bool detailed : {false, true}) {
        QByteArray text;
        QByteArray error;
        const bool built = list.BuildRelayText("\r", detailed, text, error);
        if (!built) FUZZ_CHECK(text.isEmpty(), "a relay text that cannot be built stays untouched");
    }
    list.GetDisplayText();
    watch.Check(size, 64, "retrieved PNR");
    return 0;
}
