/*
 * Checks how TLed recolours its lamp picture and how it blinks. The green lamp gives the pixel
 * counts that a red one has to match, and a blue owner shows through at the corners. Blinking is
 * driven by calling the tick method directly, so no test waits for the timer.
 */
#include "presentations/components/TLed.h"
#include "tests/support/Screenshots.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Counts opaque pixels only, so colour must carry a full alpha; a transparent pixel of the same
// colour does not count.
int countOf(const QImage &image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) | 0xFF000000) == colour && qAlpha(image.pixel(x, y)) == 255;
    return n;
}

} // namespace

TEST(TLed, ARedLampKeepsItsRimAndHighlight)
{
    const QImage green = TLed::GreenLamp();
    const int light = countOf(green, 0xFF00FF00);
    const int rim = countOf(green, 0xFF808080);
    const int highlight = countOf(green, 0xFFFFFFFF);
    // These minimums keep the later comparisons from passing on zero pixels.
    ASSERT_GT(light, 50);
    ASSERT_GT(rim, 10);
    ASSERT_GT(highlight, 0);

    QWidget owner;
    owner.setAutoFillBackground(true);
    QPalette palette = owner.palette();
    palette.setColor(QPalette::Window, Qt::blue);
    owner.setPalette(palette);
    owner.resize(31, 31);
    TLed led(&owner);
    EXPECT_EQ(led.size(), QSize(17, 17));
    EXPECT_EQ(led.Color(), 0x00FF00u);
    // Red is in the low byte here, while QRgb has it in the high one: 0x0000FF must appear as
    // 0xFFFF0000.
    led.SetColor(0x0000FF);
    EXPECT_EQ(countOf(led.Lamp(), 0xFFFF0000), light);
    EXPECT_EQ(countOf(led.Lamp(), 0xFF808080), rim);
    EXPECT_EQ(countOf(led.Lamp(), 0xFFFFFFFF), highlight);
    EXPECT_EQ(countOf(led.Lamp(), 0xFF00FF00), 0);

    led.move(7, 7);
    owner.show();
    const QImage shown = owner.grab().toImage();
    testsupport::keepScreenshot(&owner, QStringLiteral("TLed"));
    // The lamp's centre is lit red, its corners show what lies behind it.
    EXPECT_EQ(QColor(shown.pixel(7 + 8, 7 + 9)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(shown.pixel(7, 7)), QColor(Qt::blue));
}

TEST(TLed, BlinkRunsItsTimerAndEachTickTogglesTheLamp)
{
    QWidget owner;
    TLed led(&owner);
    owner.show();
    EXPECT_FALSE(led.tmrBlink->isActive());

    led.SetBlink(500);
    EXPECT_EQ(led.tmrBlink->interval(), 500);
    EXPECT_TRUE(led.tmrBlink->isActive());
    led.tmrBlinkTimer();
    EXPECT_TRUE(led.isHidden());
    led.tmrBlinkTimer();
    EXPECT_FALSE(led.isHidden());
    // This third tick leaves the lamp hidden, so SetBlink(0) has to show it again.
    led.tmrBlinkTimer();

    led.SetBlink(0);
    EXPECT_FALSE(led.tmrBlink->isActive());
    EXPECT_TRUE(led.isVisible());
}
