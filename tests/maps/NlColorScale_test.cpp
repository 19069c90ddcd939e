/*
 * Checks how a horizontal colour scale turns pixels into palette values, labels, selections and
 * palette edits. A scale is set up for a width, keeps a margin of twenty pixels on either side and
 * runs linearly over the values 60 to 254 between them. The helpers supply a palette of default
 * colours and look up the pixels of a value, so that tests can state a selection in values. The
 * two selection markers are state of the scale that clicks, drags and colouring share.
 */
#include "maps/NlColorScale.h"

#include "platform/colour/ColorRef.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Entry 255 gets a value of its own first, because ApplyDefault must leave that entry alone; the
// test of the defaults looks for it.
NlRadarPalette sixColours()
{
    NlRadarPalette palette{};
    palette[255] = 0x00123456;
    NlColorScale::ApplyDefault(palette, true);
    return palette;
}

NlColorScale scaleOf(int width)
{
    NlColorScale scale;
    scale.Setup(width, 80);
    return scale;
}

// The pixels of the scale that show value.
std::pair<int, int> pixelsOf(const NlColorScale &scale, int value)
{
    // {-1, -1} remains when no pixel shows the value. At width 480 the value 60 gives {20, 21},
    // since pixel 22 already shows 61.
    int first = -1;
    int last = -1;
    for (int x = scale.FirstPixel(); x <= scale.LastPixel(); ++x) {
        if (scale.ScaleValue(x) == value) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    return {first, last};
}

} // namespace

TEST(NlColorScale, FourHundredEightyPixelsRunFromSixtyTo254)
{
    const NlColorScale scale = scaleOf(480);
    EXPECT_EQ(scale.FirstPixel(), 20);
    EXPECT_EQ(scale.LastPixel(), 459);
    EXPECT_EQ(scale.BandHeight(), 40);
    EXPECT_EQ(scale.SelStart, 20);
    EXPECT_EQ(scale.SelEnd, 459);
    // 439 pixel steps cover 194 values, about 0.44 each, and the result is rounded: pixel 22 gives
    // 60 + 0.88, so 61, and pixel 240 gives 60 + 97.2, so 157.
    const std::pair<int, int> rows[] = {{20, 60}, {21, 60}, {22, 61}, {240, 157}, {459, 254}};
    for (const auto &[x, value] : rows)
        EXPECT_EQ(scale.ScaleValue(x), value) << "pixel " << x;
    // Every value of the scale has a pixel, in order.
    for (int x = 21; x <= 459; ++x)
        EXPECT_LE(scale.ScaleValue(x) - scale.ScaleValue(x - 1), 1) << x;
    // In the margin the same line is carried on: 459 steps give 60 + 202.8, so 263. That is beyond
    // the palette's 256 entries, so a pixel needs a range check before its value is used as an
    // index.
    EXPECT_EQ(scale.ScaleValue(479), 263);
}

TEST(NlColorScale, SixColourLabelsNameTheEndsAndEachChange)
{
    const NlColorScale scale = scaleOf(480);
    QStringList texts;
    for (const NlColorScale::Label &label : scale.Labels(sixColours()))
        texts << scale.ScaleLabel(label.x, label.adjustment);
    EXPECT_EQ(texts, (QStringList{"0.00", "0.10", "0.29", "1.00", "2.9", "10.0", "29", "33932"}));
    // The change labels name the value just left of the change.
    const auto labels = scale.Labels(sixColours());
    EXPECT_EQ(scale.ScaleValue(labels[1].x) + labels[1].adjustment, 77);
    EXPECT_EQ(scale.ScaleValue(labels[6].x) + labels[6].adjustment, 156);
}

