#pragma once

#include <QVariant>

// Forecast values as the applications compare them with their thresholds: integer tenths, the
// integer part toward zero of 10 x + 0.5 (2.35 gives 24, -2.36 gives -23). Tenths of 32766 or
// more are missing, 32766 being the database's missing value.
namespace ForecastValues {

constexpr int kMissing = 32766;
// An hour of an application's own table that no row reached.
constexpr int kNoRow = 32767;

int Tenths(double value);
bool IsMissing(double value);
// An empty field reads as missing, so that an hour without data never looks like 0 degrees.
double FromField(const QVariant &field);

} // namespace ForecastValues
