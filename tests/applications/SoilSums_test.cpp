/*
 * Checks the running sums of daily soil warmth above a threshold, for a normal year and for the
 * actual one, on a real database. The normals fill one pass; the other takes observations first
 * and continues with the long-range run after the last observed day. Both passes share one list of
 * days, from the start up to a week after the run's date, and a missing value ends the pass it
 * occurs in. The axis made from the sums, and the forecast course that uses the same soil model,
 * are checked at the end.
 */
#include "applications/SoilSums.h"

#include "applications/SoilCourse.h"
#include "platform/db/Query.h"
#include "tests/applications/SoilDb.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kThreshold = 150;

class SoilSumsOnADatabase : public testing::Test
{
protected:
    SoilSums::Result compute(double fileTime, double start)
    {
        // The fixture's member is also called db, but a name before :: is looked up only among
        // namespaces, types and templates, so this still finds the namespace.
        db::Query query(db.module.NimbarDatabase);
        SoilSums::Result result;
        const db::Result read =
            SoilSums::Compute(query, kStation, fileTime, start, kThreshold, c, &result);
        EXPECT_TRUE(read.ok()) << read.error.toStdString();
        return result;
    }
    void observations(double from, double to, double tx, double tn)
    {
        // Both ends are included. Whole day numbers are exact in a double, so stepping by 1
        // reaches the last day without drift.
        for (double d = from; d <= to; d += 1)
            db.observation(kStation, d, tx, tn);
    }

    static double day(int y, int m, int d) { return SoilDb::day(y, m, d); }

    // Must stay above perDay: members are initialised in the order of their declaration, and
    // perDay is computed from c.
    const SoilModel::Coefficients c = SoilModel::SoilWaveCoefficients(SoilModel::Soil{}.r());
    // 25.0 and 12.0 add 35 tenths a day above 15.0 in wet sand at 15 cm.
    const int perDay = SoilModel::AddDailySoilSum(250, 120, kThreshold, c);
    const double run = SoilDb::at(2001, 6, 21, 6);
    SoilDb db;
};

TEST_F(SoilSumsOnADatabase, ObservationsOfEveryDayAreAllObserved)
{
    // The expected sums below are written as multiples of 35, so they hold only while a day of
    // 25.0 and 12.0 adds exactly this.
    ASSERT_EQ(perDay, 35);
    db.normalYear(kStation, 25.0, 12.0);
    observations(day(2001, 6, 14), day(2001, 6, 30), 25.0, 12.0);
    // Would add more than the observations if the run were read.
    for (double d = day(2001, 6, 21); d <= day(2001, 6, 30); d += 1)
        db.longRange(run, kStation, d, 30.0, 20.0);

    const SoilSums::Result result = compute(run, day(2001, 6, 15));
    ASSERT_EQ(result.days.size(), 14u) << "15 up to 28 June";
    EXPECT_EQ(result.days.front(), day(2001, 6, 15));
    EXPECT_EQ(result.days.back(), day(2001, 6, 28));
    EXPECT_TRUE(result.Complete());
    for (std::size_t i = 0; i < result.days.size(); ++i) {
        // Sums are cumulative and include their own day: index 0 holds one day, 35, and index 13
        // holds fourteen, 490.
        EXPECT_EQ(result.normal[i], 35 * int(i + 1));
        EXPECT_EQ(result.actual[i], 35 * int(i + 1)) << "3.5, 7.0, 10.5, ...";
        EXPECT_TRUE(result.Observed(i));
    }
}

TEST_F(SoilSumsOnADatabase, TheRunFollowsTheLastObservationAndDaysLeftOpenStayEmpty)
{
    db.normalYear(kStation, 25.0, 12.0);
    observations(day(2001, 6, 14), day(2001, 6, 19), 25.0, 12.0);
    // From the last observation's day on; its own day is not counted twice.
    for (double d = day(2001, 6, 19); d <= day(2001, 6, 24); d += 1)
        db.longRange(run, kStation, d, 20.0, 10.0);
    // A day of 20.0 and 10.0 has to add something, or the sums after the last observation could
    // not show that the run was read.
    const int forecastDay = SoilModel::AddDailySoilSum(200, 100, kThreshold, c);
    ASSERT_GT(forecastDay, 0);

    const SoilSums::Result result = compute(run, day(2001, 6, 15));
    ASSERT_EQ(result.days.size(), 14u);
    EXPECT_FALSE(result.Complete());
    EXPECT_EQ(result.filled, 10) << "15 up to 24 June";
    EXPECT_EQ(result.lastObservation, day(2001, 6, 19));
    // Index 4 is 19 June, the fifth day and the last observed one: 5 x 35 = 175. Had the run's row
    // for the 19th been added too, this sum would be higher.
    EXPECT_EQ(result.actual[4], 5 * 35);
    EXPECT_TRUE(result.Observed(4));
    EXPECT_EQ(result.actual[5], 5 * 35 + forecastDay);
    EXPECT_FALSE(result.Observed(5));
    EXPECT_EQ(result.actual[9], 5 * 35 + 5 * forecastDay);
    // 25 to 28 June have normals but neither observation nor run, so they stay in the list of days
    // without an actual sum.
    for (std::size_t i = 10; i < 14; ++i)
        EXPECT_EQ(result.actual[i], SoilModel::kNoValue);
}

