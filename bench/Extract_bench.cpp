// The extraction step of the import of fetched files on a generated day of archives, against
// bare libzip reading every entry into a file of its name; both into a fresh folder each time.
// BM_ClientRoad is the client road over the same archives. Each runs on the day and on two and
// four days' archives at once (the argument); the counter per_archive is the processor time per
// archive in seconds, the same at each size while the cost grows linearly with the archives.
#include "bench/BenchRun.h"
#include "core/DateTimeHelpers.h"
#include "mainwindow/TBaseCommThread.h"
#include "mainwindow/TKDXclient.h"
#include "tests/fixtures/ProviderDataSet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <zip.h>

#include <cstdio>
#include <map>
#include <memory>
#include <utility>

namespace {

struct DayArchives
{
    QTemporaryDir dir;
    QStringList names;
    qint64 bytes = 0;
};

// The archives of days fetches from 10 March 2024 on; later days' files have names of their own.
const DayArchives &dayArchives(int days)
{
    static std::map<int, std::unique_ptr<DayArchives>> made;
    std::unique_ptr<DayArchives> &day = made[days];
    if (day)
        return *day;
    day = std::make_unique<DayArchives>();
    ProviderDataSet::Shape shape;
    shape.regions = {1, 2, 3, 4};
    shape.ensembleMembers = 20;
    for (int d = 0; d < days; ++d) {
        for (const QString &name : ProviderDataSet::writeArchives(
                 ProviderDataSet::day(*EncodeDate(2024, 3, 10 + d), shape), day->dir.path())) {
            if (!day->names.contains(name))
                day->names << name;
        }
    }
    for (const QString &name : day->names)
        day->bytes += QFileInfo(day->dir.filePath(name)).size();
    return *day;
}

// A fresh work folder holding a copy of the archives.
std::unique_ptr<QTemporaryDir> freshWorkFolder(const DayArchives &day)
{
    auto dir = std::make_unique<QTemporaryDir>();
    for (const QString &name : day.names)
        QFile::copy(day.dir.filePath(name), dir->filePath(name));
    return dir;
}

void countArchives(benchmark::State &state, const DayArchives &day)
{
    state.SetBytesProcessed(state.iterations() * day.bytes);
    state.counters["archives"] = double(day.names.size());
    state.counters["per_archive"] =
        benchmark::Counter(double(day.names.size()), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

bool extractBare(const QString &archive, const QString &folder)
{
    int code = 0;
    zip_t *zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &code);
    if (!zip)
        return false;
    std::vector<char> buffer(1 << 16);
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_file_t *entry = zip_fopen_index(zip, zip_uint64_t(i), 0);
        const QString target =
            folder + '/' + QString::fromUtf8(zip_get_name(zip, zip_uint64_t(i), 0));
        std::FILE *out = std::fopen(QFile::encodeName(target).constData(), "wb");
        zip_int64_t read = 0;
        while (entry && out && (read = zip_fread(entry, buffer.data(), buffer.size())) > 0)
            std::fwrite(buffer.data(), 1, size_t(read), out);
        if (out)
            std::fclose(out);
        if (entry)
            zip_fclose(entry);
    }
    zip_close(zip);
    return true;
}

void BM_BareLibzip(benchmark::State &state)
{
    const DayArchives &day = dayArchives(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto work = freshWorkFolder(day);
        state.ResumeTiming();
        for (const QString &name : day.names)
            benchmark::DoNotOptimize(extractBare(work->filePath(name), work->path()));
    }
    countArchives(state, day);
}
BENCHMARK(BM_BareLibzip)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

class Channel : public TBaseCommThread
{
public:
    Channel() : TBaseCommThread(nullptr, nullptr) {}
    QStringList &fetched() { return m_fetchedNames; }
};

void BM_ImportExtraction(benchmark::State &state)
{
    const DayArchives &day = dayArchives(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto work = freshWorkFolder(day);
        Channel channel;
        channel.SetWorkFolder(work->path());
        for (const QString &name : day.names)
            channel.fetched() << name.toLower();
        state.ResumeTiming();
        channel.UnpackFetched();
    }
    countArchives(state, day);
}
BENCHMARK(BM_ImportExtraction)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

// The client's road over the same archives: taken from the InBox into the work folder,
// unpacked, and each index file handed on by its kind (to no importer here).
void BM_ClientRoad(benchmark::State &state)
{
    const DayArchives &day = dayArchives(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto inBox = freshWorkFolder(day);
        QTemporaryDir work;
        TKDXclient::Setup setup;
        setup.tmpDataFolder = work.path();
        setup.inBoxFolder = inBox->path();
        TKDXclient client(std::move(setup));
        state.ResumeTiming();
        benchmark::DoNotOptimize(client.ProcessFetched());
    }
    countArchives(state, day);
}
BENCHMARK(BM_ClientRoad)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

const bool kPairs =
    bench::compare("BM_ImportExtraction", "BM_BareLibzip", bench::Baseline::SameWork,
                   "bare libzip reading every entry into a file of its name") &&
    bench::compare("BM_ClientRoad", "BM_BareLibzip", bench::Baseline::Floor,
                   "the unpacking alone, without taking the archives from the InBox or handing on "
                   "the index files");

} // namespace
