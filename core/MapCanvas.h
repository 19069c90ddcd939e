#pragma once

#include <QPainter>

#include <cstdint>

class QPaintDevice;

// What the map painters draw with on the off-screen bitmap: a solid brush in a 0x00BBGGRR
// colour and rectangle fills without outline or antialiasing.
class MapCanvas
{
public:
    explicit MapCanvas(QPaintDevice &device);
    MapCanvas(const MapCanvas &) = delete;
    MapCanvas &operator=(const MapCanvas &) = delete;

    void SetBrushColor(std::uint32_t colour);
    std::uint32_t BrushColor() const { return m_colour; }
    // Fills left <= x < right, top <= y < bottom; nothing when the rectangle is empty.
    void FillRect(int left, int top, int right, int bottom);

    // trunc(value) toward zero, held inside the range in which pixel sums cannot overflow.
    static int Trunc(float value);

    QPainter &Painter() { return m_painter; }

private:
    QPainter m_painter;
    std::uint32_t m_colour = 0;
    QColor m_brush;
};
