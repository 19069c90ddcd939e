/*
 * Reads the rows of one run into parallel lists of times and air temperatures, then has SoilModel
 * work out a soil temperature for each row. AxisRange is a separate step over that soil list and
 * skips its kNoValue slots. Load empties the result before it queries, so a database error never
 * leaves old rows in it.
 */
#include "applications/SoilCourse.h"

#include "applications/ForecastValues.h"
#include "platform/db/Query.h"

#include <algorithm>

namespace SoilCourse {

db::Result Load(db::Query &query, int station, double fileTime, const SoilModel::Soil &soil,
                Result *result, int maxRows)
{
    *result = {};
    query.setSql(QStringLiteral("Select * from FcstMid where Station = :Station and FileTime = "
                                ":FileTime order by Dtg asc;"));
    if (db::Result opened = query.prepare(); !opened.ok())
        return opened;
    query.setParam(QStringLiteral("Station"), station);
    query.setParam(QStringLiteral("FileTime"), fileTime);
    if (db::Result opened = query.open(); !opened.ok())
        return opened;
    const int el7 = query.fieldIndex(QStringLiteral("El7"));
    const int dtg = query.fieldIndex(QStringLiteral("Dtg"));
    // A row without a temperature still takes a slot, so that the same index means the same row in
    // all three lists.
    for (query.first(); !query.eof() && result->times.size() < std::size_t(maxRows); query.next()) {
        // An empty or missing temperature is no value, so that it stays out of the mean.
        const int t = ForecastValues::Tenths(ForecastValues::FromField(query.value(el7)));
        result->air.push_back(t >= ForecastValues::kMissing ? SoilModel::kNoValue : t);
        result->times.push_back(query.value(dtg).toDouble());
    }
    query.close();
    result->soil = SoilModel::SoilTemperatureModel(result->air, result->times, soil);
    return {};
}

bool AxisRange(const std::vector<int> &soil, bool withThreshold, double threshold, double *minimum,
               double *maximum)
{
    bool any = false;
    double lo = 0;
    double hi = 0;
    for (const int value : soil) {
        if (value >= SoilModel::kNoValue)
            continue;
        const double degrees = value / 10.0;
        // The first value sets both ends, so the initial 0 does not widen the range: soil values
        // of 12.0 to 15.0 without a threshold give 11.9 to 15.1.
        lo = any ? std::min(lo, degrees) : degrees;
        hi = any ? std::max(hi, degrees) : degrees;
        any = true;
    }
    if (!any)
        return false;
    if (withThreshold) {
        lo = std::min(lo, threshold);
        hi = std::max(hi, threshold);
    }
    *minimum = lo - 0.1;
    *maximum = hi + 0.1;
    return true;
}

} // namespace SoilCourse
