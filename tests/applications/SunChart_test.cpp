/*
 * Checks the sunrise and sunset chart: 21 days from a start date, each split into morning, daytime
 * and evening as fractions of one day. The sun times are local clock times, so they depend on the
 * position and on the time zone's offset for each day. Without a usable latitude the chart is
 * empty.
 */
#include "applications/SunChart.h"
#include "core/DateTimeHelpers.h"
#include "core/FormatDateTime.h"
#include "core/TSysInfo.h"
#include "tests/core/ScopedZone.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace SunChart;

constexpr int kLatitude = 5206;
constexpr int kLongitude = -511;

double date(int y, int m, int d, int hour = 0, int minute = 0)
{
    // The result is dereferenced unchecked, so the arguments must form a valid date.
    return *EncodeDateTime(y, m, d, hour, minute, 0, 0);
}

QString clock(double fraction)
{
    // Rounds to the nearest minute, because a fraction such as 319 / 1440 need not multiply back
    // to exactly 319.
    const long minutes = std::lround(fraction * 24 * 60);
    return QString::asprintf("%ld:%02ld", minutes / 60, minutes % 60);
}

class Sun : public testing::Test
{
protected:
    // The expected times include this zone's summer time, so they must not depend on the zone of
    // the machine.
    const ScopedZone zone{"Europe/Amsterdam"};
    // A clock that stands still, so no test depends on the current date.
    TSysInfo sysInfo{[] { return date(2001, 6, 21, 14); }};
};

TEST_F(Sun, MidsummerAtDeBilt)
{
    const std::vector<Day> days = ComputeChart(kLatitude, kLongitude, date(2001, 6, 21), sysInfo);
    ASSERT_EQ(days.size(), 21u);
    const Day &first = days.front();
    EXPECT_DOUBLE_EQ(first.day, date(2001, 6, 21, 6));
    EXPECT_EQ(first.offset, 2);
    // 0.221528 of a day is 319 minutes, 5:19. Daytime adds 1004 minutes, up to 22:03, and the
    // evening is the remaining 117.
    EXPECT_NEAR(first.morning, 0.221528, 5e-7);
    EXPECT_NEAR(first.daytime, 0.697222, 5e-7);
    EXPECT_NEAR(first.evening, 0.081250, 5e-7);
    EXPECT_EQ(clock(first.morning), "5:19");
    EXPECT_EQ(clock(first.morning + first.daytime), "22:03");
    EXPECT_DOUBLE_EQ(days.back().day, date(2001, 7, 11, 6));
    for (const Day &d : days)
        EXPECT_NEAR(d.morning + d.daytime + d.evening, 1.0, 1e-12);
}

TEST_F(Sun, TheBarsJumpAnHourWithSummerTime)
{
    const std::vector<Day> days = ComputeChart(kLatitude, kLongitude, date(2001, 3, 20), sysInfo);
    ASSERT_EQ(days.size(), 21u);
    // Index 5 is 25 March, when summer time starts. Sunrise moves from 6:32 to 7:30, an hour later
    // less the two minutes gained that day, and sunset from 18:59 to 20:01. Each day is stamped
    // 06:00, after the change in the night, so the 25th already has offset 2.
    const struct
    {
        int index;
        int offset;
        const char *rise;
        const char *set;
    } cases[] = {
        {0, 1, "6:42", "18:52"},
        {4, 1, "6:32", "18:59"},
        {5, 2, "7:30", "20:01"},
        {20, 2, "6:55", "20:26"},
    };
    for (const auto &c : cases) {
        const Day &d = days[std::size_t(c.index)];
        EXPECT_EQ(d.offset, c.offset) << c.index;
        EXPECT_EQ(clock(d.morning), c.rise) << c.index;
        EXPECT_EQ(clock(d.morning + d.daytime), c.set) << c.index;
    }
    EXPECT_EQ(FormatDateTime("dd/mm", days[5].day), "25/03");

    // A start late in the evening gives the same days.
    const std::vector<Day> late =
        ComputeChart(kLatitude, kLongitude, date(2001, 3, 20, 23, 30), sysInfo);
    ASSERT_EQ(late.size(), days.size());
    for (std::size_t i = 0; i < days.size(); ++i) {
        EXPECT_DOUBLE_EQ(late[i].day, days[i].day) << i;
        EXPECT_DOUBLE_EQ(late[i].morning, days[i].morning) << i;
    }
}

TEST_F(Sun, ClockTimesBecomeWholeMinutes)
{
    // The digits after the point are minutes, not a decimal part: 5.19 is 5 hours and 19 minutes,
    // 319 minutes, and not 5.19 x 60 = 311.
    EXPECT_EQ(std::lround(DayFraction(5.19) * 1440), 5 * 60 + 19);
    EXPECT_EQ(std::lround(DayFraction(22.03) * 1440), 22 * 60 + 3);
    EXPECT_DOUBLE_EQ(DayFraction(2.0), 2.0 / 24);
}

TEST_F(Sun, NoPositionGivesNoChartAndThePolarDayHasNoDaytime)
{
    EXPECT_TRUE(ComputeChart(0, kLongitude, date(2001, 6, 21), sysInfo).empty());
    EXPECT_TRUE(ComputeChart(-100, kLongitude, date(2001, 6, 21), sysInfo).empty());

    const std::vector<Day> polar = ComputeChart(8000, kLongitude, date(2001, 6, 21), sysInfo);
    ASSERT_EQ(polar.size(), 21u);
    // Morning and evening meet at 2:00, the same two hours as the summer offset, which leaves no
    // daytime; the three parts still add up to one day.
    EXPECT_DOUBLE_EQ(polar[0].morning, 2.0 / 24);
    EXPECT_DOUBLE_EQ(polar[0].daytime, 0.0);
    EXPECT_DOUBLE_EQ(polar[0].evening, 22.0 / 24);
}

} // namespace
