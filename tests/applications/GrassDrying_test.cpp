/*
 * Tests the grass-drying model at two levels. The first tests call the calculation directly:
 * InitialState makes the state at mowing, and Step changes that state hour by hour and returns the
 * dry matter percentage. The GrassSeries tests write three-hourly FcstMid rows to a database, read
 * them back through StationRuns, spread them to hours and run DryingModel, whose results go with
 * the start hour to ChartBars. Results are indexed by the hour of the series, not by hours since
 * mowing.
 */
#include "applications/GrassDrying.h"
#include "applications/StationRuns.h"
#include "core/DateTimeHelpers.h"
#include "platform/db/Query.h"
#include "tests/applications/GrassDb.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace GrassDrying;

constexpr int kStation = 6260;
// Mown at noon on 21 June 2001.
constexpr std::int32_t kNoon = 2001062112;

State startState()
{
    return InitialState(3000, false, kNoon).state;
}

// The order is temperature, dew point, rain, cloud, radiation, wind, which differs from
// GrassDb::Weather. Wind is in m/s here, so these are the values that a default database row gives
// once its 30 tenths have become 3.
Weather sunny()
{
    return {20, 10, 0, 4, 200, 3};
}

// The amounts must balance. 3000 of dry matter at 82.12 % water holds 3000 * 82.12 / 17.88 =
// 13778.52 of water, which W1 and W2 share. The a parts are 17.88 % of their totals, for example
// 536.40 of 3000, and the b parts are the rest.
TEST(GrassDrying, TheStateAtMowingFollowsTheHourAndTheWetness)
{
    const Initial noon = InitialState(3000, false, kNoon);
    EXPECT_NEAR(noon.w0, 82.12, 1e-9);
    EXPECT_NEAR(noon.W0, 13778.52, 0.005);
    EXPECT_NEAR(noon.M, 16778.52, 0.005);
    EXPECT_NEAR(noon.W1, 13255.03, 0.005);
    EXPECT_NEAR(noon.W2, 523.49, 0.005);
    const State &s = noon.state;
    EXPECT_NEAR(s.a1, 2370.00, 0.005);
    EXPECT_NEAR(s.a2, 93.60, 0.005);
    EXPECT_NEAR(s.ad, 536.40, 0.005);
    EXPECT_NEAR(s.b1, 10885.03, 0.005);
    EXPECT_NEAR(s.b2, 429.89, 0.005);
    EXPECT_NEAR(s.bd, 2463.60, 0.005);
    EXPECT_DOUBLE_EQ(s.k, 0.31);
    EXPECT_NEAR(DryMatter(s), 17.88, 0.005);

    // Dry grass loses 0.24 points of water per hour of the day from 85 at midnight: 82.12 at 12:00
    // and 79.48 at 23:00. Wet grass has 85 even at noon.
    const struct
    {
        bool wet;
        std::int32_t mowing;
        double w0;
        double dryMatter;
    } cases[] = {
        {true, kNoon, 85, 15.00},
        {false, 2001062100, 85, 15.00},
        {false, 2001062123, 79.48, 20.52},
    };
    for (const auto &c : cases) {
        const Initial in = InitialState(3000, c.wet, c.mowing);
        EXPECT_NEAR(in.w0, c.w0, 1e-9) << c.mowing;
        EXPECT_NEAR(DryMatter(in.state), c.dryMatter, 0.005) << c.mowing;
        // The second store starts filled at every whole hour.
        EXPECT_GT(in.W2, 0) << c.mowing;
    }
}

TEST(GrassDrying, ResistanceFactorsAndAmounts)
{
    // Both factors are flat outside the range from 10 to 90: 5 gives the same as 10, and 120 the
    // same as 90.
    const struct
    {
        double p1, y, z;
    } factors[] = {{5, 270, 0},     {10, 270, 0},    {45, 14, 0.245}, {82.12, 1.1092, 0.11092},
                   {90, 0.4, 0.04}, {120, 0.4, 0.04}};
    for (const auto &c : factors) {
        double y = 0, z = 0;
        ResistanceFactors(c.p1, &y, &z);
        EXPECT_NEAR(y, c.y, 1e-9) << c.p1;
        EXPECT_NEAR(z, c.z, 1e-9) << c.p1;
    }

    // Item 0 takes the kilograms as given, item 1 works from the height as 165 * cm - 485 (10 cm
    // gives 1165), and item 2 picks a fixed amount by index.
    const struct
    {
        int item;
        double kg, cm;
        int index;
        double amount;
    } amounts[] = {{1, 0, 10.0, 0, 1165},   {1, 0, 4.0, 0, 175}, {1, 0, 50.0, 0, 7765},
                   {2, 0, 0, 0, 2000},      {2, 0, 0, 1, 3000},  {2, 0, 0, 2, 4000},
                   {0, 2500.0, 10, 1, 2500}};
    for (const auto &c : amounts)
        EXPECT_NEAR(Amount(c.item, c.kg, c.cm, c.index), c.amount, 1e-9) << c.item << c.cm;

    EXPECT_EQ(Power(2, 5), 32);
    EXPECT_EQ(Power(2, 0), 1);
    // A negative exponent gives 1, not a fraction.
    EXPECT_EQ(Power(2, -1), 1);
}

