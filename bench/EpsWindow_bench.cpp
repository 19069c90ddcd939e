// Opening the ensemble window on a plume of 50 members (51 curves of one element at one
// station, 61 six-hourly values each) until its chart first paints, against a bare QChartView
// with 51 QLineSeries of the same points, in one run (compare BM_EpsWindow/BM_BareChart).
#include "bench/BenchRun.h"
#include "bench/QtBench.h"
#include "core/TSysInfo.h"
#include "presentations/TfrmEpsPresentation.h"
#include "presentations/components/TimeChart.h"
#include "tests/fixtures/EnsembleWriter.h"
#include "tests/fixtures/ProviderDataSet.h"

#include <QChartView>
#include <QEventLoop>
#include <QTimer>

#include "bench/BareChart.h"
#include "bench/InstalledData.h"
#include "bench/WindowFirstPaint.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

constexpr int kStation = 6260;
constexpr int kElement = 7;
constexpr int kMembers = 50;

// One database and the globals the window reads, made once for the run.
struct Setting : bench::InstalledData
{
    Setting()
    {
        createDatabase();
        const double run = std::floor(TSysInfo::SystemNow());
        QList<EnsembleWriter::Curve> curves =
            EnsembleWriter::plume(kStation, kElement, run, kMembers);
        // The window shows curves -2 and below: member m becomes curve -(m + 2).
        for (EnsembleWriter::Curve &curve : curves)
            curve.curve = -2 - curve.curve;
        const auto item = ProviderDataSet::ensemble("0001aa", run, curves);
        install(item);
        for (const EnsembleWriter::Curve &curve : curves) {
            QList<QPointF> line;
            for (int k = 0; k < EnsembleWriter::kValues; ++k)
                line << QPointF(run + k * 0.25, *curve.values[k]);
            points << line;
        }
    }

    QList<QList<QPointF>> points;
};

Setting &setting()
{
    return bench::made<Setting>();
}

void BM_BareChart(benchmark::State &state)
{
    bench::untilFirstPaint(state, setting, [] { return bench::bareChart(setting().points); });
}

void BM_EpsWindow(benchmark::State &state)
{
    bench::untilFirstPaint(state, setting, [] {
        auto window =
            std::make_unique<TfrmEpsPresentation>(setting().frame, 29, &setting().module, nullptr);
        if (window->Plan().Legend().size() != kMembers + 1)
            std::abort();
        QWidget *viewport = window->EpsChart()->viewport();
        return bench::WindowAndView{std::move(window), viewport};
    });
}

} // namespace

BENCHMARK(BM_BareChart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EpsWindow)->Unit(benchmark::kMillisecond);

namespace {

const bool kPairs = bench::compare(
    "BM_EpsWindow", "BM_BareChart", bench::Baseline::Floor,
    "a bare chart of the same 51 curves, without the window, its axis texts, legend or menus");

} // namespace
