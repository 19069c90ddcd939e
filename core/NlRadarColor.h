#pragma once

#include <array>
#include <cstdint>

// Colours of the NL radar: the two built-in scales by radar byte value, the byte value that
// stands for a run-length class, and the rain rate of a byte value.

// A palette entry that holds it is not painted.
constexpr std::uint32_t NlNoColor = 0x7FFFFFFF;

// One 0x00BBGGRR colour per radar byte value.
using NlRadarPalette = std::array<std::uint32_t, 256>;

// The six-colour scale: NlNoColor below 78 and for 255.
std::uint32_t NlRadarDefaultColor7(std::uint8_t value);
// The eleven-colour scale: NlNoColor below 72 and for 255.
std::uint32_t NlRadarDefaultColor12(std::uint8_t value);
// Classes 0 to 6 to 0, 87, 103, 119, 135, 151, 157; any other class to 255.
std::uint8_t NlRadarClassToValue(std::int8_t radarClass);
// Marshall-Palmer rain rate in mm/h; 0 for values up to 60, -1 for 255.
float NlRadarValueToMmPerHour(std::uint8_t value);
