#pragma once

#include "applications/SoilModel.h"
#include "platform/db/Result.h"

#include <QString>

#include <array>

namespace db {
class Query;
}

// The day a sown crop comes up: the soil-temperature sum above the crop's base temperature
// from the sowing day on, from the regional observations up to today, five days of a
// long-range run and then the climate normals, until the crop's sum is reached.
namespace CropEmergence {

struct Crop
{
    const char *name;
    // Tenths of degree-days.
    int requiredSum;
    // Tenths of a degree.
    int baseTemperature;
};
extern const std::array<Crop, 9> Crops;

constexpr int kForecastDays = 5;
// A year of normals and a day; a station whose normals never reach the sum gives up there.
constexpr int kMaxNormalRows = 366;

struct Result
{
    // The sum was reached from valid values.
    bool reached = false;
    // A missing value ended the count before the sum was reached.
    bool missing = false;
    double emergenceDay = 0;
    int total = 0;
    int observed = 0;
    int forecast = 0;
    int climate() const { return total - observed - forecast; }
};

// crop indexes Crops; today is the local date without its time.
db::Result Compute(db::Query &query, int station, double fileTime, double sowing, double today,
                   int crop, const SoilModel::Soil &soil, Result *result);

} // namespace CropEmergence
