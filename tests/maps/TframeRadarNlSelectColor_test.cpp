/*
 * Operates a colour scale for radar values as a user would and checks its selection, palette,
 * labels and pixels. In a paint box of 480 pixels the scale runs from x 20 to 459 and stands for
 * the values 0 to 254. A right click or a drag sets SelStart and SelEnd; the picker's select
 * button or the no-colour button then writes to the Palette entries in between. Tests turn values
 * into pixels with pixelsOf, the reverse of ScaleValue, and read colours back from a grab of the
 * box.
 */
#include "core/widgets/TframeColorPicker.h"
#include "maps/TframeRadarNlSelectColor.h"
#include "platform/colour/ColorRef.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/Screenshots.h"

#include <QApplication>
#include <QColorDialog>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

constexpr std::uint32_t kYellow = colorref::make(255, 255, 0);

// The frame as the map settings dialog holds it: a paint box of 480 pixels.
class Frame : public testing::Test
{
protected:
    void SetUp() override
    {
        // The paint box is 42 pixels narrower than the frame. Showing the frame is needed for the
        // isVisible checks, and a failed width check here keeps the test body from running on
        // wrong positions.
        frame.resize(522, 120);
        frame.show();
        ASSERT_EQ(frame.ptBox->width(), 480);
    }

    // The first and last pixel of a value.
    std::pair<int, int> pixelsOf(int value) const
    {
        // Tries each pixel of the scale, so it follows whatever mapping ScaleValue uses. A value
        // without a pixel gives {-1, -1}.
        int first = -1;
        int last = -1;
        for (int x = 20; x <= 459; ++x) {
            if (frame.ScaleValue(x) == value) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        return {first, last};
    }

    void rightClick(int x) { QTest::mouseClick(frame.ptBox, Qt::RightButton, {}, QPoint(x, 25)); }
    // A move with the left button held, as a drag delivers it.
    void drag(int x, bool shift)
    {
        const QPointF at(x, 25);
        // A move names no button of its own; the held left button is in the state argument. Shift
        // chooses the end marker, no Shift the start marker.
        QMouseEvent move(QEvent::MouseMove, at, frame.ptBox->mapToGlobal(at), Qt::NoButton,
                         Qt::LeftButton, shift ? Qt::ShiftModifier : Qt::NoModifier);
        QApplication::sendEvent(frame.ptBox, &move);
    }
    std::uint32_t shownAt(int x) const
    {
        // Row 20 lies inside the colour band, clear of the marker triangle at the top.
        return colorref::fromQColor(frame.ptBox->grab().toImage().pixelColor(x, 20));
    }

    TframeRadarNlSelectColor frame;
};

} // namespace

TEST_F(Frame, StartsEditableOnTheSixColourScaleWithItsHints)
{
    for (int v = 0; v < 255; ++v)
        EXPECT_EQ(frame.Palette[v], NlRadarDefaultColor7(std::uint8_t(v))) << v;
    // Entry 255 has no place on the scale and is not part of the default colours.
    EXPECT_EQ(frame.Palette[255], 0u);
    EXPECT_FALSE(frame.spdtBtnDefault7->isVisible());
    EXPECT_FALSE(frame.spdtBtnDefault12->isVisible());
    EXPECT_TRUE(frame.clrPicker->isVisible());
    EXPECT_TRUE(frame.spdtBtnNoColor->isVisible());
    EXPECT_EQ(frame.spdtBtnDefault7->toolTip(), "Standaard");
    EXPECT_EQ(frame.spdtBtnDefault12->toolTip(), "Standaard");
    EXPECT_EQ(frame.spdtBtnNoColor->toolTip(), "Geen kleur");
    EXPECT_EQ(frame.clrPicker->spbtnSelect->toolTip(), "Opvulkleur");
    // QRect's bottomLeft is the last row inside the picker, so one further down puts the button
    // directly beneath it.
    EXPECT_EQ(frame.spdtBtnNoColor->geometry().topLeft(),
              frame.clrPicker->geometry().bottomLeft() + QPoint(0, 1));
    EXPECT_EQ(frame.LabelFont().pixelSize(), 9);
    EXPECT_EQ(frame.LabelFont().styleStrategy() & QFont::NoAntialias, QFont::NoAntialias);

    // Both markers with their labels over the whole scale.
    EXPECT_EQ(frame.SelStart(), 20);
    EXPECT_EQ(frame.SelEnd(), 459);
    EXPECT_TRUE(frame.lblXstart->isVisible());
    EXPECT_EQ(frame.lblXstart->text(), "0.00");
    EXPECT_EQ(frame.lblXend->text(), "33932");
    EXPECT_EQ(frame.lblXstart->y(), 15);
    EXPECT_EQ(frame.lblXend->y(), 2);
    EXPECT_EQ(shownAt(pixelsOf(85).first), kYellow);
    testsupport::keepScreenshot(&frame, QStringLiteral("TframeRadarNlSelectColor"));
}

