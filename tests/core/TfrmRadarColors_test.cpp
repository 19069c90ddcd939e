/*
 * Checks a radar legend filled in by a small derived class: its fixed layout, the painted colour
 * of its swatches and what it asks of the main frame when activated. Legend sets the texts and
 * colours in its constructor. One test then compares a grabbed image with the same colour table,
 * and the other reads the calls recorded by a fake frame.
 */
#include "core/widgets/TShape.h"
#include "core/widgets/TfrmRadarColors.h"
#include "tests/support/FakeMainFrame.h"
#include "tests/support/Screenshots.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

#include <array>

namespace {

const std::array<QColor, 6> colours = {QColor(0, 0, 255),   QColor(0, 160, 255), QColor(0, 200, 0),
                                       QColor(255, 255, 0), QColor(255, 128, 0), QColor(255, 0, 0)};

// A legend as the derived ones make it.
class Legend : public TfrmRadarColors
{
public:
    explicit Legend(TMainFrame &frame) : TfrmRadarColors(frame)
    {
        setWindowTitle(QStringLiteral("Neerslag intensiteit kleuren (GB)"));
        frmRadarColorsL1->setText(QStringLiteral("Neerslagintensiteit (mm/uur)"));
        const std::array<QLabel *, 6> texts = {frmRadarColorsL2, frmRadarColorsL3,
                                               frmRadarColorsL4, frmRadarColorsL5,
                                               frmRadarColorsL6, frmRadarColorsL7};
        for (int i = 0; i < 6; ++i) {
            texts[i]->setText(QStringLiteral("klasse %1").arg(i + 1));
            // Swatch i takes colours[i], so shapes() must keep the levels in order from first to
            // sixth.
            SetShapeColor(shapes()[i], colours[i]);
        }
    }

    std::array<TShape *, 6> shapes() const
    {
        return {frmRadarColorsLevel1, frmRadarColorsLevel2, frmRadarColorsLevel3,
                frmRadarColorsLevel4, frmRadarColorsLevel5, frmRadarColorsLevel6};
    }
};

} // namespace

TEST(TfrmRadarColors, EverySwatchPixelHasItsColourBorderIncluded)
{
    testsupport::FakeMainFrame frame;
    Legend legend(frame);
    EXPECT_EQ(legend.size(), QSize(226, 166));
    legend.show();
    const QImage image = legend.grab().toImage();
    testsupport::keepScreenshot(&legend, QStringLiteral("TfrmRadarColors"));
    for (int i = 0; i < 6; ++i) {
        const QRect r = legend.shapes()[i]->geometry();
        EXPECT_EQ(r, QRect(182, 36 + 20 * i, 20, 13));
        int wrong = 0;
        // bottom() and right() are the last row and column inside the rectangle, so <= covers all
        // 20 by 13 pixels. Widget coordinates serve as image pixels, which needs a device pixel
        // ratio of one.
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                wrong += image.pixelColor(x, y).rgb() != colours[i].rgb();
        EXPECT_EQ(wrong, 0) << "swatch " << i + 1;
    }
}

TEST(TfrmRadarColors, ActivationSwitchesTheFrameViewCommandsOffInOrder)
{
    testsupport::FakeMainFrame frame;
    Legend legend(frame);
    QEvent activate(QEvent::WindowActivate);
    // sendEvent delivers at once, so the calls are recorded before the next line and the window
    // need not be shown.
    QApplication::sendEvent(&legend, &activate);
    // Comparing the whole list also fails on an extra call or one made by the constructor.
    EXPECT_EQ(frame.calls, (QStringList{"EnableZoomCommands(0)", "EnableNotStretched(0)",
                                        "EnableFilmCommands(0)", "CheckNotStretched(0)",
                                        "EnablePrintCommands(0)"}));
    EXPECT_FALSE(frame.zoom);
    EXPECT_FALSE(frame.notStretchedChecked);
    EXPECT_FALSE(frame.print);
}
