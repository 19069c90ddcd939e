// A film step of the NL radar film (StepNewer + Draw) through 12 frames with observation
// layers, over generated overlays with rails, roads and the 10 km grid in a 550 x 550 view:
// once the frames are kept after one round, and in a first round, which composes every frame.
// Beside them the film's own copy of a kept frame into the view (Box::CopyImage) of 12 different
// 550 x 550 RGB32 frames in turn, 14.5 MB as the kept film's, in the same run; each film case
// reports its time per step against that copy as "vs_copy".
#include "bench/BenchRun.h"
#include "core/DateTimeHelpers.h"
#include "core/Errorhandling.h"
#include "core/ProgramSettings.h"
#include "core/TCity.h"
#include "core/TInit.h"
#include "core/TMapMaster.h"
#include "core/TMemBitMap.h"
#include "core/TNimbarDbModule.h"
#include "core/TPaintBoxView.h"
#include "core/TStations.h"
#include "core/TSysInfo.h"
#include "core/TwwSymbol.h"
#include "maps/TKaartNlController.h"
#include "platform/db/Query.h"
#include "tests/fixtures/RadarFileWriter.h"
#include "tests/fixtures/SampleMaps.h"
#include "tests/fixtures/StationFileWriter.h"
#include "tests/fixtures/SymbolBitmapWriter.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Times a radar film controller against a plain image copy. World builds the database, radar
// files, observations, symbols and settings once per process, and its film() wires a new
// controller to them. step() runs one untimed round to fill the cache, then times StepNewer
// followed by Draw, and at the end divides its mean by a copy time measured on the spot. The
// controllers from film() all draw through the same Box and TMemBitMap in World, so they share
// that state.
constexpr int kSide = 550;
constexpr int kFrames = 12;
constexpr int kStations = 30;

// QGuiApplication keeps references to argc and argv, so both are static and live as long as the
// application. The platform variable is read when the application is constructed, so it is set
// before that; a value already in the environment wins.
QGuiApplication &application()
{
    static int argc = 1;
    static char name[] = "bench_map_film";
    static char *argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(argc, argv);
    return app;
}

// A view of fixed parent size that paints into an image in memory, so a film can run without a
// window. The parent-filling request is ignored, and SetSize changes only the reported size, not
// the image.
class Box : public TPaintBoxView
{
public:
    Box() : m_image(kSide, kSide, QImage::Format_RGB32) { m_image.fill(Qt::white); }
    QSize Size() const override { return m_size; }
    void SetSize(const QSize &size) override { m_size = size; }
    void SetFillParent(bool) override {}
    bool FillsParent() const override { return false; }
    QSize ParentClientSize() const override { return QSize(kSide, kSide); }
    QPoint VisibleTopLeft() const override { return QPoint(0, 0); }
    void CopyImage(const QImage &image, const QRect &source, const QRect &target) override
    {
        QPainter painter(&m_image);
        // Source mode overwrites the target pixels instead of blending with them, which keeps this
        // a plain copy.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(target, image, source);
    }

    const uchar *Pixels() const { return m_image.constBits(); }

private:
    QSize m_size{kSide, kSide};
    QImage m_image;
};

