/*
 * Checks one damped soil wave in its two uses: the day's sum of degrees above a threshold, and a
 * soil temperature beside each forecast row. Soil type, moisture and depth give a ratio r, and r
 * gives the coefficients that the daily sum scales by the air's mean and amplitude. Temperatures
 * and sums are whole tenths of a degree, so truncation and rounding decide several of the expected
 * values.
 */
#include "applications/SoilModel.h"

#include "tests/applications/ForecastDb.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using SoilModel::Soil;

enum SoilType { Zand = 0, Veen = 6 };
enum Moisture { Nat = 0, Droog = 2 };

TEST(SoilModel, TheWaveOfWetSandAt15Centimetres)
{
    const Soil soil{Zand, Nat, 15.0};
    EXPECT_EQ(soil.DampingDepth(), 14);
    // r is minus the depth over the damping depth: -15 / 14 = -1.0714.
    EXPECT_NEAR(soil.r(), -1.0714, 5e-5);
    EXPECT_EQ((Soil{Veen, Droog, 15.0}.DampingDepth()), 5);
    EXPECT_EQ((Soil{5, 1, 15.0}.DampingDepth()), 12) << "Kom- en potklei, Vochtig";

    const SoilModel::Coefficients c = SoilModel::SoilWaveCoefficients(soil.r());
    // One value per three hours; the second half of the day is the first half negated, so c[0] is
    // -0.20955 and c[12] is 0.20955.
    const double expected[] = {-0.20955, 0.03554,  0.25981,  0.33189,
                               0.20955,  -0.03554, -0.25981, -0.33189};
    for (int k = 0; k < 24; ++k) {
        if (k % 3 == 0) {
            EXPECT_NEAR(c[std::size_t(k)], expected[k / 3], 5e-6) << "c[" << k << "]";
        } else {
            EXPECT_EQ(c[std::size_t(k)], 0.0) << "c[" << k << "]";
        }
    }
}

struct DayCase
{
    const char *name;
    int tx;
    int tn;
    int threshold;
    // (tx + tn + 1) div 2: 250 and 120 give 371 div 2 = 185.
    int mean;
    // Half of tx minus tn: 250 and 120 give 65.
    int amplitude;
    std::vector<int> t; // empty: not checked
    int increment;
};

class DailySoilSum : public testing::TestWithParam<DayCase>
{
};

TEST_P(DailySoilSum, SumsTheThreeHourlyExcessOverTheThreshold)
{
    const DayCase &c = GetParam();
    const SoilModel::Coefficients coefficients =
        SoilModel::SoilWaveCoefficients(Soil{Zand, Nat, 15.0}.r());
    const SoilModel::DailyWave wave = SoilModel::DailySoilWave(c.tx, c.tn, coefficients);
    EXPECT_EQ(wave.mean, c.mean);
    EXPECT_EQ(wave.amplitude, c.amplitude);
    if (!c.t.empty()) {
        EXPECT_EQ(std::vector<int>(wave.t.begin(), wave.t.end()), c.t);
    }
    EXPECT_EQ(SoilModel::AddDailySoilSum(c.tx, c.tn, c.threshold, coefficients), c.increment);
}

// In the first case 80 is 70 + 50 x 0.20955 with the fraction dropped. Each excess e then adds (e
// + 4) x 3 div 24 on its own: 20, 8, 11, 22 and 26 above 60 give 3 + 1 + 1 + 3 + 3 = 11, and the
// hours below 60 add nothing. Dividing the total of 87 once would give 10.
INSTANTIATE_TEST_SUITE_P(
    SoilModel, DailySoilSum,
    testing::Values(
        DayCase{"MaisOn12And2", 120, 20, 60, 70, 50, {80, 68, 57, 53, 59, 71, 82, 86}, 11},
        DayCase{"BietOn15And5", 150, 50, 30, 100, 50, {}, 70},
        DayCase{"On25And12Above15", 250, 120, 150, 185, 65, {}, 35},
        // (3 + 4) x 3 div 24 is 0; (4 + 4) x 3 div 24 is 1 at each of the eight hours.
        DayCase{"ConstantAtBasePlus3", 63, 63, 60, 63, 0, {}, 0},
        DayCase{"ConstantAtBasePlus4", 64, 64, 60, 64, 0, {}, 8},
        DayCase{"AtOrBelowTheBase", 60, 60, 60, 60, 0, {}, 0},
        // The division truncates toward zero: -299 div 2 is -149.
        DayCase{"FrostTruncatesTowardZero", -100, -200, 0, -149, 50, {}, 0}),
    [](const testing::TestParamInfo<DayCase> &info) { return std::string(info.param.name); });

