// A 1024 x 768 picture decoded through platform/jpeg into a QImage, from memory and from a
// warm file, beside bare libjpeg decoding the same bytes into a buffer made once.
#include "bench/BenchRun.h"
#include "platform/jpeg/JpegDecoder.h"
#include "tests/fixtures/PictureWriter.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <jpeglib.h>

#include <vector>

namespace {

// Three timings share one set of JPEG bytes: libjpeg called directly, JpegDecoder on the bytes in
// memory, and JpegDecoder on a file holding them. picture() encodes the bytes on its first call
// and keeps them for the rest of the process; the benchmarks call it before their loops, so
// encoding is not timed. kPairs then ties both JpegDecoder timings to the bare one by benchmark
// name.
const QByteArray &picture()
{
    static const QByteArray bytes = PictureWriter::jpeg(1024, 768, 4711);
    return bytes;
}

void BM_BareLibjpeg(benchmark::State &state)
{
    const QByteArray &bytes = picture();
    // Four bytes a pixel, 3,145,728 in all; the cast makes the whole product std::size_t.
    std::vector<unsigned char> buffer(std::size_t(1024) * 768 * 4);
    for (auto _ : state) {
        jpeg_decompress_struct info{};
        jpeg_error_mgr errors{};
        // The error manager has to be in place before jpeg_create_decompress, which already
        // reports failures through it.
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        // libjpeg reads straight from this memory without copying it, so bytes must stay alive and
        // unchanged until decoding has finished.
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(bytes.constData()),
                     static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&info, TRUE);
        // jpeg_read_header fills in default parameters, so these choices must come after it and
        // before jpeg_start_decompress.
        info.dct_method = JDCT_ISLOW;
        info.out_color_space = JCS_EXT_BGRX;
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height) {
            // jpeg_read_scanlines advances output_scanline, which moves the target row and ends
            // the loop: scanline 2 starts at byte 2 * 1024 * 4 = 8192.
            JSAMPROW row = buffer.data() + std::size_t(info.output_scanline) * 1024 * 4;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareLibjpeg)->Unit(benchmark::kMillisecond);

void BM_JpegDecoder(benchmark::State &state)
{
    const QByteArray &bytes = picture();
    for (auto _ : state) {
        const JpegDecoder::Result result = JpegDecoder::Decode(bytes);
        benchmark::DoNotOptimize(result.image.constBits());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_JpegDecoder)->Unit(benchmark::kMillisecond);

void BM_JpegDecoderFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Ei101200.jpg");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(picture());
    file.close();
    for (auto _ : state) {
        const JpegDecoder::Result result = JpegDecoder::DecodeFile(path);
        benchmark::DoNotOptimize(result.image.constBits());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_JpegDecoderFile)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

const bool kPairs =
    bench::compare("BM_JpegDecoder", "BM_BareLibjpeg", bench::Baseline::Floor,
                   "bare libjpeg into a buffer made once, without making the picture") &&
    bench::compare("BM_JpegDecoderFile", "BM_BareLibjpeg", bench::Baseline::Floor,
                   "bare libjpeg from memory into a buffer made once, without reading the file");

} // namespace