// The database, files and shared objects of a 12-frame film, made once.
struct World
{
    // Builds everything in order of dependence: the application first, then the database, the
    // files that stations, symbols and places are loaded from, the settings, and the map master
    // that takes those settings. The radar files and their rows come last, because their folder is
    // asked from the opened module.
    World()
    {
        application();
        // An empty sink: messages reported through it are dropped during the run.
        SetErrorSink([](const QString &, const QString &) {});
        module.CreateDatabase(dir.path());
        module.OpenDatabase(dir.path(), "NimbdCur");
        const QString program = dir.filePath("program");
        QDir().mkpath(program);
        SampleMaps::layIn(program, nullptr);
        QList<StationFileWriter::Record> records;
        // A grid of 6 columns and 5 rows, 75 apart across and 60 down: s = 0 gets 60, 40 and s =
        // 29 gets 60 + 15 * 5 * 5 = 435, 40 + 12 * 4 * 5 = 280.
        for (int s = 0; s < kStations; ++s)
            records << StationFileWriter::Record{
                s + 1, "S", 0, 0, 60 + 15 * (s % 6) * 5, 40 + 12 * (s / 6) * 5};
        StationFileWriter::write(dir.filePath("NlStat.dat"), records);
        stations = std::make_unique<TStations>(dir.path());
        // Codes 0 to 99 cover the full range of the El16 values inserted below, so each of those
        // has a bitmap.
        for (int code = 0; code < 100; ++code)
            SymbolBitmapWriter::writeStroke(dir.filePath("WWsymbols"),
                                            SymbolBitmapWriter::weatherName(code), 20, 8);
        symbols = std::make_unique<TwwSymbol>(dir.filePath("WWsymbols"));
        places = std::make_unique<TCity>(program, "NlCity.dat", 1.0f, 1.3333334f);

        settings = std::make_unique<TInit>(dir.filePath("init"), dir.path(), sysInfo, nullptr);
        // The same five minutes that separate the radar files below.
        settings->GetFetchSettings(TInit::Current)->OphNslInterval = 5;
        MapSettings *map = settings->GetMapSettings(TInit::Current);
        *map = MapSettings::Standard(sysInfo);
        MapSettings::Block &nl = map->Blocks[MapSettings::Nl];
        nl.DrawRoads = nl.DrawRailways = nl.DrawObsLayer = nl.DrawGrid10km = true;
        nl.ImageCount = kFrames;
        nl.ShowForecast = false;
        master = std::make_unique<TMapMaster>(program, settings.get());

        // File names are appended directly to this folder, so it has to end in a separator.
        const QString folder = module.FetchFileDefOf(24)->Folder;
        QDir().mkpath(folder);
        db::Query insert(module.NimbarDatabase);
        for (int i = 0; i < kFrames; ++i) {
            // Counts back from last: i = 0 is 11:00 and i = 11 is 10:05. The file's row and its
            // observations all carry this one time, which is what links them.
            const double time = AddMinutes(last, -5 * i);
            const QString name = QStringLiteral("RAD%1.dat").arg(i);
            QFile file(folder + name);
            file.open(QIODevice::WriteOnly);
            file.write(RadarFileWriter::nlMeasured(1000 + i));
            file.close();
            insert.setSql("insert into NlRadar (InsertTime, FileTime, VersionNo, FileName) "
                          "values (?, ?, 100, ?)");
            insert.setParam(0, time);
            insert.setParam(1, time);
            insert.setParam(2, name);
            insert.exec();
            for (int s = 0; s < kStations; ++s) {
                insert.setSql("insert into ObsRo (FileTime, Station, Dtg, El152, El154, El16) "
                              "values (?, ?, ?, 1, 1, ?)");
                insert.setParam(0, time);
                insert.setParam(1, s + 1);
                insert.setParam(2, time);
                // Spreads the codes over stations and frames: s = 29 in frame 11 gives (203 + 11)
                // % 100 = 14. Neighbouring frames therefore differ in their observation layer too.
                insert.setParam(3, (s * 7 + i) % 100);
                insert.exec();
            }
        }
    }

    // Makes a controller ready to step. The view, bitmap and map master are set before the calls
    // that apply settings, scale and sizes and load the list. The context holds plain pointers
    // into World, so World must outlive the returned controller; budget is passed on as its cache
    // limit.
    std::unique_ptr<TKaartNlController> film(qint64 budget)
    {
        RadarFilmContext context{settings.get(),
                                 &sysInfo,
                                 nullptr,
                                 places.get(),
                                 {stations.get(), symbols.get(), &display}};
        auto c = std::make_unique<TKaartNlController>(&module, 21, 16, context);
        c->PaintBox = &box;
        c->MemBitMap = &bitmap;
        c->MapMaster = master.get();
        c->SetCacheBudget(budget);
        c->ApplyMapSettings();
        c->ResetScale();
        c->InitSizes();
        c->LoadList();
        int x = 0, y = 0;
        c->LocatePlace(853, x, y);
        return c;
    }

    // Declared first, so the folder exists before module takes its path and is removed only after
    // the other members are destroyed.
    QTemporaryDir dir;
    const double last = *EncodeDateTime(2024, 5, 3, 11, 0, 0, 0);
    // The clock stands still at the time of the newest frame, so results do not depend on the day
    // of the run. It captures this, so the World must stay at its address, as the static in
    // world() does.
    TSysInfo sysInfo{[this] { return last; }};
    TNimbarDbModule module{dir.path(), QString(), "NimbdCur"};
    ProgramSettings display;
    std::unique_ptr<TStations> stations;
    std::unique_ptr<TwwSymbol> symbols;
    std::unique_ptr<TCity> places;
    std::unique_ptr<TInit> settings;
    std::unique_ptr<TMapMaster> master;
    TMemBitMap bitmap{kSide + 10, kSide + 10};
    Box box;
};

