/*
 * Checks the layer that draws one weather element over a map. Observation rows go into a test
 * database, LoadValues picks those of one time and map kind, and Draw paints them at their
 * stations as numbers or as symbols. The fixture supplies the station file, the symbol pictures
 * and the display settings that the layer reads through pointers. Load results are checked by
 * count and value, drawings by the pixels that differ from the background.
 */
#include "core/MapCanvas.h"
#include "core/ProgramSettings.h"
#include "core/TElementImage.h"
#include "core/TStations.h"
#include "core/TwwSymbol.h"
#include "platform/colour/ColorRef.h"
#include "tests/core/MapTestSupport.h"
#include "tests/core/WeatherDbFixture.h"
#include "tests/fixtures/StationFileWriter.h"
#include "tests/fixtures/SymbolBitmapWriter.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

using maptest::blank;
using maptest::kBackground;
using maptest::pixel;

// Red and blue differ, so a swap of the two would show in the pixel checks.
constexpr std::uint32_t kLayer = colorref::make(200, 0, 40);

// Adds stations, symbol pictures and display settings to the weather database. A test inserts rows
// with observe(), builds a TElementImage from sources(), calls LoadValues and then looks at
// drawn(). The layer gets raw pointers into this fixture, so it must not outlive it.
class Layer : public WeatherDb
{
protected:
    void SetUp() override
    {
        WeatherDb::SetUp();
        QList<StationFileWriter::Record> records;
        // Stations 1 to 10; station 1 at the corner the geometry cases look at.
        records << StationFileWriter::Record{1, "Een", 0, 0, 150, 300};
        // Station s lies at (40s, 30s): station 2 at (80, 60), station 10 at (400, 300). Numbers
        // above 10 are unknown to the layer.
        for (int s = 2; s <= 10; ++s)
            records << StationFileWriter::Record{s,     "S" + QByteArray::number(s), 0, 0, 40 * s,
                                                 30 * s};
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so tests may rely
        // on stations and symbols being set.
        ASSERT_TRUE(StationFileWriter::write(dir.filePath("NlStat.dat"), records));
        stations = std::make_unique<TStations>(dir.path());
        const QString symbolFolder = dir.filePath("WWsymbols");
        // A 10-pixel stroke on a 16-pixel white ground: less than the 20 x 20 symbol.
        ASSERT_TRUE(SymbolBitmapWriter::writeStroke(symbolFolder,
                                                    SymbolBitmapWriter::weatherName(61), 16, 10));
        ASSERT_TRUE(SymbolBitmapWriter::writeStroke(symbolFolder, SymbolBitmapWriter::arrowName(4),
                                                    20, 20));
        symbols = std::make_unique<TwwSymbol>(symbolFolder);
    }

    // One observation row; a null QVariant leaves its column empty.
    void observe(const QString &table, int station, double dtg, int element, const QVariant &value,
                 const QVariant &el152 = 1, const QVariant &el154 = 1)
    {
        // The element number becomes a column name, so 152 and 154 cannot be passed as the
        // element: their columns are already in the list.
        insert(
            table,
            {"FileTime", "Station", "Dtg", "El152", "El154", QStringLiteral("El%1").arg(element)},
            {dtg, station, dtg, el152, el154, value});
    }

    ObservationSources sources() { return {stations.get(), symbols.get(), &display}; }

    // Draws without scroll. The default 400 x 600 image is large enough to hold station 1, which
    // lands at (129, 488) at zoom 1.
    QImage drawn(TElementImage &layer, float zoomFactor = 1.0f, int width = 400, int height = 600)
    {
        QImage image = blank(width, height);
        MapCanvas canvas(image);
        layer.Draw(canvas, kLayer, 0, 0, 1.0f, 1.0f, zoomFactor, 24);
        return image;
    }

    const double t = at(2024, 5, 3, 10, 0);
    ProgramSettings display;
    std::unique_ptr<TStations> stations;
    std::unique_ptr<TwwSymbol> symbols;
};

