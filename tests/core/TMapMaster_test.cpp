// The overlays of the three maps from their folder, drawn in their colours and order, and the
// place markers, texts and grids, checked on real images.
#include "core/MapSettings.h"
#include "core/TCity.h"
#include "core/TMapMaster.h"
#include "core/TSysInfo.h"
#include "tests/core/MapTestSupport.h"
#include "tests/fixtures/OverlayWriter.h"
#include "tests/fixtures/SampleMaps.h"
#include "tests/support/Screenshots.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace maptest;

namespace {

// Colour slot k of map m: every colour of the settings is one of its own.
constexpr std::uint32_t colour(int map, int slot)
{
    // The slot sets the first component, at most 20 + 30 * 7 = 230, and the map the second: 40,
    // 100 or 160. A wrong slot or a wrong map therefore gives a different colour.
    return colorref::make(20 + 30 * slot, 40 + 60 * map, 90 + slot);
}

// The shift is added to the whole colour number. No component exceeds 230, so a small shift such
// as 7 stays within the lowest byte and doesn't carry into the next.
MapSettings distinctColours(int shift = 0)
{
    MapSettings settings;
    for (int map = 0; map < 3; ++map) {
        for (int slot = 0; slot < 8; ++slot)
            settings.Blocks[std::size_t(map)].Colours[std::size_t(slot)] =
                colour(map, slot) + std::uint32_t(shift);
    }
    return settings;
}

// toFile uses these four numbers to turn map points into file points. The scale depends on the
// layer and not only on the map: the NL roads and rails end in 526 where the other NL layers have
// 630, and DL water differs from the DL lines.
const OverlayWriter::Scale kNl{8, 6, -169, 630};
const OverlayWriter::Scale kNlRoads{8, 6, -169, 526};
const OverlayWriter::Scale kDlWater{8, 8, 320, 320};
const OverlayWriter::Scale kDlLines{50, 50, 2000, 2000};
const OverlayWriter::Scale kGb{50, 50, 250, 250};

// Map points of a layer as its file holds them.
QByteArray lineFile(const OverlayWriter::Scale &scale, const QList<QPolygon> &map)
{
    // The tests state their shapes in map points, the same units as the pixels they check at zoom
    // 1. Each shape goes through the layer's scale here, so a master that undoes that scale must
    // land on the original points.
    QList<QPolygon> file;
    for (const QPolygon &p : map)
        file << scale.toFile(p);
    return OverlayWriter::polylines(file);
}

// Takes the same path as lineFile but is stored as filled polygons, the form used for the water
// and land layers.
QByteArray polygonFile(const OverlayWriter::Scale &scale, const QList<QPolygon> &map)
{
    QList<QPolygon> file;
    for (const QPolygon &p : map)
        file << scale.toFile(p);
    return OverlayWriter::polygons(file);
}

// Gives the four corners only, without repeating the first. Filled, the right and bottom edges are
// painted too, as the water test checks at (120, 120).
QPolygon rect(int left, int top, int right, int bottom)
{
    return QPolygon(
        {QPoint(left, top), QPoint(right, top), QPoint(right, bottom), QPoint(left, bottom)});
}

QPolygon path(std::initializer_list<QPoint> points)
{
    return QPolygon(QList<QPoint>(points));
}

// Gives each test its own empty program folder. A test writes its layer files first and calls
// make() after that, since a master finds or misses its files when it is made.
class MapMasterTest : public testing::Test
{
protected:
    // The slash at the end matters, because the overlay folder is expected to be exactly this
    // string followed by its name.
    QString program() const { return dir.path() + QStringLiteral("/"); }
    void overlay(const QString &name, const QByteArray &bytes)
    {
        // A failed ASSERT leaves only this helper. The test is marked as failed but still runs on,
        // with the layer missing.
        ASSERT_TRUE(OverlayWriter::write(dir.filePath(QStringLiteral("Overlays/") + name), bytes));
    }
    QString overlayPath(const QString &name) const
    {
        return dir.filePath(QStringLiteral("Overlays/") + name);
    }
    // Made with the distinct colours; the boxes of its making stay in boxes.
    std::unique_ptr<TMapMaster> make()
    {
        auto master = std::make_unique<TMapMaster>(program(), nullptr);
        // Colours are a separate step after construction. Until it is taken the colours of the
        // blocks are 0, which is black.
        master->LoadColors(&settings);
        return master;
    }
    // Runs the painting on a fresh blank image, so whatever counts as painted afterwards came from
    // this one call. The default size covers the map points used by the tests.
    QImage draw(const std::function<void(MapCanvas &)> &paint, int width = 600, int height = 640)
    {
        QImage image = blank(width, height);
        MapCanvas canvas(image);
        paint(canvas);
        return image;
    }

