#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The sums behind the air-humidity window: from the air pressure, the air temperature and one
// humidity quantity, the thirteen quantities of the psychrometric table. Temperatures in
// degrees Celsius, pressures in hPa, mixing ratios in g/kg.
namespace psychrometrics {

enum class Given { WetBulb, DewPoint, RelativeHumidity };

// The edits' texts as typed.
struct Input
{
    QString pressure;
    QString airTemperature;
    QString givenValue;
    Given given = Given::WetBulb;
};

struct State
{
    double pressure = 0;
    double airTemperature = 0;
    double wetBulb = 0;
    double dewPoint = 0;
    double relativeHumidity = 0;
    double vapourPressure = 0;
    double wetBulbSaturation = 0;
    double saturation = 0;
    double deficit = 0;
    double mixingRatio = 0;
    double absoluteHumidity = 0;
    double maxMixingRatio = 0;
    double maxAbsoluteHumidity = 0;
};

struct Result
{
    std::optional<State> state;
    // The message for the user; empty when there is nothing to say.
    QString error;
    bool ok() const { return state.has_value(); }
};

double SaturationVapourPressure(double t);
double VapourPressureFromWetBulb(double t, double wetBulb);
double DewPointFromVapourPressure(double e);
// 620, not 622: the table's own constant.
double MixingRatio(double e, double p);
// Stepped up from start in halving steps; nothing when it does not settle.
std::optional<double> WetBulbTemperature(double t, double e, double start);
// kg/m3.
double AirDensity(double p, double t);

// The relative humidity as the computation uses it: held to 1..100 like its buttons; a text that
// is no number counts as 0, its edit admits only digits.
int HeldRelativeHumidity(const QString &text);

// The thirteen quantities, or the message that says which input is out of range or no number.
// The texts are read as typed in a field (ReadScreenNumber).
Result solve(const Input &input);

// One decimal in the system's decimal sign, never "-0,0".
QString FormatValue(double value);
// Label and value of each of the thirteen rows.
QStringList Labels();
QStringList Values(const State &state);

} // namespace psychrometrics
