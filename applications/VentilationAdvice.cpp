/*
 * Judges hours of outside air against a product and spreads forecast rows over an hour table.
 * Spread numbers the days by their label, fills in the hours between rows three hours apart and
 * has ClassifyHour judge them; CellOf and LetterOf turn a class into what a grid shows. Hours
 * without a row keep the missing mark, which CellOf treats like NoData.
 */
#include "applications/VentilationAdvice.h"

#include "applications/ForecastValues.h"
#include "core/FormatDateTime.h"

// Works in whole tenths of a degree, so 20 stands for 2.0. The last test that holds decides: with
// product 15.0, desired 10.0, outside 7.5 and dew point 7.0, t - g = -25 gives TooCold, then t - d
// = 5 gives TooHumid, which is returned.
int VentilationAdvice::ClassifyHour(double product, double desired, double outside, double dewPoint)
{
    using ForecastValues::Tenths;
    const int p = Tenths(product);
    const int g = Tenths(desired);
    const int t = Tenths(outside);
    const int d = Tenths(dewPoint);
    if (t >= ForecastValues::kMissing || d >= ForecastValues::kMissing)
        return NoData;

    // Each test that holds overrides the ones before it.
    int result = Ventilate;
    if (p - g >= 2) { // cooling
        if (t - g < -20)
            result = TooCold;
        if (p - d < 20)
            result = DewPoint;
        if (t - d < 10)
            result = TooHumid;
        if (t - p >= 0)
            result = TooWarm;
    } else if (p - g <= -2) { // warming
        if (t > 200)
            result = TooWarm;
        if (p - d < 0)
            result = DewPoint;
        if (t - d < 10)
            result = TooHumid;
        if (t - p <= 0)
            result = TooCold;
    } else { // holding
        // Reached when product and desired differ by at most 0.1; outside air may then be up to
        // 1.0 warmer or colder than the product.
        if (p - d < 20)
            result = DewPoint;
        if (t - d < 10)
            result = TooHumid;
        if (t - p > 10)
            result = TooWarm;
        if (p - t > 10)
            result = TooCold;
    }
    return result;
}

QString VentilationAdvice::LetterOf(int adviceClass)
{
    switch (adviceClass) {
    case TooCold:
        return QStringLiteral("K");
    case DewPoint:
        return QStringLiteral("D");
    case TooHumid:
        return QStringLiteral("V");
    case TooWarm:
        return QStringLiteral("W");
    default:
        return {};
    }
}

namespace {

QString dayLabel(double dtg)
{
    return FormatDateTime(QStringLiteral("d mmm"), dtg);
}

int hourOf(double dtg)
{
    return FormatDateTime(QStringLiteral("hh"), dtg).toInt();
}

// A point between two values; missing when either end is.
double between(double a, double b, int weightA, int weightB)
{
    if (ForecastValues::IsMissing(a) || ForecastValues::IsMissing(b))
        return ForecastValues::kMissing;
    // The weights add up to 3: between 6 and 9 with weights 2 and 1 this gives (12 + 9) / 3 = 7.
    return (weightA * a + weightB * b) / 3;
}

} // namespace

VentilationAdvice::Result VentilationAdvice::Spread(const std::vector<Row> &rows, double product,
                                                    double desired)
{
    Result result;
    for (auto &hour : result.classes)
        hour.fill(ForecastValues::kMissing);

    int days = 0;
    QString previous;
    for (const Row &row : rows) {
        const QString label = dayLabel(row.dtg);
        if (days == 0 || label != previous)
            ++days;
        previous = label;
    }
    result.gridRows = std::min(days + 1, kDays);

    int day = 0;
    previous.clear();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row &r = rows[i];
        const QString label = dayLabel(r.dtg);
        if (day == 0 || label != previous) {
            ++day;
            if (day >= kDays)
                break;
            result.dayLabels << label;
        }
        previous = label;

        const int h = hourOf(r.dtg);
        const bool hasNext = i + 1 < rows.size();
        const Row &s = hasNext ? rows[i + 1] : r;
        const int h2 = hourOf(s.dtg);
        // The next row counts as three hours on when its hour is 3 higher or, past midnight, 21
        // lower, as 0 after 21. The two hours between are then interpolated; with another gap, or
        // at the last row, only the row's own hour is filled.
        if (hasNext && (h2 == h + 3 || h2 == h - 21)) {
            const double t[3] = {r.temperature, between(r.temperature, s.temperature, 2, 1),
                                 between(r.temperature, s.temperature, 1, 2)};
            const double d[3] = {r.dewPoint, between(r.dewPoint, s.dewPoint, 2, 1),
                                 between(r.dewPoint, s.dewPoint, 1, 2)};
            for (int k = 0; k < 3; ++k) {
                int hour = h + k;
                int hourDay = day;
                // From a row at 22 the third hour is 24, so hour 0 of the next day. On day 7 that
                // lands in the eighth day column, which the table has although seven days are
                // shown.
                if (hour > 23) {
                    hour -= 24;
                    ++hourDay;
                }
                result.classes[hour][hourDay - 1] = ClassifyHour(product, desired, t[k], d[k]);
            }
        } else {
            result.classes[h][day - 1] = ClassifyHour(product, desired, r.temperature, r.dewPoint);
        }
    }
    return result;
}

VentilationAdvice::Cell VentilationAdvice::CellOf(int adviceClass,
                                                  const std::array<std::uint32_t, 3> &legend)
{
    switch (adviceClass) {
    case Ventilate:
        return {legend[1], 0, {}};
    case TooCold:
    case DewPoint:
    case TooHumid:
    case TooWarm:
        return {legend[2], 0xFFFFFF, LetterOf(adviceClass)};
    default:
        return {legend[0], 0, {}};
    }
}
