// 10,000 log lines appended to the hidden communication log, against a bare QListWidget that
// takes the same lines, drops its first above 2000 and selects its last at each line, as the
// log does to scroll it into view, in one run (BM_CommLog/BM_BareList).
#include "bench/BenchRun.h"
#include "bench/QtBench.h"
#include "mainwindow/TfrmCommLog.h"

#include <QListWidget>

#include <benchmark/benchmark.h>

namespace {

const QStringList &lines()
{
    static const QStringList made = [] {
        QStringList out;
        for (int i = 0; i < 10000; ++i)
            out << QStringLiteral("12:%1:%2 Ophalen van R82409%3.zip")
                       .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                       .arg(i % 60, 2, 10, QLatin1Char('0'))
                       .arg(i % 100, 2, 10, QLatin1Char('0'));
        return out;
    }();
    return made;
}

void BM_CommLog(benchmark::State &state)
{
    for (auto _ : state) {
        TfrmCommLog window(nullptr);
        for (const QString &line : lines())
            window.AddLine(line);
        benchmark::DoNotOptimize(window.Lines().size());
    }
}
BENCHMARK(BM_CommLog)->Unit(benchmark::kMillisecond);

void BM_BareList(benchmark::State &state)
{
    for (auto _ : state) {
        QListWidget list;
        for (const QString &line : lines()) {
            list.addItem(line);
            while (list.count() > 2000)
                delete list.takeItem(0);
            list.setCurrentRow(list.count() - 1);
        }
        benchmark::DoNotOptimize(list.count());
    }
}
BENCHMARK(BM_BareList)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

const bool kPairs =
    bench::compare("BM_CommLog", "BM_BareList", bench::Baseline::SameWork,
                   "a bare list widget taking the same lines, dropping its first above 2000, "
                   "selecting its last");

} // namespace
