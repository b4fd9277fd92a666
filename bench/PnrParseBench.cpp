#include "SDList.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

namespace {

// A retrieved display of two names and 498 elements: segments, contacts, identity numbers, remarks and
// lines that share the 80-column layout with the next element.
QByteArray LargeDisplay() {
    QByteArray text = " **ELECTRONIC TICKET PNR**\r\n 1.ZHANG/SAN 2.LI/SI HX1234\r\n";
    for (int n = 3; n <= 500; ++n) {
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
                line += "RMK " + QByteArray(72, 'R') + " ";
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
    const QByteArray display = LargeDisplay();
    for (auto _ : state) {
        TSDList list;
        const bool parsed = list.ParseRT("HX1234", display);
        if (!parsed || list.RetrievedCount != 500) {
            state.SkipWithError("the display was not read whole");
            break;
        }
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * display.size());
}
BENCHMARK(BM_ParseRetrievedPnr)->Unit(benchmark::kMillisecond);

}  // namespace
