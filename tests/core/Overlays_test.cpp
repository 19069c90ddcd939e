// Line and polygon overlay files read and drawn on a real image: the scaling, the polylines
// with their end pixels, and files that break their own promises.
#include "core/TLines.h"
#include "core/TPolygons.h"
#include "tests/core/MapTestSupport.h"
#include "tests/core/RadarTestSupport.h"
#include "tests/fixtures/OverlayWriter.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace maptest;

namespace {

constexpr std::uint32_t kLayerInk = colorref::make(10, 120, 230);

// How a layer is viewed; the defaults neither zoom nor scroll, so a case names only what it
// changes.
struct View
{
    float zoomFactor = 1.0f;
    int scrollX = 0;
    int scrollY = 0;
    float zoomX = 1.0f;
    float zoomY = 1.0f;
};

// Takes either layer type, as both have the same Draw signature, and returns a fresh image on
// which only that layer has painted.
template <typename Layer> QImage draw(const Layer &layer, const View &view = {})
{
    QImage image = blank(240, 240);
    MapCanvas canvas(image);
    layer.Draw(canvas, view.zoomFactor, view.scrollX, view.scrollY, view.zoomX, view.zoomY);
    return image;
}

class OverlayFiles : public testing::Test
{
protected:
    // Each call writes to the same name in the temporary folder, so a second file replaces the
    // first.
    QString write(const QByteArray &bytes)
    {
        const QString path = dir.filePath(QStringLiteral("layer.dat"));
        EXPECT_TRUE(OverlayWriter::write(path, bytes));
        return path;
    }
    template <typename Layer> void load(Layer &layer, const QByteArray &bytes)
    {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(layer.LoadFromFile(write(bytes)));
        layer.SetColor(kLayerInk);
    }

    QTemporaryDir dir;
    // Catches the error boxes for the length of the test and gives the previous sink back when the
    // fixture ends.
    Boxes boxes;
};

// One record from a file point to another, and where its ends land.
struct ScaleCase
{
    const char *name;
    int xDivisor, yDivisor, xOffset, yOffset;
    OverlayWriter::Line record;
    View view;
    QPoint start, end;
};

void PrintTo(const ScaleCase &c, std::ostream *os)
{
    *os << c.name;
}

class LineScaling : public OverlayFiles, public testing::WithParamInterface<ScaleCase>
{
};

} // namespace

// A coordinate is trunc((v + offset) * zoom / divisor + one half - scroll). For x 569 with offset
// -169, zoom 2 and divisor 8 that is (800 + 4) / 8 = 100.5, so 100. Adding the 4 before the zoom
// would give 808 / 8 = 101.
TEST_P(LineScaling, AddsHalfTheDivisorAfterTheZoomAndTruncatesOnce)
{
    const ScaleCase &c = GetParam();
    TLines layer(c.xDivisor, c.yDivisor);
    load(layer, OverlayWriter::lines({c.record}));
    layer.SetOffsets(c.xOffset, c.yOffset);
    const QImage image = draw(layer, c.view);
    EXPECT_EQ(pixel(image, c.start.x(), c.start.y()), kLayerInk);
    EXPECT_FALSE(painted(image, c.end.x(), c.end.y()));
    const std::vector<QPoint> points = paintedPixels(image);
    ASSERT_FALSE(points.empty());
    // The start is the first painted pixel in the line's direction; nothing lies before it.
    const QPoint step((c.end.x() > c.start.x()) - (c.end.x() < c.start.x()),
                      (c.end.y() > c.start.y()) - (c.end.y() < c.start.y()));
    // The cases are horizontal, vertical or exactly diagonal, so one step of -1, 0 or 1 on each
    // axis leads to the neighbouring pixel of the line.
    const QPoint before = c.start - step;
    // A line starting at (0, 0) has its neighbour at (-1, -1), outside the image, where there is
    // no pixel to read.
    if (before.x() >= 0 && before.y() >= 0) {
        EXPECT_FALSE(painted(image, before.x(), before.y()));
    }
    // The pixel just before the end is painted, so the line stops exactly one short: (99, 99) for
    // an end at (100, 100).
    EXPECT_EQ(pixel(image, c.end.x() - step.x(), c.end.y() - step.y()), kLayerInk);
}