// One load: the table the rows are written to, the element, and the map kind that decides which
// table the layer reads.
struct RowRule
{
    const char *name;
    const char *table;
    int element;
    int mapKind;
    int expected; // of the four rows below
};

class LayerRows : public Layer, public testing::WithParamInterface<RowRule>
{
};

// Rows: visible; El154 0; El154 empty; El152 empty (visible).
TEST_P(LayerRows, TakeTheRowsOfTheirTableAndRule)
{
    const RowRule &rule = GetParam();
    observe(rule.table, 2, t, rule.element, 61, 1, 1);
    observe(rule.table, 3, t, rule.element, 61, 1, 0);
    observe(rule.table, 4, t, rule.element, 61, 1, QVariant());
    observe(rule.table, 5, t, rule.element, 61, QVariant(), 1);
    // A row of a slightly later time, which must not count: even the case that takes every row
    // expects 4, not 5.
    observe(rule.table, 6, t + 0.01, rule.element, 61, 1, 1);
    TElementImage layer(&module, rule.element, sources());
    // LoadValues returns whether it found rows. Its second argument is true for the weather type,
    // element 16, and false for the others.
    EXPECT_EQ(layer.LoadValues(t, rule.element == 16, rule.mapKind), rule.expected > 0);
    EXPECT_EQ(layer.Count(), rule.expected);
}

// expected pins how many rows pass, not which. Kind 21 reads ObsRo, while 19 and 25 read ObsLo;
// that is why the last case, with its rows in ObsLo but kind 21, finds none.
const RowRule rowRules[] = {
    {"weather_type_on_the_radar_film_takes_every_row", "ObsRo", 16, 21, 4},
    {"temperature_on_the_radar_film_takes_visible_rows", "ObsRo", 7, 21, 1},
    {"observation_map_never_asks_for_visibility", "ObsLo", 7, 19, 3},
    {"germany_reads_obslo", "ObsLo", 16, 25, 3},
    {"a_table_without_rows_of_the_time", "ObsLo", 7, 21, 0},
};
INSTANTIATE_TEST_SUITE_P(Rules, LayerRows, testing::ValuesIn(rowRules),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Layer, UnknownStationsAndEmptyValuesHoldNoValue)
{
    for (int s = 1; s <= 10; ++s)
        observe("ObsRo", s, t, 7, 10 * s);
    // Stations 77 and 78 are not in the station file. With the row without El7 below, that makes
    // 10 + 2 + 1 = 13 rows, 3 of them without a value; such rows still count, and the second row
    // of station 3 is not merged with its first.
    observe("ObsRo", 77, t, 7, 5);
    observe("ObsRo", 78, t, 7, 6);
    observe("ObsRo", 3, t, 9, 1); // no El7
    TElementImage layer(&module, 7, sources());
    ASSERT_TRUE(layer.LoadValues(t, false, 21));
    EXPECT_EQ(layer.Count(), 13);
    int missing = 0;
    for (int i = 0; i < layer.Count(); ++i)
        missing += layer.Value(i) == TElementImage::NoValue;
    EXPECT_EQ(missing, 3);

    // 12 rows of which 10 known stations.
    execute("delete from ObsRo where El7 is null");
    // A second load replaces the first: the count is 12, not 13 + 12.
    ASSERT_TRUE(layer.LoadValues(t, false, 21));
    EXPECT_EQ(layer.Count(), 12);
    missing = 0;
    for (int i = 0; i < layer.Count(); ++i)
        missing += layer.Value(i) == TElementImage::NoValue;
    EXPECT_EQ(missing, 2);

    // A time without rows empties the layer, which then draws nothing.
    EXPECT_FALSE(layer.LoadValues(t + 1, false, 21));
    EXPECT_EQ(layer.Count(), 0);
    EXPECT_TRUE(maptest::paintedPixels(drawn(layer)).empty());
}

TEST_F(Layer, ADatabaseErrorIsKeptAndLoadsNothing)
{
    execute("drop table ObsRo");
    TElementImage layer(&module, 7, sources());
    EXPECT_FALSE(layer.LoadValues(t, false, 21));
    // False is also the answer for a time without rows, so the error text is what tells a failed
    // query apart.
    EXPECT_FALSE(layer.LastError().isEmpty());
    EXPECT_EQ(layer.Count(), 0);
}