TEST(GrassDrying, SunnyHoursDryTheGrass)
{
    // Step changes the state it is given, so the later calls continue from this hour. The gain
    // shrinks as the grass dries: from 17.88 to 18.59 first, from 20.25 to 20.72 last.
    State s = startState();
    Trace t;
    EXPECT_NEAR(Step(s, sunny(), FieldWork::None, &t), 18.59, 0.005);
    EXPECT_NEAR(t.y, 1.1092, 1e-6);
    EXPECT_NEAR(t.z, 0.11092, 1e-7);
    EXPECT_NEAR(t.vpd, 1109.76, 0.005);
    EXPECT_NEAR(t.delta, 140.81, 0.005);
    EXPECT_NEAR(t.rn, 376.21, 0.005);
    EXPECT_NEAR(t.a, 62427.9, 0.05);
    EXPECT_NEAR(t.epm, 170.938, 0.0005);
    EXPECT_NEAR(t.e2, 52.99, 0.005);
    EXPECT_DOUBLE_EQ(t.E2, t.e2);
    EXPECT_NEAR(t.e1, 584.83, 0.005);

    for (double expected : {19.21, 19.75, 20.25, 20.72})
        EXPECT_NEAR(Step(s, sunny(), FieldWork::None), expected, 0.005);
}

// Work done in an hour shows only in the next one. The windrowing hour still gives 18.59 as
// without work, and the hour after it gives 19.06 instead of 19.21. After tedding in the fourth
// hour the fifth reaches 23.12 instead of 20.72.
TEST(GrassDrying, FieldWorkMixesTheLayersAndSetsTheExposure)
{
    State windrowed = startState();
    EXPECT_NEAR(Step(windrowed, sunny(), FieldWork::Windrowing), 18.59, 0.005);
    EXPECT_DOUBLE_EQ(windrowed.k, 0.2);
    EXPECT_NEAR(Step(windrowed, sunny(), FieldWork::None), 19.06, 0.005);

    State tedded = startState();
    for (int hour = 0; hour < 3; ++hour)
        Step(tedded, sunny(), FieldWork::None);
    Step(tedded, sunny(), FieldWork::Tedding);
    EXPECT_DOUBLE_EQ(tedded.k, 1.0);
    EXPECT_NEAR(Step(tedded, sunny(), FieldWork::None), 23.12, 0.005);
}

TEST(GrassDrying, RainAndDewWetTheGrass)
{
    // Every result lies below the 17.88 at mowing, so the grass has become wetter, in the dewy
    // night even without rain.
    const struct
    {
        const char *name;
        Weather weather;
        double result;
    } cases[] = {
        {"rain", {12, 11, 1.0, 8, 10, 2}, 16.15},
        {"dewy night, calm", {8, 7.5, 0, 8, 0, 0}, 17.82},
        {"a little rain", {12, 11, 0.1, 8, 10, 2}, 17.56},
    };
    for (const auto &c : cases) {
        State s = startState();
        EXPECT_NEAR(Step(s, c.weather, FieldWork::None), c.result, 0.005) << c.name;
    }

    State s = startState();
    Trace t;
    Step(s, cases[0].weather, FieldWork::None, &t);
    // 1 mm of rain is 10000 kg on a hectare, and the starting k of 0.31 makes that 3100.
    EXPECT_NEAR(t.R, 3100, 1e-9);
    EXPECT_NEAR(t.c1, 21.456, 1e-6);
    EXPECT_NEAR(t.c2, 300.38, 0.005);

    // The top layer takes all of 0.1 mm; the bottom layer loses nothing for it.
    s = startState();
    Step(s, cases[2].weather, FieldWork::None, &t);
    EXPECT_NEAR(t.rb, -214.56, 0.005);
}

