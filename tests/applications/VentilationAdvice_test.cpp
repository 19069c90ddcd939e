/*
 * Checks ventilation advice in three stages: classifying one hour from four temperatures, turning
 * a class into a coloured cell, and spreading three-hourly rows over a grid of hours by days. The
 * Spreading tests store rows in a test database and read them back through StationRuns before
 * V::Spread gets them, while the nine-day test feeds V::Spread directly. In classes[hour][day] an
 * hour that nothing fills is kMissing, whereas NoData marks an hour whose source row lacked a
 * value.
 */
#include "applications/ForecastValues.h"
#include "applications/StationRuns.h"
#include "applications/VentilationAdvice.h"
#include "tests/applications/ForecastDb.h"

#include <gtest/gtest.h>

namespace {

using V = VentilationAdvice;

struct ClassCase
{
    // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char *name;
    double product;
    double desired;
    double outside;
    double dewPoint;
    int adviceClass;
    const char *letter;
};

class ClassifyHour : public testing::TestWithParam<ClassCase>
{
};

TEST_P(ClassifyHour, GivesTheClassOfTheLastTestThatHolds)
{
    const ClassCase &c = GetParam();
    const int result = V::ClassifyHour(c.product, c.desired, c.outside, c.dewPoint);
    EXPECT_EQ(result, c.adviceClass);
    EXPECT_EQ(V::LetterOf(result), c.letter);
}

// Product against desired decides between cooling, holding and warming. With both at 10, a dew
// point of 8.0 still passes and 8.1 does not, so the limit is two degrees lower. When cooling to
// 10, air of 8 is not yet too cold, which leaves a dew point of 7.5 to make it too humid.
INSTANTIATE_TEST_SUITE_P(
    VentilationAdvice, ClassifyHour,
    testing::Values(ClassCase{"HoldingOutsideMuchColder", 15, 15, 10, 5, V::TooCold, "K"},
                    ClassCase{"CoolingOutsideTooCold", 15, 10, 5, 2, V::TooCold, "K"},
                    ClassCase{"CoolingNothingHolds", 15, 10, 9, 3, V::Ventilate, ""},
                    ClassCase{"WarmingOutsideTooWarm", 8, 10, 21, 7, V::TooWarm, "W"},
                    // Two tenths above desired is cooling: outside not colder than the product.
                    ClassCase{"TwoTenthsIsCooling", 15.2, 15.0, 15.2, 5.0, V::TooWarm, "W"},
                    // One tenth is holding: 15.2 outside is not more than a degree above.
                    ClassCase{"OneTenthIsHolding", 15.1, 15.0, 15.2, 5.0, V::Ventilate, ""},
                    ClassCase{"HoldingDewPointTooHigh", 10, 10, 10, 8.1, V::DewPoint, "D"},
                    ClassCase{"HoldingDewPointJustLowEnough", 10, 10, 10, 8.0, V::Ventilate, ""},
                    ClassCase{"CoolingHumidAir", 15, 10, 8, 7.5, V::TooHumid, "V"},
                    ClassCase{"OutsideMissing", 15, 10, ForecastValues::kMissing, 5, V::NoData, ""},
                    ClassCase{"DewPointMissing", 15, 10, 5, 3276.6, V::NoData, ""}),
    [](const testing::TestParamInfo<ClassCase> &info) { return std::string(info.param.name); });

// Three different colours show which legend entry was taken: the first for no data, the second for
// ventilating, the third for a class that advises against it, here TooHumid.
TEST(VentilationAdvice, CellsTakeTheLegendColourAndAWhiteLetter)
{
    const std::array<std::uint32_t, 3> legend{0x111111, 0x222222, 0x333333};
    for (const int noData : {int(V::NoData), ForecastValues::kMissing, ForecastValues::kNoRow}) {
        const V::Cell cell = V::CellOf(noData, legend);
        EXPECT_EQ(cell.background, 0x111111u);
        EXPECT_EQ(cell.letter, "");
    }
    EXPECT_EQ(V::CellOf(V::Ventilate, legend).background, 0x222222u);
    EXPECT_EQ(V::CellOf(V::Ventilate, legend).letter, "");
    const V::Cell humid = V::CellOf(V::TooHumid, legend);
    EXPECT_EQ(humid.background, 0x333333u);
    EXPECT_EQ(humid.text, 0xFFFFFFu);
    EXPECT_EQ(humid.letter, "V");
}

// Spreading three-hourly rows of a real FcstMid to hours, product 15 and desired 10 degrees.
class Spreading : public testing::Test
{
protected:
    // Returns a value, so the read is checked with EXPECT: gtest's ASSERT macros need a void
    // function. El7 becomes the outside temperature and El8 the dew point.
    V::Result advise()
    {
        std::vector<StationRuns::Row> rows;
        db::Query query(db.module.NimbarDatabase);
        const StationRuns runs(&db.module, "FcstMid", nullptr);
        const db::Result read = runs.ReadRows(query, kStation, kRun, {"El7", "El8"}, &rows);
        EXPECT_TRUE(read.ok()) << read.error.toStdString();
        std::vector<V::Row> hours;
        for (const auto &row : rows)
            hours.push_back({row.dtg, row.values[0], row.values[1]});
        return V::Spread(hours, 15.0, 10.0);
    }
    // Stores under the same run and station that advise() asks for; with others the read would not
    // find the row.
    void row(int day, int hour, const QVariant &t, const QVariant &d)
    {
        db.row(kRun, kStation, ForecastDb::at(2001, 6, day, hour), t, d);
    }

