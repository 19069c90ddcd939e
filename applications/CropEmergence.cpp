/*
 * Counts daily soil-temperature increments from the sowing day until the crop's sum is reached,
 * and reports the day and the share of each source. Compute reads up to three sources in turn
 * through one query: observations before today, the long-range run up to the limit, then the
 * normals, year after year. All of them feed addRow, which keeps the running sums in one Passes
 * and tells when to stop. A later source is read only while the sum is short and no value was
 * missing. A database error returns at once and leaves the caller's result at its defaults.
 */
#include "applications/CropEmergence.h"

#include "applications/ForecastValues.h"
#include "core/DataKind.h"
#include "core/DateTimeHelpers.h"
#include "core/WeatherQueries.h"
#include "platform/db/Query.h"

#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace CropEmergence {

// Compute takes a crop as its position in this table, so a change of order changes what an index
// means.
const std::array<Crop, 9> Crops{{
    {"Biet", 1000, 30},
    {"Wortel", 850, 13},
    {"Ui", 1500, 14},
    {"Witlof", 2200, 53},
    {"Rogge", 1000, 10},
    {"Mais", 1000, 60},
    {"Tarwe", 1000, 10},
    {"Gerst", 1000, 10},
    {"Haver", 1000, 10},
}};

namespace {

// The count as it stands between the passes. crop and c are references, so what they refer to must
// outlive it.
struct Passes
{
    const Crop &crop;
    const SoilModel::Coefficients &c;
    double today;
    double limit;
    Result result;
    bool invalid = false;
    bool anyRow = false;
    // Set by actual rows only: the normals carry dates in 2000, which would spoil the start day
    // worked out from it.
    double lastDtg = 0;
};

enum class Part { Actual, Normal };

db::Result open(db::Query &query, const QStringList &lines, const QVariantMap &params)
{
    query.setSql(lines.join(QLatin1Char('\n')));
    if (db::Result result = query.prepare(); !result.ok())
        return result;
    for (auto it = params.begin(); it != params.end(); ++it)
        query.setParam(it.key(), it.value());
    return query.open();
}

// Adds the day of the current row; false when the passes end on it.
bool addRow(Passes &passes, const db::Query &query, Part part)
{
    // An empty field comes back as 32766 and its tenths as 327660, so it passes the test for
    // missing below just as a stored 32766 does.
    const int tx = ForecastValues::Tenths(ForecastValues::FromField(query.value("El45")));
    const int tn = ForecastValues::Tenths(ForecastValues::FromField(query.value("El46")));
    if (tx >= ForecastValues::kMissing || tn >= ForecastValues::kMissing) {
        passes.invalid = true;
        return false;
    }
    const int increment = SoilModel::AddDailySoilSum(tx, tn, passes.crop.baseTemperature, passes.c);
    const double dtg = query.value("Dtg").toDouble();
    Result &result = passes.result;
    // Normals add to the total alone; climate() finds their part by subtracting the other two.
    result.total += increment;
    if (part == Part::Actual) {
        if (dtg < passes.today)
            result.observed += increment;
        else if (dtg < passes.limit)
            result.forecast += increment;
        passes.anyRow = true;
        passes.lastDtg = dtg;
    }
    return result.total < passes.crop.requiredSum;
}

// The normals row's day in the year the count has reached; 29 February outside a leap year
// is 1 March.
double dayInYear(double normal, int year)
{
    const DateTimeParts parts = DecodeDateTime(normal);
    if (const auto day = EncodeDate(year, parts.month, parts.day))
        return *day;
    return *EncodeDate(year, 3, 1);
}

} // namespace