// The forecast of one station on a real database file, read as the window reads it.
class GrassSeries : public testing::Test
{
protected:
    // Reads only the run whose file time is run, so a test must write its rows under that same
    // time.
    HourlySeries read()
    {
        StationRuns runs(&db.module, "FcstMid", nullptr);
        auto query = db.module.CreateQuery();
        std::vector<StationRuns::Row> rows;
        EXPECT_TRUE(runs.ReadRows(*query, kStation, run, Columns(), &rows).ok());
        return Spread(rows);
    }
    // Puts the first row at the run time itself and the others three hours apart, so row i lands
    // on hour 3 * i of the series.
    void rows(const QList<GrassDb::Weather> &weather)
    {
        EXPECT_TRUE(db.module.NimbarDatabase.beginWrite().ok());
        for (int i = 0; i < weather.size(); ++i)
            db.mid(run, kStation, AddHours(run, 3 * i), weather[i]);
        EXPECT_TRUE(db.module.NimbarDatabase.commitWrite().ok());
    }
    static Times mownAt(std::int32_t hour)
    {
        Times times;
        times.mowing = hour;
        return times;
    }

    // The run starts at midnight, which makes an index in the hourly series equal to the hour on
    // 21 June: index 10 is 10:00.
    const double run = GrassDb::at(2001, 6, 21, 0);
    GrassDb db;
};

// Three rows span 3 * 3 - 2 = 7 hours. Temperature is interpolated between rows, so 9 and 15 give
// 11 and 13 in between. Rain is a sum over the three hours up to its row, so the 6 mm of the
// second row gives 2 mm to each of hours 1 to 3.
TEST_F(GrassSeries, RowsAreSpreadToHours)
{
    GrassDb::Weather first;
    first.el7 = 9.0;
    first.el138 = 3.0;
    first.el69 = 35;
    first.el57 = QVariant();
    GrassDb::Weather second;
    second.el7 = 15.0;
    second.el138 = 6.0;
    rows({first, second, GrassDb::Weather{}});
    const HourlySeries s = read();
    EXPECT_EQ(s.n, 7);

    const double temperatures[] = {9, 11, 13, 15};
    const double rain[] = {1, 2, 2, 2};
    for (int h = 0; h < 4; ++h) {
        EXPECT_NEAR(s.temperature[h], temperatures[h], 1e-9) << h;
        EXPECT_NEAR(s.rain[h], rain[h], 1e-9) << h;
        EXPECT_EQ(s.ymdh[h], 2001062100 + h) << h;
        EXPECT_NEAR(s.time[h], AddHours(run, h), 1e-9) << h;
    }
    EXPECT_NEAR(s.wind[0], 3.5, 1e-9);
    EXPECT_NEAR(s.wind[3], 3.0, 1e-9);
    // An empty radiation counts as none, also in the hours it would have been spread to.
    EXPECT_EQ(s.radiation[0], 0);
    EXPECT_EQ(s.radiation[1], 0);
    EXPECT_NEAR(s.radiation[3], 200, 1e-9);
    EXPECT_EQ(s.temperature[7], kNoValue);
}

TEST_F(GrassSeries, AtMost56RowsAreRead)
{
    db.run(run, kStation, run, 60);
    EXPECT_EQ(read().n, 3 * 56 - 2);
}

TEST_F(GrassSeries, ARunWithoutRowsHasNoHours)
{
    const HourlySeries s = read();
    EXPECT_EQ(s.n, 0);
    EXPECT_EQ(StartHour(s, kNoon), -1);
    // The start of -1 for a missing hour may be passed on to ChartBars, which then gives no bars.
    EXPECT_TRUE(ChartBars(s, DryingModel(s, 3000, false, mownAt(kNoon)), -1).isEmpty());
}

TEST_F(GrassSeries, MowingAtTenStartsTheBarsAtTen)
{
    // Two days of rows: one day's rows up to 12:00 would give the 10:00 hour alone.
    db.run(run, kStation, run, 16);
    const HourlySeries s = read();
    const Times times = mownAt(2001062110);
    const int start = StartHour(s, times.mowing);
    EXPECT_EQ(start, 10);
    const QList<Bar> bars = ChartBars(s, DryingModel(s, 3000, false, times), start);
    // 16 rows give hours 0 to 45; bars from hour 10 in steps of three end at 43, which makes 12.
    ASSERT_EQ(bars.size(), 12);
    for (int i = 0; i < bars.size(); ++i)
        EXPECT_NEAR(bars[i].t, AddHours(run, 10 + 3 * i), 1e-9) << i;
}

