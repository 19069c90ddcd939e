/*
 * Tests the psychrometric calculation from the texts a user enters to the texts shown. Each table
 * row gives a pressure, a temperature and one humidity quantity to solve, and expects either
 * thirteen formatted values or a Dutch message. Separate tests cover the functions beneath it: the
 * lowest admissible values, the wet bulb search on NaN, the limits on humidity and the sign of
 * rounded zeros. Number texts depend on the locale, so the tests that compare them set one first.
 */
#include "applications/Psychrometrics.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using psychrometrics::Given;

// The thirteen values as the table shows them: p, T, Tw, Td, RH, e, esw, es, deficit, r,
// absolute, rmax, maximum absolute.
struct SolveCase
{
    // Names the test case, so it must be unique and hold only letters, digits or underscores.
    const char *name;
    const char *pressure;
    const char *temperature;
    Given given;
    // Wet bulb or dew point in degrees, or relative humidity in percent, depending on given. It is
    // raw input and may have leading spaces or be blank.
    const char *value;
    // Empty exactly when error is not; the test uses this to decide whether solve should succeed.
    QStringList shown;
    const char *error;
};

// The limits are tested from both sides where they matter: at 15 degrees a wet bulb of 3.3 is
// solved and 3.2 refused, 15.0 is solved and 15.1 refused. Out-of-range messages show the number
// with one decimal, while unreadable input is quoted as typed without its leading spaces.
const SolveCase kSolveCases[] = {
    {"SaturatedWetBulb",
     "1000.0",
     "15.0",
     Given::WetBulb,
     "15.0",
     {"1000.0", "15.0", "15.0", "15.0", "100.0", "17.1", "17.1", "17.1", "0.0", "10.8", "13.0",
      "10.8", "13.0"},
     ""},
    // The ratio of the mixing ratios, not e / es (52.7).
    {"WetBulbOfTen",
     "1000.0",
     "15.0",
     Given::WetBulb,
     "10.0",
     {"1000.0", "15.0", "10.0", "5.4", "52.2", "9.0", "12.3", "17.1", "8.1", "5.6", "6.8", "10.8",
      "13.0"},
     ""},
    {"LowestWetBulb",
     "1000.0",
     "15.0",
     Given::WetBulb,
     " 3.3",
     {"1000.0", "15.0", "3.3", "-60.2", "0.1", "0.0", "7.7", "17.1", "17.0", "0.0", "0.0", "10.8",
      "13.0"},
     ""},
    {"DewPointOfTen",
     "1000.0",
     "20.0",
     Given::DewPoint,
     "10.0",
     {"1000.0", "20.0", "14.1", "10.0", "51.9", "12.3", "16.1", "23.4", "11.1", "7.7", "9.2",
      "14.8", "17.6"},
     ""},
    {"HalfSaturated",
     "1000.0",
     "20.0",
     Given::RelativeHumidity,
     "50",
     {"1000.0", "20.0", "13.9", "9.4", "50.0", "11.8", "15.9", "23.4", "11.6", "7.4", "8.8", "14.8",
      "17.6"},
     ""},
    // es - e falls a hair below zero here.
    {"SaturatedHumidity",
     "1000.0",
     "15.0",
     Given::RelativeHumidity,
     "100",
     {"1000.0", "15.0", "15.0", "15.0", "100.0", "17.1", "17.1", "17.1", "0.0", "10.8", "13.0",
      "10.8", "13.0"},
     ""},
    // 0 would give e = 0 and a dew point of NaN; the table of 1 % instead.
    {"HumidityZero",
     "1000.0",
     "15.0",
     Given::RelativeHumidity,
     "  0",
     {"1000.0", "15.0", "3.4", "-40.6", "1.0", "0.2", "7.8", "17.1", "16.9", "0.1", "0.1", "10.8",
      "13.0"},
     ""},
    {"HumidityEmpty",
     "1000.0",
     "15.0",
     Given::RelativeHumidity,
     "   ",
     {"1000.0", "15.0", "3.4", "-40.6", "1.0", "0.2", "7.8", "17.1", "16.9", "0.1", "0.1", "10.8",
      "13.0"},
     ""},
    {"WetBulbTooLow",
     "1000.0",
     "15.0",
     Given::WetBulb,
     " 3.2",
     {},
     "Natteboltemperatuur 3.2 te laag"},
    {"WetBulbTooHigh",
     "1000.0",
     "15.0",
     Given::WetBulb,
     "15.1",
     {},
     "Natteboltemperatuur 15.1 te hoog"},
    {"DewPointTooLow",
     "1000.0",
     "15.0",
     Given::DewPoint,
     "-61.0",
     {},
     "Dauwpuntstemperatuur -61.0 te laag"},
    {"DewPointTooHigh",
     "1000.0",
     "15.0",
     Given::DewPoint,
     "16.0",
     {},
     "Dauwpuntstemperatuur 16.0 te hoog"},
    // Reachable by stepping; without the check humidity mode never settles.
    {"NoPressureWithHumidity",
     "   0.0",
     "15.0",
     Given::RelativeHumidity,
     "50",
     {},
     "Luchtdruk 0.0 te laag"},
    {"NoPressureWithWetBulb",
     "   0.0",
     "15.0",
     Given::WetBulb,
     "10.0",
     {},
     "Luchtdruk 0.0 te laag"},
    // 17.0 hPa is below the saturation pressure of 15 degrees.
    {"PressureBelowSaturation",
     "  17.0",
     "15.0",
     Given::DewPoint,
     "10.0",
     {},
     "Luchtdruk 17.0 te laag"},
    // A comma is the decimal sign too, even where the point is the system's.
    {"CommasReadAsDecimalSigns",
     "1000,0",
     "15,0",
     Given::WetBulb,
     "10,0",
     {"1000.0", "15.0", "10.0", "5.4", "52.2", "9.0", "12.3", "17.1", "8.1", "5.6", "6.8", "10.8",
      "13.0"},
     ""},
    {"WetBulbOfTwoDecimalSigns",
     "1000.0",
     "15.0",
     Given::WetBulb,
     "1,2.3",
     {},
     "Natteboltemperatuur (°C): \"1,2.3\" is geen getal"},
    {"DewPointOfALoneSign",
     "1000.0",
     "15.0",
     Given::DewPoint,
     " -",
     {},
     "Dauwpuntstemperatuur (°C): \"-\" is geen getal"},
    {"PressureOfAPointOnly",
     "    .",
     "15.0",
     Given::RelativeHumidity,
     "50",
     {},
     "Luchtdruk (hPa): \".\" is geen getal"},
};

