#pragma once

#include "core/NlRadarColor.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// The geometry and selection of the NL intensity scale: the radar byte values 60 to 254 laid
// over the pixels of a drawing target with a free margin at both ends, the rain-rate labels and
// the two markers of the selection. It knows nothing of a window, so a printed legend uses it
// as the screen does.
class NlColorScale
{
public:
    static constexpr int kMinValue = 60;
    static constexpr int kMaxValue = 254;
    static constexpr int kMargin = 20;
    // SelStart or SelEnd without a marker.
    static constexpr int kNoMarker = -1;

    // A new target: the band height follows the height, the selection becomes the whole scale.
    void Setup(int width, int height);

    int Width() const { return m_width; }
    int BandHeight() const { return m_bandHeight; }
    int FirstPixel() const { return kMargin; }
    int LastPixel() const { return m_width - kMargin - 1; }
    // A width that leaves no step between the margins has no pixel to draw.
    bool HasPixels() const { return m_width - 1 - 2 * kMargin > 0; }
    bool OnScale(int x) const { return HasPixels() && x >= FirstPixel() && x <= LastPixel(); }

    // The byte value shown at pixel x (single precision, as the stored legends were drawn);
    // beyond the scale it runs past 254.
    int ScaleValue(int x) const;
    // The rain rate of the value at x plus adjustment, taken as a byte: "%.2f" below 1, "%.1f"
    // below 10, else "%.0f", always with a point.
    QString ScaleLabel(int x, int adjustment) const;

    struct Label
    {
        int x = 0;
        int adjustment = 0;
    };
    // The rain-rate labels in drawing order: both ends of the scale with the value there, and
    // each pixel where the colour changes with the value just before it.
    std::vector<Label> Labels(const NlRadarPalette &palette) const;

    // The run of pixels around x that show the colour of the value at x; nothing off the scale.
    std::optional<std::pair<int, int>> BandAt(const NlRadarPalette &palette, int x) const;
    // Right click: the band under x becomes the selection; its colour, unless it is no colour,
    // is what the picker should take. False (nothing changed) off the scale.
    bool SelectBandAt(const NlRadarPalette &palette, int x, std::optional<std::uint32_t> *colour);
    // A drag with the left button: x is clamped to the scale; with the end marker (Shift) it
    // moves only right of the start, the start marker only left of the end.
    void DragMarker(int x, bool endMarker);
    // Every value shown from the smaller to the larger marker gets the colour.
    void ColourSelection(NlRadarPalette &palette, std::uint32_t colour) const;

    // Entries 0 to 254 from the six-colour (seven = true) or the eleven-colour scale; 255 stays.
    static void ApplyDefault(NlRadarPalette &palette, bool sevenColours);

    int SelStart = kNoMarker;
    int SelEnd = kNoMarker;

private:
    int m_width = 0;
    int m_bandHeight = 0;
};
