#include "console/pnr/AvParser.h"

#include "SideBySide.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kDisplayLines = 2000;

// An availability display of about the given number of lines (2,000 unless told): flights with a tail line of
// further pairs and terminals, shared flights with sub-class lines, and connections whose second segment has
// no number.
QByteArray OneLineDisplay(int displayLines = kDisplayLines) {
    QByteArray text = " 17JUN26(WED)  PEKSHA\r";
    int lines = 1;
    for (int n = 1; lines < displayLines; ++n) {
        const QByteArray no = QByteArray::number(n % 100).leftJustified(4, ' ');
        switch (n % 3) {
            case 0:
                text += no + "CA1501  DS# FA AS JA CA DA ZA RA GA EA YA  PEKSHA 0800   1010   33A 0^S  E \r";
                text += ">               BA MA HA KA LA QA GA SA XA UA NA TA WS             -- T2\r";
                lines += 2;
                break;
            case 1:
                text += no + "MU5102  AS! F8 A2 JL C4 D4 Z1 RQ G2 E2 Y9  PEKSHA 2300   0115+1 773 0 M  E \r";
                text += ">   FM9102      BA M1                                              T3 T2\r";
                text += "               ** M1S Q2A\r";
                lines += 3;
                break;
            default:
                text += no + "CA1831  DS# F2 YA BA MA HA KA LA QA GA SA  PEKSZX 0700   1005   738 1 M  E \r";
                text += "    ZH9812  DS# YA BA MA HA KA LA QA GA SA XA     SHA 1200   1415+2 320 0    E \r";
                lines += 2;
                break;
        }
    }
    return text;
}

QByteArray TwoLineDisplay() {
    QByteArray text = " 17JUN(WED)  PEKSHA\r";
    for (int lines = 1, n = 1; lines < kDisplayLines; lines += 2, ++n) {
        text += QByteArray::number(n % 100).leftJustified(4, ' ') +
                "CA1501 PEKSHA 0800   1010   33A 0^S  E  DS# FA AS JA CA DA\r";
        text += "    FM-MU5102            ZA RA GA EA YA BA MA HA KA LA QA\r";
    }
    return text;
}

// The one-line layout read line by line, or cut by column width.
void BM_ParseAV(benchmark::State& state, bool cutByWidth) {
    const QByteArray display = OneLineDisplay();
    std::unique_ptr<TAVRESULT> result;
    for (auto _ : state) {
        TAvParser::ParseAV(display, cutByWidth, result);
        benchmark::DoNotOptimize(result);
    }
    state.counters["flights"] = static_cast<double>(result->Items.size());
}
BENCHMARK_CAPTURE(BM_ParseAV, Lines, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ParseAV, CutByWidth, true)->Unit(benchmark::kMillisecond);

void BM_ParseAV2(benchmark::State& state) {
    const QByteArray display = TwoLineDisplay();
    std::unique_ptr<TAVRESULT> result;
    for (auto _ : state) {
        TAvParser::ParseAV2(display, result);
        benchmark::DoNotOptimize(result);
    }
    state.counters["flights"] = static_cast<double>(result->Items.size());
}
BENCHMARK(BM_ParseAV2)->Unit(benchmark::kMillisecond);

// 20 KB of lines shaped like flight lines, with a run of blanks, that fail late.
void BM_ParseCraftedAV(benchmark::State& state) {
    QByteArray display = " 17JUN26(WED)  PEKSHA\r";
    const QByteArray line = "1 CA1501" + QByteArray(30, ' ') + "PEK 0800 1010 738 0#\r";
    while (display.size() < 20 * 1024) display += line;
    std::unique_ptr<TAVRESULT> result;
    for (auto _ : state) {
        TAvParser::ParseAV(display, false, result);
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * display.size());
}
BENCHMARK(BM_ParseCraftedAV)->Unit(benchmark::kMillisecond);

// One flight line of the display above, in one pass over the whole text (16 groups: line number, flight,
// mark, the ten pairs, cities, times and day offsets, aircraft, stops, service, meal and e-ticket marks).
constexpr char kBaselineFlightLine[] =
    R"re((*ANYCRLF)(?m)^(\d*)\s+\*?(\w{2})(\w{2,5})\s+(\S{1,3})?\s+((?:\w{2}\s+){1,10})(\w{3})?(\w{3})\s+)re"
    R"re((\d{4})(\+\d)?\s+(\d{4})(\+\d)?\s+(\w{3})\s+(\w)([\s\^'])([\w\s])\s+(\w\s)?)re";

// The project's reader beside the baseline at 2,000, 8,000 and 32,000 lines; "ratio" is the reader's median
// time over the baseline's, "peak_x" the reader's peak heap over the display's size.
void BM_ParseAVBesideBaseline(benchmark::State& state) {
    const QByteArray display = OneLineDisplay(static_cast<int>(state.range(0)));
    const TPcreBaseline baseline(kBaselineFlightLine);
    std::unique_ptr<TAVRESULT> result;
    int found = 0;
    RunSideBySide(
        state,
        [&] {
            result.reset();
            TAvParser::ParseAV(display, false, result);
            benchmark::DoNotOptimize(result);
        },
        [&] { benchmark::DoNotOptimize(found = baseline.Count(display)); });
    if (!HeapCounted() && (!result || result->Items.size() != found)) {
        state.SkipWithError("the baseline finds other flights");
        return;
    }
    result.reset();
    ReportPeakHeap(state, display.size(), [&] { TAvParser::ParseAV(display, false, result); });
    state.counters["flights"] = static_cast<double>(found);
    state.counters["KB"] = static_cast<double>(display.size()) / 1024;
}
BENCHMARK(BM_ParseAVBesideBaseline)
    ->Arg(2000)
    ->Arg(8000)
    ->Arg(32000)
    ->Unit(benchmark::kMillisecond)
    ->Apply(RepeatFiveTimes);

}  // namespace
