// The extraction step of the import of fetched files on a generated day of archives, against
// bare libzip reading every entry into a file of its name; both into a fresh folder each time.
#include "core/DateTimeHelpers.h"
#include "mainwindow/TBaseCommThread.h"
#include "tests/fixtures/ProviderDataSet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <zip.h>

#include <cstdio>
#include <memory>

namespace {

struct DayArchives
{
    QTemporaryDir dir;
    QStringList names;
    qint64 bytes = 0;
};

const DayArchives &dayArchives()
{
    static const std::unique_ptr<DayArchives> day = [] {
        auto made = std::make_unique<DayArchives>();
        ProviderDataSet::Shape shape;
        shape.regions = {1, 2, 3, 4};
        shape.ensembleMembers = 20;
        made->names = ProviderDataSet::writeArchives(
            ProviderDataSet::day(*EncodeDate(2024, 3, 10), shape), made->dir.path());
        for (const QString &name : made->names)
            made->bytes += QFileInfo(made->dir.filePath(name)).size();
        return made;
    }();
    return *day;
}

// A fresh work folder holding a copy of the day's archives.
std::unique_ptr<QTemporaryDir> freshWorkFolder()
{
    auto dir = std::make_unique<QTemporaryDir>();
    for (const QString &name : dayArchives().names)
        QFile::copy(dayArchives().dir.filePath(name), dir->filePath(name));
    return dir;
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
    const DayArchives &day = dayArchives();
    for (auto _ : state) {
        state.PauseTiming();
        auto work = freshWorkFolder();
        state.ResumeTiming();
        for (const QString &name : day.names)
            benchmark::DoNotOptimize(extractBare(work->filePath(name), work->path()));
    }
    state.SetBytesProcessed(state.iterations() * day.bytes);
}
BENCHMARK(BM_BareLibzip)->Unit(benchmark::kMillisecond);

class Channel : public TBaseCommThread
{
public:
    Channel() : TBaseCommThread(nullptr, nullptr) {}
    QStringList &fetched() { return m_fetchedNames; }
};

void BM_ImportExtraction(benchmark::State &state)
{
    const DayArchives &day = dayArchives();
    for (auto _ : state) {
        state.PauseTiming();
        auto work = freshWorkFolder();
        Channel channel;
        channel.SetWorkFolder(work->path());
        for (const QString &name : day.names)
            channel.fetched() << name.toLower();
        state.ResumeTiming();
        channel.UnpackFetched();
    }
    state.SetBytesProcessed(state.iterations() * day.bytes);
}
BENCHMARK(BM_ImportExtraction)->Unit(benchmark::kMillisecond);

} // namespace
