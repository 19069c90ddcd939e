#pragma once

#include "core/RadarFileBuffer.h"

#include <QString>

#include <cstdint>

class MapCanvas;
class QIODevice;

// One line overlay of a map (coast outline, roads, rails, rivers, borders): the file's 8-byte
// records of int16 x1, x2, y1, y2 kept as read, scaled into the bitmap while they are drawn.
class TLines
{
public:
    static constexpr int kRecordSize = 8;

    TLines(int xDivisor, int yDivisor);

    // False only when the file cannot be opened; a file that cannot be read whole is reported
    // and leaves the layer empty.
    bool LoadFromFile(const QString &path);
    // From an open device; fullPath names it in the error boxes.
    void Load(QIODevice &device, const QString &fullPath);

    // One polyline wherever a record starts where the one before ended; where they break, the
    // end pixel that the line left out is set before the move.
    void Draw(MapCanvas &canvas, float zoomFactor, int scrollX, int scrollY, float zoomX,
              float zoomY) const;

    int Count() const { return m_count; }
    void SetColor(std::uint32_t colour) { m_colour = colour; }
    std::uint32_t Color() const { return m_colour; }
    void SetOffsets(int xOffset, int yOffset);
    int XOffset() const { return m_xOffset; }
    int YOffset() const { return m_yOffset; }
    int XDivisor() const { return m_xDivisor; }
    int YDivisor() const { return m_yDivisor; }

private:
    std::uint32_t m_colour = 0;
    int m_penWidth = 1;
    int m_xOffset = 0;
    int m_yOffset = 0;
    int m_xDivisor;
    int m_yDivisor;
    RadarFileBuffer m_records;
    int m_count = 0;
};
