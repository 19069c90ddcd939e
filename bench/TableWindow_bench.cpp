// Opening an hourly forecast table (type 2) on a week of hourly rows for 50 stations until its
// grid first paints, against a bare QTableView on a QStandardItemModel holding the first
// station's 168 rows as texts, in one run (compare BM_TableWindow/BM_BareTable).
#include "bench/BenchRun.h"
#include "bench/QtBench.h"
#include "core/DataKind.h"
#include "core/DateTimeHelpers.h"
#include "core/FormatDateTime.h"
#include "core/PresentationSets.h"
#include "core/TElementsInfo.h"
#include "core/TSysInfo.h"
#include "presentations/TfrmTabelPresentatie.h"
#include "presentations/components/TDDBGrid.h"
#include "tests/fixtures/ProviderDataSet.h"
#include "tests/fixtures/StationDataWriter.h"

#include <QEventLoop>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

#include "bench/InstalledData.h"
#include "bench/WindowFirstPaint.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

constexpr int kFirstStation = 6200;
constexpr int kStations = 50;
constexpr int kHours = 168;

// One database and the globals the window reads, made once for the run.
struct Setting : bench::InstalledData
{
    Setting()
    {
        createDatabase();
        const double issue = std::floor(TSysInfo::SystemNow());
        QList<int> stations;
        for (int s = 0; s < kStations; ++s)
            stations << kFirstStation + s;
        const auto records = StationDataWriter::series(stations, issue, kHours, 1);
        const auto item =
            ProviderDataSet::stationData(DataKind::ShortForecasts, "0001aa", issue, records);
        install(item);

        // The first station's rows as the table shows them: the time and each element.
        const PresentationSets::ElementList elements = PresentationSets::BuiltInElements(2);
        QStringList header{QStringLiteral("Tijd")};
        for (int e : elements) {
            if (e > 0)
                header << ElementsInfo->GetCaption(e, true);
        }
        texts.setColumnCount(int(header.size()));
        texts.setHorizontalHeaderLabels(header);
        for (int h = 0; h < kHours; ++h) {
            QList<QStandardItem *> row;
            row << new QStandardItem(
                FormatDateTime(QStringLiteral("ddd d mmm yyyy hh:nn"), AddHours(issue, h)));
            for (int e : elements) {
                if (e > 0) {
                    const int column = StationDataWriter::column(e);
                    row << new QStandardItem(
                        column < 0 ? QString() : QString::number(records[h].values[column]));
                }
            }
            texts.appendRow(row);
        }
    }

    QStandardItemModel texts;
};

Setting &setting()
{
    return bench::made<Setting>();
}

void BM_BareTable(benchmark::State &state)
{
    bench::untilFirstPaint(state, setting, [] {
        auto view = std::make_unique<QTableView>();
        view->setModel(&setting().texts);
        view->resizeColumnsToContents();
        QWidget *viewport = view->viewport();
        return bench::WindowAndView{std::move(view), viewport};
    });
}

void BM_TableWindow(benchmark::State &state)
{
    bench::untilFirstPaint(state, setting, [] {
        auto window = std::make_unique<TfrmTabelPresentatie>(setting().frame, 2, &setting().module);
        QWidget *viewport = window->Grid()->viewport();
        return bench::WindowAndView{std::move(window), viewport};
    });
}

} // namespace

BENCHMARK(BM_BareTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableWindow)->Unit(benchmark::kMillisecond);

namespace {

const bool kPairs = bench::compare("BM_TableWindow", "BM_BareTable", bench::Baseline::Floor,
                                   "a bare view of one station's rows whose model is made untimed");

} // namespace
