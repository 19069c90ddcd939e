#pragma once

#include "core/HalfByteRadarImage.h"
#include "core/MapSettings.h"
#include "core/NlRadarColor.h"
#include "core/TDlRadarImage.h"
#include "core/TElementImage.h"
#include "core/TGbRadarImage.h"
#include "core/TListOfData.h"
#include "core/TNbImage.h"
#include "maps/FrameCache.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class MapCanvas;
class QImage;
class TCity;
class TElementsInfo;
class TInit;
class TMapMaster;
class TMemBitMap;
class TNimbarDbModule;
class TPaintBoxView;
class TSysInfo;
namespace db {
class Query;
}

// What sets the radar films of the three maps apart.
struct RadarFilmTraits
{
    QString RadarTable;
    // The kind whose file definition names the picture folder.
    int PictureKind = 0;
    // The map of counts, layer drawing and grids: 24, 25 or 26.
    int MapDataKind = 0;
    // Place and station coordinates minus these are map units.
    int OffsetX = 0;
    int OffsetY = 0;
    MapSettings::Map SettingsBlock = MapSettings::Nl;
    // TMapMaster's block of the map's overlays and colours.
    int OverlayMap = 0;
    // SetScale divides by it.
    float ScaleBase = 550.0f;
    // The map kind a measured frame's layer is read with: 21 ObsRo, 25 and 26 ObsLo.
    int LayerMapKind = 21;
    // Zooming out onto the initial view returns to it (the NL map) or is refused.
    bool ZoomOutResets = true;

    static RadarFilmTraits Nl();
    static RadarFilmTraits Dl();
    static RadarFilmTraits Gb();
};

// The services a film reads besides its database: all may be null.
struct RadarFilmContext
{
    // Map and edited user settings, and the radar interval.
    TInit *Settings = nullptr;
    // The clock of the initial period end.
    const TSysInfo *Clock = nullptr;
    const TElementsInfo *Elements = nullptr;
    // The map's place table.
    const TCity *Places = nullptr;
    ObservationSources Observations;
};

