// The canvas's lines, pixels, polygons, ellipses and text on a real image, in the pixel
// arithmetic the map painters assume.
#include "core/MapCanvas.h"
#include "tests/core/MapTestSupport.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace maptest;

namespace {

// The ink differs from the white background of blank(), so painted() can tell drawn pixels from
// untouched ones.
constexpr std::uint32_t kInk = colorref::make(200, 30, 40);

struct LineCase
{
    const char *name;
    QPoint from, to;
};

// GoogleTest finds this by argument-dependent lookup, so a failing case shows its name instead of
// the bytes of the struct.
void PrintTo(const LineCase &c, std::ostream *os)
{
    *os << c.name;
}

class CanvasLines : public testing::TestWithParam<LineCase>
{
};

} // namespace

// A line of N steps along its longer axis must paint exactly N pixels, the start included and the
// end left out. From (2, 2) to (30, 11) dx is 28 and dy is 9, so 28 pixels are expected.
TEST_P(CanvasLines, RunFromTheStartPixelAndLeaveOutTheEndPixel)
{
    const LineCase &c = GetParam();
    QImage image = blank(40, 40);
    {
        // The inner block ends the canvas, and with it the painting, before the image is read.
        MapCanvas canvas(image);
        canvas.SetPenColor(kInk);
        canvas.MoveTo(c.from.x(), c.from.y());
        canvas.LineTo(c.to.x(), c.to.y());
    }
    const std::vector<QPoint> points = paintedPixels(image);
    const int dx = c.to.x() - c.from.x();
    const int dy = c.to.y() - c.from.y();
    const int length = std::max(std::abs(dx), std::abs(dy));
    ASSERT_EQ(int(points.size()), length);
    // With equal ends the count above has already required 0 pixels, and the start check below
    // would fail because nothing is painted.
    if (length == 0)
        return;
    EXPECT_EQ(pixel(image, c.from.x(), c.from.y()), kInk);
    EXPECT_FALSE(painted(image, c.to.x(), c.to.y()));
    // One pixel per step along the longer axis, each within the line's box.
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    // The set holds the distinct positions along the longer axis. The pixel count and the set size
    // both equal length, so no step is skipped and none gets two pixels.
    QSet<int> steps;
    for (const QPoint &p : points) {
        EXPECT_GE(p.x(), std::min(c.from.x(), c.to.x()));
        EXPECT_LE(p.x(), std::max(c.from.x(), c.to.x()));
        EXPECT_GE(p.y(), std::min(c.from.y(), c.to.y()));
        EXPECT_LE(p.y(), std::max(c.from.y(), c.to.y()));
        steps.insert(xMajor ? p.x() : p.y());
    }
    EXPECT_EQ(int(steps.size()), length);
}

// Most directions come with their reverse, since a line drawn backwards leaves out the opposite
// end pixel.
const LineCase lineCases[] = {
    {"right", {5, 10}, {25, 10}},
    {"left", {25, 10}, {5, 10}},
    {"down", {7, 3}, {7, 30}},
    {"up", {7, 30}, {7, 3}},
    {"shallow_down_right", {2, 2}, {30, 11}},
    {"shallow_up_left", {30, 11}, {2, 2}},
    {"shallow_down_left", {30, 2}, {2, 11}},
    {"steep_down_right", {3, 2}, {12, 33}},
    {"steep_up_left", {12, 33}, {3, 2}},
    {"steep_up_right", {3, 33}, {12, 2}},
    {"diagonal_down_right", {4, 4}, {20, 20}},
    {"diagonal_up_right", {4, 20}, {20, 4}},
    {"diagonal_down_left", {20, 4}, {4, 20}},
    {"diagonal_up_left", {20, 20}, {4, 4}},
    {"no_length", {9, 9}, {9, 9}},
};

