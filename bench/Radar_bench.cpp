// Radar frames loaded from a warm file and drawn at zoom 1 into a 550 x 550 RGB32 image, beside
// the bare costs of filling that image and copying its bytes.
#include "bench/BenchRun.h"
#include "core/MapCanvas.h"
#include "core/NlRadarColor.h"
#include "core/TDlRadarImage.h"
#include "core/TNbImage.h"
#include "tests/fixtures/RadarFileWriter.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kSide = 550;
constexpr int kSeed = 13061234;

// Stores the bytes under a new numbered name and returns its path. The counter matters because the
// library may call a benchmark function several times while it settles the iteration count. The
// QFile closes on return, so the bytes are on disk before the caller opens the path, and the
// static folder keeps the files until the program ends.
QString written(const QByteArray &bytes)
{
    static QTemporaryDir dir;
    static int files = 0;
    const QString path = dir.filePath(QString("frame%1.img").arg(files++));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// A new QImage has undefined pixels; filling it gives each benchmark the same start and touches
// the memory before timing begins.
QImage target()
{
    QImage image(kSide, kSide, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

void BM_FillImage(benchmark::State &state)
{
    QImage image = target();
    for (auto _ : state) {
        image.fill(Qt::darkGreen);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_FillImage);

void BM_CopyImageBytes(benchmark::State &state)
{
    const QImage image = target();
    // RGB32 takes 4 bytes a pixel, so this is 550 x 550 x 4 = 1,210,000 bytes.
    std::vector<uchar> copy(std::size_t(image.sizeInBytes()));
    for (auto _ : state) {
        std::memcpy(copy.data(), image.constBits(), copy.size());
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_CopyImageBytes);

// Image is deduced from the return type of make. Deduction does not convert a lambda to a function
// pointer, which is why the callers put a unary plus before theirs.
template <typename Image, typename Palette>
void loadAndDraw(benchmark::State &state, const QString &path, Image (*make)(),
                 const Palette &palette)
{
    QImage image = target();
    // Making and freeing the frame is timed along with loading and drawing. The target is made
    // once, so later draws land on the earlier picture.
    for (auto _ : state) {
        Image frame = make();
        if (!frame.LoadFromFile(path)) {
            // The library lets a benchmark leave this loop early only after SkipWithError.
            state.SkipWithError("load failed");
            return;
        }
        MapCanvas canvas(image);
        frame.Draw(canvas, palette, 0, 0, 1.0f, 1.0f, 1.0f);
    }
}

NlRadarPalette nlPalette()
{
    NlRadarPalette palette{};
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would
    // never end.
    for (int v = 0; v < 256; ++v)
        palette[std::size_t(v)] = NlRadarDefaultColor12(std::uint8_t(v));
    return palette;
}

void BM_NlRasterLoadAndDraw(benchmark::State &state)
{
    const RadarFileWriter::Grid field = RadarFileWriter::valueField(kSeed);
    const QString path = written(RadarFileWriter::nlVersion2(field, RadarFileWriter::keyOf(kSeed)));
    loadAndDraw(
        state, path, +[] { return TNbImage(24, false); }, nlPalette());
    // Share of the cells that are not 0, counted outside the timed loop: 25 zeros in 100 cells
    // give 0.75.
    state.counters["wet"] =
        1.0 - double(std::count(field.cells.begin(), field.cells.end(), 0)) / field.cells.size();
}
BENCHMARK(BM_NlRasterLoadAndDraw);

void BM_NlRunRowsLoadAndDraw(benchmark::State &state)
{
    const QString path = written(RadarFileWriter::nlForecast(kSeed));
    loadAndDraw(
        state, path, +[] { return TNbImage(24, true); }, nlPalette());
}
BENCHMARK(BM_NlRunRowsLoadAndDraw);

void BM_GermanyLoadAndDraw(benchmark::State &state)
{
    const QString path = written(RadarFileWriter::dl(kSeed, true));
    const RadarClassPalette palette = {0,          0x0000FFFF, 0x0011BCEE, 0x001775E8,
                                       0x001D35E2, 0x001628A9, 0x000D1866, 0x000000FF};
    loadAndDraw(
        state, path, +[] { return TDlRadarImage(true); }, palette);
}
BENCHMARK(BM_GermanyLoadAndDraw);

} // namespace

namespace {

// The initialiser runs these calls at start-up, in order; a false result would keep the later ones
// from being called. The strings must match the function names that BENCHMARK registers.
const bool kPairs =
    bench::compare("BM_NlRasterLoadAndDraw", "BM_CopyImageBytes", bench::Baseline::Floor,
                   "copying the drawn image's bytes, without reading or decoding the frame") &&
    bench::compare("BM_NlRunRowsLoadAndDraw", "BM_CopyImageBytes", bench::Baseline::Floor,
                   "copying the drawn image's bytes, without reading or decoding the frame") &&
    bench::compare("BM_GermanyLoadAndDraw", "BM_CopyImageBytes", bench::Baseline::Floor,
                   "copying the drawn image's bytes, without reading or decoding the frame");

} // namespace