    QTemporaryDir dir;
    MapSettings settings = distinctColours();
    // Collects the messages for the whole test. It is a member so that it already exists when
    // make() runs, which is when missing files are reported.
    Boxes boxes;
};

} // namespace

TEST_F(MapMasterTest, MissingFilesAreEachShownOnceWithTheirPathAndStayEmpty)
{
    const auto master = make();
    // Seven NL, seven DL and five GB layers, 19 in all. They stand in the order in which they are
    // reported, because the comparison below checks the order as well as the text.
    const QStringList names = {"NlWater.dat",  "NlMapEx.dat",   "NlRoads1.dat",  "NlRoads2.dat",
                               "NlRails.dat",  "NlRiver.dat",   "NlBorders.dat", "DlWater.dat",
                               "DlMapEx.dat",  "DlRoads1.dat",  "DlRoads2.dat",  "DlRails.dat",
                               "DlRiver.dat",  "DlBorders.dat", "GbWater.dat",   "GbLand.dat",
                               "GbRoads1.dat", "GbRiver.dat",   "GbBorders.dat"};
    QStringList expected;
    for (const QString &name : names)
        expected << LastErrorMessage("File niet aanwezig:  ", overlayPath(name));
    EXPECT_EQ(boxes.shown(), expected);
    EXPECT_EQ(master->OverlayFolder(), program() + "Overlays/");

    // A null layer means that the map has no such layer at all, and no message is shown for it. A
    // layer whose file is missing is an object with a count of 0, as Land shows for GB.
    const OverlayBlock &gb = master->Block(TMapMaster::Gb);
    EXPECT_EQ(gb.Outline, nullptr);
    EXPECT_EQ(gb.SecondaryRoads, nullptr);
    EXPECT_EQ(gb.Rails, nullptr);
    EXPECT_EQ(master->Block(TMapMaster::Nl).Land, nullptr);
    EXPECT_EQ(master->Block(TMapMaster::Dl).Land, nullptr);
    ASSERT_NE(gb.Land, nullptr);
    EXPECT_EQ(gb.Land->Count(), 0);
    // The three calls meet both kinds of nothing: empty layers whose files are missing, and the GB
    // rails, which are null. Neither may paint or fail.
    const QImage image = draw([&](MapCanvas &c) {
        master->DrawNlBase(c);
        master->DrawDlRoads(c);
        master->DrawGbRails(c);
    });
    EXPECT_TRUE(paintedPixels(image).empty());
}

TEST_F(MapMasterTest, TheFolderAndTheFilesAreFoundWithoutRegardToCase)
{
    // Folder and file are both spelled differently from the names asked for, so an exact lookup
    // would miss them where the file system tells upper from lower case.
    ASSERT_TRUE(OverlayWriter::write(dir.filePath("overlays/NLWATER.DAT"),
                                     polygonFile(kNl, {rect(10, 10, 30, 30)})));
    const auto master = make();
    // The folder is reported as it is spelled on disk, not as it was asked for.
    EXPECT_EQ(master->OverlayFolder(), program() + "overlays/");
    EXPECT_FALSE(boxes.shown().join('\n').contains("NlWater.dat", Qt::CaseInsensitive));
    EXPECT_EQ(master->Block(TMapMaster::Nl).Water->Count(), 1);
    // One of the 19 layers was found, which leaves 18 messages.
    EXPECT_EQ(boxes.shown().size(), 18);
}