// One radar film (map kind 21), and on the NL map also the observation map (19) and the maps
// without frames (22, 33): the frame list loaded from the weather database with the pictures
// and observation layers, the stepping through it, the zoom and scroll view, the place marker,
// and the composition of a frame on the shared off-screen bitmap in the order land colour,
// base map, frame, rails, roads, marker. The loads let pending events run after every row;
// Busy, CloseRequested and AbortDrawing guard that re-entry. Composed frames are kept for
// the current view, so that a step to a kept frame is one copy.
template <typename PictureT, typename PaletteT> class RadarFilm
{
public:
    using Picture = PictureT;
    using FrameList = TListOfData<PictureT, TElementImage>;
    using Entry = typename FrameList::Entry;

    RadarFilm(TNimbarDbModule *module, int kind, int element, const RadarFilmTraits &traits,
              const RadarFilmContext &context);
    virtual ~RadarFilm();
    RadarFilm(const RadarFilm &) = delete;
    RadarFilm &operator=(const RadarFilm &) = delete;

    // View.
    void ResetScale();
    void InitSizes();
    void SetScale(int width, int height);
    bool ZoomIn(float factor);
    bool ZoomOut(float factor);
    void ResetZoom(int place);
    void SetStretched(bool on);

    // Frames.
    bool LoadList();
    void Reload();
    void SetPeriod(bool newestMode, double endTime, int imageCount, bool expectedImages);
    void ApplyMapSettings();
    bool CheckNewImages();
    void StepNewer();
    void StepOlder();
    void ShowOldest();
    void ShowNewest();
    void FindFrameAt(double time);

    // Drawing and places. Draw answers -1 after CloseRequested, else 1 when a frame was drawn.
    int Draw(int width, int height, double &time, bool &forecast);
    void DrawToBitmap(QImage *bitmap, int width, int height, double &time);
    bool FindPlaceAt(int &x, int &y, int &index);
    bool LocatePlace(int index, int &x, int &y);

    int DrawMap(int width, int height, double &time, bool &forecast);
    bool DrawFrame(MapCanvas &canvas, int index, double &time, bool &forecast);
    void TrimList(int count);
    int LoadFrames();
    int LoadRows(bool atFront);
    bool LoadNewerFrames(double time);
    void UpdatePeriodTime();

    int Count() const { return List ? List->Count() : 0; }
    const RadarFilmTraits &Traits() const { return m_traits; }
    const FrameCache &Cache() const { return m_cache; }
    // What a paint kept beyond which further frames are composed at every step.
    void SetCacheBudget(qint64 bytes) { m_cache.SetBudget(bytes); }

    TNimbarDbModule *Module;
    std::unique_ptr<db::Query> Query;
    TMemBitMap *MemBitMap = nullptr;
    TPaintBoxView *PaintBox = nullptr;
    TMapMaster *MapMaster = nullptr;
    std::unique_ptr<FrameList> List;
    std::int32_t Kind;
    // DataKind of the pictures, once radar rows were read.
    std::int32_t ImageKind = 0;
    std::int32_t Element;
    std::int32_t InitialWidth = 0;
    std::int32_t InitialHeight = 0;
    float InitialZoomX = 1.0f;
    float InitialZoomY = 1.0f;
    float InitialZoomFactor = 1.0f;
    float InitialCentreX = 0.0f;
    float InitialCentreY = 0.0f;
    std::int32_t OffsetX;
    std::int32_t OffsetY;
    bool Loaded = false;
    bool Busy = false;
    bool CloseRequested = false;
    bool AbortDrawing = false;
    std::int32_t FrameIndex = 0;
    bool ExpectedImages = false;
    bool NewestMode = true;
    std::int32_t FrameCount = 0;
    std::int32_t ImageCount = 0;
    std::int32_t MeasuredCount = 0;
    std::int32_t PeriodHours = 1;
    bool PeriodSetByUser = false;
    double PeriodEnd = 0;
    double PeriodBegin = 0;
    std::uint32_t LayerColour = 0;
    std::int32_t ScrollX = 0;
    std::int32_t ScrollY = 0;
    float ZoomX = 1.0f;
    float ZoomY = 1.0f;
    float ZoomFactor = 1.0f;
    float CentreX = 0.0f;
    float CentreY = 0.0f;
    bool Stretched = false;
    std::int32_t Place = -1;
    float MarkerX = -100.0f;
    float MarkerY = -100.0f;
    QString PlaceName;
    bool ShowRails = false;
    bool ShowRoads = false;
    bool ShowSymbols = false;
    bool ShowGrid10km = false;
    bool ShowGrid25km = false;
    PaletteT Palette{};

protected:
    // The NL map's steps of the maps without frames: before the frame (the region selection,
    // not when printing) and in its place (the sun map; true when it drew something).
    virtual void drawBeforeFrame(MapCanvas &, bool /*printing*/) {}
    virtual bool drawInsteadOfFrame(MapCanvas &, bool & /*drawn*/) { return false; }
    // Maps without frames are composed afresh at every paint.
    virtual bool keepsFrames() const { return Kind == 21 || Kind == 19; }

    // At least 1.
    int radarInterval() const;
    void composeMap(MapCanvas &canvas, bool printing, double &time, bool &forecast, bool &drawn);

    RadarFilmTraits m_traits;
    RadarFilmContext m_context;

private:
    std::unique_ptr<Picture> loadPicture(const QString &fileName, bool forecast) const;
    void freeEntry(std::unique_ptr<Entry> entry);
    QByteArray cacheState(int width, int height) const;
    void applyBlock(const MapSettings::Block &block);
    // The view and marker of a place, as FindPlaceAt and LocatePlace set them.
    void takePlace(int placeX, int placeY, const QString &name, int &x, int &y);

    FrameCache m_cache;
    QString m_loadError;
};

using NlRadarFilm = RadarFilm<TNbImage, NlRadarPalette>;
using DlRadarFilm = RadarFilm<TDlRadarImage, RadarClassPalette>;
using GbRadarFilm = RadarFilm<TGbRadarImage, RadarClassPalette>;
