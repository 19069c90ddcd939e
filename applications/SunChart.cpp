/*
 * Computes the bars of the sun chart by asking for sunrise and sunset in UTC for each day,
 * shifting them to local time and turning them into three fractions that add up to one.
 */
#include "applications/SunChart.h"

#include "core/DateTimeHelpers.h"
#include "core/TSysInfo.h"
#include "core/Zonoponder.h"

#include <cmath>

namespace SunChart {

// 5.19 means 5 hours 19 minutes: (5 * 60 + 19) / 1440 is about 0.2215.
double DayFraction(double clock)
{
    const double hours = std::trunc(clock);
    // Rounded: 5.19 - 5 is 0.18999... in binary.
    const double minutes = std::round((clock - hours) * 100);
    return (hours * 60 + minutes) / (24 * 60);
}

std::vector<Day> ComputeChart(std::int32_t latitude, std::int32_t longitude, double start,
                              const TSysInfo &sysInfo)
{
    std::vector<Day> days;
    if (latitude <= 0)
        return days;
    const double first = AddHours(std::floor(start), 6);
    for (int i = 0; i < kDays; ++i) {
        Day d;
        d.day = AddDays(first, i);
        const double utc = sysInfo.LocalToUtcValue(d.day);
        // Taken anew for each day, as the clocks may change within the 21 days; a part of an hour
        // is cut off.
        d.offset = int((ToMilliseconds(d.day) - ToMilliseconds(utc)) / kMillisecondsPerHour);
        Zonoponder::SunriseSunset(latitude, longitude, DateTimeToYmdh(utc) / 100 * 100 + 12, d.rise,
                                  d.set);
        // Whole hours can be added directly to this notation: 4.19 plus 2 is 6.19.
        d.rise += d.offset;
        d.set += d.offset;
        const double r = DayFraction(d.rise);
        const double s = DayFraction(d.set);
        d.morning = r;
        d.daytime = s - r;
        d.evening = 1 - (r + (s - r));
        days.push_back(d);
    }
    return days;
}

} // namespace SunChart
