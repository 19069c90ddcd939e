// The radar readers painted at zoom 1 and zoomed and scrolled into an image, each case a table
// of the rectangles it must fill; every other pixel keeps the background.
#include "core/Errorhandling.h"
#include "core/TDlRadarImage.h"
#include "core/TGbRadarImage.h"
#include "core/TNbImage.h"
#include "tests/core/RadarTestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace radartest;

namespace {

// A filled area in image pixels. Left and top are included, right and bottom are not, so {19, 19,
// 21, 21} is one cell of two by two pixels.
struct Rect
{
    int left, top, right, bottom;
    std::uint32_t colour;
};

// Builds the wanted picture on a blank image of the painted one's size. Later rectangles cover
// earlier ones.
QImage expected(const std::vector<Rect> &rects, const QImage &like)
{
    QImage image = blank(like.width(), like.height());
    for (const Rect &r : rects) {
        // Clipped to the image, because zoomed and scrolled rectangles may reach past its edges.
        for (int y = std::max(r.top, 0); y < std::min(r.bottom, image.height()); ++y) {
            for (int x = std::max(r.left, 0); x < std::min(r.right, image.width()); ++x)
                image.setPixelColor(x, y, colorref::toQColor(r.colour));
        }
    }
    return image;
}

// The first few pixels that differ, or nothing.
std::string differences(const QImage &painted, const QImage &wanted)
{
    // Both images must have the same size, which expected() ensures by taking it from the painted
    // one. The scan stops after five differences; an empty string means equal.
    std::string out;
    int shown = 0;
    for (int y = 0; y < painted.height() && shown < 5; ++y) {
        for (int x = 0; x < painted.width() && shown < 5; ++x) {
            if (painted.pixel(x, y) != wanted.pixel(x, y)) {
                out += QString("(%1,%2) painted %3 wanted %4; ")
                           .arg(x)
                           .arg(y)
                           .arg(pixel(painted, x, y), 6, 16, QChar('0'))
                           .arg(pixel(wanted, x, y), 6, 16, QChar('0'))
                           .toStdString();
                ++shown;
            }
        }
    }
    return out;
}

QString writeTemp(const QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = dir.filePath("frame.img");
    writeFile(path, bytes);
    return path;
}

// The version-2 sample: key 5A; the raster 5A but for cell 0 (34) and row 1 cell 2 (A5).
const char *kRaster = "63 76 72 31 2E 30 00*8 5A 00*3 34 5A*257 A5 5A*65277";

// A Dutch radar file with the picture it must give. One test body runs them all, so a new case
// needs only a new row.
struct NlCase
{
    const char *name;
    // Bytes in hex, where a star repeats the byte before it: 00*12 is twelve zero bytes.
    const char *file;
    bool forecast;
    // Version 2 needs all six bytes 63 76 72 31 2E 30 at the start; with five the file counts as
    // version 1. Its raster starts at byte 18 with 256 cells a row, each XORed with the key in
    // byte 14: 34 with key 5A gives 6E, entry 110, and A5 gives 255, red. Index 258 is row 1, cell
    // 2, painted at (23,21).
    int version;
    // Scroll x, scroll y and zoom. An edge lands at its position times the zoom minus the scroll:
    // 99 at zoom 2 scrolled by 150 gives 48. Fractions are dropped, so at zoom 1.7 the edges 19,
    // 21, 23 and 25 fall on 32, 35, 39 and 42, and neighbouring cells differ in width without a
    // gap.
    View view;
    std::vector<Rect> rects;
    int withoutColour = -1; // a palette entry set to NlNoColor
};

void PrintTo(const NlCase &c, std::ostream *os)
{
    *os << c.name;
}

// After twelve header bytes, a version 1 byte holds a class in its top three bits and a run length
// in the other five; length 0 takes the next byte as the length. So 21 is one cell of class 1, and
// 40 C7 is 199 cells of class 2, from x 101 to 499. FF ends the stream, which leaves FE, 30 cells,
// as the longest class 7 run in one byte. Runs are not split over rows: after 200 cells a run of
// 150 starts the next row, while 60 after 150 still joins its row.
const NlCase nlCases[] = {
    {"v1_runs_over_rows_measured",
     "00*12 21 40 C7 20 96 20 3C E5 FF",
     false,
     1,
     {},
     {{99, 117, 101, 119, P(87)},
      {101, 117, 499, 119, P(103)},
      {99, 119, 399, 121, P(87)},
      {399, 119, 519, 121, P(87)}}},
    {"v1_runs_over_rows_forecast",
     "00*12 21 40 C7 20 96 20 3C E5 FF",
     true,
     1,
     {},
     {{99, 117, 101, 119, P(87)},
      {101, 117, 499, 119, P(103)},
      {99, 119, 399, 121, P(87)},
      {399, 119, 519, 121, P(87)},
      {99, 121, 109, 123, kRed}}},
    {"v1_zoom_2_scrolled",
     "00*12 21 40 C7 20 96 20 3C E5 FF",
     true,
     1,
     {150, 200, 2.0f},
     {{48, 34, 52, 38, P(87)},
      {52, 34, 848, 38, P(103)},
      {48, 38, 648, 42, P(87)},
      {648, 38, 888, 42, P(87)},
      {48, 42, 68, 46, kRed}}},
    {"v1_count_byte_and_empty_run",
     "00*12 20 2C 40 00 21 FF",
     false,
     1,
     {},
     {{99, 117, 187, 119, P(87)}, {187, 117, 189, 119, P(87)}}},
    {"v1_end_byte_first", "00*12 FF 21 21", false, 1, {}, {}},
    {"v1_150_and_60_cells_then_next_row",
     "00*12 20 96 20 3C 21 FF",
     false,
     1,
     {},
     {{99, 117, 399, 119, P(87)}, {399, 117, 519, 119, P(87)}, {99, 119, 101, 121, P(87)}}},
    {"v1_class_7_measured", "00*12 E0 05 FE FF", false, 1, {}, {}},
    {"v1_class_7_forecast",
     "00*12 E0 05 FE FF",
     true,
     1,
     {},
     {{99, 117, 109, 119, kRed}, {109, 117, 169, 119, kRed}}},
    {"v1_without_end_byte_nor_count", "00*12 21 40", false, 1, {}, {{99, 117, 101, 119, P(87)}}},
    {"v1_class_without_colour_skipped",
     "00*12 21 41 FF",
     false,
     1,
     {},
     {{101, 117, 103, 119, P(103)}},
     87},
    {"v1_five_bytes_of_the_magic", "63 76 72 31 2E", false, 1, {}, {}},
    {"v2_descrambled", kRaster, false, 2, {}, {{19, 19, 21, 21, P(110)}, {23, 21, 25, 23, kRed}}},
    {"v2_forecast_changes_nothing",
     kRaster,
     true,
     2,
     {},
     {{19, 19, 21, 21, P(110)}, {23, 21, 25, 23, kRed}}},
    {"v2_key_0_as_stored",
     "63 76 72 31 2E 30 00*12 6E 00*257 FF 00*65277",
     false,
     2,
     {},
     {{19, 19, 21, 21, P(110)}, {23, 21, 25, 23, kRed}}},
    {"v2_255_red_whatever_the_palette",
     kRaster,
     false,
     2,
     {},
     {{19, 19, 21, 21, P(110)}, {23, 21, 25, 23, kRed}},
     255},
    {"v2_value_without_colour_skipped", kRaster, false, 2, {}, {{23, 21, 25, 23, kRed}}, 110},
    {"v2_zoom_2_scrolled",
     kRaster,
     false,
     2,
     {10, 20, 2.0f},
     {{28, 18, 32, 22, P(110)}, {36, 22, 40, 26, kRed}}},
    {"v2_cut_short_paints_its_whole_cells",
     "63 76 72 31 2E 30 00*8 5A 00*3 34 5A*257",
     false,
     2,
     {},
     {{19, 19, 21, 21, P(110)}}},
    {"v2_neighbours_of_one_colour_at_zoom_1_7",
     "63 76 72 31 2E 30 00*12 6E 6E 6F",
     false,
     2,
     {0, 0, 1.7f},
     {{32, 32, 35, 35, P(110)}, {35, 32, 39, 35, P(110)}, {39, 32, 42, 35, P(111)}}},
    {"v2_value_254_takes_its_palette_colour",
     "63 76 72 31 2E 30 00*12 FE",
     false,
     2,
     {},
     {{19, 19, 21, 21, P(254)}}},
    {"v2_the_magic_alone", "63 76 72 31 2E 30", false, 2, {}, {}},
};

class NlRadarPainting : public testing::TestWithParam<NlCase>
{
};

TEST_P(NlRadarPainting, FillsExactlyItsRectangles)
{
    const NlCase &c = GetParam();
    QTemporaryDir dir;
    TNbImage image(24, c.forecast);
    ASSERT_TRUE(image.LoadFromFile(writeTemp(dir, hex(c.file))));
    EXPECT_EQ(image.Version(), c.version);
    // The origin is a separate property from the first painted row: the rectangles start at y 19
    // and 117, while OriginY is 20 and 59.
    EXPECT_EQ(image.OriginX(), c.version == 2 ? 19 : 99);
    EXPECT_EQ(image.OriginY(), c.version == 2 ? 20 : 59);
    NlRadarPalette palette = nlPalette();
    // The palette is a local copy, so an entry taken out here does not reach other cases. A run
    // without colour still advances the position: with entry 87 gone, the class 2 cell after it
    // stays at x 101.
    if (c.withoutColour >= 0)
        palette[static_cast<std::size_t>(c.withoutColour)] = NlNoColor;
    const QImage painted = paint(image, palette, c.view);
    EXPECT_EQ(differences(painted, expected(c.rects, painted)), "");
}

INSTANTIATE_TEST_SUITE_P(Files, NlRadarPainting, testing::ValuesIn(nlCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Chooses the reader. The same bytes give the same cells on both maps; only the offset changes, 40
// for Dl and 5 for Gb.
enum Map { Dl, Gb };

struct HalfByteCase
{
    const char *name;
    Map map;
    const char *file;
    bool forecast;
    View view;
    std::vector<Rect> rects;
};

void PrintTo(const HalfByteCase &c, std::ostream *os)
{
    *os << c.name;
}

// Byte 0 holds 13, the start of the stream. Four bounds of three half bytes follow: 014, 015, 020
// and 021 are columns 20 to 21 and rows 32 to 33. The row data 1 5 then paints two cells of class
// 1, which start at (60,72) on the German map.
const char *kSample = "0D 00*12 01 40 15 02 00 21 15 00";

// A row opens with its highest class, and a 0 there is an empty row. The codes after it depend on
// that class. Under highest class 6, a half byte below 7 is one cell of that class, 7 ends the
// row, and 8 or more is the class plus 8 followed by the length less one: E3 is four cells of
// class 6, and 84 five empty cells that fill the row to column 9. Under highest class 1, 4 and 5
// are one and two cells of class 1.
const HalfByteCase halfByteCases[] = {
    {"germany_sample", Dl, kSample, false, {}, {{60, 72, 62, 73, C(1)}}},
    {"great_britain_sample", Gb, kSample, false, {}, {{25, 37, 27, 38, C(1)}}},
    {"germany_zoom_2_scrolled", Dl, kSample, false, {50, 100, 2.0f}, {{70, 44, 74, 46, C(1)}}},
    {"classes_6_and_1_with_a_continuation",
     Dl,
     "0D 00*12 00 00 09 00 00 00 6E 31 84",
     false,
     {},
     {{40, 40, 44, 41, C(6)}, {44, 40, 45, 41, C(1)}}},
    {"highest_class_1_codes",
     Dl,
     "0D 00*12 00 00 09 00 00 00 11 59 20",
     false,
     {},
     {{42, 40, 44, 41, C(1)}}},
    {"highest_class_2_and_6_end_rows",
     Dl,
     "0D 00*12 00 00 09 00 00 01 27 66 E3 70",
     false,
     {},
     {{40, 41, 41, 42, C(6)}, {41, 41, 45, 42, C(6)}}},
    {"empty_rows_take_one_half_byte",
     Gb,
     "0D 00*12 00 00 09 00 00 02 00 14",
     false,
     {},
     {{5, 7, 6, 8, C(1)}}},
    {"byte_0_below_13_reads_no_header",
     Dl,
     "05 00 00 00 00 15 55",
     false,
     {},
     {{40, 40, 42, 41, C(1)}}},
    {"class_7_measured", Dl, "0D 00*12 00*6 77", false, {}, {}},
    {"class_7_forecast", Gb, "0D 00*12 00*6 77", true, {}, {{5, 5, 6, 6, kRed}}},
    {"stream_beyond_the_file", Dl, "FF 00 00 00", false, {}, {}},
    {"header_cut_short", Dl, "0D 00*12 00 00 09", false, {}, {}},
    {"cut_in_a_continuation",
     Dl,
     "0D 00*12 00 00 09 00 00 01 66 6E",
     false,
     {},
     {{40, 40, 42, 41, C(6)}}},
};

class HalfByteRadarPainting : public testing::TestWithParam<HalfByteCase>
{
};

TEST_P(HalfByteRadarPainting, FillsExactlyItsRectangles)
{
    const HalfByteCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = writeTemp(dir, hex(c.file));
    QImage painted;
    // The two readers are separate types, so each branch loads and paints with its own and leaves
    // only the picture for the shared comparison.
    if (c.map == Dl) {
        TDlRadarImage image(c.forecast);
        ASSERT_TRUE(image.LoadFromFile(path));
        painted = paint(image, classPalette(), c.view);
    } else {
        TGbRadarImage image(c.forecast);
        ASSERT_TRUE(image.LoadFromFile(path));
        painted = paint(image, classPalette(), c.view);
    }
    EXPECT_EQ(differences(painted, expected(c.rects, painted)), "");
}

INSTANTIATE_TEST_SUITE_P(Files, HalfByteRadarPainting, testing::ValuesIn(halfByteCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(HalfByteRadarImage, HeaderGivesTheFourBounds)
{
    QTemporaryDir dir;
    TDlRadarImage image(false);
    ASSERT_TRUE(image.LoadFromFile(writeTemp(dir, hex("0D 00*12 01 40 15 02 00 21"))));
    EXPECT_EQ(image.StreamStart(), 13);
    // Twelve half bytes have been consumed, four bounds of three each, so the row data starts at
    // half byte 12 of the stream.
    EXPECT_EQ(image.NibbleIndex(), 12);
    EXPECT_EQ(image.FirstColumn(), 20);
    EXPECT_EQ(image.LastColumn(), 21);
    EXPECT_EQ(image.FirstRow(), 32);
    EXPECT_EQ(image.LastRow(), 33);

    // The same object loads a second file, so this also shows that old bounds are cleared. A
    // stream start of 12 is below 13, so no header is read and the bounds stay 0, although the
    // bytes look like one.
    ASSERT_TRUE(image.LoadFromFile(writeTemp(dir, hex("0C 00*11 01 40 15 02 00 21"))));
    EXPECT_EQ(image.StreamStart(), 12);
    EXPECT_EQ(image.NibbleIndex(), 0);
    EXPECT_EQ(image.LastColumn(), 0);
    EXPECT_EQ(image.LastRow(), 0);
}

// Each device claims a size and delivers something else: 60 of 100 bytes, an error while reading,
// or 2^40 bytes, for which the buffer is expected not to be allocated. The cast comes before the
// shift because 1 << 40 does not fit an int.
const LoadFault loadFaults[] = {
    {"short_read", 100, 60, false, " Filelengte niet OK  : (/data/Radar/NL/R1051215.img) "},
    {"read_error", 100, 100, true, " Algemene leesfout  : (/data/Radar/NL/R1051215.img) "},
    {"no_buffer", qint64(1) << 40, 0, false,
     " Kan buffer niet allocceren  : (/data/Radar/NL/R1051215.img) "},
};

class RadarFileLoad : public testing::TestWithParam<LoadFault>
{
};

TEST_P(RadarFileLoad, FailsWithItsBoxAndNothingRead)
{
    const LoadFault &c = GetParam();
    QStringList boxes;
    // The sink refers to the local list, so the previous one must be put back before the list goes
    // out of scope. The checks in between are EXPECTs, which do not leave the test early and skip
    // that step.
    const ErrorSink previous = SetErrorSink(
        [&](const QString &caption, const QString &text) { boxes << caption + '|' + text; });
    FaultyDevice device(c.claimed, c.available, c.fails);
    RadarFileBuffer buffer;
    EXPECT_FALSE(buffer.Load(device, "/data/Radar/NL/R1051215.img"));
    EXPECT_EQ(buffer.Length(), 0);
    SetErrorSink(previous);
    // Exactly one box is expected, with the caption Fout and the file path in its text.
    EXPECT_EQ(boxes, QStringList{QString("Fout|") + c.message});
}

INSTANTIATE_TEST_SUITE_P(Faults, RadarFileLoad, testing::ValuesIn(loadFaults),
                         [](const auto &info) { return std::string(info.param.name); });

// A file that cannot be opened is a quiet failure, unlike a fault during reading, which shows a
// box. A folder path counts as such a file.
TEST(RadarFileLoad, MissingFileOrFolderFailsWithoutABox)
{
    QStringList boxes;
    const ErrorSink previous =
        SetErrorSink([&](const QString &, const QString &text) { boxes << text; });
    QTemporaryDir dir;
    TNbImage nl(24, false);
    TGbRadarImage gb(false);
    EXPECT_FALSE(nl.LoadFromFile(dir.filePath("missing.img")));
    EXPECT_FALSE(gb.LoadFromFile(dir.filePath("missing.img")));
    EXPECT_FALSE(nl.LoadFromFile(dir.path()));
    SetErrorSink(previous);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(nl.DataLength(), 0);
}

TEST(RadarFileLoad, ReadsTheWholeFileWithTwoSpareBytes)
{
    QTemporaryDir dir;
    const QByteArray bytes = hex("00*12 21 40 C7 FF");
    TNbImage image(24, true);
    ASSERT_TRUE(image.LoadFromFile(writeTemp(dir, bytes)));
    ASSERT_EQ(image.DataLength(), bytes.size());
    // Reads two bytes past DataLength() on purpose: the buffer keeps two zero bytes after the
    // contents, which the reported length leaves out.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(image.Data()), bytes.size() + 2),
              bytes + QByteArray(2, '\0'));
    EXPECT_EQ(image.Kind(), 24);
    EXPECT_TRUE(image.Forecast());
}

} // namespace
