/*
 * Checks how forecast values become whole tenths and which of them count as missing. A table
 * drives both checks for each value, and a separate test covers database fields and a value far
 * beyond the int range.
 */
#include "applications/ForecastValues.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using namespace ForecastValues;

struct TenthsCase
{
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits or underscores.
    const char *name;
    double value;
    int tenths;
    bool missing;
};

class TenthsOf : public testing::TestWithParam<TenthsCase>
{
};

// The cut toward zero treats the signs differently: -2.36 gives -23.6 + 0.5 = -23.1, so -23, while
// 2.35 gives 24. Likewise 3276.55 reaches 32766 and is missing, but 3276.5 stops at 32765.
TEST_P(TenthsOf, AreTheIntegerPartTowardZeroOfTenTimesPlusAHalf)
{
    const TenthsCase &c = GetParam();
    EXPECT_EQ(Tenths(c.value), c.tenths);
    EXPECT_EQ(IsMissing(c.value), c.missing);
}

INSTANTIATE_TEST_SUITE_P(ForecastValues, TenthsOf,
                         testing::Values(TenthsCase{"SmallNegativeToZero", -0.04, 0, false},
                                         TenthsCase{"NegativeHalfTenthStillZero", -0.06, 0, false},
                                         TenthsCase{"NegativeTowardZero", -0.16, -1, false},
                                         TenthsCase{"PositiveRoundsUp", 2.35, 24, false},
                                         TenthsCase{"NegativeNotMirrored", -2.36, -23, false},
                                         TenthsCase{"ReachesTheMissingValue", 3276.55, 32766, true},
                                         TenthsCase{"JustBelowMissing", 3276.5, 32765, false},
                                         TenthsCase{"TheMissingValueItself", 32766, 327660, true}),
                         [](const testing::TestParamInfo<TenthsCase> &info) {
                             return std::string(info.param.name);
                         });

TEST(ForecastValues, AnEmptyFieldIsMissingAndAStoredZeroIsNot)
{
    EXPECT_TRUE(IsMissing(FromField(QVariant())));
    EXPECT_EQ(FromField(QVariant(0.0)), 0.0);
    EXPECT_EQ(FromField(QVariant(-3.5)), -3.5);
    EXPECT_EQ(Tenths(1e300), INT_MAX);
}

} // namespace
