#include "calendar/ChnCalendarUse.h"
#include "calendar/ui/ChnCalendar.h"

#include <benchmark/benchmark.h>

namespace {

// The texts of one month view's cells: every day of the month computed as the view does, months taken
// in turn across the table's range and before it.
void BM_MonthCellTexts(benchmark::State& state) {
    const int firstYear = static_cast<int>(state.range(0));
    int month = 0;
    TChnCal cal;
    for (auto _ : state) {
        const QDate first = QDate(firstYear, 1, 1).addMonths(month++ % 240);
        for (int d = 0; d < first.daysInMonth(); ++d) {
            cal.Compute(first.addDays(d));
            benchmark::DoNotOptimize(cal.LunarDayText);
        }
    }
}
BENCHMARK(BM_MonthCellTexts)->Arg(2000)->Arg(1850);

// The whole month view: cells rebuilt, background rendered.
void BM_MonthViewRebuild(benchmark::State& state) {
    TChnCalendar view;
    int month = 0;
    for (auto _ : state) {
        view.SetDateTime(QDate(2000, 1, 15).addMonths(month++ % 240));
        benchmark::DoNotOptimize(view.Cell(1).ShownText);
    }
}
BENCHMARK(BM_MonthViewRebuild);

void BM_YearOfDays(benchmark::State& state) {
    TChnCal cal;
    for (auto _ : state) {
        for (QDate day(2024, 1, 1); day.year() == 2024; day = day.addDays(1)) {
            cal.Compute(day);
            benchmark::DoNotOptimize(cal.SolarTerm);
        }
    }
}
BENCHMARK(BM_YearOfDays);

}  // namespace