TEST_F(MapMasterTest, ColoursComeFromTheBlocksOfTheCurrentMapSettings)
{
    auto master = std::make_unique<TMapMaster>(program(), nullptr);
    // Without a record they stay black.
    EXPECT_EQ(master->Block(TMapMaster::Dl).WaterColor, 0u);
    EXPECT_EQ(master->ColorGeneration(), 0u);
    // A null record is ignored: it changes no colour and doesn't count as a load, so the
    // generation stays 0.
    master->LoadColors(nullptr);
    EXPECT_EQ(master->ColorGeneration(), 0u);

    master->LoadColors(&settings);
    EXPECT_EQ(master->ColorGeneration(), 1u);
    // The map's value serves both as the index of its block in the settings and as the map number
    // in colour().
    for (TMapMaster::Map map : {TMapMaster::Nl, TMapMaster::Dl, TMapMaster::Gb}) {
        const OverlayBlock &b = master->Block(map);
        // Block offsets +9, +13, +17, +29, +21, +25, +33.
        EXPECT_EQ(b.LandColor, colour(map, MapSettings::Land));
        EXPECT_EQ(b.WaterColor, colour(map, MapSettings::Water));
        EXPECT_EQ(b.BorderColor, colour(map, MapSettings::Borders));
        EXPECT_EQ(b.RailColor, colour(map, MapSettings::Railways));
        EXPECT_EQ(b.MotorwayColor, colour(map, MapSettings::Motorways));
        EXPECT_EQ(b.SecondaryRoadColor, colour(map, MapSettings::SecondaryRoads));
        EXPECT_EQ(b.PlaceColor, colour(map, MapSettings::PlaceNames));
    }
    // The offsets as they stand in the stored record.
    const MapSettings stored = MapSettings::FromBytes(settings.ToBytes());
    // The record holds the same colours as before, yet the generation goes from 1 to 2. It counts
    // loads, not differences.
    master->LoadColors(&stored);
    EXPECT_EQ(master->ColorGeneration(), 2u);
    EXPECT_EQ(master->Block(TMapMaster::Gb).RailColor,
              colour(TMapMaster::Gb, MapSettings::Railways));
}

TEST_F(MapMasterTest, TheBaseIsDrawnLandWaterOutlineRiversBorders)
{
    // Each layer covers a pixel that the next one also covers, and one of its own.
    overlay("GbLand.dat", polygonFile(kGb, {rect(20, 20, 60, 60)}));
    overlay("GbWater.dat", polygonFile(kGb, {rect(40, 20, 80, 60)}));
    overlay("GbRiver.dat", lineFile(kGb, {path({{70, 30}, {100, 30}})}));
    overlay("GbBorders.dat", lineFile(kGb, {path({{90, 25}, {90, 50}})}));
    overlay("NlWater.dat", polygonFile(kNl, {rect(20, 20, 60, 60)}));
    overlay("NlMapEx.dat", lineFile(kNl, {path({{30, 40}, {80, 40}})}));
    overlay("NlRiver.dat", lineFile(kNl, {path({{70, 30}, {70, 50}})}));
    overlay("NlBorders.dat", lineFile(kNl, {path({{65, 45}, {85, 45}})}));
    const auto master = make();

    // At (50, 40) land and water overlap and water must win. At (90, 30) the river crosses the
    // border and the border must win. (30, 40) is covered by land alone.
    const QImage gb = draw([&](MapCanvas &c) { master->DrawGbBase(c); });
    EXPECT_EQ(pixel(gb, 30, 40), colour(TMapMaster::Gb, MapSettings::Land));
    EXPECT_EQ(pixel(gb, 50, 40), colour(TMapMaster::Gb, MapSettings::Water));
    EXPECT_EQ(pixel(gb, 75, 30), colour(TMapMaster::Gb, MapSettings::Water));
    EXPECT_EQ(pixel(gb, 90, 30), colour(TMapMaster::Gb, MapSettings::Borders));

    const QImage nl = draw([&](MapCanvas &c) { master->DrawNlBase(c); });
    EXPECT_EQ(pixel(nl, 25, 25), colour(TMapMaster::Nl, MapSettings::Water));
    // The outline in the land colour over the water.
    EXPECT_EQ(pixel(nl, 40, 40), colour(TMapMaster::Nl, MapSettings::Land));
    // Here the river crosses the outline and must lie on top of it, in the water colour.
    EXPECT_EQ(pixel(nl, 70, 40), colour(TMapMaster::Nl, MapSettings::Water));
    // Here the river and the border cross, and the border is drawn last. The next check, at (80,
    // 45), is on the border alone.
    EXPECT_EQ(pixel(nl, 70, 45), colour(TMapMaster::Nl, MapSettings::Borders));
    EXPECT_EQ(pixel(nl, 80, 45), colour(TMapMaster::Nl, MapSettings::Borders));
}

namespace {

// One line of a layer file from map point (10, 100) to (50, 100), and the call that draws it.
struct LayerCase
{
    const char *name;
    const char *file;
    // Must be the scale of this very layer. With kNl for a road file, the line would miss the map
    // points that the test looks at.
    OverlayWriter::Scale scale;
    // Draws a whole group, such as the outline, rivers and borders together. The test fills only
    // one file, so the other layers in the group are empty.
    void (TMapMaster::*draw)(MapCanvas &) const;
    TMapMaster::Map map;
    int slot;
};

void PrintTo(const LayerCase &c, std::ostream *os)
{
    *os << c.name;
}

// Adds the parameter through WithParamInterface, since MapMasterTest already derives from
// testing::Test and TestWithParam would bring in that base a second time.
class LayerColours : public MapMasterTest, public testing::WithParamInterface<LayerCase>
{
};

} // namespace

