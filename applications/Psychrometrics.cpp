/*
 * Works out the full moisture state of air from pressure, temperature and one moisture figure
 * typed by the user. solve reads the texts, checks the given figure against the limits for that
 * temperature, derives vapour pressure and mixing ratios in the branch for that figure, and fills
 * in the rest in common code. It returns a state, a message about the input, or neither when the
 * search or the arithmetic fails. Labels and Values present the same thirteen quantities in one
 * shared order.
 */
#include "applications/Psychrometrics.h"

#include "core/ScreenNumbers.h"

#include <algorithm>
#include <cmath>

namespace psychrometrics {

namespace {

// Valid input settles in under thirty passes.
constexpr int kMaxPasses = 10000;

bool finite(const State &s)
{
    const double values[] = {s.pressure,           s.airTemperature,   s.wetBulb,
                             s.dewPoint,           s.relativeHumidity, s.vapourPressure,
                             s.wetBulbSaturation,  s.saturation,       s.deficit,
                             s.mixingRatio,        s.absoluteHumidity, s.maxMixingRatio,
                             s.maxAbsoluteHumidity};
    return std::all_of(std::begin(values), std::end(values),
                       [](double v) { return std::isfinite(v); });
}

QString message(const char *format, double value)
{
    return QString::fromLatin1(format).arg(FormatValue(value));
}

// The dew point of 0.1 % relative humidity.
double lowestDewPoint(double t)
{
    return DewPointFromVapourPressure(0.001 * SaturationVapourPressure(t));
}

} // namespace

double SaturationVapourPressure(double t)
{
    return 6.107 * std::pow(10.0, 7.5 * t / (237.3 + t));
}

double VapourPressureFromWetBulb(double t, double wetBulb)
{
    // The factor 0.66 hPa per degree is fixed, so the entered pressure plays no part. 20 degrees
    // with a wet bulb of 15 gives about 17.05 - 3.3 = 13.75 hPa.
    return SaturationVapourPressure(wetBulb) - 0.66 * (t - wetBulb);
}

double DewPointFromVapourPressure(double e)
{
    // The saturation formula solved for temperature, 0.4343 turning the natural logarithm into a
    // decimal one. e must be above zero; 6.107 gives 0 degrees.
    const double l = std::log(e / 6.107);
    return 103.05939 * l / (7.5 - 0.4343 * l);
}

double MixingRatio(double e, double p)
{
    // In g/kg; p must be above e, which solve ensures by refusing a pressure at or below
    // saturation.
    return 620.0 * e / (p - e);
}

// Steps upward from start and, on passing the solution, goes back and halves the step. It never
// ends below start, so start must not exceed the answer; solve passes the dew point.
std::optional<double> WetBulbTemperature(double t, double e, double start)
{
    double wetBulb = start;
    double step = 10.0;
    double x = t;
    // The step has to halve ten times, from 10 to about 0.0098, before the loop can end.
    for (int pass = 0; x > wetBulb || step > 0.01; ++pass) {
        if (pass == kMaxPasses)
            return std::nullopt;
        wetBulb += step;
        // VapourPressureFromWetBulb rearranged: 1.515 is 1 / 0.66 and 9.253 is 6.107 / 0.66. x
        // falls as wetBulb rises, so the two cross once.
        x = t + 1.515 * e - 9.253 * std::pow(10.0, 7.5 * wetBulb / (237.3 + wetBulb));
        if (wetBulb > x) {
            wetBulb -= step;
            step *= 0.5;
        }
    }
    return wetBulb;
}

double AirDensity(double p, double t)
{
    return 100.0 * p / ((t + 273.15) * 287.05);
}

int HeldRelativeHumidity(const QString &text)
{
    // Whole percents from 1 to 100: 55.9 gives 55, 130 gives 100, and 0 or unreadable text gives
    // 1, which keeps the vapour pressure above zero for the logarithm.
    return static_cast<int>(std::clamp(std::trunc(ReadScreenNumber(text).value_or(0)), 1.0, 100.0));
}

Result solve(const Input &input)
{
    const QStringList labels = Labels();
    const std::optional<double> pressure = ReadScreenNumber(input.pressure);
    if (!pressure)
        return {std::nullopt, NotANumberMessage(labels[0], input.pressure)};
    const std::optional<double> airTemperature = ReadScreenNumber(input.airTemperature);
    if (!airTemperature)
        return {std::nullopt, NotANumberMessage(labels[1], input.airTemperature)};
    const std::optional<double> givenValue = ReadScreenNumber(input.givenValue);
    // An unreadable humidity is let through, because HeldRelativeHumidity turns it into 1.
    if (!givenValue && input.given != Given::RelativeHumidity)
        return {std::nullopt,
                NotANumberMessage(labels[input.given == Given::WetBulb ? 2 : 3], input.givenValue)};
    State s;
    s.pressure = *pressure;
    s.airTemperature = *airTemperature;
    const double t = s.airTemperature;
    const double p = s.pressure;
    s.saturation = SaturationVapourPressure(t);

    // At or below the saturation pressure the mixing ratio has no meaning.
    if (!(p > s.saturation))
        return {std::nullopt, message("Luchtdruk %1 te laag", p)};

    std::optional<double> wetBulb;
    switch (input.given) {
    case Given::WetBulb: {
        const double given = *givenValue;
        // The lowest wet bulb allowed is the one that belongs to 0.1 % humidity at this
        // temperature; the highest is the air temperature itself, where the air is saturated.
        const double dewLow = lowestDewPoint(t);
        const std::optional<double> wetLow =
            WetBulbTemperature(t, SaturationVapourPressure(dewLow), dewLow);
        if (!wetLow)
            return {};
        if (*wetLow > given)
            return {std::nullopt, message("Natteboltemperatuur %1 te laag", given)};
        if (given > t)
            return {std::nullopt, message("Natteboltemperatuur %1 te hoog", given)};
        wetBulb = given;
        s.vapourPressure = VapourPressureFromWetBulb(t, given);
        s.dewPoint = DewPointFromVapourPressure(s.vapourPressure);
        s.mixingRatio = MixingRatio(s.vapourPressure, p);
        s.maxMixingRatio = MixingRatio(s.saturation, p);
        break;
    }
    case Given::DewPoint: {
        const double given = *givenValue;
        if (lowestDewPoint(t) > given)
            return {std::nullopt, message("Dauwpuntstemperatuur %1 te laag", given)};
        if (given > t)
            return {std::nullopt, message("Dauwpuntstemperatuur %1 te hoog", given)};
        s.dewPoint = given;
        s.vapourPressure = SaturationVapourPressure(given);
        wetBulb = WetBulbTemperature(t, s.vapourPressure, given);
        s.maxMixingRatio = MixingRatio(s.saturation, p);
        s.mixingRatio = MixingRatio(s.vapourPressure, p);
        break;
    }
    case Given::RelativeHumidity: {
        const int humidity = HeldRelativeHumidity(input.givenValue);
        s.maxMixingRatio = MixingRatio(s.saturation, p);
        // Humidity is taken as a ratio of mixing ratios, not of vapour pressures, to agree with
        // the common calculation below.
        s.mixingRatio = humidity * s.maxMixingRatio * 0.01;
        // MixingRatio solved for e: a ratio of 6.2 at 1000 hPa gives 6200 / 626.2, about 9.9 hPa.
        s.vapourPressure = s.mixingRatio * p / (620.0 + s.mixingRatio);
        s.dewPoint = DewPointFromVapourPressure(s.vapourPressure);
        wetBulb = WetBulbTemperature(t, s.vapourPressure, s.dewPoint);
        break;
    }
    }
    // Empty when the search in one of the last two branches did not settle.
    if (!wetBulb)
        return {};
    s.wetBulb = *wetBulb;
    s.wetBulbSaturation = SaturationVapourPressure(s.wetBulb);
    s.relativeHumidity = 100.0 * s.mixingRatio / s.maxMixingRatio;
    s.deficit = s.saturation - s.vapourPressure;
    const double density = AirDensity(p, t);
    // g/kg times a density in kg/m3 gives g/m3.
    s.absoluteHumidity = s.mixingRatio * density;
    s.maxAbsoluteHumidity = s.maxMixingRatio * density;
    // One infinite or undefined figure withholds the whole state, so none reaches the screen.
    if (!finite(s))
        return {};
    return {s, {}};
}

QString FormatValue(double value)
{
    return ScreenNumberText(value, 1);
}

// solve takes its input names from places 0 to 3, and Values follows the same order, so the lists
// must change together.
QStringList Labels()
{
    return {QString::fromUtf8("Luchtdruk (hPa)"),
            QString::fromUtf8("Luchttemperatuur (°C)"),
            QString::fromUtf8("Natteboltemperatuur (°C)"),
            QString::fromUtf8("Dauwpuntstemperatuur (°C)"),
            QString::fromUtf8("Relatieve vochtigheid (%)"),
            QString::fromUtf8("Waterdampspanning (hPa)"),
            QString::fromUtf8("Waterdampspanning bij natteboltemp. (hPa)"),
            QString::fromUtf8("Maximale waterdampspanning (hPa)"),
            QString::fromUtf8("Verzadigingsdeficiet (hPa)"),
            QString::fromUtf8("Mengverhouding (g/kg)"),
            QString::fromUtf8("Absolute vochtigheid (g/m3)"),
            QString::fromUtf8("Max. mengverhouding (g/kg)"),
            QString::fromUtf8("Max. absolute vochtigheid (g/m3)")};
}

QStringList Values(const State &s)
{
    QStringList values;
    // Absolute humidity comes before the maximum mixing ratio here, as in Labels.
    for (const double v :
         {s.pressure, s.airTemperature, s.wetBulb, s.dewPoint, s.relativeHumidity, s.vapourPressure,
          s.wetBulbSaturation, s.saturation, s.deficit, s.mixingRatio, s.absoluteHumidity,
          s.maxMixingRatio, s.maxAbsoluteHumidity})
        values << FormatValue(v);
    return values;
}

} // namespace psychrometrics
