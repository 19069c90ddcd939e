/*
 * Tests the time, calendar and display helpers of TSysInfo. The largest part is a table of moments
 * that are converted from UTC to local time and back under a chosen time zone. The remaining tests
 * cover the replaceable clock, stamps built from integers, the film interval and the colour
 * conversion.
 */
#include "core/FormatDateTime.h"
#include "core/TSysInfo.h"
#include "tests/core/CalendarMoment.h"
#include "tests/core/ScopedZone.h"

#include <gtest/gtest.h>

namespace {

// Times are doubles counted in days, so hours are fractions that don't compare exactly. Comparing
// them as text down to the minute avoids false differences.
std::string minuteText(double t)
{
    return FormatDateTime("yyyy-mm-dd hh:nn", t).toStdString();
}

// One moment and what it should become in both directions. The offset is UTC minus local time, so
// it is negative east of Greenwich: -1 for a Dutch winter, 7 for Phoenix.
struct ZoneCase
{
    const char *name;
    const char *zone;
    double utc;
    double local;
    double backToUtc; // where the local time occurs twice, the first moment
    int offsetHours;
};

// Midnight UTC on the two days in 2008 on which Dutch clocks change, one hour before the change
// itself. They must stand above the table, which uses them while it is being initialised.
const double march30_00 = at(2008, 3, 30, 0);
const double october26_00 = at(2008, 10, 26, 0);

// The Dutch rows sit on both sides of each change, which falls at 01:00 UTC. In March 00:00 UTC is
// 01:00 local and 01:00 UTC is already 03:00. In October 00:00 and 01:00 UTC both give 02:00
// local, so the way back can't tell them apart and must return 00:00. The zones without summer
// time show that the Dutch rule isn't applied everywhere.
const ZoneCase zoneCases[] = {
    {"nl_winter", "Europe/Amsterdam", at(2008, 1, 15, 12), at(2008, 1, 15, 13), at(2008, 1, 15, 12),
     -1},
    {"nl_summer", "Europe/Amsterdam", at(2008, 7, 15, 12), at(2008, 7, 15, 14), at(2008, 7, 15, 12),
     -2},
    {"nl_day_before_march_change", "Europe/Amsterdam", at(2008, 3, 29, 1), at(2008, 3, 29, 2),
     at(2008, 3, 29, 1), -1},
    {"nl_last_winter_hour", "Europe/Amsterdam", march30_00, at(2008, 3, 30, 1), march30_00, -1},
    {"nl_summer_starts_at_one_utc", "Europe/Amsterdam", at(2008, 3, 30, 1), at(2008, 3, 30, 3),
     at(2008, 3, 30, 1), -2},
    {"nl_second_summer_hour", "Europe/Amsterdam", at(2008, 3, 30, 2), at(2008, 3, 30, 4),
     at(2008, 3, 30, 2), -2},
    {"nl_evening_before_october_change", "Europe/Amsterdam", at(2008, 10, 25, 23),
     at(2008, 10, 26, 1), at(2008, 10, 25, 23), -2},
    {"nl_last_summer_hour", "Europe/Amsterdam", october26_00, at(2008, 10, 26, 2), october26_00,
     -2},
    {"nl_first_winter_hour", "Europe/Amsterdam", at(2008, 10, 26, 1), at(2008, 10, 26, 2),
     october26_00, -1},
    {"nl_after_october_change", "Europe/Amsterdam", at(2008, 10, 26, 2), at(2008, 10, 26, 3),
     at(2008, 10, 26, 2), -1},
    {"nl_2024_spring", "Europe/Amsterdam", at(2024, 3, 31, 1, 30), at(2024, 3, 31, 3, 30),
     at(2024, 3, 31, 1, 30), -2},
    {"nl_new_year", "Europe/Amsterdam", at(2008, 12, 31, 23, 30), at(2009, 1, 1, 0, 30),
     at(2008, 12, 31, 23, 30), -1},
    {"nl_today", "Europe/Amsterdam", at(2026, 12, 17, 12), at(2026, 12, 17, 13),
     at(2026, 12, 17, 12), -1},
    {"nl_new_year_2027", "Europe/Amsterdam", at(2026, 12, 31, 23, 30), at(2027, 1, 1, 0, 30),
     at(2026, 12, 31, 23, 30), -1},
    {"nl_2026_last_winter_hour", "Europe/Amsterdam", at(2026, 3, 29, 0, 30), at(2026, 3, 29, 1, 30),
     at(2026, 3, 29, 0, 30), -1},
    {"nl_2026_summer_starts", "Europe/Amsterdam", at(2026, 3, 29, 1), at(2026, 3, 29, 3),
     at(2026, 3, 29, 1), -2},
    {"nl_2026_last_summer_hour", "Europe/Amsterdam", at(2026, 10, 25, 0, 30),
     at(2026, 10, 25, 2, 30), at(2026, 10, 25, 0, 30), -2},
    {"nl_2026_first_winter_hour", "Europe/Amsterdam", at(2026, 10, 25, 1, 30),
     at(2026, 10, 25, 2, 30), at(2026, 10, 25, 0, 30), -1},
    // yyyymmddhh passes 2^31 in 2147; the rule must hold on either side of it.
    {"nl_2147_last_summer_hour", "Europe/Amsterdam", at(2147, 10, 27, 0), at(2147, 10, 27, 2),
     at(2147, 10, 27, 0), -2},
    {"nl_2148_new_year", "Europe/Amsterdam", at(2147, 12, 31, 23, 30), at(2148, 1, 1, 0, 30),
     at(2147, 12, 31, 23, 30), -1},
    {"nl_2148_summer_starts", "Europe/Amsterdam", at(2148, 3, 31, 1), at(2148, 3, 31, 3),
     at(2148, 3, 31, 1), -2},
    {"nl_2148_summer", "Europe/Amsterdam", at(2148, 7, 1, 12), at(2148, 7, 1, 14),
     at(2148, 7, 1, 12), -2},
    {"nl_2148_first_winter_hour", "Europe/Amsterdam", at(2148, 10, 27, 1), at(2148, 10, 27, 2),
     at(2148, 10, 27, 0), -1},
    {"nl_9999_summer_starts", "Europe/Amsterdam", at(9999, 3, 28, 1), at(9999, 3, 28, 3),
     at(9999, 3, 28, 1), -2},
    {"nl_9999_summer", "Europe/Amsterdam", at(9999, 7, 1, 12), at(9999, 7, 1, 14),
     at(9999, 7, 1, 12), -2},
    {"nl_9999_last_local_hour", "Europe/Amsterdam", at(9999, 12, 31, 22), at(9999, 12, 31, 23),
     at(9999, 12, 31, 22), -1},
    {"utc_changeover_hour", "UTC", at(2008, 3, 30, 1), at(2008, 3, 30, 1), at(2008, 3, 30, 1), 0},
    {"utc_summer", "UTC", at(2008, 7, 15, 12), at(2008, 7, 15, 12), at(2008, 7, 15, 12), 0},
    {"tokyo_summer", "Asia/Tokyo", at(2008, 7, 15, 12), at(2008, 7, 15, 21), at(2008, 7, 15, 12),
     -9},
    {"tokyo_changeover_day", "Asia/Tokyo", at(2008, 10, 26, 1), at(2008, 10, 26, 10),
     at(2008, 10, 26, 1), -9},
    {"phoenix_summer", "America/Phoenix", at(2008, 7, 15, 12), at(2008, 7, 15, 5),
     at(2008, 7, 15, 12), 7},
    {"phoenix_winter", "America/Phoenix", at(2008, 1, 15, 3), at(2008, 1, 14, 20),
     at(2008, 1, 15, 3), 7},
};

class LocalTime : public testing::TestWithParam<ZoneCase>
{
};

} // namespace