TEST_P(LayerColours, EachLayerLandsOnItsMapPointsInItsColour)
{
    const LayerCase &c = GetParam();
    overlay(c.file, lineFile(c.scale, {path({{10, 100}, {50, 100}})}));
    auto master = make();
    // A unique_ptr has no ->* operator, so the member pointer is applied to the raw pointer.
    const QImage image = draw([&](MapCanvas &canvas) { (master.get()->*c.draw)(canvas); });
    // The line covers columns 10 to 49: its first point is painted and its end point, 50, is left
    // out.
    EXPECT_EQ(pixel(image, 10, 100), colour(c.map, c.slot));
    EXPECT_EQ(pixel(image, 49, 100), colour(c.map, c.slot));
    EXPECT_FALSE(painted(image, 50, 100));
    EXPECT_FALSE(painted(image, 9, 100));
    // 50 - 10 = 40 pixels in the whole image, so the line is one pixel thick and nothing else was
    // drawn anywhere.
    EXPECT_EQ(paintedPixels(image).size(), 40u);

    // A colour change shows at the next drawing.
    settings = distinctColours(7);
    // The same master is used again, without being remade. Every slot is now higher by 7, so the
    // expected pixel is the old colour plus 7.
    master->LoadColors(&settings);
    const QImage again = draw([&](MapCanvas &canvas) { (master.get()->*c.draw)(canvas); });
    EXPECT_EQ(pixel(again, 10, 100), colour(c.map, c.slot) + 7);
}

// One row for each line layer, 15 in all. The outline uses the land colour and the rivers the
// water colour, as neither has a slot of its own here. The water and land polygons are checked by
// other tests.
const LayerCase layerCases[] = {
    {"nl_outline", "NlMapEx.dat", kNl, &TMapMaster::DrawNlBase, TMapMaster::Nl, MapSettings::Land},
    {"nl_rivers", "NlRiver.dat", kNl, &TMapMaster::DrawNlBase, TMapMaster::Nl, MapSettings::Water},
    {"nl_borders", "NlBorders.dat", kNl, &TMapMaster::DrawNlBase, TMapMaster::Nl,
     MapSettings::Borders},
    {"nl_motorways", "NlRoads1.dat", kNlRoads, &TMapMaster::DrawNlRoads, TMapMaster::Nl,
     MapSettings::Motorways},
    {"nl_secondary_roads", "NlRoads2.dat", kNlRoads, &TMapMaster::DrawNlRoads, TMapMaster::Nl,
     MapSettings::SecondaryRoads},
    {"nl_rails", "NlRails.dat", kNlRoads, &TMapMaster::DrawNlRails, TMapMaster::Nl,
     MapSettings::Railways},
    {"dl_outline", "DlMapEx.dat", kDlLines, &TMapMaster::DrawDlBase, TMapMaster::Dl,
     MapSettings::Land},
    {"dl_borders", "DlBorders.dat", kDlLines, &TMapMaster::DrawDlBase, TMapMaster::Dl,
     MapSettings::Borders},
    {"dl_motorways", "DlRoads1.dat", kDlLines, &TMapMaster::DrawDlRoads, TMapMaster::Dl,
     MapSettings::Motorways},
    {"dl_secondary_roads", "DlRoads2.dat", kDlLines, &TMapMaster::DrawDlRoads, TMapMaster::Dl,
     MapSettings::SecondaryRoads},
    {"dl_rails", "DlRails.dat", kDlLines, &TMapMaster::DrawDlRails, TMapMaster::Dl,
     MapSettings::Railways},
    {"dl_rivers", "DlRiver.dat", kDlLines, &TMapMaster::DrawDlBase, TMapMaster::Dl,
     MapSettings::Water},
    {"gb_rivers", "GbRiver.dat", kGb, &TMapMaster::DrawGbBase, TMapMaster::Gb, MapSettings::Water},
    {"gb_borders", "GbBorders.dat", kGb, &TMapMaster::DrawGbBase, TMapMaster::Gb,
     MapSettings::Borders},
    {"gb_motorways", "GbRoads1.dat", kGb, &TMapMaster::DrawGbRoads, TMapMaster::Gb,
     MapSettings::Motorways},
};

INSTANTIATE_TEST_SUITE_P(Layers, LayerColours, testing::ValuesIn(layerCases),
                         [](const auto &info) { return std::string(info.param.name); });