TEST_F(SoilSumsOnADatabase, WithoutObservationsTheRunStartsTheDayBefore)
{
    db.normalYear(kStation, 25.0, 12.0);
    for (double d = day(2001, 6, 10); d <= day(2001, 6, 30); d += 1)
        db.longRange(run, kStation, d, 25.0, 12.0);
    const SoilSums::Result result = compute(run, day(2001, 6, 15));
    EXPECT_TRUE(result.Complete());
    // With nothing observed, the day before the start stands in as the last observation, so the
    // run is used from the start itself. Its rows for 10 to 14 June add nothing: the final sum is
    // exactly 14 days.
    EXPECT_EQ(result.lastObservation, day(2001, 6, 14));
    EXPECT_FALSE(result.Observed(0));
    EXPECT_EQ(result.actual.back(), 14 * 35);
}

TEST_F(SoilSumsOnADatabase, ADecemberStartWithAJanuaryRunContinuesAcrossTheYear)
{
    db.normalYear(kStation, 25.0, 12.0);
    const double january = SoilDb::at(2002, 1, 3, 12);
    const SoilSums::Result result = compute(january, day(2001, 12, 20));
    ASSERT_EQ(result.days.size(), 22u) << "20 December up to 10 January";
    // 20 to 31 December are twelve days, indexes 0 to 11. The normal sum runs on into January
    // instead of starting again, so index 12 holds 13 x 35.
    EXPECT_EQ(result.days[11], day(2001, 12, 31));
    EXPECT_EQ(result.days[12], day(2002, 1, 1));
    EXPECT_EQ(result.normal[12], 13 * 35);
    EXPECT_EQ(result.normal.back(), 22 * 35);
    EXPECT_EQ(result.filled, 0);
}

TEST_F(SoilSumsOnADatabase, TheTwentyNinthOfFebruaryCountsInLeapYearsOnly)
{
    // A warmer 29 February, so that its row shows where it was counted.
    EXPECT_TRUE(db.module.NimbarDatabase.beginWrite().ok());
    // The normals are stored under the year 2000, a leap year, so they hold a row for 29 February
    // that other years have to pass over.
    for (double d = day(2000, 2, 20); d <= day(2000, 3, 10); d += 1) {
        const bool leapDay = d == day(2000, 2, 29);
        db.normal(kStation, d, leapDay ? 30.0 : 25.0, 12.0);
    }
    EXPECT_TRUE(db.module.NimbarDatabase.commitWrite().ok());
    const int leapDay = SoilModel::AddDailySoilSum(300, 120, kThreshold, c);
    // Equal amounts would hide whether the leap day's row was counted.
    ASSERT_NE(leapDay, 35);

    const SoilSums::Result leap = compute(SoilDb::at(2004, 2, 26, 0), day(2004, 2, 25));
    ASSERT_EQ(leap.days.size(), 9u) << "25 February up to 4 March";
    EXPECT_EQ(leap.days[4], day(2004, 2, 29));
    // 25 to 28 February add 4 x 35 before the leap day. In 2001 the fifth day is 1 March, and all
    // nine days add 35.
    EXPECT_EQ(leap.normal[4], 4 * 35 + leapDay);

    const SoilSums::Result plain = compute(SoilDb::at(2001, 2, 26, 0), day(2001, 2, 25));
    ASSERT_EQ(plain.days.size(), 9u) << "25 February up to 5 March";
    EXPECT_EQ(plain.days[4], day(2001, 3, 1));
    EXPECT_EQ(plain.normal[8], 9 * 35);
}

