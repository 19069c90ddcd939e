// Opening an hourly forecast graph (type 5) on 7 days of hourly rows of one station until its
// chart first paints, against a bare QChartView with three QLineSeries of the same 168 points,
// in one run (compare BM_GraphWindow/BM_BareChart).
#include "core/DataKind.h"
#include "core/DateTimeHelpers.h"
#include "core/ProgramSettings.h"
#include "core/TElementsInfo.h"
#include "core/TInit.h"
#include "core/TNimbarDbModule.h"
#include "core/TSysInfo.h"
#include "presentations/TfrmGrafiekPresentatie.h"
#include "presentations/components/TimeChart.h"
#include "tests/fixtures/FetchedImport.h"
#include "tests/fixtures/ProviderDataSet.h"
#include "tests/fixtures/StationDataWriter.h"
#include "tests/support/FakeMainFrame.h"

#include <QApplication>
#include <QChartView>
#include <QDir>
#include <QEventLoop>
#include <QLineSeries>
#include <QTemporaryDir>
#include <QTimer>
#include <QValueAxis>

#include "bench/WindowFirstPaint.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

constexpr int kStation = 6260;
constexpr int kHours = 168;

QApplication &application()
{
    static int argc = 1;
    static char name[] = "bench_graph_window";
    static char *argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(argc, argv);
    return app;
}

// One database and the globals the window reads, made once for the run.
struct Setting
{
    Setting()
    {
        application();
        QDir().mkpath(dir.path() + "/data");
        QDir().mkpath(dir.path() + "/init");
        module.CreateDatabase(dir.path() + "/data");
        module.OpenDatabase(dir.path() + "/data", "NimbdCur");
        issue = std::floor(TSysInfo::SystemNow());
        const auto records = StationDataWriter::series({kStation}, issue, kHours, 1);
        const auto item =
            ProviderDataSet::stationData(DataKind::ShortForecasts, "0001aa", issue, records);
        const QString inbox = dir.path() + "/inbox/";
        QDir().mkpath(inbox);
        ProviderDataSet::write(item, inbox);
        FetchedImport::importItem(module, item, inbox);
        SysInfo = new TSysInfo;
        IniT = new TInit(dir.path() + "/init", dir.path() + "/data", *SysInfo, nullptr);
        units = *IniT->GetProgramSettings(TInit::Current);
        ElementsInfo = new TElementsInfo(module, units);
        for (int h = 0; h < kHours; ++h) {
            const auto r = records[h];
            const double t = AddHours(issue, h);
            points[0] << QPointF(t, r.values[StationDataWriter::column(7)]);
            points[1] << QPointF(t, r.values[StationDataWriter::column(8)]);
            points[2] << QPointF(t, r.values[StationDataWriter::column(48)]);
        }
    }

    QTemporaryDir dir;
    TNimbarDbModule module{dir.path() + "/data", QString(), "NimbdCur"};
    ProgramSettings units;
    double issue = 0;
    QList<QPointF> points[3];
    testsupport::FakeMainFrame frame;
};

Setting &setting()
{
    static Setting s;
    return s;
}

// make gives the window and the viewport of its chart.
void untilFirstPaint(benchmark::State &state, const std::function<bench::WindowAndView()> &make)
{
    setting(); // made before the first timed iteration
    bench::untilFirstPaint(state, make);
}

void BM_BareChart(benchmark::State &state)
{
    untilFirstPaint(state, [] {
        auto *chart = new QChart;
        for (const QList<QPointF> &points : setting().points) {
            auto *series = new QLineSeries;
            series->append(points);
            chart->addSeries(series);
        }
        chart->createDefaultAxes();
        auto view = std::make_unique<QChartView>(chart);
        QWidget *viewport = view->viewport();
        return bench::WindowAndView{std::move(view), viewport};
    });
}

void BM_GraphWindow(benchmark::State &state)
{
    untilFirstPaint(state, [] {
        auto window =
            std::make_unique<TfrmGrafiekPresentatie>(setting().frame, 5, &setting().module);
        QWidget *viewport = window->Chart()->viewport();
        return bench::WindowAndView{std::move(window), viewport};
    });
}

} // namespace

BENCHMARK(BM_BareChart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GraphWindow)->Unit(benchmark::kMillisecond);
