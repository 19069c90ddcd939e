// NL radar files, either version, read and painted.
#include "core/NlRadarColor.h"
#include "core/TNbImage.h"
#include "tests/reliability/fuzz/RadarFuzzDraw.h"

FUZZ_TARGET(nl_radar_image)
{
    // Static, so the 256 colours are worked out on the first input and reused by later ones.
    static const NlRadarPalette palette = [] {
        NlRadarPalette p{};
        for (int v = 0; v < 256; ++v)
            p[std::size_t(v)] = NlRadarDefaultColor12(std::uint8_t(v));
        return p;
    }();
    // The unary plus turns the captureless lambda into a plain function pointer.
    return fuzzRadarImage(
        data, size, "nl.img", +[](bool forecast) { return TNbImage(24, forecast); }, palette);
}
