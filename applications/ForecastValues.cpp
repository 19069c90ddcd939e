#include "applications/ForecastValues.h"

#include <climits>
#include <cmath>

namespace ForecastValues {

int Tenths(double value)
{
    const double tenths = std::trunc(10.0 * value + 0.5);
    // Far outside the range of the data; kept from overflowing the conversion.
    if (!(tenths < double(INT_MAX)))
        return INT_MAX;
    if (tenths < double(INT_MIN))
        return INT_MIN;
    return static_cast<int>(tenths);
}

bool IsMissing(double value)
{
    return Tenths(value) >= kMissing;
}

double FromField(const QVariant &field)
{
    if (field.isNull())
        return kMissing;
    bool ok = false;
    const double value = field.toDouble(&ok);
    return ok ? value : double(kMissing);
}

} // namespace ForecastValues
