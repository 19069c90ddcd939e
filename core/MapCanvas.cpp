#include "core/MapCanvas.h"

#include "platform/colour/ColorRef.h"

#include <algorithm>
#include <cmath>

namespace {
// Far outside any bitmap, and far from the ends of int so that a scroll can be subtracted.
constexpr float kLimit = 1 << 28;
} // namespace

MapCanvas::MapCanvas(QPaintDevice &device) : m_painter(&device), m_brush(colorref::toQColor(0))
{
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setPen(Qt::NoPen);
}

void MapCanvas::SetBrushColor(std::uint32_t colour)
{
    m_colour = colour;
    m_brush = colorref::toQColor(colour);
}

void MapCanvas::FillRect(int left, int top, int right, int bottom)
{
    if (right <= left || bottom <= top)
        return;
    m_painter.fillRect(QRect(left, top, right - left, bottom - top), m_brush);
}

int MapCanvas::Trunc(float value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::clamp(value, -kLimit, kLimit));
}
