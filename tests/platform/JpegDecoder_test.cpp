// Decoding JPEG files into 32-bit images: good pictures in their variants, and bad files,
// which must give an error and never end the process.
#include "platform/jpeg/JpegDecoder.h"
#include "tests/fixtures/PictureWriter.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace {

using Error = JpegDecoder::Error;
using Style = PictureWriter::Style;

constexpr int kWidth = 64;
constexpr int kHeight = 48;
// The same seed goes into the written picture and into the expected pixels, so both sides must use
// this one value or the comparison means nothing.
constexpr int kSeed = 7;

struct GoodCase
{
    const char *name;
    Style style;
};

class JpegDecoderGood : public testing::TestWithParam<GoodCase>
{
};

TEST_P(JpegDecoderGood, DecodesTheWholePictureAtFullScale)
{
    const Style style = GetParam().style;
    const JpegDecoder::Result result =
        JpegDecoder::Decode(PictureWriter::jpeg(kWidth, kHeight, kSeed, style));
    // These three checks end the case on failure, since the pixel reads below need a picture of
    // this size.
    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    ASSERT_EQ(result.image.format(), QImage::Format_RGB32);
    ASSERT_EQ(result.image.size(), QSize(kWidth, kHeight));
    // Away from the edge of the cloud the pixels are what was written, within what
    // compression changes.
    for (const QPoint at : {QPoint(2, 2), QPoint(60, 3), QPoint(5, 44),
                            QPoint(kSeed * 37 % kWidth, kSeed * 53 % kHeight)}) {
        // With a seed of 7 the fourth point is 7 * 37 % 64 = 3 by 7 * 53 % 48 = 35, so it moves
        // along with the seed.
        int rgb[3];
        PictureWriter::pixel(kWidth, kHeight, kSeed, at.x(), at.y(), rgb);
        const QRgb got = result.image.pixel(at);
        EXPECT_EQ(qAlpha(got), 255);
        if (style.grey) {
            // The luma weights are in thousandths and add up to 1000, so 255 in all three channels
            // stays 255. The division drops the fraction, which the tolerance of 8 absorbs.
            const int grey = (rgb[0] * 299 + rgb[1] * 587 + rgb[2] * 114) / 1000;
            EXPECT_EQ(qRed(got), qGreen(got));
            EXPECT_EQ(qGreen(got), qBlue(got));
            EXPECT_NEAR(qRed(got), grey, 8) << at.x() << "," << at.y();
        } else {
            // Colour gets a wider tolerance than grey, because each channel is rebuilt from luma
            // and chroma that were both rounded.
            EXPECT_NEAR(qRed(got), rgb[0], 12) << at.x() << "," << at.y();
            EXPECT_NEAR(qGreen(got), rgb[1], 12) << at.x() << "," << at.y();
            EXPECT_NEAR(qBlue(got), rgb[2], 12) << at.x() << "," << at.y();
        }
    }
}

// Designated fields must keep the order in which Style declares them, and a field left out keeps
// its default.
const GoodCase goodCases[] = {
    {"baseline_colour", {}},
    {"grey", {.grey = true}},
    {"progressive", {.progressive = true}},
    {"progressive_grey", {.grey = true, .progressive = true}},
    {"full_chroma", {.fullChroma = true}},
};

// The name becomes part of the test's name, so it must be unique here and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Pictures, JpegDecoderGood, testing::ValuesIn(goodCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The fixed seed gives the same bytes on each run, so a failure can be repeated.
QByteArray randomBytes(int size)
{
    QByteArray bytes(size, '\0');
    QRandomGenerator generator(20261215);
    for (char &b : bytes)
        b = char(generator.bounded(256));
    return bytes;
}

struct BadCase
{
    const char *name;
    // A function rather than the bytes themselves, so that a picture is made when its test runs
    // and not while the table is initialised.
    std::function<QByteArray()> bytes;
    Error error;
};

