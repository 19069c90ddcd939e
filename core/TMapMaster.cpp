/*
 * Loads the vector overlays of three maps and draws them, with place markers, texts and area
 * grids, on a canvas the caller supplies. The constructor copies the colours first, then fills one
 * block of layers per map from the overlay files. Markers, texts and grids multiply a map position
 * by the axis zoom and the zoom factor and then take off the scroll, so the scroll counts in
 * screen pixels; the layers get the same view fields passed on. Layers are given their colour
 * again at each draw, so a colour change needs no reload.
 */
#include "core/TMapMaster.h"

#include "core/Errorhandling.h"
#include "core/MapCanvas.h"
#include "core/MapSettings.h"
#include "core/TInit.h"
#include "platform/files/FileHelpers.h"

#include <cstdlib>

namespace {

// The radar image area of a map kind in map units, and its grids' parts.
struct ImageArea
{
    int kind;
    int left, top, width, height;
    int parts10km, parts25km;
};

// One number of parts serves both directions, so cells are square only where the area is: kind 25
// has 460 / 115 = 4 units each way, kind 26 has 540 / 150 = 3.6 across and 600 / 150 = 4 down.
constexpr ImageArea kAreas[] = {
    {TMapMaster::kNlKind, 19, 19, 512, 512, 65, 26},
    {TMapMaster::kDlKind, 40, 40, 460, 460, 115, 46},
    {TMapMaster::kGbKind, 5, 5, 540, 600, 150, 54},
};

// Corner marks: 15 pixels from 2 outside the corner inward along each edge.
constexpr int kMarkOutside = 2;
constexpr int kMarkInside = 13;

void line(MapCanvas &canvas, int x1, int y1, int x2, int y2)
{
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
}

} // namespace

// The colours come before the overlays, because each loader hands its block's colours to the
// layers it reads.
TMapMaster::TMapMaster(const QString &programFolder, TInit *settings) : m_settings(settings)
{
    LoadColors();
    QString folder = files::toSlashes(programFolder);
    // An empty folder gets no slash, which would turn the relative "Overlays" into a folder at the
    // root.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    m_overlayFolder = files::resolveCase(folder + QStringLiteral("Overlays")) + QLatin1Char('/');
    LoadNlOverlays();
    LoadDlOverlays();
    LoadGbOverlays();
}

TMapMaster::~TMapMaster()
{
    FreeLayers();
}

void TMapMaster::LoadColors()
{
    LoadColors(m_settings ? m_settings->GetMapSettings(TInit::Current) : nullptr);
}

void TMapMaster::LoadColors(const MapSettings *settings)
{
    // Null leaves both the colours and the generation number as they were.
    if (!settings)
        return;
    // Settings and blocks share one index order (Nl, Dl, Gb), so Blocks needs an entry for each of
    // the three.
    for (std::size_t map = 0; map < m_blocks.size(); ++map) {
        const auto &colours = settings->Blocks[map].Colours;
        OverlayBlock &block = m_blocks[map];
        block.LandColor = colours[MapSettings::Land];
        block.WaterColor = colours[MapSettings::Water];
        block.BorderColor = colours[MapSettings::Borders];
        block.RailColor = colours[MapSettings::Railways];
        block.MotorwayColor = colours[MapSettings::Motorways];
        block.SecondaryRoadColor = colours[MapSettings::SecondaryRoads];
        block.PlaceColor = colours[MapSettings::PlaceNames];
    }
    // Raised once per call, after the last block. The layers themselves keep their old colour
    // until drawLayer sets the new one.
    ++m_colorGeneration;
}

QString TMapMaster::overlayPath(const QString &fileName) const
{
    return files::resolveCase(m_overlayFolder + fileName);
}

// A file that fails to load is reported and the other overlays still load. The layer object stays
// in its block without colour or offsets set here, so later draws still call it.
void TMapMaster::LoadPolygonLayer(TPolygons &layer, const QString &fileName, std::uint32_t colour,
                                  int xOffset, int yOffset)
{
    const QString path = overlayPath(fileName);
    if (!layer.LoadFromFile(path)) {
        ShowLastError(QStringLiteral("File niet aanwezig:  "), path);
        return;
    }
    layer.SetColor(colour);
    layer.SetOffsets(xOffset, yOffset);
}