// All three files hold the same square in map points, each written with its own scale. Each map
// must bring it back to the same pixels, 100 to 120 with both edges included.
TEST_F(MapMasterTest, WaterPolygonsUseTheirMapsScale)
{
    overlay("NlWater.dat", polygonFile(kNl, {rect(100, 100, 120, 120)}));
    overlay("DlWater.dat", polygonFile(kDlWater, {rect(100, 100, 120, 120)}));
    overlay("GbWater.dat", polygonFile(kGb, {rect(100, 100, 120, 120)}));
    const auto master = make();
    using Draw = void (TMapMaster::*)(MapCanvas &) const;
    const std::pair<Draw, TMapMaster::Map> maps[] = {{&TMapMaster::DrawNlBase, TMapMaster::Nl},
                                                     {&TMapMaster::DrawDlBase, TMapMaster::Dl},
                                                     {&TMapMaster::DrawGbBase, TMapMaster::Gb}};
    for (const auto &[paint, map] : maps) {
        // The copy paint = paint is needed because C++17 doesn't let a lambda capture a structured
        // binding directly.
        const QImage image = draw([&, paint = paint](MapCanvas &c) { (master.get()->*paint)(c); });
        EXPECT_EQ(pixel(image, 100, 100), colour(map, MapSettings::Water)) << map;
        EXPECT_EQ(pixel(image, 120, 120), colour(map, MapSettings::Water)) << map;
        EXPECT_FALSE(painted(image, 99, 110)) << map;
        EXPECT_FALSE(painted(image, 121, 110)) << map;
    }
}

TEST_F(MapMasterTest, WithoutGbLandTheBackgroundShowsWhereLandWouldBe)
{
    // The names from SampleMaps already contain the Overlays folder, so they are joined to the
    // program folder itself.
    for (const auto &[name, bytes] : SampleMaps::files()) {
        if (name != QStringLiteral("Overlays/GbLand.dat")) {
            ASSERT_TRUE(OverlayWriter::write(dir.filePath(name), bytes));
        }
    }
    auto master = make();
    // Exactly one message also shows that the samples supply every other layer.
    EXPECT_EQ(boxes.shown(),
              QStringList{LastErrorMessage("File niet aanwezig:  ", overlayPath("GbLand.dat"))});
    // Inside the sample island, clear of its rivers, borders and roads; and in the west sea.
    const QImage without = draw([&](MapCanvas &c) { master->DrawGbBase(c); });
    // Nothing else stands in for the missing land, so the blank image shows through. The sea comes
    // from the water file and is the same in both halves of the test.
    EXPECT_EQ(pixel(without, 250, 150), kBackground);
    EXPECT_EQ(pixel(without, 50, 300), colour(TMapMaster::Gb, MapSettings::Water));

    for (const auto &[name, bytes] : SampleMaps::files()) {
        if (name == QStringLiteral("Overlays/GbLand.dat")) {
            ASSERT_TRUE(OverlayWriter::write(dir.filePath(name), bytes));
        }
    }
    // A new master is needed to pick up the added file.
    master = make();
    const QImage with = draw([&](MapCanvas &c) { master->DrawGbBase(c); });
    EXPECT_EQ(pixel(with, 250, 150), colour(TMapMaster::Gb, MapSettings::Land));
    EXPECT_EQ(pixel(with, 50, 300), colour(TMapMaster::Gb, MapSettings::Water));
}

namespace {

// Painted columns along a row, or painted rows along a column.
std::vector<int> paintedAlong(const QImage &image, bool row, int at)
{
    // With row true, at is a y and the result holds x values; otherwise it is the reverse. The
    // values rise, so front() and back() are the outermost lines.
    std::vector<int> found;
    const int n = row ? image.width() : image.height();
    for (int i = 0; i < n; ++i) {
        if (row ? painted(image, i, at) : painted(image, at, i))
            found.push_back(i);
    }
    return found;
}

constexpr std::uint32_t kGridColour = colorref::make(1, 2, 3);

} // namespace

