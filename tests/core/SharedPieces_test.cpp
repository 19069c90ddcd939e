/*
 * Clicks and grabs two small widgets and compares what comes back. Signals are collected in local
 * variables by lambdas, and the painted colours are read from a grabbed image.
 */
#include "core/widgets/TShape.h"
#include "core/widgets/TUpDown.h"

#include "tests/core/WidgetClicks.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// Every pixel of the image, border included, in one colour.
bool allPixels(const QImage &image, const QColor &colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).rgb() != colour.rgb())
                return false;
    // A null image has no pixels, so the loops would pass it; this check makes it fail.
    return !image.isNull();
}

} // namespace

TEST(TUpDown, UpperHalfReportsUpAndLowerHalfDown)
{
    TUpDown upDown;
    upDown.resize(16, 22);
    QList<int> directions;
    QObject::connect(&upDown, &TUpDown::clicked, &upDown, [&](int d) { directions << d; });
    // In a height of 22 the halves meet at 11, so y 3 reports 1 and y 19 reports -1.
    click(&upDown, QPoint(8, 3));
    click(&upDown, QPoint(8, 19));
    // The right button and the disabled widget must both stay silent, which leaves the list at its
    // first two entries.
    click(&upDown, QPoint(8, 3), Qt::RightButton);
    upDown.setEnabled(false);
    click(&upDown, QPoint(8, 3));
    EXPECT_EQ(directions, (QList<int>{1, -1}));
}

TEST(TShape, OneColourBorderIncludedAfterSetShapeColor)
{
    TShape shape;
    shape.resize(20, 13);
    const QImage before = shape.grab().toImage();
    EXPECT_EQ(before.pixelColor(0, 0).rgb(), QColor(Qt::black).rgb());
    EXPECT_EQ(before.pixelColor(10, 6).rgb(), QColor(Qt::white).rgb());

    const QColor colour(0, 150, 255);
    shape.SetShapeColor(colour);
    EXPECT_TRUE(allPixels(shape.grab().toImage(), colour));
}

TEST(TShape, ReportsAPressOfAnyButton)
{
    TShape shape;
    shape.resize(20, 13);
    int presses = 0;
    QObject::connect(&shape, &TShape::pressed, &shape, [&] { ++presses; });
    click(&shape, QPoint(5, 5));
    EXPECT_EQ(presses, 1);
    click(&shape, QPoint(5, 5), Qt::RightButton);
    click(&shape, QPoint(5, 5), Qt::MiddleButton);
    EXPECT_EQ(presses, 3);
}