void TMapMaster::LoadLineLayer(TLines &layer, const QString &fileName, std::uint32_t colour,
                               int xOffset, int yOffset)
{
    const QString path = overlayPath(fileName);
    if (!layer.LoadFromFile(path)) {
        ShowLastError(QStringLiteral("File niet aanwezig:  "), path);
        return;
    }
    layer.SetColor(colour);
    layer.SetOffsets(xOffset, yOffset);
}

// Nl has no Land polygons: its land is the background, with the outline drawn in the same colour.
void TMapMaster::LoadNlOverlays()
{
    OverlayBlock &b = m_blocks[Nl];
    // The road and rail files have a y origin of their own.
    constexpr int x = -169, y = 630, roadsY = 526;
    b.Water = std::make_unique<TPolygons>(8, 6);
    LoadPolygonLayer(*b.Water, QStringLiteral("NlWater.dat"), b.WaterColor, x, y);
    b.Outline = std::make_unique<TLines>(8, 6);
    LoadLineLayer(*b.Outline, QStringLiteral("NlMapEx.dat"), b.LandColor, x, y);
    b.Motorways = std::make_unique<TLines>(8, 6);
    LoadLineLayer(*b.Motorways, QStringLiteral("NlRoads1.dat"), b.MotorwayColor, x, roadsY);
    b.SecondaryRoads = std::make_unique<TLines>(8, 6);
    LoadLineLayer(*b.SecondaryRoads, QStringLiteral("NlRoads2.dat"), b.SecondaryRoadColor, x,
                  roadsY);
    b.Rails = std::make_unique<TLines>(8, 6);
    LoadLineLayer(*b.Rails, QStringLiteral("NlRails.dat"), b.RailColor, x, roadsY);
    b.Rivers = std::make_unique<TLines>(8, 6);
    LoadLineLayer(*b.Rivers, QStringLiteral("NlRiver.dat"), b.WaterColor, x, y);
    b.Borders = std::make_unique<TLines>(8, 6);
    LoadLineLayer(*b.Borders, QStringLiteral("NlBorders.dat"), b.BorderColor, x, y);
}

void TMapMaster::LoadDlOverlays()
{
    OverlayBlock &b = m_blocks[Dl];
    // The water polygons and the line files have different origins, each the same in x and y.
    constexpr int water = 320, lines = 2000;
    b.Water = std::make_unique<TPolygons>(8, 8);
    LoadPolygonLayer(*b.Water, QStringLiteral("DlWater.dat"), b.WaterColor, water, water);
    b.Outline = std::make_unique<TLines>(50, 50);
    LoadLineLayer(*b.Outline, QStringLiteral("DlMapEx.dat"), b.LandColor, lines, lines);
    b.Motorways = std::make_unique<TLines>(50, 50);
    LoadLineLayer(*b.Motorways, QStringLiteral("DlRoads1.dat"), b.MotorwayColor, lines, lines);
    b.SecondaryRoads = std::make_unique<TLines>(50, 50);
    LoadLineLayer(*b.SecondaryRoads, QStringLiteral("DlRoads2.dat"), b.SecondaryRoadColor, lines,
                  lines);
    b.Rails = std::make_unique<TLines>(50, 50);
    LoadLineLayer(*b.Rails, QStringLiteral("DlRails.dat"), b.RailColor, lines, lines);
    b.Rivers = std::make_unique<TLines>(50, 50);
    LoadLineLayer(*b.Rivers, QStringLiteral("DlRiver.dat"), b.WaterColor, lines, lines);
    b.Borders = std::make_unique<TLines>(50, 50);
    LoadLineLayer(*b.Borders, QStringLiteral("DlBorders.dat"), b.BorderColor, lines, lines);
}

// Gb has Land polygons in place of an outline, and neither rails nor secondary roads. Those
// pointers stay null, so DrawGbRails draws nothing and DrawGbRoads only the motorways.
void TMapMaster::LoadGbOverlays()
{
    OverlayBlock &b = m_blocks[Gb];
    constexpr int offset = 250;
    b.Water = std::make_unique<TPolygons>(50, 50);
    LoadPolygonLayer(*b.Water, QStringLiteral("GbWater.dat"), b.WaterColor, offset, offset);
    b.Land = std::make_unique<TPolygons>(50, 50);
    LoadPolygonLayer(*b.Land, QStringLiteral("GbLand.dat"), b.LandColor, offset, offset);
    b.Motorways = std::make_unique<TLines>(50, 50);
    LoadLineLayer(*b.Motorways, QStringLiteral("GbRoads1.dat"), b.MotorwayColor, offset, offset);
    b.Rivers = std::make_unique<TLines>(50, 50);
    LoadLineLayer(*b.Rivers, QStringLiteral("GbRiver.dat"), b.WaterColor, offset, offset);
    b.Borders = std::make_unique<TLines>(50, 50);
    LoadLineLayer(*b.Borders, QStringLiteral("GbBorders.dat"), b.BorderColor, offset, offset);
}