// The scroll is taken off after scaling and before the truncation. In the -0.5 row, truncating
// first would give 0 - 1 = -1, and the line would then run over pixel 0.
const ScaleCase scaleCases[] = {
    // (169, -630) is map point (0, 0); (969, -30) is (100, 100).
    {"nl_origin_to_100_100", 8, 6, -169, 630, {169, -630, 969, -30}, {}, {0, 0}, {100, 100}},
    {"nl_zoom_two_adds_the_half_after_the_zoom",
     8,
     6,
     -169,
     630,
     {169, -630, 569, -330},
     {2.0f},
     {0, 0},
     {100, 100}},
    {"zoom_x_and_y_scale_like_the_factor",
     8,
     6,
     -169,
     630,
     {169, -630, 569, -330},
     {1.0f, 0, 0, 2.0f, 2.0f},
     {0, 0},
     {100, 100}},
    {"nl_zoom_and_scroll",
     8,
     6,
     -169,
     630,
     {969, -30, 969, 270},
     {2.0f, 150, 100},
     {50, 100},
     {50, 200}},
    // The end lands on -0.5, which is pixel 0 and so left out.
    {"negative_fraction_truncates_toward_zero",
     8,
     6,
     -169,
     630,
     {969, -630, 169, -630},
     {1.0f, 1, 0},
     {99, 0},
     {0, 0}},
    // (3000, 8000) of a Germany line layer is map point (100, 200).
    {"germany_line_point",
     50,
     50,
     2000,
     2000,
     {3000, 8000, 3500, 8000},
     {},
     {100, 200},
     {110, 200}},
};