TEST_P(LocalTime, BothWaysInTheZone)
{
    const ZoneCase &c = GetParam();
    // The zone is set before TSysInfo is made, so the object can't have picked up the zone of the
    // machine.
    ScopedZone zone(c.zone);
    TSysInfo info;
    EXPECT_EQ(info.DstOffsetHours(DateTimeToYmdh(c.utc)), c.offsetHours);
    EXPECT_EQ(minuteText(info.UtcToLocal(c.utc)), minuteText(c.local));
    // LocalToUtc changes its argument in place, so it works on a copy of the row's value.
    double t = c.local;
    info.LocalToUtc(t);
    EXPECT_EQ(minuteText(t), minuteText(c.backToUtc));
}

INSTANTIATE_TEST_SUITE_P(Zones, LocalTime, testing::ValuesIn(zoneCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TSysInfo, YearZeroCountsAsWinter)
{
    ScopedZone zone("Europe/Amsterdam");
    TSysInfo info;
    // As yyyymmddhh, 701 is year 0, month 0, day 7, hour 1. That is no real date, but it must
    // still give the winter offset.
    EXPECT_EQ(info.DstOffsetHours(701), -1);
}

TEST(TSysInfo, NowComesFromTheInstalledClockToTheSecond)
{
    TSysInfo info([] { return at(2008, 3, 30, 10, 15, 42, 731); });
    // The clock supplies 731 milliseconds and Now drops them, so the text ends in .000.
    EXPECT_EQ(FormatDateTime("yyyymmdd hh:nn:ss.zzz", info.Now()), "20080330 10:15:42.000");

    TSysInfo system;
    const double before = TSysInfo::SystemNow();
    // Only an upper limit is checked, with two seconds to spare. Because Now cuts off the
    // milliseconds, it may lie slightly before the moment taken just above.
    EXPECT_LE(CompareDateTimeParts(system.Now(), AddMilliseconds(before, 2000), true, false), 0);
}

TEST(TSysInfo, StampsFromIntegers)
{
    TSysInfo info;
    // The integers are read as yyyymmdd and hhmmss, so 134500 is 13:45:00 and 0 is midnight.
    EXPECT_EQ(minuteText(info.DateTimeFromInts(20081026, 134500).value()), "2008-10-26 13:45");
    EXPECT_EQ(minuteText(info.DateTimeFromInts(19980101, 0).value()), "1998-01-01 00:00");
    // Parts out of range give no value instead of rolling over: month 13, hour 24 with minute 60,
    // a negative date, and 29 February in a year that isn't a leap year.
    EXPECT_FALSE(info.DateTimeFromInts(20081326, 134500));
    EXPECT_FALSE(info.DateTimeFromInts(20081026, 246000));
    EXPECT_FALSE(info.DateTimeFromInts(-20081026, 0));
    EXPECT_FALSE(info.EncodeDateTime(2007, 2, 29, 0, 0, 0, 0));
}

TEST(TSysInfo, FilmIntervalAndNearestColour)
{
    // The values fit (101 - speed) * 20: 100 gives 20, 50 gives 51 * 20 = 1020, and 1 gives 2000.
    // An input of 101 gives 0.
    EXPECT_EQ(TSysInfo::FilmInterval(100), 20);
    EXPECT_EQ(TSysInfo::FilmInterval(50), 1020);
    EXPECT_EQ(TSysInfo::FilmInterval(1), 2000);
    EXPECT_EQ(TSysInfo::FilmInterval(101), 0);
    TSysInfo info;
    // Red ends up in the lowest byte and blue in the third: 238, 188, 17 are EE, BC, 11 and are
    // packed as 11BCEE.
    EXPECT_EQ(info.NearestColor(238, 188, 17), 0x0011BCEEu);
    // Parts outside 0 to 255 are clamped before packing, 300 to 255 and -5 to 0, so they can't
    // spill into a neighbouring byte.
    EXPECT_EQ(info.NearestColor(300, -5, 255), 0x00FF00FFu);
}
