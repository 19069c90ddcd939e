#pragma once

#include "applications/SoilModel.h"
#include "platform/db/Result.h"

#include <vector>

namespace db {
class Query;
}

// The soil temperature at every row of one mid-range run of a station.
namespace SoilCourse {

constexpr int kRows = 61;

struct Result
{
    std::vector<double> times;
    // Tenths; kNoValue where the air temperature is empty or missing.
    std::vector<int> air;
    // Tenths; kNoValue where no temperature was near.
    std::vector<int> soil;
};

// The first maxRows rows of the run.
db::Result Load(db::Query &query, int station, double fileTime, const SoilModel::Soil &soil,
                Result *result, int maxRows = kRows);

// The left axis in degrees over the soil values, with the threshold when it is drawn, 0.1
// wider on both sides; false when there is no value to scale by.
bool AxisRange(const std::vector<int> &soil, bool withThreshold, double threshold, double *minimum,
               double *maximum);

} // namespace SoilCourse