World &world()
{
    static World w;
    return w;
}

// The film's copy of a kept frame into the view, of as many different frames as it keeps, in
// turn.
class KeptFrameCopy
{
public:
    // Hues 30 degrees apart, 0 to 330, give twelve different frames. Each has its own pixels, so
    // the copies walk through as much memory as a full film does.
    KeptFrameCopy()
    {
        for (int i = 0; i < kFrames; ++i) {
            QImage frame(kSide, kSide, QImage::Format_RGB32);
            frame.fill(QColor::fromHsv(i * 30, 160, 200));
            m_frames.push_back(frame);
        }
    }

    void CopyNext()
    {
        const QRect view(0, 0, kSide, kSide);
        m_box.CopyImage(m_frames[m_next], view, view);
        // Wraps from the last frame, 11, back to 0.
        m_next = (m_next + 1) % m_frames.size();
    }
    const uchar *Pixels() const { return m_box.Pixels(); }

private:
    std::vector<QImage> m_frames;
    std::size_t m_next = 0;
    Box m_box;
};

// Mean time of one copy over 400 calls, on frames and a view of its own, so the film's state is
// left alone.
double copyNanoseconds()
{
    KeptFrameCopy copy;
    constexpr int rounds = 400;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        copy.CopyNext();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return std::chrono::duration<double, std::nano>(elapsed).count() / rounds;
}

// firstRound: every round of the film starts under another layer colour, so that every step
// composes its frame (and keeps it) as the first round after a load does.
void step(benchmark::State &state, bool firstRound)
{
    World &w = world();
    std::unique_ptr<TKaartNlController> film = w.film(FrameCache::kDefaultBudget);
    double time = 0;
    bool forecast = false;
    // One round, so that what can be kept is kept.
    for (int i = 0; i < film->Count(); ++i) {
        film->StepNewer();
        film->Draw(kSide, kSide, time, forecast);
    }
    // A clock kept beside the library's own timer, because the ratio to a copy has to be worked
    // out here. It covers just StepNewer and Draw.
    std::chrono::steady_clock::duration elapsed{};
    std::int64_t steps = 0;
    for (auto _ : state) {
        // With 12 frames this holds at steps 0, 12, 24 and so on, once at the start of each round.
        if (firstRound && steps % film->Count() == 0) {
            state.PauseTiming();
            // Flips the lowest bit, so the colour alternates between two values and always differs
            // from that of the round before.
            film->LayerColour ^= 1;
            state.ResumeTiming();
        }
        const auto start = std::chrono::steady_clock::now();
        film->StepNewer();
        benchmark::DoNotOptimize(film->Draw(kSide, kSide, time, forecast));
        elapsed += std::chrono::steady_clock::now() - start;
        ++steps;
    }
    const double perStep = std::chrono::duration<double, std::nano>(elapsed).count() / steps;
    state.counters["frames"] = film->Count();
    state.counters["kept"] = film->Cache().Count();
    // The copy is measured after the loop, outside the timed steps. A film step of 300
    // microseconds beside a copy of 100 reports 3.
    state.counters["vs_copy"] = perStep / copyNanoseconds();
}

void BM_FilmStepKept(benchmark::State &state)
{
    step(state, false);
}

void BM_FilmStepFirstRound(benchmark::State &state)
{
    step(state, true);
}

void BM_CopyKeptFrames(benchmark::State &state)
{
    KeptFrameCopy copy;
    for (auto _ : state) {
        copy.CopyNext();
        benchmark::DoNotOptimize(copy.Pixels());
    }
}

} // namespace

BENCHMARK(BM_CopyKeptFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FilmStepKept)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FilmStepFirstRound)->Unit(benchmark::kMicrosecond);

namespace {

// Pairs are looked up by these strings, so they have to match the benchmark function names.
const bool kPairs =
    bench::compare("BM_FilmStepKept", "BM_CopyKeptFrames", bench::Baseline::Floor,
                   "the film's copy of 12 different kept frames into the view in turn, what "
                   "showing a kept frame cannot go below") &&
    bench::compare("BM_FilmStepFirstRound", "BM_CopyKeptFrames", bench::Baseline::Floor,
                   "the film's copy of 12 different frames into the view, without composing them");

} // namespace