// The blocks keep their colours, and draws after this skip every layer. Only the constructor loads
// layers, so they do not come back. A second call, as from the destructor, finds null pointers and
// does nothing.
void TMapMaster::FreeLayers()
{
    for (OverlayBlock &b : m_blocks) {
        b.Water.reset();
        b.Land.reset();
        b.Outline.reset();
        b.Motorways.reset();
        b.SecondaryRoads.reset();
        b.Rails.reset();
        b.Rivers.reset();
        b.Borders.reset();
    }
}

// The null test lets the draw methods list every layer without knowing which map has it. Setting
// the colour here is what makes a LoadColors call show at the next draw.
template <typename Layer>
void TMapMaster::drawLayer(Layer *layer, std::uint32_t colour, MapCanvas &canvas) const
{
    if (!layer)
        return;
    layer->SetColor(colour);
    layer->Draw(canvas, ZoomFactor, ScrollX, ScrollY, ZoomX, ZoomY);
}

// The order is back to front: water must follow the land polygons or they would cover it, and the
// borders come last to stay visible over rivers.
void TMapMaster::DrawBase(const OverlayBlock &block, MapCanvas &canvas) const
{
    drawLayer(block.Land.get(), block.LandColor, canvas);
    drawLayer(block.Water.get(), block.WaterColor, canvas);
    drawLayer(block.Outline.get(), block.LandColor, canvas);
    drawLayer(block.Rivers.get(), block.WaterColor, canvas);
    drawLayer(block.Borders.get(), block.BorderColor, canvas);
}

void TMapMaster::DrawRails(const OverlayBlock &block, MapCanvas &canvas) const
{
    drawLayer(block.Rails.get(), block.RailColor, canvas);
}

void TMapMaster::DrawRoads(const OverlayBlock &block, MapCanvas &canvas) const
{
    drawLayer(block.Motorways.get(), block.MotorwayColor, canvas);
    drawLayer(block.SecondaryRoads.get(), block.SecondaryRoadColor, canvas);
}

// One point more for every two steps of zoom: factor 1 gives 1 + 8 = 9, factor 3 gives 10, and
// factor 4 gives 10.5, cut to 10.
int TMapMaster::TextPoints(float zoomFactor)
{
    return MapCanvas::Trunc((zoomFactor + 1.0f) * 0.5f + 8.0f);
}

void TMapMaster::DrawPlace(float x, float y, MapCanvas &canvas, const PlaceMarker &marker) const
{
    // Written as a negation so that a NaN coordinate is refused too.
    if (!(x > 0 && y > 0))
        return;
    const std::uint32_t colour = marker.Black ? 0 : marker.Color;
    canvas.SetPenColor(colour);
    canvas.SetBrushColor(colour);
    canvas.SetFontColor(colour);
    // With x 100, ZoomX 1, ZoomFactor 2 and ScrollX 50 the marker lands at pixel 150.
    const float sx = x * ZoomX * ZoomFactor - static_cast<float>(ScrollX);
    const float sy = y * ZoomY * ZoomFactor - static_cast<float>(ScrollY);
    // At factor 1 and size 0 this is 0.67 + 2, cut to a radius of 2; at factor 4 it is 1.67 + 2,
    // cut to 3.
    const int r = MapCanvas::Trunc((ZoomFactor + 1.0f) * (1.0f / 3.0f) + 2.0f +
                                   static_cast<float>(marker.Size));
    const int cx = MapCanvas::Trunc(sx);
    const int cy = MapCanvas::Trunc(sy);
    canvas.Ellipse(cx - r, cy - r, cx + r, cy + r);
    if (!marker.ShowName)
        return;
    canvas.SetFontSize(TextPoints(ZoomFactor));
    // Read after SetFontSize, since the height must belong to the new size. The abs keeps the
    // shift upward when the height is negative: -13 gives 6.
    const int h = std::abs((canvas.FontHeight() + 1) / 2);
    // Two radii from the centre leave a gap of one radius between the marker's edge and the name.
    canvas.TextOut(MapCanvas::Trunc(sx + 2.0f * static_cast<float>(r)),
                   MapCanvas::Trunc(sy - static_cast<float>(h)), marker.Name);
}

