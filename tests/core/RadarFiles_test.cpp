// The provider's radar files read back: every cell painted is the cell the generator wrote, in
// each kind, as a measured and as a forecast frame; and files cut anywhere paint only what the
// whole file paints.
#include "core/DataKind.h"
#include "core/TDlRadarImage.h"
#include "core/TGbRadarImage.h"
#include "core/TNbImage.h"
#include "tests/core/RadarTestSupport.h"
#include "tests/fixtures/ProviderDataSet.h"
#include "tests/fixtures/RadarFileWriter.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace radartest;

namespace {

// 2024-03-05 14:15
constexpr double kTime = 45356.59375;

// One radar file to generate and the way to read it. The dataKind chooses the reader, versionNo
// the content of the file: 100 measured, 101 forecast.
struct Kind
{
    const char *name;
    int dataKind;
    int versionNo;
    bool readAsForecast; // the image's flag, which may differ from the file's
};

// GoogleTest finds this by argument-dependent lookup and shows the case name in failures instead
// of the raw bytes of the struct.
void PrintTo(const Kind &c, std::ostream *os)
{
    *os << c.name;
}

// The rows whose flag contradicts the version show which of the two decides: a measured Dutch file
// ignores the flag, while a forecast file read as measured loses its class 7 cells.
const Kind kinds[] = {
    {"nl_measured", DataKind::RadarNl, 100, false},
    {"nl_measured_flagged_forecast", DataKind::RadarNl, 100, true},
    {"nl_forecast", DataKind::RadarNl, 101, true},
    {"nl_forecast_read_as_measured", DataKind::RadarNl, 101, false},
    {"germany_measured", DataKind::RadarDl, 100, false},
    {"germany_forecast", DataKind::RadarDl, 101, true},
    {"germany_forecast_read_as_measured", DataKind::RadarDl, 101, false},
    {"great_britain_measured", DataKind::RadarGb, 100, false},
    {"great_britain_forecast", DataKind::RadarGb, 101, true},
};

int seedOf(double time)
{
    // A day has 288 steps of five minutes, so each step has its own seed: 14:15 is 855 minutes,
    // step 171, added to 45356 * 288. It must give the seed the generator used, or the grids
    // rebuilt in the test would not match the file.
    return int(time * 288);
}

// What a cell must show: its palette colour, red for 255 or class 7 (class 7 only in a frame
// read as a forecast), the background where nothing is painted.
std::uint32_t wantedNl(const Kind &kind, std::uint8_t cell)
{
    if (kind.versionNo == 100)
        return cell == 0 ? kBackground : cell == 255 ? kRed : P(cell);
    if (cell == 0 || (cell == 7 && !kind.readAsForecast))
        return kBackground;
    // Dutch forecast cells hold a class, not a palette index, so the class is first turned into a
    // value; class 1, for instance, is painted with entry 87.
    return cell == 7 ? kRed : P(NlRadarClassToValue(std::int8_t(cell)));
}

std::uint32_t wantedClass(const Kind &kind, std::uint8_t cell)
{
    if (cell == 0 || (cell == 7 && !kind.readAsForecast))
        return kBackground;
    return cell == 7 ? kRed : C(cell);
}

// Loads the file with the reader for its kind and paints it with the matching palette. A null
// result means that loading failed; a file that loads but holds no cells still gives a picture.
std::unique_ptr<QImage> paintFile(const Kind &kind, const QString &path, const View &view = {})
{
    if (kind.dataKind == DataKind::RadarNl) {
        TNbImage image(24, kind.readAsForecast);
        if (!image.LoadFromFile(path))
            return nullptr;
        return std::make_unique<QImage>(paint(image, nlPalette(), view));
    }
    if (kind.dataKind == DataKind::RadarDl) {
        TDlRadarImage image(kind.readAsForecast);
        if (!image.LoadFromFile(path))
            return nullptr;
        return std::make_unique<QImage>(paint(image, classPalette(), view));
    }
    TGbRadarImage image(kind.readAsForecast);
    if (!image.LoadFromFile(path))
        return nullptr;
    return std::make_unique<QImage>(paint(image, classPalette(), view));
}

class RadarFileRoundTrip : public testing::TestWithParam<Kind>
{
protected:
    // Each call overwrites the same frame.img. That works because paintFile has loaded and painted
    // the file before the next write, and the picture it returns no longer needs it.
    QString write(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath("frame.img");
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }
    QTemporaryDir m_dir;
};

TEST_P(RadarFileRoundTrip, PaintedCellsAreTheGridWritten)
{
    const Kind &kind = GetParam();
    const ProviderDataSet::Item item = ProviderDataSet::radar(kind.dataKind, kTime, kind.versionNo);
    const std::unique_ptr<QImage> painted = paintFile(kind, write(item.data));
    ASSERT_TRUE(painted);

    // The grid is generated a second time from the seed and compared with the pixels, so the test
    // needs no decoder of its own.
    const int seed = seedOf(kTime);
    const bool forecast = kind.versionNo == 101;
    int mismatches = 0;
    int rain = 0;
    // Counts the cells that should show a colour and the cells that differ. Only the first five
    // differences are printed, since one shifted row could otherwise report thousands.
    const auto check = [&](std::uint32_t got, std::uint32_t want, int c, int r) {
        rain += want != kBackground;
        if (got != want && ++mismatches <= 5)
            ADD_FAILURE() << "cell " << c << "," << r << ": " << std::hex << got << " not " << want;
    };
    // Measured Dutch cells are two pixels wide and high from (19,19), so cell (3,1) is sampled at
    // its top left pixel, (25,21).
    if (kind.dataKind == DataKind::RadarNl && !forecast) {
        const RadarFileWriter::Grid grid = RadarFileWriter::valueField(seed);
        for (int r = 0; r < grid.rows; ++r)
            for (int c = 0; c < grid.columns; ++c)
                check(pixel(*painted, 19 + 2 * c, 19 + 2 * r), wantedNl(kind, grid.at(c, r)), c, r);
    } else if (kind.dataKind == DataKind::RadarNl) {
        // Forecast Dutch cells are also two pixels in size but start at (99,117).
        const RadarFileWriter::Grid grid = RadarFileWriter::classField(
            RadarFileWriter::kNlRowCells, RadarFileWriter::kNlRows, seed, true);
        for (int r = 0; r < grid.rows; ++r)
            for (int c = 0; c < grid.columns; ++c)
                check(pixel(*painted, 99 + 2 * c, 117 + 2 * r), wantedNl(kind, grid.at(c, r)), c,
                      r);
    } else {
        // German and British cells are one pixel each, starting at (40,40) and (5,5). Both
        // countries share the class field; only its size and the offset differ.
        const bool dl = kind.dataKind == DataKind::RadarDl;
        const RadarFileWriter::Grid grid = RadarFileWriter::classField(
            dl ? RadarFileWriter::kDlColumns : RadarFileWriter::kGbColumns,
            dl ? RadarFileWriter::kDlRows : RadarFileWriter::kGbRows, seed, forecast);
        const int offset = dl ? 40 : 5;
        for (int r = 0; r < grid.rows; ++r)
            for (int c = 0; c < grid.columns; ++c)
                check(pixel(*painted, offset + c, offset + r), wantedClass(kind, grid.at(c, r)), c,
                      r);
    }
    EXPECT_EQ(mismatches, 0);
    // Without this, an empty grid painted as an empty picture would pass.
    EXPECT_GT(rain, 0);
}

// Cut at the edges of the headers and anywhere in the body, at zoom 1 and zoomed and scrolled:
// a cut file loads, and every pixel it paints is the one the whole file paints there.
TEST_P(RadarFileRoundTrip, CutFilesPaintOnlyWhatTheWholeFilePaints)
{
    const Kind &kind = GetParam();
    // Half a day later than in the other test, which moves the seed by 144 steps and gives another
    // picture.
    const QByteArray whole =
        ProviderDataSet::radar(kind.dataKind, kTime + 0.5, kind.versionNo).data;
    for (const View &view : {View{}, View{300, 120, 2.5f}}) {
        const std::unique_ptr<QImage> full = paintFile(kind, write(whole), view);
        ASSERT_TRUE(full);
        // The short lengths lie around the header edges: 6 ends the Dutch version 2 magic, 12 the
        // version 1 header and 18 the version 2 header, while the half-byte header runs from 13 to
        // 19. The last three cut the body, at the end by a single byte.
        for (qsizetype length :
             {qsizetype(0), qsizetype(1), qsizetype(5), qsizetype(6), qsizetype(12), qsizetype(13),
              qsizetype(14), qsizetype(15), qsizetype(18), qsizetype(19), qsizetype(20),
              whole.size() / 3, whole.size() / 2 + 1, whole.size() - 1}) {
            const std::unique_ptr<QImage> cut = paintFile(kind, write(whole.left(length)), view);
            ASSERT_TRUE(cut) << "cut to " << length;
            // Plain references and a constant: the test's own code is not optimised, and this
            // loop visits every pixel of thirty pictures.
            const QImage &painted = *cut;
            const QImage &expected = *full;
            const QRgb white = qRgb(255, 255, 255);
            int strays = 0;
            for (int y = 0; y < painted.height(); ++y) {
                for (int x = 0; x < painted.width(); ++x) {
                    const QRgb got = painted.pixel(x, y);
                    // White counts as not painted, so missing cells are allowed and only a wrong
                    // or extra colour is a stray. Both pictures use the same view, so their pixels
                    // correspond.
                    strays += got != white && got != expected.pixel(x, y);
                }
            }
            EXPECT_EQ(strays, 0) << "cut to " << length;
        }
    }
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them unique,
// which binds the names in the table too.
INSTANTIATE_TEST_SUITE_P(Kinds, RadarFileRoundTrip, testing::ValuesIn(kinds),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(RadarFileWriter, RainMovesWithTheSeedAndForecastsCarryClass7)
{
    const auto count = [](const RadarFileWriter::Grid &grid, std::uint8_t value) {
        return std::count(grid.cells.begin(), grid.cells.end(), value);
    };
    // Seeds 10 and 11 are neighbouring five-minute steps, so the rain has to change from one frame
    // to the next.
    const RadarFileWriter::Grid a = RadarFileWriter::classField(200, 200, 10, true);
    const RadarFileWriter::Grid b = RadarFileWriter::classField(200, 200, 11, true);
    EXPECT_NE(a.cells, b.cells);
    EXPECT_GT(count(a, 7), 0);
    EXPECT_EQ(count(RadarFileWriter::classField(200, 200, 10, false), 7), 0);
    const RadarFileWriter::Grid raster = RadarFileWriter::valueField(10);
    // The share of cells that are not 0 must lie between a tenth and three tenths: enough rain to
    // test with, and enough dry cells around it.
    const double wet = 1.0 - double(count(raster, 0)) / raster.cells.size();
    EXPECT_GT(wet, 0.1);
    EXPECT_LT(wet, 0.3);
}

} // namespace
