#pragma once

#include "applications/StationRuns.h"

#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

// How mown grass dries in the field: a top and a bottom layer, each with a first and a second
// water store and its dry matter, hour by hour through a mid-range run from the mowing time on.
namespace GrassDrying {

constexpr int kHours = 168;
// An hour that no row reached.
constexpr double kNoValue = 32767;
// A database value of this or more is missing.
constexpr double kMissing = 32766;

// The columns of a row as ReadRows is asked for them.
QStringList Columns();

// One entry per hour of the run from its first row; kNoValue where no row reached.
struct HourlySeries
{
    HourlySeries();

    int n = 0;
    std::vector<double> time;
    std::vector<std::int32_t> ymdh;
    std::vector<double> temperature;
    std::vector<double> dewPoint;
    // mm in the hour.
    std::vector<double> rain;
    // m/s.
    std::vector<double> wind;
    // Octas.
    std::vector<double> cloud;
    // J/cm2 in the hour.
    std::vector<double> radiation;
};

// Row r at hour 3r (at most 56 rows), the hours between rows filled in, the rain of a row
// spread over the three hours that end at it. The rows' values are in the order of Columns().
HourlySeries Spread(const std::vector<StationRuns::Row> &rows);

// The amount in kg dry matter per hectare: item 0 the kg figure, 1 from the grass height in cm,
// 2 "Weinig", "Normaal" or "Veel" by index.
double Amount(int item, double kg, double cm, int amountIndex);

// The first hour below n at or after the mowing hour, or -1.
int StartHour(const HourlySeries &series, std::int32_t mowing);

double Power(double x, int n);
// hPa over water at T in degrees C.
double SaturationVapourPressure(double t);
// The resistance factors y and z of the first and second store at a top moisture content P1.
void ResistanceFactors(double p1, double *y, double *z);

struct State
{
    double a1 = 0, a2 = 0, ad = 0;
    double b1 = 0, b2 = 0, bd = 0;
    double k = 0.31;
    // The top layer's rain gain of the first store; kept until the layers exchange.
    double c1 = 0;
};

struct Initial
{
    double w0 = 0, W0 = 0, M = 0, W1 = 0, W2 = 0;
    State state;
};
Initial InitialState(double amount, bool wet, std::int32_t mowing);

// The dry-matter percentage of the whole crop, at most 80.
double DryMatter(const State &state);

struct Weather
{
    double t = 0, td = 0, rain = 0, cloud = 0, radiation = 0, wind = 0;
};
enum class FieldWork { None, Tedding, Windrowing };

// The intermediate values of an hour, for checking.
struct Trace
{
    double y = 0, z = 0, vpd = 0, delta = 0, rn = 0, a = 0, epm = 0;
    double e2 = 0, E2 = 0, e1 = 0;
    double R = 0, c1 = 0, c2 = 0, rb = 0;
};

// One hour of drying; the dry-matter percentage after it.
double Step(State &state, const Weather &weather, FieldWork work, Trace *trace = nullptr);

struct Times
{
    std::int32_t mowing = 0;
    std::array<std::int32_t, 4> tedding{};
    std::array<std::int32_t, 4> windrowing{};
};

// What an hour lacks that the model cannot do without, in the order it looks.
enum class Lack { None, Temperature, DewPoint, Rain, Wind, Cloud };

// Where the model ended before the run did: the first hour it could not compute and what that
// hour lacked; hour -1 when it ran to the end.
struct Gap
{
    int hour = -1;
    Lack lack = Lack::None;
};

// The results of the hours from the start hour on, kNoValue elsewhere. The model ends at the
// first hour with a missing or unfilled temperature, dew point, rain, wind or cloud cover,
// which gap tells.
std::vector<double> DryingModel(const HourlySeries &series, double amount, bool wet,
                                const Times &times, Gap *gap = nullptr);

struct Bar
{
    double t = 0;
    double value = 0;
};
// Every third hour from the start hour that has a result.
QList<Bar> ChartBars(const HourlySeries &series, const std::vector<double> &results, int start);

// "S1" to "S4" and "W1" to "W4" at their times, for those later than the mowing time.
QList<std::pair<double, QString>> Marks(double mowing, const std::array<double, 4> &tedding,
                                        const std::array<double, 4> &windrowing);

} // namespace GrassDrying