// Placed as a marker's name is, but starting at the point itself, without the gap for a circle.
void TMapMaster::DrawText(float x, float y, MapCanvas &canvas, const QString &text,
                          std::uint32_t colour) const
{
    if (!(x > 0 && y > 0))
        return;
    canvas.SetPenColor(colour);
    canvas.SetFontColor(colour);
    canvas.SetFontSize(TextPoints(ZoomFactor));
    const float sx = x * ZoomX * ZoomFactor - static_cast<float>(ScrollX);
    const float sy = y * ZoomY * ZoomFactor - static_cast<float>(ScrollY);
    const int h = std::abs((canvas.FontHeight() + 1) / 2);
    canvas.TextOut(MapCanvas::Trunc(sx), MapCanvas::Trunc(sy - static_cast<float>(h)), text);
}

int TMapMaster::GridRound(float position)
{
    const int whole = MapCanvas::Trunc(position);
    // Exactly one half stays down: 10.5 gives 10, 10.6 gives 11.
    return position - static_cast<float>(whole) > 0.5f ? whole + 1 : whole;
}

void TMapMaster::DrawGrid(MapCanvas &canvas, int mode, std::uint32_t colour, int mapKind) const
{
    const ImageArea *area = nullptr;
    for (const ImageArea &a : kAreas) {
        if (a.kind == mapKind)
            area = &a;
    }
    if (!area || mode < 0 || mode > 3)
        return;
    canvas.SetPenColor(colour);
    // Cuts to whole pixels before the scroll comes off, so scrolling shifts the edges by whole
    // pixels and never changes the size of the area.
    const auto screen = [](int value, float zoom, float factor, int scroll) {
        return MapCanvas::Trunc(static_cast<float>(value) * zoom * factor) - scroll;
    };
    const int L = screen(area->left, ZoomX, ZoomFactor, ScrollX);
    const int T = screen(area->top, ZoomY, ZoomFactor, ScrollY);
    // The far edges are scaled from the sum, not from a scaled width. Kind 24 at zoom 1.5 without
    // scroll runs from 28.5, cut to 28, to 796.5, cut to 796.
    const int R = screen(area->left + area->width, ZoomX, ZoomFactor, ScrollX);
    const int B = screen(area->top + area->height, ZoomY, ZoomFactor, ScrollY);
    switch (mode) {
    // Each side starts at the corner where the one before ended, so the frame closes at the top
    // left.
    case 0:
        line(canvas, L, T, R, T);
        line(canvas, R, T, R, B);
        line(canvas, R, B, L, B);
        line(canvas, L, B, L, T);
        return;
    // Two lines cross at each corner. With L at 19 the horizontal one at the top left runs from 17
    // to 32.
    case 1:
        line(canvas, L, T - kMarkOutside, L, T + kMarkInside);
        line(canvas, L - kMarkOutside, T, L + kMarkInside, T);
        line(canvas, R, T - kMarkOutside, R, T + kMarkInside);
        line(canvas, R + kMarkOutside, T, R - kMarkInside, T);
        line(canvas, R, B + kMarkOutside, R, B - kMarkInside);
        line(canvas, R + kMarkOutside, B, R - kMarkInside, B);
        line(canvas, L, B + kMarkOutside, L, B - kMarkInside);
        line(canvas, L - kMarkOutside, B, L + kMarkInside, B);
        return;
    default:
        break;
    }
    // Only modes 2 and 3 get here.
    const int parts = mode == 3 ? area->parts10km : area->parts25km;
    // The step stays a fraction and only the drawn position is rounded, so the error does not add
    // up. Kind 24 at zoom 1 in mode 3 has 512 / 65 = 7.88 pixels a part: lines at 19, 27, 35, 43,
    // 51, 58.
    const float stepX = static_cast<float>(R - L) / static_cast<float>(parts);
    const float stepY = static_cast<float>(B - T) / static_cast<float>(parts);
    float x = static_cast<float>(L);
    int lastX = L;
    // Parts + 1 lines, as both edges are drawn.
    for (int i = 0; i <= parts; ++i, x += stepX) {
        lastX = GridRound(x);
        line(canvas, lastX, T, lastX, B);
    }
    float y = static_cast<float>(T);
    for (int i = 0; i <= parts; ++i, y += stepY) {
        const int yi = GridRound(y);
        // Ends at the last vertical line as drawn, which keeps the corner closed should the summed
        // steps round to a pixel other than R.
        line(canvas, L, yi, lastX, yi);
    }
}
