#pragma once

#include "core/DateTimeHelpers.h"

// A moment of December 2026, the month the fetch dialog's tests run in.
inline double at(int d, int h, int mi, int s = 0)
{
    return EncodeDateTime(2026, 12, d, h, mi, s, 0).value();
}
