/*
 * Maps pixels to radar byte values in a straight line and derives the labels, colour bands and
 * selection from that mapping. Setup must come first, because the width decides which pixels are
 * on the scale. The palette belongs to the caller and is passed in at each call; only the two
 * markers are kept here.
 */
#include "maps/NlColorScale.h"

#include <algorithm>
#include <cmath>

void NlColorScale::Setup(int width, int height)
{
    m_width = width;
    // Half the height, rounded: 25 gives 12.5 + 0.5 = 13.
    m_bandHeight = static_cast<int>(std::trunc(height * 0.5 + 0.5));
    SelStart = FirstPixel();
    SelEnd = LastPixel();
}

int NlColorScale::ScaleValue(int x) const
{
    // A width of 235 leaves 194 steps, one for each value: pixel 20 gives 60 and pixel 214 gives
    // 254. The 0.5 below rounds to the nearest value.
    const int steps = m_width - 1 - 2 * kMargin;
    if (steps <= 0)
        return kMinValue;
    const float s = static_cast<float>(kMaxValue - kMinValue) / static_cast<float>(steps);
    const float at = static_cast<float>(x - kMargin) * s + 0.5f;
    return static_cast<int>(std::trunc(at)) + kMinValue;
}

QString NlColorScale::ScaleLabel(int x, int adjustment) const
{
    // The sum is cut to a byte before the rate is looked up, so it wraps outside 0 to 255.
    const auto value = static_cast<std::uint8_t>(ScaleValue(x) + adjustment);
    const double rate = NlRadarValueToMmPerHour(value);
    const char *format = rate < 1.0 ? "%.2f" : rate < 10.0 ? "%.1f" : "%.0f";
    // asprintf ignores the locale: always a point.
    return QString::asprintf(format, rate);
}

std::vector<NlColorScale::Label> NlColorScale::Labels(const NlRadarPalette &palette) const
{
    std::vector<Label> labels;
    if (!HasPixels())
        return labels;
    std::uint32_t current = palette[kMinValue];
    for (int x = FirstPixel(); x <= LastPixel(); ++x) {
        const std::uint32_t c = palette[static_cast<size_t>(ScaleValue(x))];
        // The ends get a label whatever their colour, and a change of colour at the last pixel
        // does not add a second one.
        const bool end = x == FirstPixel() || x == LastPixel();
        if (end || c != current)
            labels.push_back({x, end ? 0 : -1});
        current = c;
    }
    return labels;
}

std::optional<std::pair<int, int>> NlColorScale::BandAt(const NlRadarPalette &palette, int x) const
{
    // Checked before the palette is read: beyond the scale the value passes 255.
    if (!OnScale(x))
        return std::nullopt;
    // Both searches below test the pixel limit before calling this, so the palette index stays
    // within the scale.
    const auto colourAt = [&](int px) { return palette[static_cast<size_t>(ScaleValue(px))]; };
    const std::uint32_t c = colourAt(x);
    int start = x;
    while (start - 1 >= FirstPixel() && colourAt(start - 1) == c)
        --start;
    int end = x;
    while (end + 1 <= LastPixel() && colourAt(end + 1) == c)
        ++end;
    return std::make_pair(start, end);
}

bool NlColorScale::SelectBandAt(const NlRadarPalette &palette, int x,
                                std::optional<std::uint32_t> *colour)
{
    const auto band = BandAt(palette, x);
    if (!band)
        return false;
    SelStart = band->first;
    SelEnd = band->second;
    const std::uint32_t c = palette[static_cast<size_t>(ScaleValue(x))];
    // An empty optional tells the caller that the band has no colour, which differs from the false
    // result for a pixel off the scale.
    if (colour)
        *colour = c == NlNoColor ? std::nullopt : std::optional<std::uint32_t>(c);
    return true;
}

void NlColorScale::DragMarker(int x, bool endMarker)
{
    if (!HasPixels())
        return;
    x = std::clamp(x, FirstPixel(), LastPixel());
    // A move onto or past the other marker is ignored, so a drag cannot swap the two.
    if (endMarker) {
        if (x > SelStart)
            SelEnd = x;
    } else if (x < SelEnd) {
        SelStart = x;
    }
}

void NlColorScale::ColourSelection(NlRadarPalette &palette, std::uint32_t colour) const
{
    if (SelStart == kNoMarker || SelEnd == kNoMarker)
        return;
    // Goes by pixel, not by value: at width 138 there are 97 steps of 2, so 60, 62, 64 and so on
    // get the colour and the values between keep theirs.
    for (int x = std::min(SelStart, SelEnd); x <= std::max(SelStart, SelEnd); ++x) {
        const int value = ScaleValue(x);
        if (value >= 0 && value <= 255)
            palette[static_cast<size_t>(value)] = colour;
    }
}

void NlColorScale::ApplyDefault(NlRadarPalette &palette, bool sevenColours)
{
    // Starts at 0, below the scale's first value, so the entries that are not shown are reset too.
    for (int value = 0; value <= kMaxValue; ++value) {
        const auto v = static_cast<std::uint8_t>(value);
        palette[static_cast<size_t>(value)] =
            sevenColours ? NlRadarDefaultColor7(v) : NlRadarDefaultColor12(v);
    }
}
