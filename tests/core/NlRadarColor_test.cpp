// The two built-in NL colour scales at every threshold, the class values and the rain rates.
#include "core/NlRadarColor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A run of values sharing one colour, with first and last both included.
struct Band
{
    int first;
    int last;
    std::uint32_t colour;
};

// A scale function under test with the bands it must follow, in rising order and without gaps.
struct Scale
{
    const char *name;
    std::uint32_t (*colourOf)(std::uint8_t);
    std::vector<Band> bands;
};

void PrintTo(const Scale &c, std::ostream *os)
{
    *os << c.name;
}

// Both scales give no colour to the low values and to 255, so the last coloured band ends at 254.
const Scale scales[] = {
    {"six_colours",
     NlRadarDefaultColor7,
     {{0, 77, NlNoColor},
      {78, 92, 0x0000FFFF},
      {93, 109, 0x0011BCEE},
      {110, 124, 0x001775E8},
      {125, 141, 0x001D35E2},
      {142, 156, 0x001628A9},
      {157, 254, 0x000D1866},
      {255, 255, NlNoColor}}},
    {"eleven_colours",
     NlRadarDefaultColor12,
     {{0, 71, NlNoColor},
      {72, 77, 0x00E8E8E8},
      {78, 86, 0x00D3D3D3},
      {87, 99, 0x00BFBFBF},
      {100, 109, 0x009A9A9A},
      {110, 118, 0x0000FFFF},
      {119, 124, 0x0001DEFE},
      {125, 131, 0x00469EFF},
      {132, 141, 0x00007AF4},
      {142, 147, 0x000000FF},
      {148, 154, 0x00FFFF00},
      {155, 163, 0x00000000},
      {164, 254, 0x00FFFFFF},
      {255, 255, NlNoColor}}},
};

class NlRadarScale : public testing::TestWithParam<Scale>
{
};

// Checks all 256 values, not just the thresholds, so a boundary that is off by one fails on the
// value concerned.
TEST_P(NlRadarScale, EveryValueHasItsBandsColour)
{
    const Scale &scale = GetParam();
    int next = 0;
    for (const Band &band : scale.bands) {
        // next is the first value not yet covered. A gap or overlap in the table stops the test
        // here, and the check for 256 at the end catches a table that stops early.
        ASSERT_EQ(band.first, next) << "bands must cover 0 to 255";
        for (int v = band.first; v <= band.last; ++v)
            EXPECT_EQ(scale.colourOf(std::uint8_t(v)), band.colour) << "value " << v;
        next = band.last + 1;
    }
    EXPECT_EQ(next, 256);
}

INSTANTIATE_TEST_SUITE_P(Scales, NlRadarScale, testing::ValuesIn(scales),
                         [](const auto &info) { return std::string(info.param.name); });

// Classes 1 to 5 rise by 16 from 87 to 151, but 6 gives 157, not 167. Everything outside 0 to 6,
// negative values included, gives 255.
TEST(NlRadarClassToValue, ClassesAndAnythingElse)
{
    const std::pair<int, int> rows[] = {{0, 0},    {1, 87},  {2, 103},   {3, 119},
                                        {4, 135},  {5, 151}, {6, 157},   {7, 255},
                                        {-1, 255}, {8, 255}, {127, 255}, {-128, 255}};
    for (const auto &[radarClass, value] : rows)
        EXPECT_EQ(NlRadarClassToValue(std::int8_t(radarClass)), value) << "class " << radarClass;
}

struct Rate
{
    int value;
    double rate;
    double tolerance; // relative, or absolute for the rates near 0
    bool relative;
};

// 0 and 60 give no rain, the first rate above 0 comes at 61, and 255 gives -1 instead of a rate.
TEST(NlRadarValueToMmPerHour, SampleEntries)
{
    const Rate rows[] = {
        {0, 0.0, 0, false},         {60, 0.0, 0, false},        {61, 0.0316, 5e-5, false},
        {78, 0.107302, 1e-5, true}, {93, 0.315759, 1e-5, true}, {110, 1.07302, 1e-5, true},
        {125, 3.15759, 1e-5, true}, {142, 10.7302, 1e-5, true}, {157, 31.5759, 1e-5, true},
        {200, 696.797, 1e-5, true}, {254, 33931.7, 1e-5, true}, {255, -1.0, 0, false}};
    for (const Rate &row : rows) {
        const double got = NlRadarValueToMmPerHour(std::uint8_t(row.value));
        // Rates run from about 0.03 to 33931.7, so one absolute tolerance wouldn't suit them all.
        // At 142 the allowance is 1e-5 * 10.7302, about 0.0001.
        const double allowed = row.relative ? row.tolerance * row.rate : row.tolerance;
        EXPECT_NEAR(got, row.rate, allowed) << "value " << row.value;
    }
}

TEST(NlRadarValueToMmPerHour, FollowsMarshallPalmerFrom61To254)
{
    for (int v = 61; v <= 254; ++v) {
        // The value stands for (v - 63) / 2 dBZ, and Z = 200 * R^1.6 is solved for R with 1 / 1.6
        // = 0.625. For 110 that is 23.5 dBZ, z about 223.9 and a rate of about 1.073.
        const double z = std::pow(10.0, (v - 63) / 20.0);
        const double rate = std::pow(z / 200.0, 0.625);
        EXPECT_NEAR(NlRadarValueToMmPerHour(std::uint8_t(v)), rate, 1e-5 * rate) << "value " << v;
    }
}

} // namespace