TEST_F(MapMasterTest, TheNlGridsDivideTheImageArea)
{
    const auto master = make();
    // Mode 3 divides the 512 pixels from 19 to 531 into 65 steps of about 7.88, which makes 66
    // lines. The second falls at 26.88 and is drawn at 27, the fifth at 50.51 and is drawn at 51.
    const QImage tenKm =
        draw([&](MapCanvas &c) { master->DrawGrid(c, 3, kGridColour, TMapMaster::kNlKind); });
    // Row 301 lies between the horizontal lines at 295 and 303, so it meets only vertical ones. On
    // a horizontal line nearly the whole row would count as painted.
    const std::vector<int> columns = paintedAlong(tenKm, true, 300 + 1);
    // This must be an ASSERT: the iterator begin() + 5 below would be invalid on a shorter result.
    ASSERT_EQ(columns.size(), 66u);
    EXPECT_EQ(std::vector<int>(columns.begin(), columns.begin() + 5),
              (std::vector<int>{19, 27, 35, 43, 51}));
    EXPECT_EQ(columns.back(), 531);
    const std::vector<int> rows = paintedAlong(tenKm, false, 301);
    ASSERT_EQ(rows.size(), 66u);
    EXPECT_EQ(rows.front(), 19);
    EXPECT_EQ(rows.back(), 531);
    // Vertical lines run from T and leave out B; horizontal ones end before the last column.
    EXPECT_EQ(pixel(tenKm, 27, 19), kGridColour);
    EXPECT_EQ(pixel(tenKm, 27, 530), kGridColour);
    EXPECT_EQ(pixel(tenKm, 531, 300), kGridColour);
    EXPECT_FALSE(painted(tenKm, 532, 531));
    EXPECT_FALSE(painted(tenKm, 18, 100));

    // Mode 2 divides the same 512 pixels into 26 steps of about 19.69: 38.69 becomes 39, 58.38
    // becomes 58 and 78.08 becomes 78.
    const QImage quarter =
        draw([&](MapCanvas &c) { master->DrawGrid(c, 2, kGridColour, TMapMaster::kNlKind); });
    const std::vector<int> wide = paintedAlong(quarter, true, 301);
    ASSERT_EQ(wide.size(), 27u);
    EXPECT_EQ(std::vector<int>(wide.begin(), wide.begin() + 4), (std::vector<int>{19, 39, 58, 78}));
}

TEST_F(MapMasterTest, TheFrameAndTheCornerMarks)
{
    const auto master = make();
    // Mode 0 draws only the edge of the area, so the four corners and the middle of each side must
    // be painted.
    const QImage frame =
        draw([&](MapCanvas &c) { master->DrawGrid(c, 0, kGridColour, TMapMaster::kNlKind); });
    for (const QPoint p : {QPoint(19, 19), QPoint(531, 19), QPoint(531, 531), QPoint(19, 531),
                           QPoint(300, 19), QPoint(531, 300), QPoint(300, 531), QPoint(19, 300)})
        EXPECT_EQ(pixel(frame, p.x(), p.y()), kGridColour) << p.x() << "," << p.y();
    // Each side has 513 pixels, but the four corners belong to two sides each: 4 * 513 - 4 = 4 *
    // 512.
    EXPECT_EQ(paintedPixels(frame).size(), 4u * 512u);

    // Mode 1 draws two short lines across each corner. At the left they cover 17 to 31 and at the
    // right 519 to 533, 15 pixels each.
    const QImage marks =
        draw([&](MapCanvas &c) { master->DrawGrid(c, 1, kGridColour, TMapMaster::kNlKind); });
    // 15 pixels from 2 outside each corner.
    EXPECT_EQ(pixel(marks, 19, 17), kGridColour);
    EXPECT_EQ(pixel(marks, 19, 31), kGridColour);
    EXPECT_FALSE(painted(marks, 19, 32));
    EXPECT_EQ(pixel(marks, 17, 19), kGridColour);
    EXPECT_EQ(pixel(marks, 533, 19), kGridColour);
    EXPECT_EQ(pixel(marks, 519, 19), kGridColour);
    EXPECT_FALSE(painted(marks, 518, 19));
    EXPECT_EQ(pixel(marks, 531, 533), kGridColour);
    EXPECT_FALSE(painted(marks, 300, 300));
    // Eight lines of 15 pixels, less one for each corner, where two lines cross and share a pixel.
    EXPECT_EQ(paintedPixels(marks).size(), 8u * 15u - 4u);
}

TEST_F(MapMasterTest, GridsOfTheOtherMapsAndModesThatDrawNothing)
{
    const auto master = make();
    const QImage gb = draw(
        [&](MapCanvas &c) { master->DrawGrid(c, 2, kGridColour, TMapMaster::kGbKind); }, 600, 640);
    // 55 lines each way bound 54 steps. Row and column 300 must not fall on a grid line, or that
    // line's own length would be counted.
    EXPECT_EQ(paintedAlong(gb, true, 300).size(), 55u);
    EXPECT_EQ(paintedAlong(gb, false, 300).size(), 55u);
    const QImage dl =
        draw([&](MapCanvas &c) { master->DrawGrid(c, 3, kGridColour, TMapMaster::kDlKind); });
    EXPECT_EQ(paintedAlong(dl, true, 302).size(), 116u);
    // The modes 4 and -1 lie just outside the four that draw, 0 to 3. The kinds 23 and 27 are
    // paired with modes that do draw for NL, so there the kind alone stops the grid.
    for (const auto &[mode, kind] : {std::pair{4, 24}, {-1, 24}, {2, 23}, {0, 27}}) {
        const QImage none = draw(
            [&, mode = mode, kind = kind](MapCanvas &c) { master->DrawGrid(c, mode, 1, kind); });
        EXPECT_TRUE(paintedPixels(none).empty()) << mode << " " << kind;
    }
}

