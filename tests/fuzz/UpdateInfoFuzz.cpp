// The server's update information file: the version it names, and the comparison of dotted versions,
// which must order any two texts consistently.
#include "console/session/UpdateChecker.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSetUp();
    return 0;
}

// Input: the information file; its first three lines also serve as versions to compare.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray content = FuzzBytes(data, size);
    const TMemoryWatch watch;
    const QByteArray version = TUpdateChecker::VersionFromInfoFile(content);
    FUZZ_CHECK(version.size() <= content.size(), "the version is a piece of the file");

    const QList<QByteArray> lines = content.split('\n');
    const QByteArray a = lines.value(0), b = lines.value(1), c = lines.value(2);
    const int ab = TUpdateChecker::CompareVersions(a, b);
    const int bc = TUpdateChecker::CompareVersions(b, c);
    FUZZ_CHECK(ab == -TUpdateChecker::CompareVersions(b, a),
               "comparing the other way round gives the opposite");
    FUZZ_CHECK(TUpdateChecker::CompareVersions(a, a) == 0, "a version equals itself");
    if (ab == bc && ab != 0)
        FUZZ_CHECK(TUpdateChecker::CompareVersions(a, c) == ab, "the order is transitive");
    watch.Check(size, 32, "update information");
    return 0;
}
