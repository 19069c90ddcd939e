// Opening an hourly forecast graph (type 5) on 7 days of hourly rows of one station until its
// chart first paints, against a bare QChartView with three QLineSeries of the same 168 points,
// in one run (compare BM_GraphWindow/BM_BareChart).
#include "bench/BenchRun.h"
#include "bench/QtBench.h"
#include "core/DataKind.h"
#include "core/DateTimeHelpers.h"
#include "core/TSysInfo.h"
#include "presentations/TfrmGrafiekPresentatie.h"
#include "presentations/components/TimeChart.h"
#include "tests/fixtures/ProviderDataSet.h"
#include "tests/fixtures/StationDataWriter.h"

#include <QChartView>
#include <QEventLoop>
#include <QTimer>
#include <QValueAxis>

#include "bench/BareChart.h"
#include "bench/InstalledData.h"
#include "bench/WindowFirstPaint.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

constexpr int kStation = 6260;
constexpr int kHours = 168;

// One database and the globals the window reads, made once for the run.
struct Setting : bench::InstalledData
{
    Setting()
    {
        createDatabase();
        issue = std::floor(TSysInfo::SystemNow());
        const auto records = StationDataWriter::series({kStation}, issue, kHours, 1);
        const auto item =
            ProviderDataSet::stationData(DataKind::ShortForecasts, "0001aa", issue, records);
        install(item);
        for (int h = 0; h < kHours; ++h) {
            const auto r = records[h];
            const double t = AddHours(issue, h);
            points[0] << QPointF(t, r.values[StationDataWriter::column(7)]);
            points[1] << QPointF(t, r.values[StationDataWriter::column(8)]);
            points[2] << QPointF(t, r.values[StationDataWriter::column(48)]);
        }
    }

    double issue = 0;
    QList<QPointF> points[3];
};

Setting &setting()
{
    return bench::made<Setting>();
}

void BM_BareChart(benchmark::State &state)
{
    bench::untilFirstPaint(state, setting, [] { return bench::bareChart(setting().points); });
}

void BM_GraphWindow(benchmark::State &state)
{
    bench::untilFirstPaint(state, setting, [] {
        auto window =
            std::make_unique<TfrmGrafiekPresentatie>(setting().frame, 5, &setting().module);
        QWidget *viewport = window->Chart()->viewport();
        return bench::WindowAndView{std::move(window), viewport};
    });
}

} // namespace

BENCHMARK(BM_BareChart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GraphWindow)->Unit(benchmark::kMillisecond);

namespace {

const bool kPairs = bench::compare(
    "BM_GraphWindow", "BM_BareChart", bench::Baseline::Floor,
    "a bare chart of the same three curves, without the query, the window or its axis texts");

} // namespace