TEST(MapMasterGrid, AnExactHalfRoundsDownAndAnythingAboveUp)
{
    EXPECT_EQ(TMapMaster::GridRound(0.5f), 0);
    EXPECT_EQ(TMapMaster::GridRound(0.51f), 1);
    // 37.5 is the telling value: rounding halves to even, or away from zero, would both give 38.
    EXPECT_EQ(TMapMaster::GridRound(37.5f), 37);
    EXPECT_EQ(TMapMaster::GridRound(76.51f), 77);
    EXPECT_EQ(TMapMaster::GridRound(12.0f), 12);

    // At zoom 0.99 the 25 km steps are 19.5 pixels from 18: 37.5 and 76.5 round down.
    const Boxes boxes;
    TMapMaster master(QString(), nullptr);
    // 19 and 531 become 18.81 and 525.69 at this zoom, cut to 18 and 525. The 507 pixels between
    // them, divided by 26, give steps of exactly 19.5, so every second line falls on a half.
    master.ZoomX = 0.99f;
    master.ZoomY = 0.99f;
    QImage image = blank(600, 600);
    {
        MapCanvas canvas(image);
        master.DrawGrid(canvas, 2, kGridColour, TMapMaster::kNlKind);
    }
    const std::vector<int> columns = paintedAlong(image, true, 300);
    ASSERT_GE(columns.size(), 4u);
    EXPECT_EQ(std::vector<int>(columns.begin(), columns.begin() + 4),
              (std::vector<int>{18, 37, 57, 76}));
}

namespace {

// The text as the canvas draws it at a point size and a top-left corner.
QImage textAt(int points, int x, int y, const QString &text, std::uint32_t ink)
{
    // Expected text is drawn through the same canvas with the same font, so the comparison holds
    // whichever font the machine has. The size must match that of the images compared with it,
    // since images of different sizes are never equal.
    QImage image = blank(400, 300);
    MapCanvas canvas(image);
    canvas.SetFontSize(points);
    canvas.SetFontColor(ink);
    canvas.TextOut(x, y, text);
    return image;
}

constexpr std::uint32_t kTextInk = colorref::make(160, 0, 80);

} // namespace

TEST_F(MapMasterTest, TextStandsHalfAFontHeightAboveItsPoint)
{
    auto master = make();
    // Uses master by reference, so the zoom and scroll set further down apply to the later calls.
    const auto drawText = [&](float x, float y) {
        QImage image = blank(400, 300);
        MapCanvas canvas(image);
        master->DrawText(x, y, canvas, QStringLiteral("07:45"), kTextInk);
        return image;
    };
    // 9 points (12 pixels, h 5) at zoom 1.
    EXPECT_EQ(drawText(40.0f, 60.0f), textAt(9, 40, 55, "07:45", kTextInk));
    // 10 points (13 pixels, h 6) at zoom 3, scrolled.
    master->ZoomFactor = 3.0f;
    master->ScrollX = 20;
    master->ScrollY = 10;
    // x is 40 * 3 - 20 = 100. y is 60 * 3 - 10 = 170, less the 6 of half a font height: 164.
    EXPECT_EQ(drawText(40.0f, 60.0f), textAt(10, 100, 164, "07:45", kTextInk));
    EXPECT_EQ(TMapMaster::TextPoints(1.0f), 9);
    EXPECT_EQ(TMapMaster::TextPoints(3.0f), 10);
    // Map x 0 or y -1 draws nothing.
    EXPECT_TRUE(paintedPixels(drawText(0.0f, 60.0f)).empty());
    EXPECT_TRUE(paintedPixels(drawText(40.0f, -1.0f)).empty());
}

