#pragma once

#include "core/HalfByteRadarImage.h"

// A Germany radar frame: its image lies at (40, 40) on the Germany map.
class TDlRadarImage : public HalfByteRadarImage
{
public:
    explicit TDlRadarImage(bool forecast) : HalfByteRadarImage(forecast, 40, 40) {}
};