    static constexpr int kStation = 6260;
    const double kRun = ForecastDb::at(2001, 6, 21, 6);
    ForecastDb db;
};

TEST_F(Spreading, APairFillsItsThreeHoursAndTheLastRowOnlyItsOwn)
{
    // The hours between are interpolated: from 6.0 to 9.0 the outside air is 7.0 at 10:00, which
    // is 30 tenths below the desired 10, and 8.0 at 11:00.
    row(21, 9, 6.0, 3.0);
    row(21, 12, 9.0, 3.6);
    const V::Result r = advise();
    EXPECT_EQ(r.classes[9][0], V::TooCold);
    EXPECT_EQ(r.classes[10][0], V::TooCold);
    // 8.0 outside: T - G = -20 tenths is not below -20.
    EXPECT_EQ(r.classes[11][0], V::Ventilate);
    EXPECT_EQ(r.classes[12][0], V::Ventilate);
    EXPECT_EQ(r.classes[13][0], ForecastValues::kMissing);
    EXPECT_EQ(r.classes[8][0], ForecastValues::kMissing);
    EXPECT_EQ(r.dayLabels, QStringList{"21 jun"});
    // One more than the number of day labels, as in the later tests with two and seven days.
    EXPECT_EQ(r.gridRows, 2);
}

TEST_F(Spreading, APairAcrossMidnightFillsTheLastHoursOfTheDay)
{
    row(21, 21, 9.0, 3.0);
    row(22, 0, 9.0, 3.0);
    const V::Result r = advise();
    // The row of 00:00 closes the pair but belongs to the next day, so its own hour is in the
    // second day's column.
    for (int hour : {21, 22, 23})
        EXPECT_EQ(r.classes[hour][0], V::Ventilate) << hour;
    EXPECT_EQ(r.classes[0][1], V::Ventilate);
    EXPECT_EQ(r.classes[1][1], ForecastValues::kMissing);
    EXPECT_EQ(r.dayLabels, (QStringList{"21 jun", "22 jun"}));
    EXPECT_EQ(r.gridRows, 3);
}

TEST_F(Spreading, AGapOfSixHoursFillsOnlyTheRowsOwnHour)
{
    row(21, 12, 9.0, 3.0);
    row(21, 18, 9.0, 3.0);
    const V::Result r = advise();
    EXPECT_EQ(r.classes[12][0], V::Ventilate);
    // Only rows three hours apart are joined, so the hours between these two are not interpolated.
    EXPECT_EQ(r.classes[13][0], ForecastValues::kMissing);
    EXPECT_EQ(r.classes[14][0], ForecastValues::kMissing);
    EXPECT_EQ(r.classes[18][0], V::Ventilate);
}

TEST_F(Spreading, AnEmptyDewPointIsNoDataAndSoIsWhatIsSpreadFromIt)
{
    // Read as 0 degrees, this row would advise ventilating.
    row(21, 9, 9.0, QVariant());
    row(21, 12, 9.0, 3.0);
    const V::Result r = advise();
    EXPECT_EQ(r.classes[9][0], V::NoData);
    // Interpolation needs both ends, so the missing dew point at 09:00 also spoils 10:00 and
    // 11:00, while 12:00 uses its own row.
    EXPECT_EQ(r.classes[10][0], V::NoData);
    EXPECT_EQ(r.classes[11][0], V::NoData);
    EXPECT_EQ(r.classes[12][0], V::Ventilate);
}

TEST(VentilationAdvice, APairOverMidnightSpillsIntoTheNextDayAndTheEighthDayEnds)
{
    // Rows at 01:00, 04:00 .. 22:00 for nine days.
    std::vector<V::Row> rows;
    // Eight rows a day make 72. Row 55 is 27 June 22:00 and row 56 is 28 June 01:00, the pair that
    // reaches into the eighth column.
    for (int step = 0; step < 9 * 8; ++step)
        rows.push_back({ForecastDb::at(2001, 6, 21, 1) + step / 8.0, 9.0, 3.0});
    const V::Result r = V::Spread(rows, 15.0, 10.0);
    EXPECT_EQ(r.gridRows, 8);
    ASSERT_EQ(r.dayLabels.size(), 7);
    EXPECT_EQ(r.dayLabels.back(), "27 jun");
    EXPECT_EQ(r.classes[0][0], ForecastValues::kMissing);
    // 22:00 and 01:00 fill 22, 23 and 00 of the next day.
    EXPECT_EQ(r.classes[0][1], V::Ventilate);
    EXPECT_EQ(r.classes[23][6], V::Ventilate);
    // The eighth day is reached only by the seventh's last pair; its own rows are not read.
    EXPECT_EQ(r.classes[0][7], V::Ventilate);
    EXPECT_EQ(r.classes[1][7], ForecastValues::kMissing);
}

} // namespace
