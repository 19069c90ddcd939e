/*
 * Reads a file of fixed-size line records and draws them as connected lines on a map canvas. The
 * bytes stay as loaded; Draw decodes and scales each record every time, so zoom, scroll and offset
 * changes need no reload.
 */
#include "core/TLines.h"

#include "core/MapCanvas.h"
#include "core/OverlayScale.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

TLines::TLines(int xDivisor, int yDivisor) : m_xDivisor(xDivisor), m_yDivisor(yDivisor) {}

bool TLines::LoadFromFile(const QString &path)
{
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        return false;
    Load(file, QFileInfo(path).absoluteFilePath());
    return true;
}

void TLines::Load(QIODevice &device, const QString &fullPath)
{
    // Zeroed first, so a failed load leaves nothing for Draw to read.
    m_count = 0;
    // Whole division ignores an incomplete last record: 20 bytes give 2 records.
    if (m_records.Load(device, fullPath))
        m_count = m_records.Length() / kRecordSize;
}

void TLines::SetOffsets(int xOffset, int yOffset)
{
    m_xOffset = xOffset;
    m_yOffset = yOffset;
}

void TLines::Draw(MapCanvas &canvas, float zoomFactor, int scrollX, int scrollY, float zoomX,
                  float zoomY) const
{
    if (m_count <= 0)
        return;
    canvas.SetPenColor(m_colour);
    canvas.SetPenWidth(m_penWidth);
    const OverlayScale x(m_xOffset, m_xDivisor, zoomX, zoomFactor, scrollX);
    const OverlayScale y(m_yOffset, m_yDivisor, zoomY, zoomFactor, scrollY);
    const std::uint8_t *record = m_records.Data();
    QPoint previousEnd;
    for (int i = 0; i < m_count; ++i, record += kRecordSize) {
        const QPoint start(x(qFromLittleEndian<std::int16_t>(record)),
                           y(qFromLittleEndian<std::int16_t>(record + 4)));
        const QPoint end(x(qFromLittleEndian<std::int16_t>(record + 2)),
                         y(qFromLittleEndian<std::int16_t>(record + 6)));
        // Points are compared after scaling, so ends that differ in the file but fall on the same
        // pixel also continue the line.
        if (i > 0 && start == previousEnd) {
            canvas.LineTo(end.x(), end.y());
        } else {
            if (i > 0)
                canvas.SetPixel(previousEnd.x(), previousEnd.y(), m_colour);
            canvas.MoveTo(start.x(), start.y());
            canvas.LineTo(end.x(), end.y());
        }
        previousEnd = end;
    }
}