TEST_F(MapMasterTest, APlaceMarkerGrowsWithItsSizeAndCarriesItsName)
{
    auto master = make();
    const auto drawPlace = [&](float x, float y, const PlaceMarker &marker) {
        QImage image = blank(400, 300);
        MapCanvas canvas(image);
        master->DrawPlace(x, y, canvas, marker);
        return image;
    };
    // Starts without a name, so that row 100 holds only the dot and its width can be measured.
    PlaceMarker marker{QStringLiteral("NL0853"), false, false, 0, kTextInk};
    // Radius trunc(2.667) = 2 at zoom 1: 100 - 2 to 100 + 2, the right and bottom left out.
    const std::vector<int> two = paintedAlong(drawPlace(100.0f, 100.0f, marker), true, 100);
    EXPECT_EQ(two.front(), 98);
    EXPECT_EQ(two.back(), 101);
    marker.Size = 1;
    // One size up makes the radius 3, so the dot covers columns 97 to 102.
    const std::vector<int> three = paintedAlong(drawPlace(100.0f, 100.0f, marker), true, 100);
    EXPECT_EQ(three.front(), 97);
    EXPECT_EQ(three.back(), 102);

    // The name at (trunc(sx + 2r), trunc(sy - h)) in the marker's colour, or black.
    marker.Size = 0;
    marker.ShowName = true;
    // With radius 2 and h 5 the name starts at 100 + 4 = 104 and 100 - 5 = 95.
    QImage expected = textAt(9, 104, 95, QStringLiteral("NL0853"), kTextInk);
    {
        MapCanvas canvas(expected);
        canvas.SetPenColor(kTextInk);
        canvas.SetBrushColor(kTextInk);
        // The box from 98 to 102 leaves out its right and bottom edge, which gives the four
        // columns 98 to 101 measured above.
        canvas.Ellipse(98, 98, 102, 102);
    }
    EXPECT_EQ(drawPlace(100.0f, 100.0f, marker), expected);
    marker.Black = true;
    // Black replaces the marker's colour for both dot and name. As the set has exactly two
    // colours, there are no blended pixels at the edges either.
    EXPECT_EQ(colours(drawPlace(100.0f, 100.0f, marker)), (QSet<std::uint32_t>{0u, kBackground}));
    EXPECT_TRUE(paintedPixels(drawPlace(0.0f, 100.0f, marker)).empty());
    EXPECT_TRUE(paintedPixels(drawPlace(100.0f, -3.0f, marker)).empty());
}

TEST_F(MapMasterTest, TheGeneratedNlMapWithItsLayersGridAndAPlace)
{
    for (const auto &[name, bytes] : SampleMaps::files())
        ASSERT_TRUE(OverlayWriter::write(dir.filePath(name), bytes));
    // Must come before make(), which loads the colours. Only the NL block is replaced; the other
    // maps keep the distinct test colours.
    settings.Blocks[MapSettings::Nl].Colours = MapSettings::Standard(TSysInfo()).Blocks[0].Colours;
    const auto master = make();
    const TCity places(program(), QStringLiteral("NlCity.dat"), 1.0f, 1.3333334f);
    // An empty list means that the overlays and the place file were all found.
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.shown().join("\n").toStdString();

    const OverlayBlock &nl = master->Block(TMapMaster::Nl);
    // NL has no land layer, so its land is simply the background, and the image has to start in
    // the land colour.
    QImage image = blank(560, 560, nl.LandColor);
    {
        MapCanvas canvas(image);
        master->DrawNlBase(canvas);
        master->DrawNlRails(canvas);
        master->DrawNlRoads(canvas);
        master->DrawGrid(canvas, 3, colorref::make(200, 200, 200), TMapMaster::kNlKind);
        QString name;
        // GetName reports failure by its result and GetPlace by an empty optional. Both are
        // checked before use, as reading an empty optional is undefined.
        ASSERT_TRUE(places.GetName(853, name));
        const std::optional<TCity::Place> place = places.GetPlace(853);
        ASSERT_TRUE(place);
        // Place positions are map units once the NL offset (21, -88) is taken off.
        master->DrawPlace(float(place->X - 21), float(place->Y + 88), canvas,
                          PlaceMarker{name, true, false, 1, nl.PlaceColor});
    }
    // Each layer can cover parts of the earlier ones, so this checks that some pixels of all seven
    // colours survive the full drawing order.
    const QSet<std::uint32_t> shown = colours(image);
    for (std::uint32_t c : {nl.LandColor, nl.WaterColor, nl.BorderColor, nl.RailColor,
                            nl.MotorwayColor, nl.SecondaryRoadColor, nl.PlaceColor})
        EXPECT_TRUE(shown.contains(c)) << std::hex << c;
    testsupport::keepScreenshot(image, QStringLiteral("nl-base-map"));
}