INSTANTIATE_TEST_SUITE_P(Points, LineScaling, testing::ValuesIn(scaleCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(OverlayFiles, JoinedRecordsMakeOnePolylineAndABreakSetsItsEndPixel)
{
    // Divisor 1 adds 1 to each coordinate: trunc((v + 1) / 1).
    TLines layer(1, 1);
    // The second record starts where the first ends, so the two form one polyline from 1 to 21.
    // The third starts elsewhere, which closes that polyline and paints its end pixel at 21.
    load(layer, OverlayWriter::lines({{0, 0, 10, 0}, {10, 0, 20, 0}, {50, 5, 60, 5}}));
    ASSERT_EQ(layer.Count(), 3);
    const QImage image = draw(layer);
    for (int x = 1; x <= 21; ++x)
        EXPECT_EQ(pixel(image, x, 1), kLayerInk) << x;
    EXPECT_FALSE(painted(image, 0, 1));
    EXPECT_FALSE(painted(image, 22, 1));
    for (int x = 51; x <= 60; ++x)
        EXPECT_EQ(pixel(image, x, 6), kLayerInk) << x;
    // The last record's end pixel stays out, as every line's does.
    EXPECT_FALSE(painted(image, 61, 6));
    // 21 pixels for the closed polyline, 1 to 21, and 10 for the last record, 51 to 60. The sum
    // also shows that the joint at 11 leaves no stray pixel.
    EXPECT_EQ(paintedPixels(image).size(), 21u + 10u);
}

TEST_F(OverlayFiles, ALineFileHoldsWholeRecordsOnly)
{
    TLines layer(8, 6);
    load(layer, OverlayWriter::lines({{0, 0, 8, 0}, {8, 0, 16, 0}}, 4));
    EXPECT_EQ(layer.Count(), 2);
    TLines empty(8, 6);
    // Seven bytes make no whole record, so the layer loads as empty, without an error box.
    load(empty, QByteArray(7, '\x11'));
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_TRUE(paintedPixels(draw(empty)).empty());
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(OverlayFiles, AMissingFileIsNotOpenedAndDrawsNothing)
{
    TLines lines(8, 6);
    TPolygons polygons(8, 6);
    EXPECT_FALSE(lines.LoadFromFile(dir.filePath("missing.dat")));
    EXPECT_FALSE(polygons.LoadFromFile(dir.filePath("missing.dat")));
    // The path of a folder is refused in the same way as a missing file.
    EXPECT_FALSE(lines.LoadFromFile(dir.path()));
    EXPECT_TRUE(paintedPixels(draw(lines)).empty());
    EXPECT_TRUE(paintedPixels(draw(polygons)).empty());
    // A layer that can't be opened is reported only by the return value, not by an error box.
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(OverlayFiles, PolygonsAreFilledAndOutlinedInTheirColour)
{
    // Divisor 2 with offset 0: trunc((v + 1) / 2).
    TPolygons layer(2, 2);
    // The second polygon is a triangle that lands on (50, 5), (70, 5) and (60, 25), so the two
    // points checked at x 60 lie inside it.
    load(layer, OverlayWriter::polygons(
                    {QPolygon({QPoint(20, 20), QPoint(40, 20), QPoint(40, 40), QPoint(20, 40)}),
                     QPolygon({QPoint(99, 9), QPoint(139, 9), QPoint(119, 49)})}));
    ASSERT_EQ(layer.Count(), 2);
    // The largest count comes from the square's 4 points, not from the triangle read last.
    EXPECT_EQ(layer.LargestPointCount(), 4);
    const QImage image = draw(layer);
    // (20..40 + 1) / 2 is 10..20, the outline included.
    for (const QPoint p : {QPoint(10, 10), QPoint(20, 20), QPoint(15, 15), QPoint(10, 20)})
        EXPECT_EQ(pixel(image, p.x(), p.y()), kLayerInk) << p.x() << "," << p.y();
    EXPECT_FALSE(painted(image, 9, 15));
    EXPECT_FALSE(painted(image, 21, 15));
    EXPECT_EQ(pixel(image, 60, 10), kLayerInk);
    EXPECT_EQ(pixel(image, 60, 20), kLayerInk);
}

namespace {

// With divisor 2 the square lands on 10 to 20 in both directions and kFar on x 100 to 120. Any
// part of kFar that gets drawn therefore breaks the limit of 20 in the test.
const QPolygon kSquare({QPoint(20, 20), QPoint(40, 20), QPoint(40, 40), QPoint(20, 40)});
const QPolygon kFar({QPoint(200, 20), QPoint(240, 20), QPoint(240, 40)});

// A polygon file whose counts disagree with its bytes, and what is left of it after loading.
struct PolygonFault
{
    const char *name;
    QByteArray file;
    int count;
    int largest;
    bool squareDrawn;
    const char *box; // the message shown, or nothing
};

void PrintTo(const PolygonFault &c, std::ostream *os)
{
    *os << c.name;
}

class PolygonFaults : public OverlayFiles, public testing::WithParamInterface<PolygonFault>
{
};

} // namespace

TEST_P(PolygonFaults, DrawOnlyWhatTheBytesHold)
{
    const PolygonFault &c = GetParam();
    TPolygons layer(2, 2);
    const QString path = write(c.file);
    // Loading returns true even for a file too short for its header: it could be opened, and the
    // error box reports the length.
    ASSERT_TRUE(layer.LoadFromFile(path));
    layer.SetColor(kLayerInk);
    EXPECT_EQ(layer.Count(), c.count);
    EXPECT_EQ(layer.LargestPointCount(), c.largest);
    const QImage image = draw(layer);
    // (15, 15) is the middle of the square, so it is painted exactly when the square survived.
    EXPECT_EQ(painted(image, 15, 15), c.squareDrawn);
    // Nothing but the square is ever drawn.
    for (const QPoint &p : paintedPixels(image))
        EXPECT_TRUE(p.x() <= 20 && p.y() <= 20) << p.x() << "," << p.y();
    // An empty message means that no box may appear.
    if (*c.box) {
        EXPECT_EQ(boxes.shown(), QStringList{LastErrorMessage(c.box, path)});
    } else {
        EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.shown().join("\n").toStdString();
    }
}

// The counts come from the polygons that were read, not from the header: one that claims 2 points
// still gives 4. A polygon head that is negative, cut short or larger than the bytes left ends the
// layer, and the polygons before it stay. The table uses kSquare and kFar, which must stand above
// it because the globals of a file are initialised in order.
const PolygonFault polygonFaults[] = {
    {"header_promises_more_polygons", OverlayWriter::polygons({kSquare}, 3), 1, 4, true, ""},
    {"header_claims_fewer_points", OverlayWriter::polygons({kSquare}, 1, 2), 1, 4, true, ""},
    {"head_promises_more_points_than_the_file",
     OverlayWriter::header(2, 4) + OverlayWriter::polygon(4, kSquare) +
         OverlayWriter::polygon(1000, kFar),
     1, 4, true, ""},
    {"negative_head_ends_the_layer",
     OverlayWriter::header(2, 4) + OverlayWriter::polygon(4, kSquare) +
         OverlayWriter::polygon(-3, kFar),
     1, 4, true, ""},
    {"huge_head", OverlayWriter::header(1, 4) + OverlayWriter::polygon(0x7FFFFFFF, kSquare), 0, 0,
     false, ""},
    {"negative_polygon_count", OverlayWriter::polygons({kSquare}, -1), 0, 0, false, ""},
    {"head_cut_short", OverlayWriter::polygons({kSquare}, 2) + QByteArray(5, '\x01'), 1, 4, true,
     ""},
    {"shorter_than_the_header", QByteArray(4, '\x01'), 0, 0, false, "Filelengte niet OK  "},
    {"empty_file", QByteArray(), 0, 0, false, "Filelengte niet OK  "},
};

INSTANTIATE_TEST_SUITE_P(Files, PolygonFaults, testing::ValuesIn(polygonFaults),
                         [](const auto &info) { return std::string(info.param.name); });

namespace {

// Doesn't use the OverlayFiles fixture, as the bytes come from a device in memory and no file is
// written.
class OverlayLoadFaults : public testing::TestWithParam<radartest::LoadFault>
{
};

} // namespace

TEST_P(OverlayLoadFaults, LeaveTheLayerEmptyAfterOneBox)
{
    const radartest::LoadFault &c = GetParam();
    const QString path = QStringLiteral("/prog/Overlays/NlRoads1.dat");
    // One recorder covers both loads, so the list must hold the same message twice, once for the
    // lines and once for the polygons.
    Boxes boxes;
    TLines lines(8, 6);
    // The device claims one size, holds another and can be told to fail when read, which gives
    // faults that are hard to get from a real file.
    radartest::FaultyDevice lineDevice(c.claimed, c.available, c.fails);
    lines.Load(lineDevice, path);
    EXPECT_EQ(lines.Count(), 0);
    TPolygons polygons(8, 6);
    radartest::FaultyDevice polygonDevice(c.claimed, c.available, c.fails);
    polygons.Load(polygonDevice, path);
    EXPECT_EQ(polygons.Count(), 0);
    EXPECT_EQ(boxes.shown(),
              QStringList({LastErrorMessage(c.message, path), LastErrorMessage(c.message, path)}));
}

// The short read claims 800 bytes and has 600. The last row claims 2^40 bytes, one tebibyte, so
// that the buffer can't be had; the cast to qint64 comes before the shift because an int is too
// narrow for it.
const radartest::LoadFault loadFaults[] = {
    {"short_read", 800, 600, false, "Filelengte niet OK  "},
    {"read_error", 800, 800, true, "Algemene leesfout  "},
    {"no_buffer", qint64(1) << 40, 0, false, "Kan buffer niet allocceren  "},
};

INSTANTIATE_TEST_SUITE_P(Faults, OverlayLoadFaults, testing::ValuesIn(loadFaults),
                         [](const auto &info) { return std::string(info.param.name); });
