#pragma once

#include "applications/SoilModel.h"
#include "platform/db/Result.h"

#include <vector>

namespace db {
class Query;
}

// The soil-temperature sum above a threshold, day by day from a start date up to a week after
// a long-range run: from the climate normals, and from the regional observations followed by
// the run's forecast.
namespace SoilSums {

constexpr int kMaxDays = 250;

struct Result
{
    // The days of the normals, from the start on, one a day.
    std::vector<double> days;
    // Sums in tenths of degree-days, one per day.
    std::vector<int> normal;
    // Sums from observations and forecast; kNoValue from the first day not filled.
    std::vector<int> actual;
    int filled = 0;
    // Days up to and including it were observed.
    double lastObservation = 0;

    bool Observed(std::size_t day) const { return days[day] <= lastObservation; }
    bool Complete() const { return filled == int(days.size()); }
};

// threshold in tenths of a degree; c from the soil's wave.
db::Result Compute(db::Query &query, int station, double fileTime, double start, int threshold,
                   const SoilModel::Coefficients &c, Result *result);

// The left axis by the largest and smallest sum drawn (tenths).
struct Axis
{
    double minimum = 0;
    double maximum = 0;
    double increment = 0;
    // A dotted grid line at each increment.
    bool grid = false;
};
Axis AxisOf(int lowest, int highest);

} // namespace SoilSums