TEST_F(Frame, ARightClickSelectsABandAndGivesThePickerItsColour)
{
    // A colour that the scale does not use, so that yellow can only have come from the click.
    frame.clrPicker->SetColor(colorref::make(1, 2, 3));
    rightClick(pixelsOf(85).first);
    // The selection spreads from value 85 to the whole band of the same colour, 78 to 92.
    EXPECT_EQ(frame.SelStart(), pixelsOf(78).first);
    EXPECT_EQ(frame.SelEnd(), pixelsOf(92).second);
    EXPECT_EQ(frame.clrPicker->Color(), kYellow);
    EXPECT_EQ(frame.lblXstart->text(), "0.10");

    // The empty band is selected, the picker keeps yellow.
    rightClick(30);
    EXPECT_EQ(frame.SelStart(), 20);
    EXPECT_EQ(frame.SelEnd(), pixelsOf(77).second);
    EXPECT_EQ(frame.clrPicker->Color(), kYellow);

    // Beside the scale: nothing.
    const NlRadarPalette before = frame.Palette;
    // The last pixel of the box, one just right of 459 and one left of 20.
    for (int x : {479, 462, 5}) {
        rightClick(x);
        EXPECT_EQ(frame.SelStart(), 20) << x;
        EXPECT_EQ(frame.SelEnd(), pixelsOf(77).second) << x;
    }
    EXPECT_EQ(frame.Palette, before);
    EXPECT_EQ(frame.clrPicker->Color(), kYellow);

    // The left button selects nothing.
    QTest::mouseClick(frame.ptBox, Qt::LeftButton, {}, QPoint(pixelsOf(200).first, 25));
    EXPECT_EQ(frame.SelStart(), 20);
}

TEST_F(Frame, DraggedMarkersColourAndEmptyTheirValues)
{
    drag(300, false);
    EXPECT_EQ(frame.SelStart(), 300);
    // The markers may not meet or cross. An end at 300 equals the start and is refused, as are a
    // start at 330 beyond the end and an end at 250 before the start; the marker then stays where
    // it was.
    drag(300, true);
    EXPECT_EQ(frame.SelEnd(), 459);
    drag(320, true);
    EXPECT_EQ(frame.SelEnd(), 320);
    drag(330, false);
    EXPECT_EQ(frame.SelStart(), 300);
    drag(250, true);
    EXPECT_EQ(frame.SelEnd(), 320);
    // A position left of the scale is brought back to its first pixel instead of being refused.
    drag(-50, false);
    EXPECT_EQ(frame.SelStart(), 20);
    drag(260, false);

    // The picker's colour over the selection, then no colour.
    const int from = frame.ScaleValue(260);
    const int to = frame.ScaleValue(320);
    frame.clrPicker->SetColor(colorref::make(0, 128, 255));
    QTest::mouseClick(frame.clrPicker->spbtnSelect, Qt::LeftButton);
    // Begins below the selection and runs to the end of the scale, so that a value coloured just
    // outside it would be noticed.
    for (int v = 60; v <= 254; ++v) {
        const std::uint32_t expected = v >= from && v <= to ? colorref::make(0, 128, 255)
                                                            : NlRadarDefaultColor7(std::uint8_t(v));
        EXPECT_EQ(frame.Palette[v], expected) << v;
    }
    EXPECT_EQ(shownAt(290), colorref::make(0, 128, 255));

    // Pixel 30 lies in the band without colour and shows what an emptied value should look like.
    const std::uint32_t background = shownAt(30);
    QTest::mouseClick(frame.spdtBtnNoColor, Qt::LeftButton);
    for (int v = from; v <= to; ++v)
        EXPECT_EQ(frame.Palette[v], NlNoColor) << v;
    EXPECT_EQ(frame.Palette[to + 1], NlRadarDefaultColor7(std::uint8_t(to + 1)));
    EXPECT_EQ(shownAt(290), background);

    // The defaults restore the scale and keep entry 255.
    frame.Palette[255] = 0x00445566;
    // The button passed in decides which of the two scales is restored.
    frame.spdtBtnDefaultClick(frame.spdtBtnDefault12);
    for (int v = 0; v < 255; ++v)
        EXPECT_EQ(frame.Palette[v], NlRadarDefaultColor12(std::uint8_t(v))) << v;
    frame.spdtBtnDefaultClick(frame.spdtBtnDefault7);
    EXPECT_EQ(frame.Palette[100], NlRadarDefaultColor7(100));
    EXPECT_EQ(frame.Palette[255], 0x00445566u);
}

