#pragma once

// The codes of the kinds of stored data, shared by the importers, the queries and the
// presentations. Satellite and chart kinds are also the Type column of Sat and Charts.
namespace DataKind {

constexpr int ShortTexts = 0;
constexpr int LongTexts = 1;
constexpr int ShortForecasts = 2;
constexpr int MidForecasts = 3;
constexpr int LongForecasts = 4;
constexpr int SatHolland1 = 8;
constexpr int SatHolland2 = 9;
constexpr int SatEuropeInfrared = 10;
constexpr int SatEuropeVisible = 11;
constexpr int ChartPressure = 12;
constexpr int ChartPrecipitation6h = 13;
constexpr int ChartPrecipitation24h = 14;
constexpr int ChartMinTemperature = 15;
constexpr int ChartMaxTemperature = 16;
constexpr int ObsRo = 17;
constexpr int ObsLo = 20;
constexpr int ObsRk = 21;
constexpr int RadarNl = 24;
constexpr int RadarDl = 25;
constexpr int RadarGb = 26;

// The ensemble row of the file definitions has no kind.
constexpr int None = -1;

} // namespace DataKind
