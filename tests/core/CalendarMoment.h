#pragma once

#include "core/DateTimeHelpers.h"

// A moment by its calendar fields, in the product's days since 30 December 1899.
inline double at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return EncodeDateTime(y, mo, d, h, mi, s, ms).value();
}
