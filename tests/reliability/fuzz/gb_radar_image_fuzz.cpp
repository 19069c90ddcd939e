// Great Britain radar files read and painted.
#include "core/TGbRadarImage.h"
#include "tests/reliability/fuzz/RadarFuzzDraw.h"

FUZZ_TARGET(gb_radar_image)
{
    static const RadarClassPalette palette = {0,          0x0000FFFF, 0x0011BCEE, 0x001775E8,
                                              0x001D35E2, 0x001628A9, 0x000D1866, 0x000000FF};
    // View byte 0x53 asks for a forecast (bit 0), zoom 0.5 (bits 1 to 3 give 1) and scroll 5 * 40
    // - 100 = 100.
    return fuzzRadarImage(
        data, size, "gb.img", +[](bool forecast) { return TGbRadarImage(forecast); }, palette);
}
