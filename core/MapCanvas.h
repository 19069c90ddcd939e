#pragma once

#include <QFont>
#include <QPainter>
#include <QPen>

#include <cstdint>

class QPaintDevice;

// What the map painters draw with on the off-screen bitmap, in the pixel arithmetic of the
// stored formats: 0x00BBGGRR colours, rectangle fills, lines that leave out their end pixel,
// filled polygons and ellipses, and text in point sizes at 96 dpi; nothing antialiased.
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

    void SetPenColor(std::uint32_t colour);
    std::uint32_t PenColor() const { return m_penColour; }
    void SetPenWidth(int width);
    int PenWidth() const { return m_penWidth; }
    void MoveTo(int x, int y);
    // A line from the current position to (x, y) in the pen's colour without the pixel at
    // (x, y), which becomes the current position; nothing when both are the same point.
    void LineTo(int x, int y);
    void SetPixel(int x, int y, std::uint32_t colour);
    // Filled with the brush and outlined with the pen; nothing with fewer than two points.
    void Polygon(const QPoint *points, int count);
    // The ellipse inside left <= x < right, top <= y < bottom, filled with the brush and
    // outlined with the pen.
    void Ellipse(int left, int top, int right, int bottom);

    // The application's sans font at the size in points, taken at 96 dpi.
    void SetFontSize(int points);
    // As the class library gives it for a point size: minus the font's pixel height.
    int FontHeight() const { return -m_fontPixels; }
    void SetFontColor(std::uint32_t colour);
    // The text with the top-left corner of its cell at (x, y), without a background.
    void TextOut(int x, int y, const QString &text);

    // trunc(value) toward zero, held inside the range in which pixel sums cannot overflow.
    static int Trunc(float value);
    // round(points x 96 / 72).
    static int PixelsForPoints(int points);

    QPainter &Painter() { return m_painter; }

private:
    void applyPen();

    QPainter m_painter;
    std::uint32_t m_colour = 0;
    QColor m_brush;
    std::uint32_t m_penColour = 0;
    int m_penWidth = 1;
    QPen m_pen;
    QPoint m_position;
    QFont m_font;
    int m_fontPixels = 0;
    QColor m_fontColour;
};
