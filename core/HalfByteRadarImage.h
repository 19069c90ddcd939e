#pragma once

#include "core/RadarFileBuffer.h"

#include <QString>

#include <array>
#include <cstdint>

class MapCanvas;

// One 0x00BBGGRR colour per intensity class; entry 0 is not used.
using RadarClassPalette = std::array<std::uint32_t, 8>;

// A Germany or Great Britain radar frame: a half-byte stream of four 12-bit bounds and
// run-length rows of intensity classes, decoded in place on every paint. The two maps differ
// only in the offset at which the image lies on the map.
class HalfByteRadarImage
{
public:
    HalfByteRadarImage(bool forecast, int offsetX, int offsetY);

    // True when the image can be drawn.
    bool LoadFromFile(const QString &path);
    // The bounds from the stream's first twelve half-bytes; NibbleIndex becomes 12. A header
    // cut short by the end of the file leaves the bounds 0.
    void ReadHeader();
    void Draw(MapCanvas &canvas, const RadarClassPalette &palette, int scrollX, int scrollY,
              float zoomX, float zoomY, float zoomFactor) const;

    const std::uint8_t *Data() const { return m_file.Data(); }
    int DataLength() const { return m_file.Length(); }
    int StreamStart() const { return m_streamStart; }
    int NibbleIndex() const { return m_nibbleIndex; }
    int FirstColumn() const { return m_firstColumn; }
    int LastColumn() const { return m_lastColumn; }
    int FirstRow() const { return m_firstRow; }
    int LastRow() const { return m_lastRow; }
    bool Forecast() const { return m_forecast; }
    int OffsetX() const { return m_offsetX; }
    int OffsetY() const { return m_offsetY; }

    // Byte 0 of a file whose header is read is at least this.
    static constexpr int kMinStreamStart = 13;

private:
    RadarFileBuffer m_file;
    int m_streamStart = 0;
    int m_nibbleIndex = 0;
    int m_firstColumn = 0;
    int m_lastColumn = 0;
    int m_firstRow = 0;
    int m_lastRow = 0;
    bool m_forecast;
    int m_offsetX;
    int m_offsetY;
};
