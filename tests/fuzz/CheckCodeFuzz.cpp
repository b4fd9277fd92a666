// The picture path of a check-code reply goes behind the server's "qkair/": it must stay below it and
// hold only address-safe bytes, however the reply is written.
#include "console/base/TextUtil.h"
#include "console/session/CheckCodeExchange.h"
#include "fuzz/support/FuzzSupport.h"

namespace {

// The query marks '?', '=' and '&' pass only when inQuery is set, so one of them ahead of the
// query fails the check.
bool AddressSafe(unsigned char c, bool inQuery) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/' || c == '%' ||
           (inQuery && (c == '?' || c == '=' || c == '&'));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray text = FuzzBytes(data, size);
    const TMemoryWatch watch;
    // A known value put in beforehand, so that a refusal that still wrote to the path would show.
    QByteArray path = "untouched";
    if (!TCheckCodeExchange::PicturePath(text, path)) {
        FUZZ_CHECK(path == "untouched", "a refused path changes nothing");
        return 0;
    }
    // Without a '?' this is -1, and every byte is then held to the stricter set for the path.
    const qsizetype question = path.indexOf('?');
    for (qsizetype i = 0; i < path.size(); ++i)
        FUZZ_CHECK(AddressSafe(static_cast<unsigned char>(path[i]), question >= 0 && i >= question),
                   "only address-safe bytes");
    const QByteArray pathPart = question < 0 ? path : path.left(question);
    // Decoding comes before the split, so an escaped step counts too: "a/%2e%2e/b" yields "a",
    // ".." and "b", and fails.
    for (const QByteArray& step : PercentDecode(pathPart).split('/'))
        FUZZ_CHECK(step != "." && step != "..", "the path never leaves the server's folder");
    // An escape such as "%20" turns one byte into three, so 10 bytes of reply allow at most 30.
    FUZZ_CHECK(path.size() <= 3 * text.size(), "at most three bytes for one");
    watch.Check(size, 32, "check-code picture path");
    return 0;
}
