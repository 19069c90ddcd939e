#pragma once

#include "core/HalfByteRadarImage.h"

// A Great Britain radar frame: its image lies at (5, 5) on the Great Britain map.
class TGbRadarImage : public HalfByteRadarImage
{
public:
    explicit TGbRadarImage(bool forecast) : HalfByteRadarImage(forecast, 5, 5) {}
};