TEST_F(Layer, NoValueIsSkippedAndTheValueJustAboveItDrawn)
{
    // A stored -999 equals the mark for no value. The row is loaded, so LoadValues is true, yet
    // nothing is painted.
    observe("ObsLo", 1, t, 7, -999.0);
    TElementImage layer(&module, 7, sources());
    ASSERT_TRUE(layer.LoadValues(t, false, 19));
    EXPECT_TRUE(maptest::paintedPixels(drawn(layer)).empty());
    execute("update ObsLo set El7 = -998.9");
    ASSERT_TRUE(layer.LoadValues(t, false, 19));
    EXPECT_FALSE(maptest::paintedPixels(drawn(layer)).empty());
}

// One value with the units it is shown in. text is compared only when symbols is false; the symbol
// cases leave it empty.
struct TextCase
{
    const char *name;
    int element;
    float value;
    int windUnit;
    int directionUnit;
    const char *text;
    bool symbols;
};

class LayerTexts : public Layer, public testing::WithParamInterface<TextCase>
{
};

TEST_P(LayerTexts, FollowTheElementAndTheDisplayUnits)
{
    const TextCase &c = GetParam();
    // The units are set before the layer is built, as SymbolMode depends on them: element 5 is an
    // arrow with direction unit 1 and a number with unit 2.
    display.WindSpeedUnit = c.windUnit;
    display.GustUnit = c.windUnit;
    display.WindDirectionUnit = c.directionUnit;
    // The same for every case; with this unit element 4 is written as a number.
    display.CloudUnit = 2;
    TElementImage layer(&module, c.element, sources());
    EXPECT_EQ(layer.SymbolMode(), c.symbols);
    if (!c.symbols) {
        EXPECT_EQ(layer.ValueText(c.value).toStdString(), c.text);
    }
}

