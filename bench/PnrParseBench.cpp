#include "SDList.h"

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

}  // namespace
