// The off-screen bitmap and the paint box as the controllers see it.
#include "core/MapCanvas.h"
#include "core/TMemBitMap.h"
#include "core/TSysInfo.h"
#include "tests/support/ImagePaintBox.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

TEST(TMemBitMap, TheScreenPlusTenEachWay)
{
    const TSysInfo sysInfo;
    // With no screen width the next comparison could still pass, with a size of just 10.
    ASSERT_GT(sysInfo.ScreenWidth(), 0);
    const QSize size = TMemBitMap::SizeForScreen(sysInfo);
    EXPECT_EQ(size, QSize(sysInfo.ScreenWidth() + 10, sysInfo.ScreenHeight() + 10));
    TMemBitMap bitmap(size.width(), size.height());
    EXPECT_EQ(bitmap.Width(), size.width());
    EXPECT_EQ(bitmap.Height(), size.height());
    EXPECT_EQ(bitmap.Bitmap().size(), size);
    EXPECT_EQ(bitmap.Bitmap().format(), QImage::Format_RGB32);
}

TEST(MapCanvas, FillsHalfOpenRectanglesAndNothingWhenEmpty)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        MapCanvas canvas(image);
        // Colours hold red in the lowest byte, the reverse of QRgb: 0x000000FF is red and
        // 0x00FF0000 is blue.
        canvas.SetBrushColor(0x000000FF);
        canvas.FillRect(1, 2, 4, 3);
        canvas.SetBrushColor(0x00FF0000);
        canvas.FillRect(5, 1, 5, 4); // no width
        canvas.FillRect(6, 4, 7, 2); // upside down
        // Right and bottom are left out, so this fills column 6 in rows 4 and 5 only.
        canvas.FillRect(6, 4, 7, 6);
    }
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Every pixel is compared, so a stray blue one from either of the two empty rectangles
            // would be found.
            const QRgb want = (y == 2 && x >= 1 && x < 4) ? qRgb(255, 0, 0)
                              : (x == 6 && y >= 4)        ? qRgb(0, 0, 255)
                                                          : qRgb(255, 255, 255);
            EXPECT_EQ(image.pixel(x, y), want) << x << "," << y;
        }
    }
}

TEST(MapCanvas, TruncTowardZeroWithinBounds)
{
    EXPECT_EQ(MapCanvas::Trunc(2.9f), 2);
    EXPECT_EQ(MapCanvas::Trunc(-2.9f), -2);
    // Values beyond 2^28 are held at that bound. Converting a float that doesn't fit, or a NaN, to
    // an int is undefined in C++, so the limits must apply before the conversion.
    EXPECT_EQ(MapCanvas::Trunc(1e20f), 1 << 28);
    EXPECT_EQ(MapCanvas::Trunc(-1e20f), -(1 << 28));
    EXPECT_EQ(MapCanvas::Trunc(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(PaintBoxView, SizeFillParentAndCopies)
{
    ImagePaintBox box(QSize(550, 550), QSize(700, 400));
    // The calls go through the base class, the view that the controllers have; box is used only to
    // play the surroundings.
    TPaintBoxView &view = box;
    EXPECT_EQ(view.Width(), 550);
    view.SetSize(QSize(1100, 1100));
    EXPECT_EQ(view.Size(), QSize(1100, 1100));

    // Takes the parent's size, 700 by 400, at once and not only at its next change.
    view.SetFillParent(true);
    EXPECT_TRUE(view.FillsParent());
    EXPECT_EQ(view.Size(), view.ParentClientSize());
    box.SetParentClientSize(QSize(800, 500));
    EXPECT_EQ(view.Size(), QSize(800, 500));
    view.SetFillParent(false);
    box.SetParentClientSize(QSize(300, 300));
    // Once filling is off, the box keeps its last size; it neither follows the parent nor goes
    // back to 1100 by 1100.
    EXPECT_EQ(view.Size(), QSize(800, 500));

    box.SetVisibleTopLeft(QPoint(120, 40));
    QImage composed(800, 500, QImage::Format_RGB32);
    composed.fill(Qt::white);
    composed.setPixel(3, 4, qRgb(10, 20, 30));
    const QPoint at = view.VisibleTopLeft();
    view.CopyImage(composed, QRect(0, 0, 200, 100), QRect(at, QSize(200, 100)));
    // The copy starts at the visible corner (120, 40), so source pixel (3, 4) lands on (123, 44).
    EXPECT_EQ(box.Image().pixel(123, 44), qRgb(10, 20, 30));
    EXPECT_EQ(box.Image().pixel(122, 44), qRgb(255, 255, 255));

    // A picture stretched to twice its size covers two by two pixels per pixel.
    view.CopyImage(composed, QRect(0, 0, 10, 10), QRect(400, 200, 20, 20));
    for (const QPoint p : {QPoint(406, 208), QPoint(407, 209)})
        EXPECT_EQ(box.Image().pixel(p), qRgb(10, 20, 30));
    // Source column 3 doubles to 406 and 407, so 408 already belongs to the white column 4.
    EXPECT_EQ(box.Image().pixel(408, 208), qRgb(255, 255, 255));
}

} // namespace
