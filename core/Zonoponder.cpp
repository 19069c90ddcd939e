/*
 * Computes when the sun rises and sets at a place and hands the times of a fixed list of stations
 * to a drawing callback. SunriseSunset derives the sun's position for the day, then the angle
 * between its transit and the horizon, and ClockTimeOfAngle turns the two resulting angles into
 * clock times. DrawSunriseSunsetTimes runs this per station and shifts the result from UTC to
 * local time.
 */
#include "core/Zonoponder.h"

#include "core/DateTimeHelpers.h"
#include "core/TStations.h"
#include "core/TSysInfo.h"

#include <cmath>

namespace Zonoponder {

namespace {

// The model was fitted with these two roundings of pi; they are kept apart on purpose.
constexpr double kPi = 3.14159265;
// Used only for the wrap in ArcTan2Positive; the other formulas take kPi.
constexpr double kPiFull = 3.141592654;

// Half a minute of time, so that truncating to minutes rounds to the nearest one.
constexpr double kHalfMinute = 0.00218;

} // namespace

// clang-format off
const std::array<std::int32_t, 38> kStations = {
    106277, 106251, 106270, 106286, 106280, 106235, 106267, 106279, 106273, 106244,
    106268, 106225, 106269, 106278, 106240, 106290, 106210, 106265, 106260, 106275,
    106283, 106330, 106344, 106356, 106343, 106375, 106323, 106350, 106391, 106310,
    106340, 106370, 106319, 106380, 106379, 106248, 106247, 106377,
};
// clang-format on

double PositionDegrees(std::int32_t position)
{
    // The remainder keeps the sign of the position, so degrees and minutes add up in the same
    // direction: -511 splits into -500 and -11.
    const std::int32_t minutes = position % 100;
    return (position - minutes) * 0.01 + minutes * (1.0 / 60.0);
}

double ArcTan2Positive(double y, double x)
{
    const double angle = std::atan2(y, x);
    return angle < 0.0 ? angle + 2.0 * kPiFull : angle;
}

double ClockTimeOfAngle(double x)
{
    // Going through sine and cosine folds an angle of any number of turns into a single one.
    const double a = ArcTan2Positive(std::sin(x), std::cos(x)) + kHalfMinute;
    const int minutes = static_cast<int>(std::trunc(a * 12.0 / kPi * 60.0));
    // Packs the minutes as hundredths: 390 minutes become 6.30, not 6.5.
    return minutes / 60 + (minutes % 60) * 0.01;
}

void SunriseSunset(std::int32_t latitude, std::int32_t longitude, std::int32_t day, double &rise,
                   double &set)
{
    const double phi = PositionDegrees(latitude);
    const double lambda = PositionDegrees(longitude);
    const double phiR = phi * kPi * (1.0 / 180.0);
    const double lambdaR = lambda * kPi * (1.0 / 180.0);

    // Nearest multiple of 15 degrees: 5 deg 11' east gives -0.35 + 0.5, truncated to zone 0.
    const int zone = static_cast<int>(std::trunc(lambda * (1.0 / 15.0) + 0.5));
    const double zoneAngle = zone * 15 * kPi * (1.0 / 180.0);

    const int n = DateToJulianDay(day) - 2444240;
    const double t = n + (lambda * (1.0 / 360.0) + 0.5);

    const double meanAnomaly = 0.01720197 * t + 6.23471229;
    double meanLongitude = 0.017202791 * t + 4.88376619;
    meanLongitude = ArcTan2Positive(std::sin(meanLongitude), std::cos(meanLongitude));

    const double e = 0.016728;
    const double eclipticLongitude = meanLongitude + 2.0 * e * std::sin(meanAnomaly) +
                                     1.25 * e * e * std::sin(2.0 * meanAnomaly);

    const double obliquity = 0.409095;
    const double s = std::sin(obliquity) * std::sin(eclipticLongitude);
    const double c = std::sqrt(1.0 - s * s);
    // Arcsine of s, written as an arctangent.
    const double declination = std::atan2(s, c);
    const double rightAscension = ArcTan2Positive(std::cos(obliquity) * std::sin(eclipticLongitude),
                                                  std::cos(eclipticLongitude));

    // May lie whole turns off; ClockTimeOfAngle removes them.
    const double transit = rightAscension + lambdaR - zoneAngle - meanLongitude - kPi;

    // -0.0143 is the sine of the sun's altitude at rise and set (refraction and its radius).
    const double cosH = (-0.0143 - std::sin(declination) * std::sin(phiR)) /
                        (std::cos(declination) * std::cos(phiR));
    // True exactly when cosH is outside -1 to 1 or on its edge; the root below needs the rest.
    if (std::abs(std::trunc(cosH)) >= 1.0) {
        rise = 0.0;
        set = 0.0;
        return;
    }
    const double hourAngle = ArcTan2Positive(std::sqrt(1.0 - cosH * cosH), cosH);
    rise = ClockTimeOfAngle(transit - hourAngle);
    set = ClockTimeOfAngle(transit + hourAngle);
}

void DrawSunriseSunsetTimes(const DrawTextFunction &draw, int selector, double moment, int xOffset,
                            int yOffset, const TStations &stations, const TSysInfo &sysInfo)
{
    const double utc = sysInfo.LocalToUtcValue(moment);
    const int hourOffset =
        static_cast<int>((ToMilliseconds(moment) - ToMilliseconds(utc)) / kMillisecondsPerHour);
    const int day = DateTimeToYmdh(utc) / 100 * 100 + 12;

    for (const std::int32_t number : kStations) {
        const auto station = stations.Lookup(number);
        if (!station || station->SecondNumber <= 0)
            continue;
        double rise = 0.0;
        double set = 0.0;
        // SecondNumber is the latitude and FirstNumber the longitude, hence the reversed order.
        SunriseSunset(station->SecondNumber, station->FirstNumber, day, rise, set);
        // The computed times are in UTC only where the zone is 0, which this shift relies on.
        rise += hourOffset;
        set += hourOffset;

        QString text = QString::asprintf("%.2f", selector == 0 ? rise : set);
        // The hour has one or two digits, so the point is at index 1 or 2: "5.07" becomes "5:07".
        if (text.size() > 1 && text[1] == QLatin1Char('.'))
            text[1] = QLatin1Char(':');
        else if (text.size() > 2 && text[2] == QLatin1Char('.'))
            text[2] = QLatin1Char(':');
        // Calling an empty std::function would throw.
        if (draw)
            draw(static_cast<float>(station->MapX - xOffset),
                 static_cast<float>(station->MapY - yOffset), text, 0);
    }
}

} // namespace Zonoponder