TEST_F(GrassSeries, AnEmptyTemperatureEndsTheModel)
{
    // Row 5 is hour 15, so hours 13 and 14 would need it for their interpolation, and hour 12 is
    // the last with a result. The model does not resume at hour 18, although that row has a
    // temperature. The bars left are those of hours 0, 3, 6, 9 and 12.
    QList<GrassDb::Weather> weather(8);
    weather[5].el7 = QVariant();
    rows(weather);
    const HourlySeries s = read();
    Gap gap;
    const std::vector<double> results = DryingModel(s, 3000, false, mownAt(2001062100), &gap);
    // The hours up to the empty row are not filled either.
    EXPECT_LT(results[12], kNoValue);
    EXPECT_EQ(results[13], kNoValue);
    EXPECT_EQ(results[18], kNoValue);
    EXPECT_EQ(gap.hour, 13);
    EXPECT_EQ(gap.lack, Lack::Temperature);
    const QList<Bar> bars = ChartBars(s, results, 0);
    ASSERT_EQ(bars.size(), 5);
    EXPECT_NEAR(bars.back().t, AddHours(run, 12), 1e-9);
}

TEST_F(GrassSeries, MowingAfterTheLastHourFindsNoStart)
{
    // Four rows end at 09:00, one hour before the mowing time asked for.
    db.run(run, kStation, run, 4);
    EXPECT_EQ(StartHour(read(), 2001062110), -1);
}

TEST_F(GrassSeries, TheDryMatterStopsAtEighty)
{
    GrassDb::Weather hot;
    hot.el7 = 30.0;
    hot.el8 = 5.0;
    hot.el69 = 80;
    hot.el4 = 0;
    hot.el57 = 300;
    db.run(run, kStation, run, 56, hot);
    const HourlySeries s = read();
    Times times = mownAt(2001062100);
    times.tedding = {2001062103, 2001062106, 2001062109, 2001062112};
    const std::vector<double> results = DryingModel(s, 2000, false, times);
    double highest = 0;
    for (int h = 0; h < s.n; ++h) {
        // kNoValue is larger than any real result, so without this check a gap would pass as the
        // highest dry matter.
        ASSERT_LT(results[h], kNoValue) << h;
        highest = std::max(highest, results[h]);
    }
    EXPECT_DOUBLE_EQ(highest, 80.0);
}

TEST_F(GrassSeries, TimesEqualToTheMowingTimeWindrowTheFirstHourWithoutMarks)
{
    db.run(run, kStation, run, 4);
    const HourlySeries s = read();
    // The hour is the last two digits of the number, so noon minus 12 is midnight of the same day.
    Times times = mownAt(kNoon - 12);
    times.tedding.fill(times.mowing);
    times.windrowing.fill(times.mowing);
    const std::vector<double> results = DryingModel(s, 3000, false, times);
    State expected = InitialState(3000, false, times.mowing).state;
    const Weather w{20, 10, 0, 4, 200, 3};
    EXPECT_DOUBLE_EQ(results[0], Step(expected, w, FieldWork::Windrowing));
    EXPECT_DOUBLE_EQ(results[1], Step(expected, w, FieldWork::None));

    const double mowing = s.time[0];
    EXPECT_TRUE(Marks(mowing, {mowing, mowing, mowing, mowing}, {mowing, mowing, mowing, mowing})
                    .isEmpty());
    // Later times are marked in their order, earlier ones not.
    const auto marks = Marks(mowing, {mowing + 0.5, mowing - 1, mowing, mowing + 1},
                             {mowing + 0.25, mowing, mowing, mowing});
    // The number in a mark is the position of its time in the list, so the fourth tedding stays S4
    // though two before it are left out. Tedding marks come before windrowing marks, even when the
    // windrowing is earlier.
    ASSERT_EQ(marks.size(), 3);
    EXPECT_EQ(marks[0].second, "S1");
    EXPECT_EQ(marks[1].second, "S4");
    EXPECT_EQ(marks[2].second, "W1");
    EXPECT_DOUBLE_EQ(marks[2].first, mowing + 0.25);
}

// The position of a time in its list has no influence either: windrowing in the fourth place gives
// exactly the same results as in the first.
TEST_F(GrassSeries, TeddingAndWindrowingInOneHourWindrows)
{
    db.run(run, kStation, run, 4);
    const HourlySeries s = read();
    Times times = mownAt(2001062100);
    times.tedding[2] = 2001062101;
    times.windrowing[3] = 2001062101;
    Times windrowing = mownAt(2001062100);
    windrowing.windrowing[0] = 2001062101;
    EXPECT_EQ(DryingModel(s, 3000, false, times), DryingModel(s, 3000, false, windrowing));
}

} // namespace
