#pragma once

#include "core/TLines.h"
#include "core/TPolygons.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class MapCanvas;
class MapSettings;
class TInit;

// The overlays of one map and their colours; a layer is null where the map has none.
struct OverlayBlock
{
    std::unique_ptr<TPolygons> Water;
    std::unique_ptr<TPolygons> Land;
    std::unique_ptr<TLines> Outline;
    std::unique_ptr<TLines> Motorways;
    std::unique_ptr<TLines> SecondaryRoads;
    std::unique_ptr<TLines> Rails;
    std::unique_ptr<TLines> Rivers;
    std::unique_ptr<TLines> Borders;
    // 0x00BBGGRR; the land colour is also the map's background.
    std::uint32_t LandColor = 0;
    std::uint32_t WaterColor = 0;
    std::uint32_t BorderColor = 0;
    std::uint32_t RailColor = 0;
    std::uint32_t MotorwayColor = 0;
    std::uint32_t SecondaryRoadColor = 0;
    std::uint32_t PlaceColor = 0;
};

// What a map controller hands to TMapMaster::DrawPlace.
struct PlaceMarker
{
    QString Name;
    bool ShowName = false;
    // Black instead of the colour.
    bool Black = false;
    // Added to the radius.
    std::int32_t Size = 0;
    std::uint32_t Color = 0;
};

// The vector overlays of the three maps, read once from the folder "Overlays" below the
// program folder, with their colours from the current map settings, and the drawing of place
// markers, texts and the grids of the radar image areas. The map controllers set the view
// fields immediately before they draw, so one object serves every map window in turn.
class TMapMaster
{
public:
    enum Map { Nl = 0, Dl = 1, Gb = 2 };
    // The map kinds of DrawGrid.
    static constexpr int kNlKind = 24;
    static constexpr int kDlKind = 25;
    static constexpr int kGbKind = 26;

    // settings may be null: the colours then stay 0 (black).
    TMapMaster(const QString &programFolder, TInit *settings);
    ~TMapMaster();
    TMapMaster(const TMapMaster &) = delete;
    TMapMaster &operator=(const TMapMaster &) = delete;

    // The seven colours of each block from the current map settings; nothing without a record.
    void LoadColors();
    void LoadColors(const MapSettings *settings);
    // Raised by every LoadColors that copied colours: a frame composed under an older number
    // is out of date.
    std::uint32_t ColorGeneration() const { return m_colorGeneration; }

    void DrawNlBase(MapCanvas &canvas) const { DrawBase(m_blocks[Nl], canvas); }
    void DrawDlBase(MapCanvas &canvas) const { DrawBase(m_blocks[Dl], canvas); }
    void DrawGbBase(MapCanvas &canvas) const { DrawBase(m_blocks[Gb], canvas); }
    void DrawNlRails(MapCanvas &canvas) const { DrawRails(m_blocks[Nl], canvas); }
    void DrawDlRails(MapCanvas &canvas) const { DrawRails(m_blocks[Dl], canvas); }
    void DrawGbRails(MapCanvas &canvas) const { DrawRails(m_blocks[Gb], canvas); }
    void DrawNlRoads(MapCanvas &canvas) const { DrawRoads(m_blocks[Nl], canvas); }
    void DrawDlRoads(MapCanvas &canvas) const { DrawRoads(m_blocks[Dl], canvas); }
    void DrawGbRoads(MapCanvas &canvas) const { DrawRoads(m_blocks[Gb], canvas); }

    // A marker at map coordinates (x and y above 0), its name to the right when asked for.
    void DrawPlace(float x, float y, MapCanvas &canvas, const PlaceMarker &marker) const;
    // A text with its top-left corner half a font height above the map point (x and y above 0).
    void DrawText(float x, float y, MapCanvas &canvas, const QString &text,
                  std::uint32_t colour) const;
    // Mode 0 the frame, 1 the corner marks, 2 the 25 km grid, 3 the 10 km grid of the image
    // area of map kind 24, 25 or 26; anything else draws nothing.
    void DrawGrid(MapCanvas &canvas, int mode, std::uint32_t colour, int mapKind) const;

    void FreeLayers();

    const QString &OverlayFolder() const { return m_overlayFolder; }
    const OverlayBlock &Block(Map map) const { return m_blocks[map]; }

    // A grid position in pixels: its integer part, plus 1 when the fraction is above one half.
    static int GridRound(float position);
    // The font size in points of names and texts at a zoom factor.
    static int TextPoints(float zoomFactor);

    // The view of the map being drawn.
    std::int32_t ScrollX = 0;
    std::int32_t ScrollY = 0;
    float ZoomX = 1.0f;
    float ZoomY = 1.0f;
    float ZoomFactor = 1.0f;

private:
    void LoadNlOverlays();
    void LoadDlOverlays();
    void LoadGbOverlays();
    void LoadPolygonLayer(TPolygons &layer, const QString &fileName, std::uint32_t colour,
                          int xOffset, int yOffset);
    void LoadLineLayer(TLines &layer, const QString &fileName, std::uint32_t colour, int xOffset,
                       int yOffset);
    QString overlayPath(const QString &fileName) const;
    void DrawBase(const OverlayBlock &block, MapCanvas &canvas) const;
    void DrawRails(const OverlayBlock &block, MapCanvas &canvas) const;
    void DrawRoads(const OverlayBlock &block, MapCanvas &canvas) const;
    template <typename Layer>
    void drawLayer(Layer *layer, std::uint32_t colour, MapCanvas &canvas) const;

    QString m_overlayFolder;
    std::array<OverlayBlock, 3> m_blocks;
    TInit *m_settings;
    std::uint32_t m_colorGeneration = 0;
};
