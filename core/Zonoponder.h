#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <functional>

class TStations;
class TSysInfo;

// Sunrise and sunset from a compact model of the sun's apparent motion. Positions are degrees
// x 100 + minutes, latitude north-positive, longitude WEST-positive (5 deg 11' east is -511).
namespace Zonoponder {

// The stations whose times the NL sun map shows, in drawing order.
extern const std::array<std::int32_t, 38> kStations;

// Degrees of a position written as degrees x 100 + minutes (-511 gives -5.18333).
double PositionDegrees(std::int32_t position);

// The angle of (x, y) in 0 .. 2 pi.
double ArcTan2Positive(double y, double x);

// The clock time, hours + minutes / 100, of a transit-relative angle, to the nearest minute.
double ClockTimeOfAngle(double x);

// Rise and set on day (yyyymmddhh, the hour ignored) in the time of the place's zone meridian
// (UTC in the Netherlands), as hours + minutes / 100; both 0.0 when the sun neither rises nor
// sets that day.
void SunriseSunset(std::int32_t latitude, std::int32_t longitude, std::int32_t day, double &rise,
                   double &set);

// Draws a text at a map position in a colour (0x00BBGGRR).
using DrawTextFunction =
    std::function<void(float x, float y, const QString &text, std::uint32_t colour)>;

// The local rise (selector 0) or set (1) times of the stations on the UTC day of the local
// moment, each at its map position less the offsets. Stations the table does not hold or
// without a latitude above 0 are skipped; an empty draw function draws nothing.
void DrawSunriseSunsetTimes(const DrawTextFunction &draw, int selector, double moment, int xOffset,
                            int yOffset, const TStations &stations, const TSysInfo &sysInfo);

} // namespace Zonoponder