TEST_F(SoilSumsOnADatabase, AtMost250DaysAndNothingAfterTheRunsWeek)
{
    db.normalYear(kStation, 25.0, 12.0);
    const double end = day(2001, 6, 28);
    // From end - 300 through end are 301 days. The list is cut at its far end: it keeps the start
    // and stops 249 days later.
    const SoilSums::Result long_ = compute(run, end - 300);
    ASSERT_EQ(long_.days.size(), 250u);
    EXPECT_EQ(long_.days.back(), end - 300 + 249);
    EXPECT_EQ(long_.normal.back(), 250 * 35);

    // The last permitted day still gives a list of one; a start beyond it gives an empty result
    // and no error.
    EXPECT_EQ(compute(run, end).days.size(), 1u);
    EXPECT_TRUE(compute(run, end + 1).days.empty());
}

TEST_F(SoilSumsOnADatabase, AMissingValueEndsItsPass)
{
    db.normalYear(kStation, 25.0, 12.0);
    ASSERT_TRUE(db.module.NimbarDatabase
                    .execute(QStringLiteral("update Normalen set El45 = NULL where Dtg = %1")
                                 .arg(day(2000, 6, 20)))
                    .ok());
    observations(day(2001, 6, 14), day(2001, 6, 16), 25.0, 12.0);
    // 3276.6 is the stored form of a missing value. The valid observations from the 18th on are
    // not used, because a sum that skipped a day would be too low.
    db.observation(kStation, day(2001, 6, 17), 3276.6, 12.0);
    observations(day(2001, 6, 18), day(2001, 6, 30), 25.0, 12.0);

    const SoilSums::Result result = compute(run, day(2001, 6, 15));
    ASSERT_EQ(result.days.size(), 5u) << "the normals end before 20 June";
    EXPECT_EQ(result.filled, 2) << "the observations end on 17 June";
    EXPECT_EQ(result.actual[2], SoilModel::kNoValue);
}

// The sums come in as tenths and the axis is in whole units: 490 is 49.0, under a maximum of 49.5.
// The minimum is 0 even though the smallest sum is 35, and equal zeros still get a range of -1 to
// 1.
TEST(SoilSumsAxis, FollowsTheLargestSum)
{
    struct Case
    {
        int lo, hi;
        double minimum, maximum, increment;
        bool grid;
    } cases[] = {
        {0, 0, -1, 1, 10, false},
        {0, 7, 0, 1, 0.1, false},
        {35, 490, 0, 49.5, 1, true},
    };
    for (const Case &c : cases) {
        const SoilSums::Axis axis = SoilSums::AxisOf(c.lo, c.hi);
        EXPECT_EQ(axis.minimum, c.minimum) << c.hi;
        EXPECT_EQ(axis.maximum, c.maximum) << c.hi;
        EXPECT_EQ(axis.increment, c.increment) << c.hi;
        EXPECT_EQ(axis.grid, c.grid) << c.hi;
    }
}

TEST(SoilCourseOnADatabase, ReadsAtMost61RowsAndLeavesEmptyTemperaturesOut)
{
    SoilDb db;
    const double run = SoilDb::at(2001, 6, 21, 6);
    EXPECT_TRUE(db.module.NimbarDatabase.beginWrite().ok());
    // 70 rows are more than the 61 that are read: the first and 60 steps of three hours, seven and
    // a half days.
    for (int i = 0; i < 70; ++i)
        db.midRange(run, kStation, run + 0.125 * i, i == 3 ? QVariant() : QVariant(12.3));
    EXPECT_TRUE(db.module.NimbarDatabase.commitWrite().ok());
    db::Query query(db.module.NimbarDatabase);
    SoilCourse::Result course;
    ASSERT_TRUE(SoilCourse::Load(query, kStation, run, {}, &course).ok());
    ASSERT_EQ(course.times.size(), 61u);
    EXPECT_EQ(course.times[60], run + 0.125 * 60);
    EXPECT_EQ(course.air[3], SoilModel::kNoValue);
    // Row 3 gets a soil temperature although its air value is empty: its neighbours are all 12.3,
    // so the mean is 123 and the amplitude 0.
    EXPECT_EQ(course.soil, std::vector<int>(61, 123));

    double lo = 0, hi = 0;
    // The range leaves 0.1 on both sides of 12.3. With the flag set, the 20.0 counts as well and
    // lifts the top to 20.1; without a single value there is no range and the call returns false.
    ASSERT_TRUE(SoilCourse::AxisRange(course.soil, false, 20.0, &lo, &hi));
    EXPECT_DOUBLE_EQ(lo, 12.2);
    EXPECT_DOUBLE_EQ(hi, 12.4);
    ASSERT_TRUE(SoilCourse::AxisRange(course.soil, true, 20.0, &lo, &hi));
    EXPECT_DOUBLE_EQ(hi, 20.1);
    EXPECT_FALSE(SoilCourse::AxisRange({SoilModel::kNoValue}, true, 20.0, &lo, &hi));
}

} // namespace