// The values and messages written with the point of an English system.
class Solve : public testing::TestWithParam<SolveCase>
{
protected:
    // As a member it is set up before the test body runs and lives until the fixture is destroyed,
    // so both the solving and the formatting of the values fall under it.
    const testsupport::ScopedLocale locale{QLocale(QLocale::English, QLocale::UnitedKingdom)};
};

TEST_P(Solve, GivesTheTableOrTheMessage)
{
    const SolveCase &c = GetParam();
    const psychrometrics::Result result =
        psychrometrics::solve({c.pressure, c.temperature, c.value, c.given});
    EXPECT_EQ(result.error, QString::fromUtf8(c.error));
    // Must stop the test on a mismatch. It also ties success to the row's expected values, so a
    // row cannot pass with both a message and a table.
    ASSERT_EQ(result.ok(), !c.shown.isEmpty());
    if (result.ok()) {
        EXPECT_EQ(psychrometrics::Values(*result.state), c.shown);
    }
}

INSTANTIATE_TEST_SUITE_P(Psychrometrics, Solve, testing::ValuesIn(kSolveCases),
                         [](const testing::TestParamInfo<SolveCase> &info) {
                             return std::string(info.param.name);
                         });

// The lower limit corresponds to 0.1 % of the saturation vapour pressure. At 15 degrees that is
// about 0.017 hPa, with a dew point of -60.28 and a wet bulb of 3.2995. This is why the table
// accepts 3.3 but refuses 3.2 and a dew point of -61.0.
TEST(Psychrometrics, TheLowestAdmissibleValuesAtFifteenDegrees)
{
    using namespace psychrometrics;
    const double dewLow = DewPointFromVapourPressure(0.001 * SaturationVapourPressure(15.0));
    EXPECT_NEAR(dewLow, -60.28, 0.005);
    const auto wetLow = WetBulbTemperature(15.0, SaturationVapourPressure(dewLow), dewLow);
    // The result is optional and must hold a value before it is read below.
    ASSERT_TRUE(wetLow);
    EXPECT_NEAR(*wetLow, 3.2995, 0.00005);
}

// Comparisons with NaN are false, so a search that waits for its difference to become small would
// not end by itself. An empty result is expected whether the vapour pressure or the dew point is
// NaN.
TEST(Psychrometrics, TheWetBulbSteppingEndsOnInputThatNeverSettles)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(psychrometrics::WetBulbTemperature(15.0, nan, 5.0).has_value());
    EXPECT_FALSE(psychrometrics::WetBulbTemperature(15.0, 10.0, nan).has_value());
}

// The range is 1 to 100, and blank text counts as the lowest value. The HumidityZero and
// HumidityEmpty rows of the table therefore both show 1.0 %.
TEST(Psychrometrics, TheHumidityIsHeldToTheRangeOfItsButtons)
{
    using psychrometrics::HeldRelativeHumidity;
    EXPECT_EQ(HeldRelativeHumidity("  0"), 1);
    EXPECT_EQ(HeldRelativeHumidity(""), 1);
    EXPECT_EQ(HeldRelativeHumidity(" 55"), 55);
    EXPECT_EQ(HeldRelativeHumidity("999"), 100);
}

// The sign is decided after rounding to one decimal: -0.04 becomes 0,0 without a minus, while
// -0.06 rounds to -0,1 and keeps it. The Dutch locale gives the comma.
TEST(Psychrometrics, AValueThatRoundsToZeroShowsNoSign)
{
    const testsupport::ScopedLocale dutch(QLocale(QLocale::Dutch, QLocale::Netherlands));
    using psychrometrics::FormatValue;
    EXPECT_EQ(FormatValue(-1e-15), "0,0");
    EXPECT_EQ(FormatValue(-0.04), "0,0");
    EXPECT_EQ(FormatValue(-0.06), "-0,1");
}

} // namespace
