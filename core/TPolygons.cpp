/*
 * Reads a binary polygon overlay and paints it as filled shapes, in two stages that share the file
 * buffer. Loading walks the polygon heads once and records how many polygons fit in the bytes and
 * the largest point count among them. Drawing walks the same bytes without checking lengths again,
 * relying on those two values. Load therefore resets both before anything can fail, so a failed
 * load draws nothing.
 */
#include "core/TPolygons.h"

#include "core/Errorhandling.h"
#include "core/MapCanvas.h"
#include "core/OverlayScale.h"

#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QtEndian>

#include <algorithm>
#include <new>
#include <vector>

namespace {
std::int32_t i32(const std::uint8_t *at)
{
    return qFromLittleEndian<std::int32_t>(at);
}
} // namespace

TPolygons::TPolygons(int xDivisor, int yDivisor) : m_xDivisor(xDivisor), m_yDivisor(yDivisor) {}

bool TPolygons::LoadFromFile(const QString &path)
{
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        return false;
    Load(file, QFileInfo(path).absoluteFilePath());
    return true;
}

void TPolygons::Load(QIODevice &device, const QString &fullPath)
{
    m_count = 0;
    m_largest = 0;
    if (!m_file.Load(device, fullPath))
        return;
    if (m_file.Length() < kHeaderSize) {
        ShowLastError(QStringLiteral("Filelengte niet OK  "), fullPath);
        return;
    }
    findPolygons();
}

void TPolygons::findPolygons()
{
    const std::uint8_t *data = m_file.Data();
    const std::int64_t length = m_file.Length();
    // The largest point count that follows in the header is not used; the loop measures its own.
    const std::int32_t promised = i32(data);
    std::int64_t at = kHeaderSize;
    for (std::int32_t i = 0; i < promised; ++i) {
        if (length - at < kHeadSize)
            break;
        const std::int32_t points = i32(data + at);
        // Dividing the bytes left, instead of multiplying the point count, keeps a huge count from
        // overflowing. With 24 bytes left from the head on, (24 - 8) / 8 admits at most 2 points.
        if (points < 0 || points > (length - at - kHeadSize) / kPointSize)
            break;
        m_largest = std::max(m_largest, int(points));
        at += kHeadSize + std::int64_t(points) * kPointSize;
        ++m_count;
    }
}

void TPolygons::SetOffsets(int xOffset, int yOffset)
{
    m_xOffset = xOffset;
    m_yOffset = yOffset;
}

void TPolygons::Draw(MapCanvas &canvas, float zoomFactor, int scrollX, int scrollY, float zoomX,
                     float zoomY) const
{
    if (m_count <= 0)
        return;
    canvas.SetPenColor(m_colour);
    canvas.SetPenWidth(1);
    canvas.SetBrushColor(m_colour);
    std::vector<QPoint> points;
    try {
        // One buffer, sized for the largest polygon, is reused for each of them.
        points.resize(std::size_t(m_largest) + 2);
    } catch (const std::bad_alloc &) {
        return;
    }
    const OverlayScale x(m_xOffset, m_xDivisor, zoomX, zoomFactor, scrollX);
    const OverlayScale y(m_yOffset, m_yDivisor, zoomY, zoomFactor, scrollY);
    const std::uint8_t *at = m_file.Data() + kHeaderSize;
    for (int i = 0; i < m_count; ++i) {
        const int n = i32(at);
        at += kHeadSize;
        for (int k = 0; k < n; ++k, at += kPointSize)
            points[std::size_t(k)] = QPoint(x(i32(at)), y(i32(at + 4)));
        canvas.Polygon(points.data(), n);
    }
}