TEST(NlColorScale, ARightClickSelectsTheBandOfItsColourOnlyOnTheScale)
{
    const NlRadarPalette palette = sixColours();
    NlColorScale scale = scaleOf(480);
    std::optional<std::uint32_t> colour;

    const auto yellow = pixelsOf(scale, 85);
    ASSERT_TRUE(scale.SelectBandAt(palette, yellow.first, &colour));
    EXPECT_EQ(scale.SelStart, pixelsOf(scale, 78).first);
    EXPECT_EQ(scale.SelEnd, pixelsOf(scale, 92).second);
    EXPECT_EQ(colour, colorref::make(255, 255, 0));

    // The empty band gives no colour for the picker.
    ASSERT_TRUE(scale.SelectBandAt(palette, 30, &colour));
    EXPECT_EQ(scale.SelStart, 20);
    EXPECT_EQ(scale.SelEnd, pixelsOf(scale, 77).second);
    EXPECT_EQ(colour, std::nullopt);

    // Beside the scale nothing is read and nothing changes.
    for (int x : {479, 460, 19, 0, -3}) {
        // Preset to a number, so that an untouched output can be told from one reset to nullopt.
        colour = 7u;
        EXPECT_FALSE(scale.SelectBandAt(palette, x, &colour)) << x;
        EXPECT_EQ(colour, 7u);
        EXPECT_EQ(scale.SelStart, 20);
    }
}

TEST(NlColorScale, MarkersNeverPassEachOtherAndStayOnTheScale)
{
    NlColorScale scale = scaleOf(480);
    scale.SelStart = 100;
    scale.SelEnd = 200;
    struct Row
    {
        int x;
        bool endMarker;
        int start;
        int end;
    };
    // Each row starts from the markers the row before left, so the order matters. A start of 250
    // is refused because the end is at 200, and so is 200 itself; -40 is held at the first pixel,
    // 20, and an end of 900 at the last, 459.
    const Row rows[] = {
        {150, false, 150, 200}, {250, false, 150, 200}, {200, false, 150, 200},
        {-40, false, 20, 200},  {30, true, 20, 30},     {20, true, 20, 30},
        {10, true, 20, 30},     {900, true, 20, 459},   {459, false, 20, 459},
    };
    for (const Row &row : rows) {
        scale.DragMarker(row.x, row.endMarker);
        EXPECT_EQ(scale.SelStart, row.start) << row.x;
        EXPECT_EQ(scale.SelEnd, row.end) << row.x;
    }
}

TEST(NlColorScale, TheSelectionTakesAColourAndTheDefaultsKeepEntry255)
{
    NlRadarPalette palette = sixColours();
    NlColorScale scale = scaleOf(480);
    // The start marker is put to the right of the end marker here, which DragMarker does not
    // allow. Colouring still covers 90 to 100, both ends included.
    scale.SelStart = pixelsOf(scale, 100).second;
    scale.SelEnd = pixelsOf(scale, 90).first;
    scale.ColourSelection(palette, NlNoColor);
    for (int v = 0; v < 256; ++v) {
        const std::uint32_t expected = v >= 90 && v <= 100 ? NlNoColor
                                       : v == 255          ? 0x00123456u
                                                           : NlRadarDefaultColor7(std::uint8_t(v));
        EXPECT_EQ(palette[v], expected) << v;
    }

    for (bool seven : {true, false}) {
        palette.fill(0x00ABCDEF);
        NlColorScale::ApplyDefault(palette, seven);
        EXPECT_EQ(palette[255], 0x00ABCDEFu);
        EXPECT_EQ(palette[0], NlNoColor);
        EXPECT_EQ(palette[200], seven ? NlRadarDefaultColor7(200) : NlRadarDefaultColor12(200));
    }
}

TEST(NlColorScale, AScaleWithoutRoomBetweenItsMarginsHasNoPixelsOrLabels)
{
    // The last pixel is width - 21, so width 41 puts first and last both at 20, with no distance
    // to spread the values over; ScaleValue must still answer 60 there. Width 42 is the smallest
    // that works.
    for (int width : {0, 40, 41}) {
        NlColorScale scale = scaleOf(width);
        EXPECT_FALSE(scale.HasPixels()) << width;
        EXPECT_TRUE(scale.Labels(sixColours()).empty());
        EXPECT_FALSE(scale.SelectBandAt(sixColours(), 20, nullptr));
        EXPECT_EQ(scale.ScaleValue(20), 60);
    }
    EXPECT_TRUE(scaleOf(42).HasPixels());
    EXPECT_EQ(scaleOf(42).ScaleValue(21), 254);
}
