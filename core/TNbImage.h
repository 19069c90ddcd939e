#pragma once

#include "core/NlRadarColor.h"
#include "core/RadarFileBuffer.h"

#include <QString>

#include <cstdint>

class MapCanvas;

// One NL radar frame: the file read once, then painted cell by cell onto the map bitmap in the
// colours of a palette. Version 1 holds run-length rows of classes; version 2, which begins with
// "cvr1.0", a 256 x 256 raster of radar byte values scrambled with a key byte.
class TNbImage
{
public:
    TNbImage(int kind, bool forecast);

    // True when the image can be drawn.
    bool LoadFromFile(const QString &path);
    void Draw(MapCanvas &canvas, const NlRadarPalette &palette, int scrollX, int scrollY,
              float zoomX, float zoomY, float zoomFactor) const;

    int Kind() const { return m_kind; }
    const std::uint8_t *Data() const { return m_file.Data(); }
    int DataLength() const { return m_file.Length(); }
    bool Forecast() const { return m_forecast; }
    int Version() const { return m_version; }
    int OriginX() const { return m_originX; }
    int OriginY() const { return m_originY; }

    static constexpr int kHeaderSize = 12;
    static constexpr int kKeyOffset = 14;
    static constexpr int kRasterOffset = 18;
    static constexpr int kRasterSide = 256;
    static constexpr int kRowCells = 200;

private:
    void DrawRunRows(MapCanvas &canvas, const NlRadarPalette &palette, int scrollX, int scrollY,
                     float zoomX, float zoomY, float zoomFactor) const;
    void DrawRaster(MapCanvas &canvas, const NlRadarPalette &palette, int scrollX, int scrollY,
                    float zoomX, float zoomY, float zoomFactor) const;

    int m_kind;
    RadarFileBuffer m_file;
    bool m_forecast;
    int m_version = 0;
    int m_originX = 0;
    int m_originY = 0;
};