// Wind is stored in tenths of a metre per second: 55 is 5.5 m/s, the lower edge of Beaufort 4.
// Gusts, element 78, show the same force as 4.0. Element 57 is rounded to a whole number, 12.6 to
// 13. Element 164 stays an arrow in degrees, where element 5 turns into a number.
const TextCase textCases[] = {
    {"wind_speed_in_metres_per_second", 69, 55, 1, 1, "5.5", false},
    {"wind_speed_in_beaufort", 69, 55, 3, 1, "4", false},
    {"gusts_keep_a_decimal_in_beaufort", 78, 55, 3, 1, "4.0", false},
    {"sunshine_in_tenths_of_hours", 56, 37, 1, 1, "3.7", false},
    {"whole_number_elements", 57, 12.6f, 1, 1, "13", false},
    {"other_elements_with_one_decimal", 7, -998.9f, 1, 1, "-998.9", false},
    {"direction_in_degrees_is_a_number", 5, 164, 1, 2, "164", false},
    {"direction_by_compass_is_an_arrow", 5, 164, 1, 1, "", true},
    {"mean_direction_stays_an_arrow_in_degrees", 164, 164, 1, 2, "", true},
    {"cloud_cover_in_octas_is_a_number", 4, 6, 1, 1, "6", false},
    {"weather_type_is_a_symbol", 16, 61, 1, 1, "", true},
};
INSTANTIATE_TEST_SUITE_P(Cases, LayerTexts, testing::ValuesIn(textCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The painted bounding box of an image.
QRect paintedBox(const QImage &image)
{
    // A null rectangle takes over the first pixel united with it, so an unpainted image gives a
    // null box.
    QRect box;
    for (const QPoint &p : maptest::paintedPixels(image))
        box |= QRect(p, QSize(1, 1));
    return box;
}

TEST_F(Layer, ASymbolTakesTheColourOnItsStrokesAndLeavesTheRestTransparent)
{
    observe("ObsRo", 1, t, 16, 61);
    TElementImage layer(&module, 16, sources());
    ASSERT_TRUE(layer.LoadValues(t, true, 21));
    // Station (150, 300) is stored with y x 8 / 6: map point (129, 488), an 18-pixel symbol.
    const QImage image = drawn(layer);
    // x is 150 - 21 = 129 and y is 300 x 8 / 6 + 88 = 488. Half of 18 is 9, so the symbol starts
    // at (120, 479). The stroke covers 10 of 20 pixels, which shrinks to 9 of 18 and ends at (128,
    // 487).
    EXPECT_EQ(pixel(image, 120, 479), kLayer);
    EXPECT_EQ(pixel(image, 127, 486), kLayer);
    // The symbol's white ground, and the padding of the 16-pixel picture to 20, stay clear.
    EXPECT_EQ(pixel(image, 132, 482), kBackground);
    EXPECT_EQ(pixel(image, 137, 496), kBackground);
    EXPECT_EQ(paintedBox(image), QRect(QPoint(120, 479), QPoint(128, 487)));

    // A whole 20 x 20 stroke fills the symbol's rectangle exactly: (120, 479)-(138, 497).
    observe("ObsRo", 1, t + 0.5, 164, 90);
    TElementImage arrow(&module, 164, sources());
    ASSERT_TRUE(arrow.LoadValues(t + 0.5, false, 21));
    EXPECT_EQ(paintedBox(drawn(arrow)), QRect(QPoint(120, 479), QPoint(137, 496)));
    // Zoom 3: half = 11, 22 x 22 pixels around (387, 1464) less the scroll.
    QImage zoomed = blank(100, 100);
    {
        MapCanvas canvas(zoomed);
        // 129 x 3 = 387 and 488 x 3 = 1464, so this scroll puts the station at (50, 50) of the
        // small image. With half = 11 the symbol starts at 39: it grows from 18 to 22 pixels, not
        // threefold.
        arrow.Draw(canvas, kLayer, 387 - 50, 1464 - 50, 1.0f, 1.0f, 3.0f, 24);
    }
    EXPECT_EQ(paintedBox(zoomed), QRect(QPoint(39, 39), QSize(22, 22)));
}

TEST_F(Layer, NumbersAreBoldInAFontThatGrowsWithTheZoom)
{
    observe("ObsLo", 1, t, 7, 12.5);
    TElementImage layer(&module, 7, sources());
    ASSERT_TRUE(layer.LoadValues(t, false, 19));
    for (const auto &[zoom, points] : {std::pair{1.0f, 10}, std::pair{3.0f, 11}}) {
        SCOPED_TRACE(points);
        // Puts station 1 at (60, 60) of the image at either zoom: the scroll is (69, 428) at zoom
        // 1 and (327, 1404) at zoom 3.
        const int scrollX = int(129 * zoom) - 60, scrollY = int(488 * zoom) - 60;
        QImage image = blank(160, 120);
        {
            MapCanvas canvas(image);
            layer.Draw(canvas, kLayer, scrollX, scrollY, 1.0f, 1.0f, zoom, 24);
        }
        // The same text in a bold font of that size at the same corner.
        QImage expected = blank(160, 120);
        {
            QFont font(QStringLiteral("Sans"));
            // The images are compared pixel for pixel, so smoothed edges, which blend in other
            // colours, must be off.
            font.setStyleStrategy(QFont::NoAntialias);
            font.setPixelSize(MapCanvas::PixelsForPoints(points));
            font.setBold(true);
            // Half the text height, by integer division: a pixel size of 13 or 14 gives h = 6, and
            // the text then starts 3 pixels left of the station and 6 above it.
            const int h = std::abs((1 - MapCanvas::PixelsForPoints(points)) / 2);
            QPainter painter(&expected);
            painter.setFont(font);
            painter.setPen(colorref::toQColor(kLayer));
            // drawText takes the baseline, so the ascent is added to the top edge.
            painter.drawText(QPoint(60 - h / 2, 60 - h + QFontMetrics(font).ascent()), "12.5");
        }
        // Without this check two blank images would pass as equal.
        EXPECT_FALSE(maptest::paintedPixels(image).empty());
        EXPECT_EQ(image, expected);
    }
}

} // namespace
