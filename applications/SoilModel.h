#pragma once

#include <array>
#include <vector>

// The soil under a grower's field as the soil applications model it: the air's daily wave,
// damped and delayed with depth by how deep the wave reaches into a soil type in a moisture
// state. Temperatures and sums are integer tenths (of degrees, of degree-days).
namespace SoilModel {

constexpr int kSoilTypes = 7; // "Zand" .. "Veen"
constexpr int kMoistures = 3; // "Nat", "Vochtig", "Droog"
// A slot without a value.
constexpr int kNoValue = 32767;

// Damping depths in cm, indexed by moisture x 7 + soil type.
extern const std::array<int, kSoilTypes * kMoistures> DampingDepthTable;

// What the wave is reduced by: r = -depth / damping depth. The indexes are the lists' choices
// and are taken as valid.
struct Soil
{
    int soilType = 0;
    int moisture = 0;
    double depth = 15.0;

    int DampingDepth() const;
    double r() const;
};

// c[k] for k = 0, 3, ..., 21 (the others 0): minus the mean of the soil wave over the three
// hours from k.
using Coefficients = std::array<double, 24>;
Coefficients SoilWaveCoefficients(double r);

// One day's soil wave from its maximum and minimum (tenths): the three-hourly temperatures
// from 00:00 on.
struct DailyWave
{
    int mean = 0;
    int amplitude = 0;
    std::array<int, 8> t{};
};
DailyWave DailySoilWave(int tx, int tn, const Coefficients &c);

// The increment of one day with maximum tx and minimum tn above threshold, all in tenths.
int AddDailySoilSum(int tx, int tn, int threshold, const Coefficients &c);

// The soil temperature at every row from the air temperatures of the rows around it (slots of
// kNoValue are left out); a row whose window holds no value stays kNoValue.
std::vector<int> SoilTemperatureModel(const std::vector<int> &air, const std::vector<double> &times,
                                      const Soil &soil);

} // namespace SoilModel
