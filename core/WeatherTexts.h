#pragma once

#include <QString>

// The Dutch texts of coded weather values and the conversions of wind speed and cloud cover into
// the user's display units. A code outside its table gives the empty text.

// The compass sector 0 (north) to 15 of 0 to 360 degrees, clockwise in steps of 22.5 degrees;
// -1 for any other value.
int CompassSector(int degrees);

// directionUnit 2 gives the degrees as a number, any other unit a compass text of three
// characters ("  N", "NNO", ...); 999 gives "VAR" in every unit.
QString WindDirectionText(int degrees, int directionUnit);

struct CloudCover
{
    double value = 0; // in the chosen unit: octas, or percent for unit 3
    QString text;
};
// cloudUnit 1 a description, 2 the octas, 3 the percentage; any other unit an empty text.
CloudCover CloudCoverText(int octas, int cloudUnit);

// From metres per second into unit 1 m/s, 2 km/uur, 3 Beaufort (1 to 12), 4 knots; 0 for any
// other unit. The value is a double: a float would put 32.4 just above the Beaufort bound.
double ConvertWindSpeed(double metresPerSecond, int unit);

// The two-letter symbol code of a present-weather code 0 to 99 (none for 9).
QString WeatherCodeToSymbolCode(int code);
// A present-weather code 0 to 99 (none for 9), or a warning -8 to -1. The table presentation
// uses the same texts.
QString WeatherTypeText(int code);
// The extended weather codes of the forecasts.
QString WeatherTypeTextExtended(int code);
QString PrecipitationTypeText(int code);
// Road-surface states 0 to 21.
QString RoadConditionText(int code);

struct RangeValue
{
    QString text; // "15-20", or "15" when the low part is 0
    double mean = 0;
};
// The value truncated to an integer is read as high x 100 + low.
RangeValue DecodeRangeValue(double value);
