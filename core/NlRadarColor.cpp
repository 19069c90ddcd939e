/*
 * Maps a radar byte value to a colour or a rain rate, and a radar class to a byte value. Both
 * colour scales are threshold tables searched by colourOf, while the rain rates come from a table
 * computed once, on the first call that needs it. The value 255 stands apart: NlNoColor as a
 * colour, -1 as a rate.
 */
#include "core/NlRadarColor.h"

#include "platform/colour/ColorRef.h"

#include <cmath>

namespace {

struct Step
{
    int from;
    std::uint32_t colour;
};

// The steps must run from the highest threshold down, since the first one reached wins: in the
// longer scale 130 passes over 132 and stops at 125. The test for 255 comes first because 255
// would otherwise match the top step.
template <std::size_t N> std::uint32_t colourOf(const Step (&steps)[N], std::uint8_t value)
{
    if (value == 255)
        return NlNoColor;
    for (const Step &step : steps) {
        if (value >= step.from)
            return step.colour;
    }
    return NlNoColor;
}

// R = (Z / 200)^(1 / 1.6) with Z = 10^(dBZ / 10) and dBZ = (v - 63) / 2.
std::array<float, 256> rainRates()
{
    std::array<float, 256> rates{};
    for (int v = 0; v < 255; ++v)
        rates[static_cast<std::size_t>(v)] =
            static_cast<float>(std::pow(std::pow(10.0, (v - 63) / 20.0) / 200.0, 0.625));
    rates[255] = -1.0f;
    return rates;
}

} // namespace

std::uint32_t NlRadarDefaultColor7(std::uint8_t value)
{
    static constexpr Step steps[] = {
        {157, colorref::make(102, 24, 13)}, {142, colorref::make(169, 40, 22)},
        {125, colorref::make(226, 53, 29)}, {110, colorref::make(232, 117, 23)},
        {93, colorref::make(238, 188, 17)}, {78, colorref::make(255, 255, 0)},
    };
    return colourOf(steps, value);
}

std::uint32_t NlRadarDefaultColor12(std::uint8_t value)
{
    static constexpr Step steps[] = {
        {164, colorref::make(255, 255, 255)}, {155, colorref::make(0, 0, 0)},
        {148, colorref::make(0, 255, 255)},   {142, colorref::make(255, 0, 0)},
        {132, colorref::make(244, 122, 0)},   {125, colorref::make(255, 158, 70)},
        {119, colorref::make(254, 222, 1)},   {110, colorref::make(255, 255, 0)},
        {100, colorref::make(154, 154, 154)}, {87, colorref::make(191, 191, 191)},
        {78, colorref::make(211, 211, 211)},  {72, colorref::make(232, 232, 232)},
    };
    return colourOf(steps, value);
}

std::uint8_t NlRadarClassToValue(std::int8_t radarClass)
{
    static constexpr std::uint8_t values[] = {0, 87, 103, 119, 135, 151, 157};
    if (radarClass < 0 || radarClass > 6)
        return 255;
    return values[radarClass];
}

float NlRadarValueToMmPerHour(std::uint8_t value)
{
    static const std::array<float, 256> rates = rainRates();
    // The formula would still give about 0.03 mm/h at 60; such traces are cut to zero.
    if (value <= 60)
        return 0.0f;
    return rates[value];
}