TEST_F(Frame, AReadOnlyScaleShowsNoMarkersAndIgnoresTheMouse)
{
    // Grabbed before the switch, to show that the red triangle was there to disappear.
    const QImage editable = frame.ptBox->grab().toImage();
    frame.SetReadOnly(true);
    EXPECT_FALSE(frame.clrPicker->isVisible());
    EXPECT_FALSE(frame.spdtBtnNoColor->isVisible());
    EXPECT_FALSE(frame.lblXstart->isVisible());
    EXPECT_FALSE(frame.lblXend->isVisible());
    const QImage legend = frame.ptBox->grab().toImage();
    // The start marker's red triangle is gone; the band stays.
    EXPECT_EQ(editable.pixelColor(20, 2), QColor(255, 0, 0));
    EXPECT_NE(legend.pixelColor(20, 2), QColor(255, 0, 0));
    EXPECT_EQ(legend.pixelColor(pixelsOf(85).first, 20), QColor(255, 255, 0));

    const std::uint32_t picker = frame.clrPicker->Color();
    rightClick(pixelsOf(85).first);
    drag(300, false);
    // The whole scale is still selected: neither the right click nor the drag got through.
    EXPECT_EQ(frame.SelStart(), 20);
    EXPECT_EQ(frame.SelEnd(), 459);
    EXPECT_EQ(frame.clrPicker->Color(), picker);
}

TEST_F(Frame, OnlyAConfirmedPickerDialogChangesThePickerAndNeverThePalette)
{
    const NlRadarPalette before = frame.Palette;
    QSignalSpy changed(frame.clrPicker, &TframeColorPicker::OnColorChanged);
    // Set up before the click, because the modal dialog opens and closes while the click is being
    // handled.
    testsupport::whenModal<QColorDialog>([](QColorDialog *dialog) {
        dialog->setCurrentColor(QColor(0, 255, 0));
        dialog->reject();
    });
    QTest::mouseClick(frame.clrPicker->spbtnDialog, Qt::LeftButton);
    EXPECT_EQ(changed.count(), 0);
    // The dialog had already moved to green, but a rejected choice leaves the picker at its red.
    EXPECT_EQ(frame.clrPicker->Color(), colorref::make(255, 0, 0));

    testsupport::whenModal<QColorDialog>([](QColorDialog *dialog) {
        dialog->setCurrentColor(QColor(0, 255, 0));
        dialog->accept();
    });
    QTest::mouseClick(frame.clrPicker->spbtnDialog, Qt::LeftButton);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(frame.clrPicker->Color(), colorref::make(0, 255, 0));
    // A confirmed colour stops at the picker; it takes the select button to bring it into the
    // palette.
    EXPECT_EQ(frame.Palette, before);
}

TEST_F(Frame, APrinterPainterGetsTheScaleAtItsOffsetsThenTheScreenIsBack)
{
    QImage page(700, 300, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        frame.SetupScale(&painter, 480, 80, 100, 50);
        frame.Refresh();
        // Returns the frame to the screen while the painter still exists, so that it is not left
        // drawing with one that is gone. The block then ends the painter before the page is read.
        frame.SetupScale(nullptr, 0, 0, 0, 0);
    }
    testsupport::keepScreenshot(page, QStringLiteral("TframeRadarNlSelectColor-print"));
    const auto at = [&](int x, int y) { return colorref::fromQColor(page.pixelColor(x, y)); };
    const std::uint32_t black = 0;
    const std::uint32_t white = colorref::make(255, 255, 255);
    // Positions on paper are those of the scale plus the offset of 100.
    const int yellow = 100 + pixelsOf(85).first;
    // The outline around the band, one line per pixel inside it.
    EXPECT_EQ(at(119, 70), black);
    // The scale's pixels 20 to 459 lie at 120 to 559, so the outline stands at 119 and 560. In
    // height it takes rows 60 and 89, leaving 61 to 88 for the colours.
    EXPECT_EQ(at(560, 70), black);
    EXPECT_EQ(at(300, 60), black);
    EXPECT_EQ(at(300, 89), black);
    EXPECT_EQ(at(yellow, 61), kYellow);
    EXPECT_EQ(at(yellow, 88), kYellow);
    EXPECT_EQ(at(130, 70), white);
    EXPECT_EQ(at(99, 70), white);
    // Labels below the band, none above it.
    int inked = 0;
    for (int y = 95; y < 300; ++y)
        for (int x = 100; x < 600; ++x)
            inked += at(x, y) != white;
    EXPECT_GT(inked, 50);
    for (int x = 0; x < 700; ++x)
        EXPECT_EQ(at(x, 40), white) << x;
    // Read-only markers are not drawn on paper, editable ones are.
    EXPECT_EQ(at(120, 50), colorref::make(255, 0, 0));

    EXPECT_EQ(frame.Scale().Width(), 480);
    EXPECT_EQ(frame.Scale().BandHeight(), 43);
}

TEST(FrameNarrow, AScaleWithoutPixelsDrawsItsOutlineOnly)
{
    TframeRadarNlSelectColor frame;
    // Leaves a box of 40 pixels. The margins of 20 on either side use it up, so no pixel remains
    // for a value.
    frame.resize(42 + 40, 120);
    frame.show();
    ASSERT_EQ(frame.Scale().Width(), 40);
    const QImage image = frame.ptBox->grab().toImage();
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Counts pixels that are not grey. None may be found, which rules out the coloured
            // band and the red marker while allowing the outline.
            coloured += c.red() != c.green() || c.green() != c.blue();
        }
    EXPECT_EQ(coloured, 0);
    EXPECT_FALSE(frame.lblXstart->isVisible());
}