const BadCase badCases[] = {
    {"nothing", [] { return QByteArray(); }, Error::Empty},
    {"random_bytes", [] { return randomBytes(4000); }, Error::CannotDecode},
    {"random_after_the_start_marker", [] { return QByteArray("\xFF\xD8", 2) + randomBytes(4000); },
     Error::CannotDecode},
    {"cut_in_the_scan",
     [] {
         // The headers survive a cut at three fifths, so the failure has to come from the missing
         // scan data.
         const QByteArray whole = PictureWriter::jpeg(kWidth, kHeight, kSeed);
         return whole.left(whole.size() * 3 / 5);
     },
     Error::CannotDecode},
    {"cut_in_the_header", [] { return PictureWriter::jpeg(kWidth, kHeight, kSeed).left(100); },
     Error::CannotDecode},
    {"progressive_cut_short",
     [] {
         // Losing the last 40 bytes takes the end marker too. Earlier scans may already give a
         // coarse picture, but the decoder must not return it.
         const QByteArray whole =
             PictureWriter::jpeg(kWidth, kHeight, kSeed, {.progressive = true});
         return whole.left(whole.size() - 40);
     },
     Error::CannotDecode},
    // A few hundred bytes that libjpeg would make a picture of twelve million grey pixels of,
    // padding the blocks its scan lacks.
    {"frame_larger_than_its_scan",
     [] {
         return PictureWriter::withFrameSize(
             PictureWriter::jpeg(kWidth, kHeight, kSeed, {.grey = true, .progressive = true}),
             11856, 1048);
     },
     Error::CannotDecode},
    {"claims_20000_by_20000",
     [] {
         // At four bytes a pixel this frame would need 400 million * 4 = 1.6 GB, so it has to be
         // refused from the header's claim.
         return PictureWriter::withFrameSize(PictureWriter::jpeg(kWidth, kHeight, kSeed), 20000,
                                             20000);
     },
     Error::CannotAllocate},
    {"claims_one_pixel_too_wide",
     [] {
         // Only 16 rows high, so the limit on a side is tested apart from the total size. The
         // expected error also differs from that of a frame too large for its scan.
         return PictureWriter::withFrameSize(PictureWriter::jpeg(kWidth, kHeight, kSeed),
                                             JpegDecoder::kMaxSide + 1, 16);
     },
     Error::CannotAllocate},
    // Every coefficient of a progressive picture is held at once: 1.5 GB at this size. The
    // bytes after the end are as many as the frame's blocks could take.
    {"progressive_beyond_the_working_memory",
     [] {
         // Full chroma gives three coefficients for each pixel. The padding keeps the file from
         // being refused for its length first, which would give CannotDecode instead.
         return PictureWriter::withFrameSize(
                    PictureWriter::jpeg(kWidth, kHeight, kSeed,
                                        {.progressive = true, .fullChroma = true}),
                    JpegDecoder::kMaxSide, JpegDecoder::kMaxSide) +
                QByteArray(1 << 20, '\0');
     },
     Error::CannotAllocate},
    {"claims_no_width",
     [] {
         // A frame without width counts as Empty, the same error as for no bytes.
         return PictureWriter::withFrameSize(PictureWriter::jpeg(kWidth, kHeight, kSeed), 0, 16);
     },
     Error::Empty},
};

class JpegDecoderBad : public testing::TestWithParam<BadCase>
{
};

TEST_P(JpegDecoderBad, GivesAnErrorAndNoPicture)
{
    const QByteArray bytes = GetParam().bytes();
    const JpegDecoder::Result result = JpegDecoder::Decode(bytes);
    EXPECT_EQ(result.error, GetParam().error) << result.message.toStdString();
    EXPECT_TRUE(result.image.isNull());
    EXPECT_FALSE(result.message.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Files, JpegDecoderBad, testing::ValuesIn(badCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(JpegDecoderFile, ReadsAFileAndTellsAMissingOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("Ei0101.jpg");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(PictureWriter::jpeg(kWidth, kHeight, kSeed));
    // Closing flushes the file, so that the decoder finds all the bytes on disk.
    file.close();

    const JpegDecoder::Result read = JpegDecoder::DecodeFile(path);
    ASSERT_TRUE(read.ok()) << read.message.toStdString();
    EXPECT_EQ(read.image.size(), QSize(kWidth, kHeight));

    const JpegDecoder::Result missing = JpegDecoder::DecodeFile(dir.filePath("Ei0102.jpg"));
    EXPECT_EQ(missing.error, Error::CannotRead);
    EXPECT_TRUE(missing.image.isNull());
    // A folder exists but can't be read as a file. The test requires some error and leaves open
    // which one.
    const JpegDecoder::Result folder = JpegDecoder::DecodeFile(dir.path());
    EXPECT_NE(folder.error, Error::None);
}

} // namespace