db::Result Compute(db::Query &query, int station, double fileTime, double sowing, double today,
                   int crop, const SoilModel::Soil &soil, Result *result)
{
    *result = {};
    const SoilModel::Coefficients c = SoilModel::SoilWaveCoefficients(soil.r());
    // crop must be 0 to 8. The limit is exclusive: with today at day 100 the forecast covers days
    // 100 to 104.
    Passes passes{Crops[std::size_t(crop)], c, today, today + kForecastDays, {}};
    const int required = passes.crop.requiredSum;

    double first = 0;
    double newest = 0;
    if (!WeatherQueries::GetObservationRange(&query, first, newest, DataKind::ObsRk))
        return db::Result::failure(query.lastError());
    // A sowing before the first observation would leave a hole in the count, so both actual passes
    // are skipped and the normals do all of it.
    const bool beforeObservations = sowing < first;

    const auto actualPass = [&](const QStringList &lines, const QVariantMap &params) {
        if (db::Result opened = open(query, lines, params); !opened.ok())
            return opened;
        for (query.first(); !query.eof(); query.next()) {
            if (!addRow(passes, query, Part::Actual))
                break;
        }
        // Reached after a break as well, so the shared query is closed before the next pass opens
        // it.
        query.close();
        return db::Result{};
    };

    bool passApplied = false;
    if (!beforeObservations && sowing < today && passes.result.total < required) {
        passApplied = true;
        if (db::Result read = actualPass(
                {QStringLiteral("Select * from ObsRk where Station = :Station "),
                 QStringLiteral("and Dtg >= :MinDtg and Dtg < :MaxDtg order by Dtg asc;")},
                {{"Station", station}, {"MinDtg", sowing}, {"MaxDtg", today}});
            !read.ok())
            return read;
    }
    // Starts at today or at a later sowing day, so no day is counted from both the observations
    // and the run.
    if (!beforeObservations && sowing < passes.limit && !passes.invalid &&
        passes.result.total < required) {
        passApplied = true;
        if (db::Result read = actualPass(
                {QStringLiteral("Select * from FcstLng where Station = :Station and FileTime = "
                                ":FileTime"),
                 QStringLiteral("and Dtg >= :MinDtg and Dtg < :MaxDtg order by Dtg asc;")},
                {{"Station", station},
                 {"FileTime", fileTime},
                 {"MinDtg", std::max(today, sowing)},
                 {"MaxDtg", passes.limit}});
            !read.ok())
            return read;
    }

    Result &sums = passes.result;
    double reachedOn = passes.lastDtg;
    if (!passes.invalid && sums.total < required) {
        // The normals go on the day after the last actual row: a last row at 12.5 gives 13.
        // Without such a row they start the day after sowing, or at sowing itself when it lies at
        // or past the limit and no pass was tried.
        double start = sowing;
        if (passes.anyRow)
            start = std::trunc(passes.lastDtg) + 1;
        else if (passApplied || beforeObservations)
            start = std::trunc(sowing) + 1;
        const DateTimeParts from = DecodeDateTime(start);
        int year = from.year;
        // The normals are looked up by their dates in 2000, a leap year, so a start on 29 February
        // has a date as well.
        double minDtg = *EncodeDate(2000, from.month, from.day);
        const double newYear = *EncodeDate(2000, 1, 1);
        int rows = 0;
        bool done = false;
        // From the start day to the end of the year, then year after year from 1 January.
        while (!done) {
            if (db::Result opened =
                    open(query,
                         {QStringLiteral("Select * from Normalen where Station = :Station "),
                          QStringLiteral("and Dtg >= :MinDtg order by Dtg asc;")},
                         {{"Station", station}, {"MinDtg", minDtg}});
                !opened.ok())
                return opened;
            // A station without normals from 1 January on has none at all.
            if (query.recordCount() == 0 && minDtg == newYear)
                break;
            for (query.first(); !query.eof(); query.next()) {
                // rows runs on across the years, so 366 rows are added in total and the next one
                // ends the search.
                if (rows++ >= kMaxNormalRows) {
                    done = true;
                    break;
                }
                // False means either a missing value or a sum that is reached; only the second
                // gives a day.
                if (!addRow(passes, query, Part::Normal)) {
                    if (!passes.invalid)
                        reachedOn = dayInYear(query.value("Dtg").toDouble(), year);
                    done = true;
                    break;
                }
            }
            query.close();
            // A sowing in December 2023 whose sum is reached on a 5 January row is thus dated in
            // 2024.
            ++year;
            minDtg = newYear;
        }
    }
    // Partial sums are not handed over: the caller gets zeros, with missing telling a gap from a
    // sum that stayed short.
    if (passes.invalid || sums.total < required) {
        result->missing = passes.invalid;
        return {};
    }
    *result = sums;
    result->reached = true;
    result->emergenceDay = std::trunc(reachedOn);
    return {};
}

} // namespace CropEmergence
