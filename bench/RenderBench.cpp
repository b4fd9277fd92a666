#include "SideBySide.h"
#include "console/screen/ConsoleRenderer.h"
#include "console/screen/LinkHints.h"
#include "console/ui/console/ConsoleEdit.h"
#include "support/RecordingConsoleSink.h"

#include "console/base/Gbk.h"

#include <QApplication>
#include <QTextEdit>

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
        TLinkHints hints;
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
        TLinkHints hints;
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

// The reply as a plain rich-text editor takes it: every console paragraph a paragraph, every run a span in
// its style's font and colour, every link an anchor, blanks kept.
QString ReplyAsHtml(const TRecordingConsoleSink& shown, const TConsoleEdit& console) {
    QString html = "<html><body style=\"white-space:pre-wrap\">";
    bool open = false;
    for (const TConsoleItem& item : shown.Items()) {
        if (item.ParagraphStart) {
            if (open) html += "</p>";
            html += "<p style=\"margin:0\">";
            open = true;
        }
        const QTextCharFormat format = console.StyleFormat(item.Style);
        const QString span = QString("<span style=\"font-family:'%1'; font-size:%2pt; color:%3\">")
                                 .arg(format.font().family())
                                 .arg(format.font().pointSize())
                                 .arg(format.foreground().color().name());
        const QString text = GbkToQString(item.Text).toHtmlEscaped();
        if (item.LinkTag)
            html += "<a href=\"#" + QString::number(item.LinkTag) + "\">" + span + text + "</span></a>";
        else
            html += span + text + "</span>";
    }
    if (open) html += "</p>";
    return html + "</body></html>";
}

// The console widget showing a reply of 1 MB and 4 MB (laid out, caret at the end, painted) beside a plain
// QTextEdit given the same reply, styled alike, by setHtml; with the second argument 1 its caret is moved to
// the end as well, which makes it lay out the whole text at once instead of the first screen first.
void BM_ConsoleBesideSetHtml(benchmark::State& state) {
    const QByteArray reply = MakeReply(state.range(0));
    const bool baselineCaretToEnd = state.range(1) != 0;
    TConsoleEdit console;
    console.resize(1024, 768);
    console.show();
    TRecordingConsoleSink recording;
    {
        TLinkHints hints;
        TConsoleRenderer(&recording, nullptr, &hints).ShowReply(reply, false, 1, true, true);
    }
    const QString html = ReplyAsHtml(recording, console);
    QTextEdit plain;
    plain.resize(1024, 768);
    plain.show();
    QApplication::processEvents();
    const auto showInConsole = [&] {
        console.Clear();
        TLinkHints hints;
        TConsoleRenderer renderer(&console, nullptr, &hints);
        benchmark::DoNotOptimize(renderer.ShowReply(reply, false, 1, true, true));
        QApplication::processEvents();
    };
    const auto setHtml = [&] {
        plain.setHtml(html);
        if (baselineCaretToEnd) plain.moveCursor(QTextCursor::End);
        QApplication::processEvents();
    };
    // Once each untimed first: the first round of either fills the font and style caches.
    showInConsole();
    setHtml();
    RunSideBySide(state, showInConsole, setHtml);
    state.counters["MB"] = static_cast<double>(reply.size()) / (1 << 20);
    state.counters["blocks"] = console.Content().LineCount();
    state.counters["base_blocks"] = plain.document()->blockCount();
}
BENCHMARK(BM_ConsoleBesideSetHtml)->ArgsProduct({{1 << 20, 4 << 20}, {0, 1}})->Unit(benchmark::kMillisecond);

// The heap that showing a reply of 1 MB and 4 MB in a new console widget leaves in use (its text, formats,
// links and their tags and hints), and the most in use while it is shown, over the reply's size. Nothing is
// timed: the heap counter slows allocation, so this runs apart from the timed benchmarks.
void BM_ConsoleReplyHeap(benchmark::State& state) {
    const QByteArray reply = MakeReply(state.range(0));
    double kept = 0;
    double peak = 0;
    for (auto _ : state) {
        TConsoleEdit console;
        console.resize(1024, 768);
        console.show();
        TLinkHints hints;
        TConsoleRenderer renderer(&console, nullptr, &hints);
        QApplication::processEvents();
        console.repaint();  // its window's backing store is not the reply's
        const std::size_t before = HeapInUse();
        ResetHeapPeak();
        renderer.ShowReply(reply, false, 1, true, true);
        QApplication::processEvents();
        kept = static_cast<double>(HeapInUse() - before);
        peak = static_cast<double>(HeapPeak() - before);
    }
    state.counters["kept_x"] = kept / static_cast<double>(reply.size());
    state.counters["peak_x"] = peak / static_cast<double>(reply.size());
    state.counters["MB"] = static_cast<double>(reply.size()) / (1 << 20);
}
BENCHMARK(BM_ConsoleReplyHeap)->Arg(1 << 20)->Arg(4 << 20)->Iterations(1)->Unit(benchmark::kMillisecond);

// One key typed behind a reply line of 64 KB and of 1 MB without a line break, shown in view, up to the
// repainted window: the time the agent waits for each key.
void BM_TypingBehindALongLine(benchmark::State& state) {
    QByteArray line;
    line.reserve(state.range(0) + 64);
    for (int i = 0; line.size() < state.range(0); ++i) line += "CA" + QByteArray::number(1000 + i % 9000) + " PEKSHA ";
    TConsoleEdit console;
    console.resize(1024, 768);
    console.show();
    console.AppendText(line, 1);
    console.CaretToEnd();
    QApplication::processEvents();
    for (auto _ : state) {
        console.InsertAtCaret("X");
        console.repaint();
    }
    state.counters["KB"] = static_cast<double>(line.size()) / 1024;
}
BENCHMARK(BM_TypingBehindALongLine)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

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
            TLinkHints hints;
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
