#pragma once

#include "core/RadarFileBuffer.h"

#include <QString>

#include <cstdint>

class MapCanvas;
class QIODevice;

// One polygon overlay of a map (water, land): the file's polygons kept as read and scaled into
// the bitmap while they are filled. The file: int32 polygon count and largest point count, then
// per polygon an 8-byte head (int32 point count, int32 unused) and int32 x, y per point.
class TPolygons
{
public:
    static constexpr int kHeaderSize = 8;
    static constexpr int kHeadSize = 8;
    static constexpr int kPointSize = 8;

    TPolygons(int xDivisor, int yDivisor);

    // False only when the file cannot be opened; a file that cannot be read whole is reported
    // and leaves the layer empty.
    bool LoadFromFile(const QString &path);
    // From an open device; fullPath names it in the error boxes.
    void Load(QIODevice &device, const QString &fullPath);

    // Each polygon filled and outlined in the layer's colour.
    void Draw(MapCanvas &canvas, float zoomFactor, int scrollX, int scrollY, float zoomX,
              float zoomY) const;

    // The polygons the file really holds: those before the first head that is negative or
    // promises more points than the file has left, at most as many as its header gives.
    int Count() const { return m_count; }
    // The largest point count among them, whatever the header claims.
    int LargestPointCount() const { return m_largest; }
    void SetColor(std::uint32_t colour) { m_colour = colour; }
    std::uint32_t Color() const { return m_colour; }
    void SetOffsets(int xOffset, int yOffset);
    int XOffset() const { return m_xOffset; }
    int YOffset() const { return m_yOffset; }
    int XDivisor() const { return m_xDivisor; }
    int YDivisor() const { return m_yDivisor; }

private:
    void findPolygons();

    RadarFileBuffer m_file;
    int m_largest = 0;
    std::uint32_t m_colour = 0;
    int m_count = 0;
    int m_xOffset = 0;
    int m_yOffset = 0;
    int m_xDivisor;
    int m_yDivisor;
};