INSTANTIATE_TEST_SUITE_P(Directions, CanvasLines, testing::ValuesIn(lineCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Each LineTo starts where the one before ended, so the corner pixels left out by one line are
// painted as the start of the next.
TEST(MapCanvas, LinesGoOnFromTheirEndAndAClipOfTheCallerStays)
{
    QImage image = blank(30, 20);
    {
        MapCanvas canvas(image);
        canvas.SetPenColor(kInk);
        canvas.MoveTo(2, 5);
        canvas.LineTo(10, 5);
        canvas.LineTo(10, 12);
        canvas.LineTo(2, 12);
        // A line leftwards under the caller's own clip.
        canvas.Painter().setClipRect(QRect(0, 15, 15, 5));
        // The clip covers x 0 to 14 and y 15 to 19. The line runs left from 25 to 5 on row 16, so
        // only 14 down to 6 may show: the clip cuts off its start, and 5 is the end pixel.
        canvas.MoveTo(25, 16);
        canvas.LineTo(5, 16);
    }
    for (int x = 2; x <= 10; ++x)
        EXPECT_EQ(pixel(image, x, 5), kInk) << x;
    for (int y = 5; y <= 12; ++y)
        EXPECT_EQ(pixel(image, 10, y), kInk) << y;
    EXPECT_EQ(pixel(image, 3, 12), kInk);
    // No line goes on from (2, 12), so this end pixel stays blank, unlike the corners.
    EXPECT_FALSE(painted(image, 2, 12));
    EXPECT_FALSE(painted(image, 16, 16));
    EXPECT_EQ(pixel(image, 14, 16), kInk);
    EXPECT_EQ(pixel(image, 6, 16), kInk);
    EXPECT_FALSE(painted(image, 5, 16));
}

TEST(MapCanvas, PixelsPolygonsAndEllipsesFillWhatTheyCover)
{
    QImage image = blank(40, 20);
    {
        MapCanvas canvas(image);
        canvas.SetPixel(0, 0, kInk);
        canvas.SetPenColor(kInk);
        canvas.SetBrushColor(kInk);
        const QPoint square[] = {{2, 2}, {8, 2}, {8, 8}, {2, 8}};
        canvas.Polygon(square, 4);
        // A polygon of one point must paint nothing. A pixel at (30, 15) would be sorted into
        // inEllipse and fail the box check there.
        const QPoint single[] = {{30, 15}};
        canvas.Polygon(single, 1);
        canvas.Ellipse(12, 2, 16, 6);
        canvas.Ellipse(20, 2, 20, 8); // no width
    }
    std::vector<QPoint> inSquare, inEllipse;
    for (const QPoint &p : paintedPixels(image)) {
        if (p == QPoint(0, 0))
            continue;
        (p.x() < 10 ? inSquare : inEllipse).push_back(p);
    }
    // The square with its outline: 7 x 7 pixels.
    EXPECT_EQ(inSquare.size(), 49u);
    for (const QPoint &p : inSquare) {
        EXPECT_TRUE(p.x() >= 2 && p.x() <= 8 && p.y() >= 2 && p.y() <= 8) << p.x() << "," << p.y();
    }
    // The ellipse keeps inside its half-open box and fills its middle.
    ASSERT_FALSE(inEllipse.empty());
    for (const QPoint &p : inEllipse) {
        EXPECT_TRUE(p.x() >= 12 && p.x() <= 15 && p.y() >= 2 && p.y() <= 5)
            << p.x() << "," << p.y();
    }
    EXPECT_EQ(pixel(image, 13, 3), kInk);
    EXPECT_EQ(pixel(image, 14, 4), kInk);
    // The ellipse also reaches the first and last columns of its box, 12 and 15; the right edge 16
    // is outside.
    EXPECT_EQ(pixel(image, 12, 3), kInk);
    EXPECT_EQ(pixel(image, 15, 4), kInk);
    EXPECT_EQ(pixel(image, 0, 0), kInk);
}

TEST(MapCanvas, TextTakesItsPointSizeAtNinetySixDotsAndItsCellsTopLeft)
{
    // Points become pixels as points * 96 / 72, rounded to nearest: 9 gives 12, 10 gives 13.33 and
    // so 13, 8 gives 10.67 and so 11.
    EXPECT_EQ(MapCanvas::PixelsForPoints(9), 12);
    EXPECT_EQ(MapCanvas::PixelsForPoints(10), 13);
    EXPECT_EQ(MapCanvas::PixelsForPoints(8), 11);

    QImage image = blank(80, 40);
    QFont font(QStringLiteral("Sans"));
    // The same font at the 12 pixels that 9 points come to, used only to measure what the canvas
    // should have drawn.
    font.setPixelSize(12);
    {
        MapCanvas canvas(image);
        canvas.SetFontSize(9);
        // The height is reported as the negated pixel size, here -12 for 9 points.
        EXPECT_EQ(canvas.FontHeight(), -12);
        canvas.SetFontColor(kInk);
        canvas.TextOut(10, 5, QStringLiteral("Hg"));
    }
    const std::vector<QPoint> points = paintedPixels(image);
    ASSERT_FALSE(points.empty());
    const QFontMetrics metrics(font);
    // The start values lie outside the 80 x 40 image, so the first painted pixel replaces them
    // all.
    int top = 1000, bottom = -1, left = 1000;
    for (const QPoint &p : points) {
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
        left = std::min(left, p.x());
    }
    // Two pixels of room are left for the blank space a font may keep at the left of the H.
    EXPECT_GE(left, 10);
    EXPECT_LE(left, 12);
    // The H's top stands at the cell's top plus the ascent less the cap height.
    EXPECT_NEAR(top, 5 + metrics.ascent() - metrics.capHeight(), 1);
    EXPECT_LT(bottom, 5 + metrics.height());
    // Not antialiased: the ink and the background only.
    EXPECT_EQ(colours(image), (QSet<std::uint32_t>{kInk, kBackground}));
}
