/*
 * Turns three-hourly weather rows into an hourly series and runs a two-layer water balance of mown
 * grass through it. Spread builds the series; DryingModel finds the mowing hour, takes the layers
 * from InitialState and calls Step hour by hour until the series ends or lacks a value. Step
 * changes the State in place, so each hour builds on the one before and the order matters. Results
 * keep the hour index of the series, by which ChartBars pairs them with times.
 */
#include "applications/GrassDrying.h"

#include "core/DateTimeHelpers.h"

#include <algorithm>

namespace GrassDrying {

namespace {

constexpr double kThird = 1.0 / 3.0;

// kNoValue lies above kMissing, so this one test catches both a value the database lacks and an
// hour that no row filled.
bool missing(double value)
{
    return value >= kMissing;
}

// The moisture content of all grass in %.
double moisture(const State &s)
{
    const double s1 = s.a1 + s.a2 + s.ad;
    const double s2 = s.b1 + s.b2 + s.bd;
    const double s3 = s.a1 + s.a2;
    const double s4 = s.b1 + s.b2;
    // Without dry matter below, the top layer alone counts.
    if (s.bd <= 0)
        return 100 * s3 / s1;
    return 100 * (s3 + s4) / (s1 + s2);
}

double dryMatterOf(double p3)
{
    // The moisture content is held at 20 or more: 35 gives 65, while 15 gives 80.
    return 100 - std::max(p3, 20.0);
}

// d moves from the first to the second of each pair.
void shift(State &s, double fromTop, double fromBottom)
{
    // One fraction is taken from all three parts, so the giving layer keeps its moisture content.
    // The amounts are worked out before any part changes. A negative fraction moves grass the
    // other way.
    if (fromTop != 0) {
        const double ad = fromTop * s.ad, a1 = fromTop * s.a1, a2 = fromTop * s.a2;
        s.bd += ad;
        s.ad -= ad;
        s.b1 += a1;
        s.a1 -= a1;
        s.b2 += a2;
        s.a2 -= a2;
    }
    if (fromBottom != 0) {
        const double bd = fromBottom * s.bd, b1 = fromBottom * s.b1, b2 = fromBottom * s.b2;
        s.ad += bd;
        s.bd -= bd;
        s.a1 += b1;
        s.b1 -= b1;
        s.a2 += b2;
        s.b2 -= b2;
    }
}

void mix(double &top, double &bottom, double share)
{
    // Leaves top with share of the sum and bottom with the rest: 300 and 500 at a share of 0.5
    // become 400 and 400.
    const double d = (top + bottom) * share - top;
    top += d;
    bottom -= d;
}

} // namespace

QStringList Columns()
{
    return {QStringLiteral("El7"),  QStringLiteral("El8"), QStringLiteral("El138"),
            QStringLiteral("El69"), QStringLiteral("El4"), QStringLiteral("El57")};
}

HourlySeries::HourlySeries()
    : time(kHours, kNoValue), ymdh(kHours, std::int32_t(kNoValue)), temperature(kHours, kNoValue),
      dewPoint(kHours, kNoValue), rain(kHours, kNoValue), wind(kHours, kNoValue),
      cloud(kHours, kNoValue), radiation(kHours, kNoValue)
{
}

HourlySeries Spread(const std::vector<StationRuns::Row> &rows)
{
    HourlySeries s;
    for (std::size_t r = 0; r < rows.size() && 3 * r < std::size_t(kHours); ++r) {
        const std::size_t h = 3 * r;
        const StationRuns::Row &row = rows[r];
        const auto value = [&row](std::size_t i) {
            // A row with too few values reads as missing instead of being read past its end.
            return i < row.values.size() ? row.values[i] : kMissing;
        };
        s.time[h] = row.dtg;
        s.ymdh[h] = DateTimeToYmdh(row.dtg);
        s.temperature[h] = value(0);
        s.dewPoint[h] = value(1);
        s.rain[h] = value(2);
        s.wind[h] = value(3);
        s.cloud[h] = value(4);
        s.radiation[h] = value(5);
    }

    // The hours after the last row are still unfilled, so 56 rows, the last at hour 165, give n =
    // 166. A missing temperature is not kNoValue and still counts as an hour reached.
    int n = kHours;
    while (n > 0 && s.temperature[std::size_t(n - 1)] == kNoValue)
        --n;
    s.n = n;

    // Stored in tenths of m/s.
    for (int i = 0; i < n; i += 3) {
        // Missing values must stay unscaled: 32766 times 0.1 would pass for a wind of 3276.6 m/s.
        if (!missing(s.wind[std::size_t(i)]))
            s.wind[std::size_t(i)] *= 0.1;
    }

    for (int i = 0; i < n - 3; i += 3) {
        const std::size_t a = std::size_t(i), b = a + 3;
        if (s.temperature[a] == kNoValue || s.temperature[b] == kNoValue)
            continue;
        for (std::vector<double> *v :
             {&s.temperature, &s.dewPoint, &s.wind, &s.cloud, &s.radiation}) {
            std::vector<double> &x = *v;
            // Linear between two rows: 10 and 16 give 12 and 14. With either end missing the hours
            // between stay kNoValue, at which DryingModel stops, except for radiation.
            if (!missing(x[a]) && !missing(x[b])) {
                x[a + 1] = (2 * x[a] + x[b]) * kThird;
                x[a + 2] = (2 * x[b] + x[a]) * kThird;
            }
        }
        // The row's own hour is overwritten with its share: 3 mm at hour 6 becomes 1 mm at each of
        // hours 4, 5 and 6.
        if (!missing(s.rain[b])) {
            const double share = s.rain[b] * kThird;
            s.rain[a + 1] = s.rain[a + 2] = s.rain[b] = share;
        }
        for (std::size_t k = 1; k <= 2; ++k) {
            s.time[a + k] = AddHours(s.time[a], std::int64_t(k));
            s.ymdh[a + k] = DateTimeToYmdh(s.time[a + k]);
        }
    }
    // The first row's amount has no earlier hours to go to.
    if (n > 0 && !missing(s.rain[0]))
        s.rain[0] *= kThird;
    // Radiation is the one value the model may lack. The zeros come after the interpolation, which
    // would otherwise mix them into neighbouring hours as if measured.
    for (int i = 0; i < n; ++i) {
        if (missing(s.radiation[std::size_t(i)]))
            s.radiation[std::size_t(i)] = 0;
    }
    return s;
}

double Amount(int item, double kg, double cm, int amountIndex)
{
    switch (item) {
    case 0:
        return kg;
    case 1:
        // 15 cm gives 165 * 15 - 485 = 1990 kg.
        return 165 * cm - 485;
    default:
        switch (amountIndex) {
        case 0:
            return 2000;
        case 1:
            return 3000;
        case 2:
            return 4000;
        default:
            return kNoValue;
        }
    }
}

int StartHour(const HourlySeries &series, std::int32_t mowing)
{
    // A mowing time before the run gives hour 0; one past its last hour gives -1.
    for (int i = 0; i < series.n; ++i) {
        if (series.ymdh[std::size_t(i)] >= mowing)
            return i;
    }
    return -1;
}

double Power(double x, int n)
{
    double result = 1;
    for (int i = 0; i < n; ++i)
        result *= x;
    return result;
}

// A polynomial fit, 6.1001 at 0 degrees; psychrometrics has its own formula with slightly
// different values, so the two are not interchangeable.
double SaturationVapourPressure(double t)
{
    return 6.1001 + 0.4435 * t + 0.01431 * Power(t, 2) + 0.0002681 * Power(t, 3) +
           2.707e-6 * Power(t, 4) + 2.8e-8 * Power(t, 5);
}

void ResistanceFactors(double p1, double *y, double *z)
{
    static constexpr double ys[] = {270, 85, 35, 17, 11, 6, 3, 1.3, 0.4};
    static constexpr double zs[] = {0, 0, 0, 0, 0.49, 0.49, 0.28, 0.13, 0.04};
    if (p1 < 10) {
        *y = ys[0];
        *z = zs[0];
        return;
    }
    if (p1 >= 90) {
        *y = ys[8];
        *z = zs[8];
        return;
    }
    // The tables hold the points 10, 20 up to 90, with straight lines between them. For p1 = 55, i
    // is 4 and f 0.5, so y = 11 + 0.5 * (6 - 11) = 8.5. The clamp keeps i + 1 inside the tables.
    const int i = std::clamp(int((p1 - 10) / 10), 0, 7);
    const double f = (p1 - 10 - 10 * i) / 10;
    *y = ys[i] + f * (ys[i + 1] - ys[i]);
    *z = zs[i] + f * (zs[i + 1] - zs[i]);
}

Initial InitialState(double amount, bool wet, std::int32_t mowing)
{
    Initial in;
    const int hh = mowing % 100;
    in.w0 = wet ? 85 : 100 - (0.24 * hh + 15);
    // The water that makes w0 percent of the whole: 3000 kg dry matter at 85 % holds 17000 kg, so
    // M is 20000. Of M, 79 % goes to the first store (15800) and the other 1200 to the second.
    in.W0 = amount * 0.01 * in.w0 / (1 - 0.01 * in.w0);
    in.M = amount + in.W0;
    if (in.w0 > 79) {
        in.W1 = in.M * 79 * 0.01;
        in.W2 = in.W0 - in.W1;
    } else {
        in.W1 = in.W0;
        in.W2 = 0;
    }
    State &s = in.state;
    // The top layer gets a total weight equal to amount and the bottom layer one equal to W0, both
    // at the same moisture content. With the figures above the top holds 2370, 180 and 450, the
    // bottom 13430, 1020 and 2550.
    s.a1 = amount * in.W1 / in.M;
    s.a2 = in.W2 * amount / in.M;
    s.ad = amount - s.a1 - s.a2;
    s.b1 = in.W1 - s.a1;
    s.b2 = in.W2 - s.a2;
    s.bd = in.W0 - s.b1 - s.b2;
    s.k = 0.31;
    s.c1 = 0;
    return in;
}

double DryMatter(const State &state)
{
    return dryMatterOf(moisture(state));
}

double Step(State &s, const Weather &w, FieldWork work, Trace *trace)
{
    Trace local;
    Trace &tr = trace ? *trace : local;
    tr = Trace{};
    // The floor of 1 m/s keeps the division by u below finite in calm air.
    const double u = w.wind < 1.0 ? 1.0 : w.wind;

    double S1 = s.a1 + s.a2 + s.ad;
    double S3 = s.a1 + s.a2;
    const double p1 = 100 * S3 / S1;
    ResistanceFactors(p1, &tr.y, &tr.z);
    const double r1 = 220.6044776119403 * tr.y;
    const double r2 = 1478.05 * tr.z;

    tr.vpd = 100 * (SaturationVapourPressure(w.t) - SaturationVapourPressure(w.td));
    tr.delta = 100 * (SaturationVapourPressure(w.t) - SaturationVapourPressure(w.t - 1));

    // J/cm2 in an hour to W/m2: 10000 / 3600 is 2.78.
    const double g = 2.78 * w.radiation;
    const double tk = w.t + 273;
    const double n = 0.125 * w.cloud;
    tr.rn = 5.31e-13 * Power(tk, 6) + (1 - 0.23) * g + 60 * n - 5.67e-8 * Power(tk, 4);
    const double rn = tr.rn / (1 + 0.12);

    const double ra = 203.18 / u;
    tr.a = tr.delta * 0.9 * rn + 1212 * tr.vpd / ra;
    const double ep = tr.a / (tr.delta + 65.6);
    const double f2 = r2 / ra + 1;
    tr.epm = tr.a / (65.6 * f2 + tr.delta);

    // Second store.
    double x = s.k * 14.4 * tr.epm * s.a2 / S3;
    if (!(x > tr.epm))
        x = s.k * tr.epm;
    // No more evaporates than the store holds.
    double e2 = s.a2 < x ? s.a2 : x;
    const double e2w = e2 / (14.4 * s.k);
    const double q = w.rain == 0 ? 14.4 * s.k * ep : 0;
    // E2 is what leaves the second store and e2 the evaporation alone. With A at or below zero
    // they part: e2 becomes 0 and E2 zero or negative, so that subtracting it adds dew. In rain q
    // is 0 and no dew forms.
    double E2 = e2;
    if (!(tr.a > 0)) {
        E2 = q;
        e2 = 0;
    }

    // First store.
    const double rs1 = r1 / ra + 1;
    const double d1 = 65.6 * f2 + tr.delta;
    double e1 = rn < 0 ? 0 : (tr.a - d1 * e2w) * 14.4 * s.k / (65.6 * rs1 + tr.delta);
    if (!(e1 < s.a1))
        e1 = s.a1;
    s.a1 -= e1;

    const double old = s.a2;
    s.a2 -= E2;
    double c2 = s.a2 - old;
    if (s.a2 >= 1.5 * s.ad) {
        c2 = 1.5 * s.ad - old;
        s.a2 = 1.5 * s.ad;
    }
    // Only a gain counts, which dew (A <= 0) gives.
    if (old > s.a2)
        c2 = 0;

    const double s1m = s.a1 + s.a2 + c2 + s.ad;
    const double s2m = s.b1 + s.b2 + s.bd;

    if (w.rain != 0) {
        // 1 mm is 10000 kg of water per hectare, of which the part k is caught: 3100 at k = 0.31.
        const double R = w.rain * s.k * 10000;
        tr.R = R;
        s.c1 = s.ad > R ? 0.04 * R : 0.04 * s.ad;
        c2 = s.ad > R ? 0.96 * R : 0.56 * s.ad;
        const double a1 = s.a1, a2 = s.a2;
        s.a1 += s.c1;
        s.a2 += c2;
        // The stores hold at most 9 and 1.5 times the dry matter. At the cap the gain is cut to
        // what really went in, so that rb below counts the rest as passing down.
        if (s.a1 >= 9 * s.ad) {
            s.c1 = 9 * s.ad - a1;
            s.a1 = 9 * s.ad;
        }
        if (s.a2 >= 1.5 * s.ad) {
            c2 = 1.5 * s.ad - a2;
            s.a2 = 1.5 * s.ad;
        }
        tr.rb = R - s.c1 - c2 - 0.4 * s.ad;
        // What the top layer already took leaves nothing to draw out of the bottom layer.
        const double rb = std::max(tr.rb, 0.0);
        s.b1 += s.bd > rb ? 0.04 * rb : 0.04 * s.bd;
        s.b2 += s.bd > rb ? 0.56 * rb : 0.56 * s.bd;
        if (s.b1 > 9 * s.bd)
            s.b1 = 9 * s.bd;
        if (s.b2 >= 1.5 * s.bd)
            s.b2 = 1.5 * s.bd;
        tr.c1 = s.c1;
        tr.c2 = c2;
    }

    if (work != FieldWork::None) {
        // All three parts are split by the same share, so both layers leave with the same
        // composition. The new k works from the next hour on, as this hour's evaporation and rain
        // are already done.
        const double share = s1m / (s1m + s2m);
        mix(s.a1, s.b1, share);
        mix(s.a2, s.b2, share);
        mix(s.ad, s.bd, share);
        s.k = work == FieldWork::Tedding ? 1.0 : 0.2;
    }

    S1 = s.ad + s.a1 + s.a2;
    const double S2 = s.bd + s.b1 + s.b2;
    // A top layer that gained weight passes grass down in proportion to the gain; one that dried
    // draws grass up from the bottom layer.
    if (tr.a < 0 || s.c1 + c2 > 0) {
        shift(s, (s.c1 + c2 - e2 - e1) / S1, 0);
        // Already counted in the shift; left standing it would count again in the next hour.
        s.c1 = 0;
    } else {
        shift(s, 0, (e1 + E2) / S2);
    }

    // Taken before the floors below, so they do not touch this hour's result. The floor of 1.0 in
    // a1 keeps S3, a divisor in the next hour, above zero.
    const double p3 = moisture(s);
    if (s.a1 <= 0)
        s.a1 = 1.0;
    if (s.a2 <= 0)
        s.a2 = 0;
    if (s.b1 <= 0)
        s.b1 = 1.0;
    if (s.b2 <= 0)
        s.b2 = 0;

    tr.e2 = e2;
    tr.E2 = E2;
    tr.e1 = e1;
    return dryMatterOf(p3);
}

std::vector<double> DryingModel(const HourlySeries &series, double amount, bool wet,
                                const Times &times, Gap *gap)
{
    std::vector<double> results(kHours, kNoValue);
    if (gap)
        *gap = Gap{};
    const int start = StartHour(series, times.mowing);
    if (start < 0)
        return results;
    State state = InitialState(amount, wet, times.mowing).state;
    for (int i = start; i < series.n; ++i) {
        const std::size_t h = std::size_t(i);
        const Weather w{series.temperature[h], series.dewPoint[h],  series.rain[h],
                        series.cloud[h],       series.radiation[h], series.wind[h]};
        // Radiation is not tested, since Spread has set its gaps to 0.
        const Lack lack = missing(w.t)       ? Lack::Temperature
                          : missing(w.td)    ? Lack::DewPoint
                          : missing(w.rain)  ? Lack::Rain
                          : missing(w.wind)  ? Lack::Wind
                          : missing(w.cloud) ? Lack::Cloud
                                             : Lack::None;
        if (lack != Lack::None) {
            if (gap)
                *gap = Gap{i, lack};
            break;
        }
        const std::int32_t hour = series.ymdh[h];
        FieldWork work = FieldWork::None;
        // Windrowing is looked up first and wins when both are set for the same hour. A time
        // counts only when it equals the hour exactly.
        if (std::find(times.windrowing.begin(), times.windrowing.end(), hour) !=
            times.windrowing.end())
            work = FieldWork::Windrowing;
        else if (std::find(times.tedding.begin(), times.tedding.end(), hour) != times.tedding.end())
            work = FieldWork::Tedding;
        results[h] = Step(state, w, work);
    }
    return results;
}

QList<Bar> ChartBars(const HourlySeries &series, const std::vector<double> &results, int start)
{
    QList<Bar> bars;
    if (start < 0)
        return bars;
    // Steps from the start hour, not from the row hours: a start at 10 gives 10, 13, 16 and so on.
    for (int i = start; i < series.n && i < int(results.size()); i += 3) {
        if (results[std::size_t(i)] < kNoValue)
            bars.push_back({series.time[std::size_t(i)], results[std::size_t(i)]});
    }
    return bars;
}

QList<std::pair<double, QString>> Marks(double mowing, const std::array<double, 4> &tedding,
                                        const std::array<double, 4> &windrowing)
{
    QList<std::pair<double, QString>> marks;
    const auto add = [&](const std::array<double, 4> &times, QChar letter) {
        for (std::size_t i = 0; i < times.size(); ++i) {
            // The number is the place in the list, so when the first tedding falls before mowing
            // the second is still marked S2.
            if (CompareDateTime(times[i], mowing) == 1)
                marks.push_back({times[i], QString(letter) + QString::number(i + 1)});
        }
    };
    add(tedding, QLatin1Char('S'));
    add(windrowing, QLatin1Char('W'));
    return marks;
}

} // namespace GrassDrying
