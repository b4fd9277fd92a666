#include "ConsoleEdit.h"
#include "ConsoleRenderer.h"
#include "RecordingConsoleSink.h"
#include "SideBySide.h"
#include "StrHashTable.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kLinksPerMegabyte = 5000;

// An availability-like reply of about `bytes` bytes holding links in proportion (5,000 in 1 MB): flight
// lines with a sell link, highlighted warnings and echoed commands between them.
QByteArray MakeReply(qsizetype bytes, int maxLines = 1 << 30) {
    const int links = static_cast<int>(bytes * kLinksPerMegabyte / (1 << 20));
    QByteArray reply;
    reply.reserve(bytes + 256);
    for (int i = 0; reply.size() < bytes && i < maxLines; ++i) {
        const QByteArray n = QByteArray::number(i);
        reply +=
            "  CA" + n.rightJustified(4, '0') + "  PEKSHA 0800 1005 738 0^B  E  F8 A8 Y8 B8 M8 H8 K8 L8 ";
        if (i < links) {
            reply += "<a><href><jump>cmd://SD" + n + "Y1</jump><alt>SD" + n + "Y1</alt></href><tag>Y" + n +
                     "</tag></a>";
        }
        reply += "\r\n";
        if (i % 50 == 0)
            reply +=
                "\x1C"
                "ONLY 2 SEATS LEFT\x1D\r\n\x1E"
                "AV PEKSHA/" +
                n + "\r";
    }
    return reply;
}

void BM_RenderToRecordingConsole(benchmark::State& state) {
    const QByteArray reply = MakeReply(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto sink = std::make_unique<TRecordingConsoleSink>();
        TStrHashTable hints(256);
        TConsoleRenderer renderer(sink.get(), nullptr, &hints);
        state.ResumeTiming();
        benchmark::DoNotOptimize(renderer.ShowReply(reply, false, 1, true, true));
    }
    state.SetBytesProcessed(state.iterations() * reply.size());
    state.SetComplexityN(state.range(0));
}

void BM_RenderToConsoleWidget(benchmark::State& state) {
    const QByteArray reply = MakeReply(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto console = std::make_unique<TConsoleEdit>();
        console->resize(1024, 768);
        console->show();
        TStrHashTable hints(256);
        TConsoleRenderer renderer(console.get(), nullptr, &hints);
        QApplication::processEvents();
        state.ResumeTiming();
        benchmark::DoNotOptimize(renderer.ShowReply(reply, false, 1, true, true));
        // Includes laying out and painting what the agent sees.
        QApplication::processEvents();
        state.PauseTiming();
        console.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * reply.size());
    state.SetComplexityN(state.range(0));
}

// The links and the marks the renderer acts on, in one pass over the whole reply.
constexpr char kBaselineMarkup[] =
    R"re(<a><href><jump>(.*?)</jump><alt>(.*?)</alt></href><tag>(.*?)</tag></a>|[\x1c\x1d\x1e](\w*))re";

// The renderer (into a recording console) beside the baseline for replies of 2,000, 8,000 and 32,000 flight
// lines, each with a link (see SideBySide.h).
void BM_RenderBesideBaseline(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    const QByteArray reply = MakeReply(qsizetype(lines) * 1024, lines);
    const TPcreBaseline baseline(kBaselineMarkup);
    int found = 0;
    RunSideBySide(
        state,
        [&] {
            auto sink = std::make_unique<TRecordingConsoleSink>();
            TStrHashTable hints(256);
            TConsoleRenderer renderer(sink.get(), nullptr, &hints);
            benchmark::DoNotOptimize(renderer.ShowReply(reply, false, 1, true, true));
        },
        [&] { benchmark::DoNotOptimize(found = baseline.Count(reply)); });
    state.counters["marks"] = found;
    state.counters["KB"] = static_cast<double>(reply.size()) / 1024;
}
BENCHMARK(BM_RenderBesideBaseline)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_RenderToRecordingConsole)
    ->RangeMultiplier(2)
    ->Range(1 << 18, 1 << 20)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_RenderToConsoleWidget)
    ->RangeMultiplier(2)
    ->Range(1 << 18, 1 << 20)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
