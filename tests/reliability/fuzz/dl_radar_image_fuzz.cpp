// Germany radar files read and painted.
#include "core/TDlRadarImage.h"
#include "tests/reliability/fuzz/RadarFuzzDraw.h"

FUZZ_TARGET(dl_radar_image)
{
    static const RadarClassPalette palette = {0,          0x0000FFFF, 0x0011BCEE, 0x001775E8,
                                              0x001D35E2, 0x001628A9, 0x000D1866, 0x000000FF};
    // The plus turns the captureless lambda into a plain function pointer, as the template could
    // not work out Image from the lambda itself.
    return fuzzRadarImage(
        data, size, "dl.img", +[](bool forecast) { return TDlRadarImage(forecast); }, palette);
}
