#include <QApplication>

#include <benchmark/benchmark.h>

#include <malloc.h>

int main(int argc, char** argv) {
    // The heap freed at the end of a round stays with the program, large blocks included: otherwise the
    // allocator gives memory back to the system at its own choice, and a round of a reader that builds
    // megabytes would also time the system mapping those pages in again (on a virtual machine several
    // times the reading itself). Setting one limit ends the allocator's own adjusting of both.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
