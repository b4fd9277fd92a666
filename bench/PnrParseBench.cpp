#include "SideBySide.h"
#include "console/pnr/SDList.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

namespace {

// A retrieved display of two names and further elements up to the given line count: segments, contacts,
// identity numbers, remarks and lines that share the 80-column layout with the next element.
QByteArray LargeDisplay(int lines) {
    QByteArray text = " **ELECTRONIC TICKET PNR**\r\n 1.ZHANG/SAN 2.LI/SI HX1234\r\n";
    for (int n = 3; n <= lines; ++n) {
        QByteArray line = QByteArray::number(n).rightJustified(2, ' ') + ".";
        switch (n % 5) {
            case 0:
                line += "  CA1501 Y   SA15MAR  PEKSHA HK2   0800 1010          E T3T2";
                break;
            case 1:
                line += "1391234" + QByteArray::number(1000 + n);
                break;
            case 2:
                line += "SSR FOID CA HK1 NI11010119900101" + QByteArray::number(1000 + n) + "/P1";
                break;
            case 3:
                line += "RMK " + QByteArray(80 - line.size() - 5, 'R') + " ";
                break;  // fills the line; the next one follows
            default:
                line += "OSI CA CTCT13912345678";
                break;
        }
        text += line;
        if (n % 5 != 3) text += "\r\n";
    }
    return text;
}

void BM_ParseRetrievedPnr(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    const QByteArray display = LargeDisplay(lines);
    for (auto _ : state) {
        TSDList list;
        const bool parsed = list.ParseRT("HX1234", display);
        if (!parsed || list.RetrievedCount != lines) {
            state.SkipWithError("the display was not read whole");
            break;
        }
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * display.size());
}
// Time in proportion to the display: the larger displays cost no more per byte.
BENCHMARK(BM_ParseRetrievedPnr)->Arg(500)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Every element of a retrieved display, numbered at a line start or behind the blank that ends an element
// sharing its line, in one pass over the whole text.
constexpr char kBaselineElement[] =
    R"re((*ANYCRLF)(?m)(?:^|\s)\s?(\d{1,5})\.(\S*)[^\r\n]*?(?=\s\d{1,5}\.|$))re";

// The retrieved-booking reader beside the baseline at 2,000, 8,000 and 32,000 lines (see SideBySide.h);
// "peak_x" is the reader's peak heap over the display's size, the list it fills included.
void BM_ParseRetrievedPnrBesideBaseline(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    const QByteArray display = LargeDisplay(lines);
    const TPcreBaseline baseline(kBaselineElement);
    bool whole = true;
    int found = 0;
    RunSideBySide(
        state,
        [&] {
            TSDList list;
            whole = whole && list.ParseRT("HX1234", display) && list.RetrievedCount == lines;
            benchmark::DoNotOptimize(list.Count());
        },
        [&] { benchmark::DoNotOptimize(found = baseline.Count(display)); });
    if (!whole) state.SkipWithError("the display was not read whole");
    ReportPeakHeap(state, display.size(), [&] {
        TSDList list;
        list.ParseRT("HX1234", display);
    });
    state.counters["elements"] = found;
    state.counters["KB"] = static_cast<double>(display.size()) / 1024;
}
BENCHMARK(BM_ParseRetrievedPnrBesideBaseline)
    ->Arg(2000)
    ->Arg(8000)
    ->Arg(32000)
    ->Unit(benchmark::kMillisecond)
    ->Apply(RepeatFiveTimes);

}  // namespace
