#pragma once

#include <cstdint>
#include <vector>

class TSysInfo;

// When the sun is below and above the horizon on 21 days of a place, in local time: one
// stacked bar per day from midnight to sunrise, sunrise to sunset and sunset to midnight.
namespace SunChart {

constexpr int kDays = 21;

struct Day
{
    // 06:00 local of the day.
    double day = 0;
    // Hours local time is ahead of UTC.
    int offset = 0;
    // Local clock times, hours + minutes / 100.
    double rise = 0;
    double set = 0;
    // Fractions of the day.
    double morning = 0;
    double daytime = 0;
    double evening = 0;
};

// A clock time written as hours + minutes / 100 as a fraction of a day.
double DayFraction(double clock);

// Positions are degrees x 100 + minutes, longitude west-positive. Nothing for a latitude of 0
// or less.
std::vector<Day> ComputeChart(std::int32_t latitude, std::int32_t longitude, double start,
                              const TSysInfo &sysInfo);

} // namespace SunChart
