/*
 * Builds two running sums of soil warmth over the same days. Compute first walks the climate
 * normals, which fix the list of days, then fills the actual sums for those days from observations
 * and, where these stop, from the forecast run. The order matters, because the second part looks
 * up each row's date in the days that the first part stored. The reads share one query object
 * through eachRow, which closes it before the next read begins. AxisOf is independent of this and
 * only picks a scale for the finished sums.
 */
#include "applications/SoilSums.h"

#include "applications/ForecastValues.h"
#include "core/DateTimeHelpers.h"
#include "platform/db/Query.h"

#include <QStringList>
#include <QVariant>

#include <cmath>
#include <functional>

namespace SoilSums {

namespace {

// In this sum the tenths are cut, not rounded.
int tenths(const QVariant &field)
{
    // 12.37 becomes 123.7 and then 123. A value that is not a number fails the comparison below
    // and so counts as missing.
    const double value = std::trunc(10.0 * ForecastValues::FromField(field));
    return value < ForecastValues::kMissing ? int(value) : ForecastValues::kMissing;
}

bool sameMoment(double a, double b)
{
    // Dates are doubles that may differ in their last bits after day arithmetic, so they are
    // compared in whole milliseconds.
    return ToMilliseconds(a) == ToMilliseconds(b);
}

double inYear2000(double t)
{
    // The time of day is dropped. 2000 is a leap year, so 29 February can be encoded as well.
    const DateTimeParts parts = DecodeDateTime(t);
    return *EncodeDate(2000, parts.month, parts.day);
}

// Runs the lines with the parameters and hands each row to take until it answers false.
db::Result eachRow(db::Query &query, const QStringList &lines, const QVariantMap &params,
                   const std::function<bool(db::Query &)> &take)
{
    query.setSql(lines.join(QLatin1Char('\n')));
    if (db::Result result = query.prepare(); !result.ok())
        return result;
    for (auto it = params.begin(); it != params.end(); ++it)
        query.setParam(it.key(), it.value());
    if (db::Result result = query.open(); !result.ok())
        return result;
    // A false from take ends the loop but is no error: the caller still gets a good result and
    // must keep its own flag if it needs to know why the reading stopped.
    for (query.first(); !query.eof(); query.next()) {
        if (!take(query))
            break;
    }
    query.close();
    return {};
}

} // namespace

db::Result Compute(db::Query &query, int station, double fileTime, double start, int threshold,
                   const SoilModel::Coefficients &c, Result *result)
{
    *result = {};
    // The period ends seven days after the run's date, whatever its hour. A start beyond that
    // gives an empty result without an error.
    const double end = std::trunc(fileTime) + 7;
    if (start > end)
        return {};

    // Normals are dated in 2000; a period over the turn of the year takes two queries.
    const double movedStart = inYear2000(start);
    // From 15 December to 10 January the moved end lies before the moved start, so the ranges
    // become 15 to 31 December and 1 to 10 January, read in that order.
    const double movedEnd = inYear2000(end);
    QList<std::pair<double, double>> ranges;
    if (movedStart <= movedEnd)
        ranges << std::pair{movedStart, movedEnd};
    else
        ranges << std::pair{movedStart, *EncodeDate(2000, 12, 31)}
               << std::pair{*EncodeDate(2000, 1, 1), movedEnd};
    const QStringList normalLines{
        QStringLiteral("Select * from Normalen where Station = :Station "),
        QStringLiteral("and Dtg >= :MinDtg and Dtg <= :MaxDtg order by Dtg asc;")};
    int sum = 0;
    double current = start;
    bool ended = false;
    for (const auto &[from, to] : ranges) {
        if (ended)
            break;
        const db::Result read = eachRow(
            query, normalLines, {{"Station", station}, {"MinDtg", from}, {"MaxDtg", to}},
            [&](db::Query &row) {
                if (result->days.size() >= std::size_t(kMaxDays))
                    return false;
                // Only the row for the current day moves the count on. In a year without 29
                // February its normal is passed over, as current steps from 28 February to 1
                // March; a second row for the same day is passed over too. When a day has no
                // normal, no later row matches and the list ends there.
                if (!sameMoment(row.value(QStringLiteral("Dtg")).toDouble(), inYear2000(current)))
                    return true;
                const int tx = tenths(row.value(QStringLiteral("El45")));
                const int tn = tenths(row.value(QStringLiteral("El46")));
                // A missing normal ends the normals there, as a missing value ends the rest.
                if (tx >= ForecastValues::kMissing || tn >= ForecastValues::kMissing) {
                    ended = true;
                    return false;
                }
                sum += SoilModel::AddDailySoilSum(tx, tn, threshold, c);
                result->days.push_back(current);
                result->normal.push_back(sum);
                current = AddDays(current, 1);
                return true;
            });
        if (!read.ok())
            return read;
    }
    const std::size_t days = result->days.size();
    // Every day starts without a value, so the days that are not reached below need no further
    // handling.
    result->actual.assign(days, SoilModel::kNoValue);
    if (days == 0)
        return {};

    // Observations from the day before the start, then the run from the last of them.
    sum = 0;
    ended = false;
    bool anyObservation = false;
    double lastRead = AddDays(start, -1);
    // Used for both sources, so that the sum and the filled count run on from the observations
    // into the forecast. It needs filled to be below the number of days on entry; its last line
    // stops the reading as soon as that no longer holds.
    const auto fill = [&](db::Query &row, bool observation) {
        const double dtg = row.value(QStringLiteral("Dtg")).toDouble();
        if (observation) {
            lastRead = dtg;
            anyObservation = true;
        }
        // Rows must fill the days without a gap. If one day is absent, filled stays on it and the
        // days after it keep kNoValue.
        if (!sameMoment(dtg, result->days[std::size_t(result->filled)]))
            return true;
        const int tx = tenths(row.value(QStringLiteral("El45")));
        const int tn = tenths(row.value(QStringLiteral("El46")));
        if (tx >= ForecastValues::kMissing || tn >= ForecastValues::kMissing) {
            ended = true;
            return false;
        }
        sum += SoilModel::AddDailySoilSum(tx, tn, threshold, c);
        result->actual[std::size_t(result->filled++)] = sum;
        return std::size_t(result->filled) < days;
    };
    const db::Result observed =
        eachRow(query,
                {QStringLiteral("Select * from ObsRk where Station = :Station "),
                 QStringLiteral("and Dtg >= :MinDtg and Dtg <= :MaxDtg order by Dtg asc;")},
                {{"Station", station}, {"MinDtg", AddDays(start, -1)}, {"MaxDtg", end}},
                [&](db::Query &row) { return fill(row, true); });
    if (!observed.ok())
        return observed;
    result->lastObservation = anyObservation ? lastRead : AddDays(start, -1);
    // A missing value among the observations also rules out the forecast, since the sum could not
    // be carried across it. The run is read from the last observed day on; that day's own row is
    // passed over when the day is already filled.
    if (!ended && std::size_t(result->filled) < days) {
        const db::Result forecast = eachRow(
            query,
            {QStringLiteral("Select * from FcstLng where Station = :Station and FileTime = "
                            ":FileTime"),
             QStringLiteral("and Dtg >= :MinDtg order by Dtg asc;")},
            {{"Station", station}, {"FileTime", fileTime}, {"MinDtg", result->lastObservation}},
            [&](db::Query &row) { return fill(row, false); });
        if (!forecast.ok())
            return forecast;
    }
    return {};
}

Axis AxisOf(int lowest, int highest)
{
    // Sums are tenths and the axis is in whole degree-days. A flat zero line gets -1 to 1, a sum
    // below 1 degree-day gets 0 to 1 in steps of 0.1, and a highest sum of 254 gives a maximum of
    // 25.9.
    if (highest == 0)
        return {-1, 1, 10, false};
    if (highest < 10)
        return {0, 1, 0.1, false};
    return {lowest < 0 ? lowest / 10.0 - 0.5 : 0.0, highest / 10.0 + 0.5, 1, true};
}

} // namespace SoilSums
