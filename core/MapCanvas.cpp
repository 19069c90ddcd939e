#include "core/MapCanvas.h"

#include "platform/colour/ColorRef.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {
// Far outside any bitmap, and far from the ends of int so that a scroll can be subtracted.
constexpr float kLimit = 1 << 28;
constexpr int kFar = 1 << 28;
constexpr int kDefaultPoints = 8;
} // namespace

MapCanvas::MapCanvas(QPaintDevice &device)
    : m_painter(&device), m_brush(colorref::toQColor(0)), m_font(QStringLiteral("Sans"))
{
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setRenderHint(QPainter::TextAntialiasing, false);
    m_font.setStyleStrategy(QFont::NoAntialias);
    m_fontColour = colorref::toQColor(0);
    applyPen();
    m_painter.setBrush(Qt::NoBrush);
    SetFontSize(kDefaultPoints);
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

void MapCanvas::SetPenColor(std::uint32_t colour)
{
    m_penColour = colour;
    applyPen();
}

void MapCanvas::SetPenWidth(int width)
{
    m_penWidth = width;
    applyPen();
}

void MapCanvas::applyPen()
{
    // A cosmetic pen with flat caps: the raster engine then leaves out one end pixel.
    m_pen = QPen(colorref::toQColor(m_penColour), m_penWidth > 1 ? m_penWidth : 0, Qt::SolidLine,
                 Qt::FlatCap, Qt::MiterJoin);
    m_pen.setCosmetic(true);
    m_painter.setPen(m_pen);
}

void MapCanvas::MoveTo(int x, int y)
{
    m_position = QPoint(x, y);
}

void MapCanvas::LineTo(int x, int y)
{
    const QPoint from = m_position;
    const QPoint to(x, y);
    m_position = to;
    const int dx = to.x() - from.x();
    const int dy = to.y() - from.y();
    if (dx == 0 && dy == 0)
        return;
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    // The raster engine leaves out the end with the larger coordinate along the major axis,
    // which is the end pixel only when the line runs that way.
    const bool forward = xMajor ? (dx > 0 && (std::abs(dx) > std::abs(dy) || dy > 0)) : dy > 0;
    if (forward) {
        m_painter.drawLine(from, to);
        return;
    }
    // Otherwise the end's column (or row), which holds no other pixel of the line, is clipped
    // away and the start pixel set.
    const QRect keep = xMajor ? (dx < 0 ? QRect(QPoint(to.x() + 1, -kFar), QPoint(kFar, kFar))
                                        : QRect(QPoint(-kFar, -kFar), QPoint(to.x() - 1, kFar)))
                              : QRect(QPoint(-kFar, to.y() + 1), QPoint(kFar, kFar));
    const bool clipped = m_painter.hasClipping();
    if (clipped) {
        m_painter.save();
        m_painter.setClipRect(keep, Qt::IntersectClip);
    } else {
        m_painter.setClipRect(keep);
    }
    m_painter.drawLine(from, to);
    if (clipped)
        m_painter.restore();
    else
        m_painter.setClipping(false);
    m_painter.drawPoint(from);
}

void MapCanvas::SetPixel(int x, int y, std::uint32_t colour)
{
    m_painter.fillRect(QRect(x, y, 1, 1), colorref::toQColor(colour));
}

void MapCanvas::Polygon(const QPoint *points, int count)
{
    if (count < 2)
        return;
    m_painter.setBrush(m_brush);
    m_painter.drawPolygon(points, count);
    m_painter.setBrush(Qt::NoBrush);
}

void MapCanvas::Ellipse(int left, int top, int right, int bottom)
{
    if (right <= left || bottom <= top)
        return;
    m_painter.setBrush(m_brush);
    // A stroked rectangle covers its size plus the pen.
    m_painter.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
    m_painter.setBrush(Qt::NoBrush);
}

void MapCanvas::SetFontSize(int points)
{
    m_fontPixels = PixelsForPoints(points);
    m_font.setPixelSize(std::max(1, m_fontPixels));
}

void MapCanvas::SetFontColor(std::uint32_t colour)
{
    m_fontColour = colorref::toQColor(colour);
}

void MapCanvas::TextOut(int x, int y, const QString &text)
{
    m_painter.setFont(m_font);
    m_painter.setPen(m_fontColour);
    m_painter.drawText(QPoint(x, y + QFontMetrics(m_font).ascent()), text);
    m_painter.setPen(m_pen);
}

int MapCanvas::Trunc(float value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::clamp(value, -kLimit, kLimit));
}

int MapCanvas::PixelsForPoints(int points)
{
    return static_cast<int>(std::lround(points * 96.0 / 72.0));
}
