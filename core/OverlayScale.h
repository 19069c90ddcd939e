#pragma once

#include "core/MapCanvas.h"

#include <cstdint>

// One axis of an overlay file's coordinates on the bitmap: ((v + offset) x zoom x zoom factor +
// half the divisor) / divisor - scroll, in single precision and truncated once at the end.
class OverlayScale
{
public:
    OverlayScale(int offset, int divisor, float zoom, float zoomFactor, int scroll)
        : m_offset(offset), m_divisor(static_cast<float>(divisor)),
          m_half(static_cast<float>((divisor + 1) / 2)), m_zoom(zoom), m_zoomFactor(zoomFactor),
          m_scroll(static_cast<float>(scroll))
    {
    }

    int operator()(std::int64_t value) const
    {
        return MapCanvas::Trunc(
            (static_cast<float>(value + m_offset) * m_zoom * m_zoomFactor + m_half) / m_divisor -
            m_scroll);
    }

private:
    std::int64_t m_offset;
    float m_divisor;
    float m_half;
    float m_zoom;
    float m_zoomFactor;
    float m_scroll;
};