struct CourseCase
{
    const char *name;
    Soil soil;
    std::vector<int> air;
    std::vector<int> soilTemperatures;
};

class SoilTemperatureModel : public testing::TestWithParam<CourseCase>
{
};

TEST_P(SoilTemperatureModel, FollowsTheAirsWaveOfTheRowsAround)
{
    const CourseCase &c = GetParam();
    std::vector<double> times;
    // 0.125 day is three hours, so row 0 is at midnight and row 8 at the next midnight.
    for (std::size_t i = 0; i < c.air.size(); ++i)
        times.push_back(ForecastDb::at(2001, 6, 21, 0) + 0.125 * double(i));
    EXPECT_EQ(SoilModel::SoilTemperatureModel(c.air, times, c.soil), c.soilTemperatures);
}

// The mean is 100 and half the spread (150 - 60) / 2 = 45, which makes the lowest surface value
// 55. The clock sets the phase, not the air: the coolest air is at 03:00, yet the surface wave is
// lowest at 06:00.
const std::vector<int> kDay{80, 60, 70, 120, 150, 130, 100, 90};
constexpr int kNo = SoilModel::kNoValue;

// Mean and half spread come from the rows in a window around each row. Five rows average 480 / 5 =
// 96, and seven remaining values 680 / 7, about 97. In the last case row 5 sees rows 1 to 8, of
// which one is 200, so its mean is 112.5; rows 8 to 11 share rows 4 to 11 with a mean of 150.
INSTANTIATE_TEST_SUITE_P(
    SoilModel, SoilTemperatureModel,
    testing::Values(
        CourseCase{"WetSand15", {Zand, Nat, 15.0}, kDay, {114, 104, 93, 85, 86, 96, 107, 115}},
        CourseCase{"AtTheSurfaceTheAirsWave",
                   {Zand, Nat, 0.0},
                   kDay,
                   {100, 68, 55, 68, 100, 132, 145, 132}},
        CourseCase{"DryPeatDampsAndDelays",
                   {Veen, Droog, 15.0},
                   kDay,
                   {100, 102, 102, 101, 100, 98, 98, 99}},
        CourseCase{"EightEqualRows",
                   {Zand, Nat, 15.0},
                   std::vector<int>(8, 123),
                   std::vector<int>(8, 123)},
        CourseCase{"FiveRowsUseAllFive",
                   {Zand, Nat, 15.0},
                   {80, 60, 70, 120, 150},
                   {110, 100, 89, 81, 82}},
        // The row without a value stays out of count, sum and extremes.
        CourseCase{"AnEmptyTemperatureIsNotAveraged",
                   {Zand, Nat, 15.0},
                   {80, 60, 70, kNo, 150, 130, 100, 90},
                   {111, 101, 90, 82, 83, 93, 104, 112}},
        CourseCase{"NoValueAtAll", {Zand, Nat, 15.0}, {kNo, kNo}, {kNo, kNo}},
        // Eight rows starting four before, moved into the rows at both ends.
        CourseCase{"TheWindowStaysInsideTheRows",
                   {Zand, Nat, 15.0},
                   {100, 100, 100, 100, 100, 100, 100, 100, 200, 200, 200, 200},
                   {100, 100, 100, 100, 100, 108, 133, 154, 165, 155, 142, 134}}),
    [](const testing::TestParamInfo<CourseCase> &info) { return std::string(info.param.name); });

} // namespace
