#pragma once

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <ctime>
#include <stdexcept>
#include <vector>

// The heap is counted by a malloc of the program's own in qk_benchmarks_heap only: the count costs every
// allocation time, so qk_benchmarks, which times, has none. There HeapCounted() is false, and the others
// give 0.
bool HeapCounted();
// Heap bytes in use and the highest count since ResetHeapPeak.
std::size_t HeapInUse();
std::size_t HeapPeak();
void ResetHeapPeak();

// "peak_x": the peak heap of one run of the operation over the size of its input, in the heap-counting
// program; nothing in the timing one.
template <typename Operation>
void ReportPeakHeap(benchmark::State& state, qsizetype inputBytes, Operation operation) {
    if (!HeapCounted()) return;
    const std::size_t before = HeapInUse();
    ResetHeapPeak();
    operation();
    state.counters["peak_x"] = static_cast<double>(HeapPeak() - before) / static_cast<double>(inputBytes);
}

// A side-by-side benchmark runs five times and reports the median, least and greatest of its figures.
inline void RepeatFiveTimes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Repetitions(5)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("min",
                            [](const std::vector<double>& values) {
                                return *std::min_element(values.begin(), values.end());
                            })
        ->ComputeStatistics("max", [](const std::vector<double>& values) {
            return *std::max_element(values.begin(), values.end());
        });
}

// The baseline of a side-by-side benchmark: one pass of a JIT-compiled PCRE2 pattern over a whole text,
// every match searched from the end of the previous one with one match block.
class TPcreBaseline {
public:
    explicit TPcreBaseline(const char* pattern) {
        int error = 0;
        PCRE2_SIZE offset = 0;
        code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED, 0, &error, &offset,
                             nullptr);
        if (!code || pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) != 0)
            throw std::runtime_error("baseline pattern does not compile");
        data = pcre2_match_data_create_from_pattern(code, nullptr);
    }
    ~TPcreBaseline() {
        pcre2_match_data_free(data);
        pcre2_code_free(code);
    }
    TPcreBaseline(const TPcreBaseline&) = delete;
    TPcreBaseline& operator=(const TPcreBaseline&) = delete;

    // The number of matches in text.
    int Count(const QByteArray& text) const {
        const auto subject = reinterpret_cast<PCRE2_SPTR>(text.constData());
        const auto length = static_cast<PCRE2_SIZE>(text.size());
        int matches = 0;
        PCRE2_SIZE offset = 0;
        while (offset <= length && pcre2_jit_match(code, subject, length, offset, 0, data, nullptr) > 0) {
            const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
            offset = ovector[1] > ovector[0] ? ovector[1] : ovector[1] + 1;
            ++matches;
        }
        return matches;
    }

private:
    pcre2_code* code = nullptr;
    pcre2_match_data* data = nullptr;
};

// What a side-by-side benchmark times: the thread's CPU time (other load on the machine counts little), or
// the wall clock (for round trips to a server).
enum class TClockKind { ThreadCpu, Wall };

// Times the subject and the baseline in turn in every iteration and reports both medians and their ratio.
// The heap-counting program times nothing (its counter slows the subject): it runs neither.
template <typename Subject, typename Baseline>
void RunSideBySide(benchmark::State& state, Subject subject, Baseline baseline,
                   TClockKind clock = TClockKind::ThreadCpu) {
    if (HeapCounted()) {
        for (auto _ : state) {
        }
        return;
    }
    auto now = [clock] {
        timespec ts{};
        clock_gettime(clock == TClockKind::Wall ? CLOCK_MONOTONIC : CLOCK_THREAD_CPUTIME_ID, &ts);
        return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
    };
    std::vector<double> subjectTimes;
    std::vector<double> baselineTimes;
    for (auto _ : state) {
        const double t0 = now();
        subject();
        const double t1 = now();
        baseline();
        const double t2 = now();
        subjectTimes.push_back(t1 - t0);
        baselineTimes.push_back(t2 - t1);
    }
    auto median = [](std::vector<double>& times) {
        std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
        return times[times.size() / 2];
    };
    const double subjectMedian = median(subjectTimes);
    const double baselineMedian = median(baselineTimes);
    state.counters["ms"] = subjectMedian * 1e3;
    state.counters["base_ms"] = baselineMedian * 1e3;
    state.counters["ratio"] = baselineMedian > 0 ? subjectMedian / baselineMedian : 0;
}
