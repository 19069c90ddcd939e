/*
 * Models the soil temperature as a daily sine, shrunk by exp(r) and shifted by r, where r comes
 * from a Soil's depth and damping depth. SoilWaveCoefficients feeds DailySoilWave and
 * AddDailySoilSum, which work from a day's maximum and minimum; SoilTemperatureModel works row by
 * row from nearby air temperatures. Both routes end in integer tenths, so each rounding or cut
 * shows in the result.
 */
#include "applications/SoilModel.h"

#include "core/DateTimeHelpers.h"

#include <algorithm>
#include <cmath>

namespace SoilModel {

// Each table keeps the value of pi it was fitted with.
constexpr double kPiCoefficients = 3.14159265;
constexpr double kPiCourse = 3.1415927;

const std::array<int, kSoilTypes * kMoistures> DampingDepthTable{
    14, 14, 12, 12, 12, 12, 6, // Nat
    15, 15, 13, 13, 13, 12, 6, // Vochtig
    8,  8,  7,  7,  7,  12, 5, // Droog
};

int Soil::DampingDepth() const
{
    return DampingDepthTable[std::size_t(moisture * kSoilTypes + soilType)];
}

double Soil::r() const
{
    return -depth / DampingDepth();
}

Coefficients SoilWaveCoefficients(double r)
{
    Coefficients c{};
    for (int k = 0; k < 24; k += 3) {
        // The integral of the sine over three hours with its sign turned; DailySoilWave subtracts
        // it, which turns the sign back.
        c[std::size_t(k)] = (std::cos((k + 15) * kPiCoefficients * (1.0 / 12) + r) -
                             std::cos((k + 12) * kPiCoefficients * (1.0 / 12) + r)) *
                            std::exp(r) * (1.0 / 3) * 12 / kPiCoefficients;
    }
    return c;
}

DailyWave DailySoilWave(int tx, int tn, const Coefficients &c)
{
    DailyWave wave;
    // The 1 rounds a positive half up: 200 and 101 give a mean of 151 and an amplitude of 50.
    wave.mean = (tx + tn + 1) / 2;
    wave.amplitude = (tx - tn + 1) / 2;
    for (int k = 0; k < 8; ++k)
        wave.t[std::size_t(k)] =
            int(std::trunc(wave.mean - wave.amplitude * c[std::size_t(3 * k)]));
    return wave;
}

int AddDailySoilSum(int tx, int tn, int threshold, const Coefficients &c)
{
    int increment = 0;
    for (const int t : DailySoilWave(tx, tn, c).t) {
        // Each temperature stands for 3 of the 24 hours, and the 4 rounds that eighth: 20 tenths
        // above the threshold add 24 * 3 / 24 = 3, while 3 tenths add 0.
        if (t > threshold)
            increment += ((t - threshold) + 4) * 3 / 24;
    }
    return increment;
}

std::vector<int> SoilTemperatureModel(const std::vector<int> &air, const std::vector<double> &times,
                                      const Soil &soil)
{
    const int n = int(std::min(air.size(), times.size()));
    const double r = soil.r();
    std::array<double, 24> f{};
    for (int h = 0; h < 24; ++h)
        f[std::size_t(h)] = std::exp(r) * std::sin(h * kPiCourse * (1.0 / 12) + kPiCourse + r);

    std::vector<int> result(std::size_t(n), kNoValue);
    constexpr int kWindow = 8;
    for (int i = 0; i < n; ++i) {
        // Four rows before to three after, slid inward at the ends: of 61 rows, row 0 uses 0 to 7
        // and row 60 uses 53 to 60. A list shorter than eight is used whole.
        const int from = std::max(0, std::min(i - 4, n - kWindow));
        const int to = std::min(n, from + kWindow);
        int count = 0;
        int sum = 0;
        int maximum = -999;
        int minimum = 999;
        for (int j = from; j < to; ++j) {
            const int t = air[std::size_t(j)];
            if (t >= kNoValue)
                continue;
            ++count;
            sum += t;
            maximum = std::max(maximum, t);
            minimum = std::min(minimum, t);
        }
        if (count == 0)
            continue;
        const int mean = (2 * sum + count) / (2 * count);
        const int halfRange = (maximum - minimum + 1) / 2;
        const int hour = DecodeDateTime(times[std::size_t(i)]).hour % 24;
        result[std::size_t(i)] = int(std::trunc(mean + halfRange * f[std::size_t(hour)] + 0.5));
    }
    return result;
}

} // namespace SoilModel
