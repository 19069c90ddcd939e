/*
 * Keeps a film of radar frames and draws the current one over a map. LoadFrames and
 * LoadNewerFrames set up the query, LoadRows turns its rows into entries with a picture, an
 * observation layer or both, and DrawMap composes the view in MemBitMap and copies it to PaintBox.
 * Index 0 is the front of the list and holds the latest time; the oldest frame is last. Loading
 * lets pending messages run, so Busy guards the list against being changed or stepped through
 * meanwhile. Zoom, scroll and place are shared by the drawing and by the conversion between pixels
 * and map positions.
 */
#include "maps/RadarFilm.h"

#include "core/DataKind.h"
#include "core/DateTimeHelpers.h"
#include "core/Errorhandling.h"
#include "core/MapCanvas.h"
#include "core/Standard.h"
#include "core/TCity.h"
#include "core/TElementsInfo.h"
#include "core/TInit.h"
#include "core/TMapMaster.h"
#include "core/TMemBitMap.h"
#include "core/TNimbarDbModule.h"
#include "core/TPaintBoxView.h"
#include "core/TSysInfo.h"
#include "platform/db/Query.h"
#include "platform/files/FileHelpers.h"

#include <QImage>

#include <algorithm>

namespace {

constexpr float kZoomLimit = 21000.0f;
constexpr std::uint32_t kBlack = 0;
constexpr std::uint32_t kRed = 0x000000FF;
const QString kReadError = QStringLiteral("Algemene leesfout  ");

// The pointer argument is never read. Its type picks the overload, because TNbImage needs a kind
// and the other picture classes take only the forecast flag.
std::unique_ptr<TNbImage> makePicture(TNbImage *, int kind, bool forecast)
{
    return std::make_unique<TNbImage>(kind, forecast);
}
template <typename Picture> std::unique_ptr<Picture> makePicture(Picture *, int, bool forecast)
{
    return std::make_unique<Picture>(forecast);
}

void copyPalette(NlRadarPalette &palette, const MapSettings::Block &block)
{
    palette = block.Palette;
}
void copyPalette(RadarClassPalette &palette, const MapSettings::Block &block)
{
    // Entry 0 is left alone; only classes 1 to 6 come from the settings.
    for (std::size_t k = 1; k <= 6; ++k)
        palette[k] = block.Palette[k];
    // Forecast images paint their heaviest class in red whatever the settings hold.
    palette[7] = kRed;
}

// Copies the raw bytes, so T must be a plain value. A pointer goes in as its address, which does
// not show a change in the object behind it.
template <typename T> void append(QByteArray &bytes, const T &value)
{
    bytes.append(reinterpret_cast<const char *>(&value), sizeof(value));
}

// Clears the flags of a list operation on every way out.
struct BusyScope
{
    // Set to false at the end and not put back to an earlier value, so a scope must not be opened
    // inside another one for the same flag.
    bool &busy;
    bool *abort;
    ~BusyScope()
    {
        busy = false;
        if (abort)
            *abort = false;
    }
};

} // namespace

// The values are matched to the struct by position, so a member added or moved there needs the
// same change in all three functions.
RadarFilmTraits RadarFilmTraits::Nl()
{
    return {QStringLiteral("NlRadar"),
            DataKind::RadarNl,
            TMapMaster::kNlKind,
            21,
            -88,
            MapSettings::Nl,
            TMapMaster::Nl,
            550.0f,
            21,
            true};
}

RadarFilmTraits RadarFilmTraits::Dl()
{
    return {QStringLiteral("DlRadar"),
            DataKind::RadarDl,
            TMapMaster::kDlKind,
            -40,
            -40,
            MapSettings::Dl,
            TMapMaster::Dl,
            600.0f,
            TMapMaster::kDlKind,
            false};
}

RadarFilmTraits RadarFilmTraits::Gb()
{
    return {QStringLiteral("GbRadar"),
            DataKind::RadarGb,
            TMapMaster::kGbKind,
            -5,
            -5,
            MapSettings::Gb,
            TMapMaster::Gb,
            550.0f,
            TMapMaster::kGbKind,
            false};
}

template <typename P, typename Pal>
RadarFilm<P, Pal>::RadarFilm(TNimbarDbModule *module, int kind, int element,
                             const RadarFilmTraits &traits, const RadarFilmContext &context)
    : Module(module), List(std::make_unique<FrameList>()), Kind(kind), Element(element),
      OffsetX(traits.OffsetX), OffsetY(traits.OffsetY), m_traits(traits), m_context(context)
{
    // Without a module there is no query either, and the load methods then return without frames.
    if (Module)
        Query = Module->CreateQuery();
    const double now = m_context.Clock ? m_context.Clock->Now() : TSysInfo::SystemNow();
    // The period end is cut to the radar interval; a time that cannot be cut is used as it is.
    PeriodEnd = TruncToMinuteStep(now, radarInterval()).value_or(now);
    PeriodHours = m_context.Elements ? m_context.Elements->GetPeriodHours(Element) : 1;
}

template <typename P, typename Pal> RadarFilm<P, Pal>::~RadarFilm()
{
    // The window waits for a running load before it frees the film.
    Busy = false;
    // TrimList does nothing while Busy is set, which is why the flag is cleared first. It must run
    // before the list goes, because the pictures and layers are deleted in freeEntry.
    TrimList(0);
    List.reset();
    if (Query)
        Query->close();
}

template <typename P, typename Pal> int RadarFilm<P, Pal>::radarInterval() const
{
    // Without settings the interval is one minute.
    const int interval = m_context.Settings ? m_context.Settings->GetRadarInterval() : 1;
    // Stepping back to a multiple of 0 would never end.
    return std::max(1, interval);
}

// View.

template <typename P, typename Pal> void RadarFilm<P, Pal>::ResetScale()
{
    ZoomX = 1.0f;
    ZoomY = 1.0f;
    if (PaintBox)
        PaintBox->SetSize(
            QSize(PaintBox->Width(), MapCanvas::Trunc(float(PaintBox->Height()) * ZoomY)));
}

template <typename P, typename Pal> void RadarFilm<P, Pal>::InitSizes()
{
    if (!PaintBox)
        return;
    // Records the state that ResetZoom returns to, so the box must already have its normal size.
    // The halves are whole numbers: a width of 601 gives a centre of 300.
    InitialCentreX = float(PaintBox->Width() / 2);
    InitialCentreY = float(PaintBox->Height() / 2);
    InitialWidth = PaintBox->Width();
    InitialHeight = PaintBox->Height();
    InitialZoomFactor = 1.0f;
    InitialZoomX = ZoomX;
    InitialZoomY = ZoomY;
    ZoomFactor = InitialZoomFactor;
    CentreX = InitialCentreX;
    CentreY = InitialCentreY;
}

template <typename P, typename Pal> void RadarFilm<P, Pal>::SetScale(int width, int height)
{
    // With a base of 550 a width of 1100 gives a scale of 2.0. Each direction has its own scale,
    // so a stretched map need not keep its proportions.
    ZoomX = float(width) / m_traits.ScaleBase;
    ZoomY = float(height) / m_traits.ScaleBase;
}

template <typename P, typename Pal> bool RadarFilm<P, Pal>::ZoomIn(float factor)
{
    if (Stretched || !PaintBox)
        return false;
    const float width = float(PaintBox->Width());
    const float height = float(PaintBox->Height());
    // Tested before anything changes, so a refused step leaves size, centre and factor in
    // agreement. A width of 6000 with factor 4 would become 24000 and is refused.
    if (width * factor >= kZoomLimit || height * factor >= kZoomLimit)
        return false;
    PaintBox->SetSize(QSize(MapCanvas::Trunc(width * factor), MapCanvas::Trunc(height * factor)));
    CentreX *= factor;
    CentreY *= factor;
    ZoomFactor *= factor;
    return true;
}

template <typename P, typename Pal> bool RadarFilm<P, Pal>::ZoomOut(float factor)
{
    // The factor is a divisor below, so zero and negative values are refused.
    if (!PaintBox || factor <= 0.0f)
        return false;
    // The last step back to normal size is not made by dividing: from 2 with factor 2 the result
    // would be 1, so the view is either reset or left alone. The answer is false in both cases.
    // While stretched, the reset has no effect.
    if (ZoomFactor / factor <= 1.0f || Stretched) {
        if (m_traits.ZoomOutResets)
            ResetZoom(Place);
        return false;
    }
    PaintBox->SetSize(QSize(MapCanvas::Trunc(float(PaintBox->Width()) / factor),
                            MapCanvas::Trunc(float(PaintBox->Height()) / factor)));
    CentreX /= factor;
    CentreY /= factor;
    ZoomFactor /= factor;
    return true;
}

template <typename P, typename Pal> void RadarFilm<P, Pal>::ResetZoom(int place)
{
    // The size of a stretched box follows its parent, so SetStretched has to call this while the
    // flag is off.
    if (Stretched)
        return;
    if (PaintBox)
        PaintBox->SetSize(QSize(InitialWidth, InitialHeight));
    CentreX = InitialCentreX;
    CentreY = InitialCentreY;
    ZoomFactor = InitialZoomFactor;
    ZoomX = InitialZoomX;
    ZoomY = InitialZoomY;
    int x = 0, y = 0;
    // Comes after the zoom values are restored, because LocatePlace converts with them. The value
    // -1 means that no place was chosen, and the view then stays centred on the box.
    if (place != -1 && LocatePlace(place, x, y)) {
        CentreX = float(x);
        CentreY = float(y);
    }
}

template <typename P, typename Pal> void RadarFilm<P, Pal>::SetStretched(bool on)
{
    if (on) {
        // Must come before the flag is set, since ResetZoom returns at once while stretched.
        ResetZoom(Place);
        Stretched = true;
        if (PaintBox) {
            PaintBox->SetFillParent(true);
            // Uses the size the box has after it was told to fill its parent.
            SetScale(PaintBox->Width(), PaintBox->Height());
        }
    } else {
        // Cleared first, or the ResetZoom below would do nothing and leave the stretched scale in
        // force.
        Stretched = false;
        if (PaintBox)
            PaintBox->SetFillParent(false);
        ResetZoom(Place);
    }
}

// Places.

template <typename P, typename Pal>
void RadarFilm<P, Pal>::takePlace(int placeX, int placeY, const QString &name, int &x, int &y)
{
    PlaceName = name.trimmed();
    // The marker is kept in map units without zoom, while x and y become pixels of the zoomed box.
    // With placeX 101, OffsetX 21, ZoomFactor 2 and ZoomX 1 the marker is 80 and x is (100 - 21) *
    // 2 = 158.
    MarkerX = float(placeX - OffsetX);
    MarkerY = float(placeY - OffsetY);
    x = MapCanvas::Trunc(float((placeX - 1) - OffsetX) * ZoomFactor * ZoomX);
    y = MapCanvas::Trunc(float((placeY - 1) - OffsetY) * ZoomFactor * ZoomY);
}

template <typename P, typename Pal> bool RadarFilm<P, Pal>::FindPlaceAt(int &x, int &y, int &index)
{
    // On entry x and y are a position in the box, and on success they become the position of the
    // place found. When nothing is found they and the index stay as they were.
    if (!m_context.Places)
        return false;
    // Undoes the zoom before the offset is added: x = 158 at ZoomFactor 2 and ZoomX 1 gives 79,
    // and with OffsetX 21 the search is made at 100.
    const float mx = float(x) / (ZoomFactor * ZoomX);
    const float my = float(y) / (ZoomFactor * ZoomY);
    const int px = MapCanvas::Trunc(mx) + OffsetX;
    const int py = MapCanvas::Trunc(my) + OffsetY;
    const std::optional<TCity::Nearest> nearest = m_context.Places->FindNearest(px, py);
    if (!nearest)
        return false;
    takePlace(nearest->Found.X, nearest->Found.Y, nearest->Found.Name, x, y);
    index = nearest->Index;
    return true;
}

template <typename P, typename Pal> bool RadarFilm<P, Pal>::LocatePlace(int index, int &x, int &y)
{
    // Remembered even when the lookup fails, so a later ResetZoom tries the same index again. The
    // marker and its name change only on success.
    Place = index;
    if (!m_context.Places)
        return false;
    const std::optional<TCity::Place> place = m_context.Places->GetPlace(index);
    if (!place)
        return false;
    takePlace(place->X, place->Y, place->Name, x, y);
    return true;
}

// Frames.

template <typename P, typename Pal> bool RadarFilm<P, Pal>::LoadList()
{
    if (!Module || Busy)
        return false;
    // The cursor lets pending events run: they find the film busy.
    const auto busyCursor = [this](bool on) {
        Busy = true;
        // Releases the flag again when the cursor has been set; LoadFrames refuses to start while
        // it is on.
        BusyScope scope{Busy, nullptr};
        SetBusyCursor(on);
    };
    busyCursor(true);
    LoadFrames();
    busyCursor(false);
    if (Count() == 0)
        return false;
    // Reload works only after this has been set, so a film that never got a frame is not reloaded
    // by a change of settings.
    Loaded = true;
    // The film starts at its oldest frame: with 12 frames that is index 11.
    FrameIndex = Count() - 1;
    return true;
}

template <typename P, typename Pal> int RadarFilm<P, Pal>::LoadFrames()
{
    if (Busy || Kind == 22)
        return 0;
    Busy = true;
    // Declared before the tests and queries below, so each early return also clears Busy and a
    // pending abort.
    BusyScope scope{Busy, &AbortDrawing};
    if (!Module || !List || !Query)
        return 0;
    Query->close();
    Query->clearSql();
    const QString select =
        QStringLiteral("Select VersionNo,FileTime,FileName,InfoString from ") + m_traits.RadarTable;
    // Two choices give four statements: newest mode leaves out the time limit, and expected images
    // leave out the restriction to VersionNo 100. The newest row comes first in each, which sets
    // the order of the list.
    if (Kind == 21) {
        if (NewestMode && ExpectedImages)
            Query->setSql(select + QStringLiteral(" order by FileTime desc;"));
        else if (NewestMode)
            Query->setSql(select +
                          QStringLiteral(" where VersionNo = 100 order by FileTime desc;"));
        else if (ExpectedImages)
            Query->setSql(
                select +
                QStringLiteral(" where FileTime <= :RadarFileTime order by FileTime desc;"));
        else
            Query->setSql(select + QStringLiteral(" where FileTime <= :RadarFileTime and "
                                                  "VersionNo = 100 order by FileTime desc;"));
    } else {
        // The other kinds take their frames from the observation times. The number of distinct
        // times becomes ImageCount, so the limit in LoadRows does not cut the film short.
        Query->setSql(QStringLiteral("Select count(distinct dtg) AS cnt from ObsLo;"));
        if (db::Result opened = Query->open(); !opened.ok()) {
            ShowLastError(kReadError, opened.error);
            return 0;
        }
        Query->first();
        const QString count = Query->value(QStringLiteral("cnt")).toString();
        ImageCount = count.isEmpty() ? 0 : count.toInt();
        Query->close();
        Query->setSql(QStringLiteral("Select distinct dtg from ObsLo where "));
        Query->addSql(QStringLiteral("El152 IS NOT NULL order by Dtg desc; "));
    }
    if (db::Result prepared = Query->prepare(); !prepared.ok()) {
        ShowLastError(kReadError, prepared.error);
        return 0;
    }
    // Only the two statements for a fixed period contain a parameter; the others must not be given
    // one.
    if (Kind == 21 && !NewestMode)
        Query->setParam(0, PeriodEnd);
    return LoadRows(false);
}

template <typename P, typename Pal>
std::unique_ptr<P> RadarFilm<P, Pal>::loadPicture(const QString &fileName, bool forecast) const
{
    const TNimbarDbModule::FetchFileDef *def = Module->FetchFileDefOf(m_traits.PictureKind);
    // An unknown picture kind gives an empty folder and thus no picture. That is no error: the row
    // can still become a frame through its observation layer.
    const QString folder = def ? def->Folder : QString();
    // The name comes from a fetched index file: only a plain name inside the folder is opened.
    if (folder.isEmpty() || !files::isPlainFileName(fileName))
        return nullptr;
    // Without a matching entry the name is joined to the folder as it stands, and LoadFromFile
    // then decides.
    const QString path = files::findEntry(folder, fileName).value_or(folder + fileName);
    std::unique_ptr<P> picture = makePicture(static_cast<P *>(nullptr), ImageKind, forecast);
    if (!picture->LoadFromFile(path))
        return nullptr;
    return picture;
}

template <typename P, typename Pal> int RadarFilm<P, Pal>::LoadRows(bool atFront)
{
    // Pending messages can call back into the film here, so the caller must have set Busy.
    TNimbarDbModule::PassMessages();
    if (db::Result opened = Query->open(); !opened.ok()) {
        ShowLastError(kReadError, opened.error);
        return 0;
    }
    Query->first();
    int pos = 0;
    int measured = 0;
    QString error;
    // Only measured frames count towards the limit: with ImageCount 12 and three forecasts in
    // front, 15 entries are loaded. AbortDrawing ends the loop after the current row and what was
    // loaded stays.
    while (!Query->eof() && measured < ImageCount && !AbortDrawing) {
        auto entry = std::make_unique<Entry>();
        QString fileName;
        if (Kind == 21) {
            entry->VersionNo = Query->value(QStringLiteral("VersionNo")).toInt();
            entry->FileTime = Query->value(QStringLiteral("FileTime")).toDouble();
            fileName = Query->value(QStringLiteral("FileName")).toString();
        } else {
            entry->VersionNo = 100;
            entry->FileTime = Query->value(QStringLiteral("Dtg")).toDouble();
        }
        const bool forecast = entry->VersionNo == 101;
        std::unique_ptr<P> picture;
        if (Kind == 21) {
            ImageKind = m_traits.MapDataKind;
            picture = loadPicture(fileName, forecast);
        }
        std::unique_ptr<TElementImage> layer;
        // A forecast frame gets no observation layer, so without a picture it is skipped.
        if (!forecast) {
            layer = std::make_unique<TElementImage>(Module, Element, m_context.Observations);
            const int layerKind = Kind == 21 ? m_traits.LayerMapKind : Kind;
            if (!layer->LoadValues(entry->FileTime, Element == 16, layerKind)) {
                // The failed layer is dropped but a picture that did load is still added below;
                // after that the loop stops.
                error = layer->LastError();
                layer.reset();
            }
        }
        // A row that gives neither is left out and not counted, so an older row can take its
        // place.
        if (picture || layer) {
            // The entry holds plain pointers, so ownership passes to the list here and freeEntry
            // must delete them.
            entry->Picture = picture.release();
            entry->Layer = layer.release();
            // For a load at the back, pos starts at 0, so the list must be empty beforehand. For a
            // load at the front the rows come oldest first: 10:05 and then 10:10 end up as 10:10,
            // 10:05 before the older frames.
            List->Insert(atFront ? 0 : pos, std::move(entry));
            ++pos;
            if (!forecast) {
                ++MeasuredCount;
                ++measured;
            }
        }
        if (!error.isEmpty())
            break;
        Query->next();
        TNimbarDbModule::PassMessages();
    }
    Query->close();
    // Must be up to date before UpdatePeriodTime, which works out an index from it.
    FrameCount = Count();
    if (pos > 0)
        UpdatePeriodTime();
    // Shown last, when the query is closed and the counts agree with the list.
    if (!error.isEmpty())
        ShowLastError(kReadError, error);
    return pos;
}

template <typename P, typename Pal> void RadarFilm<P, Pal>::UpdatePeriodTime()
{
    // Forecasts stand in front, so their number is the index of the newest measured frame: 15
    // frames with 12 measured gives index 3. Without such a frame the period end becomes 0.
    const int i = std::max(0, FrameCount - MeasuredCount);
    double time = 0;
    PeriodEnd = List && List->GetFileTime(i, time) ? time : 0;
}

template <typename P, typename Pal> void RadarFilm<P, Pal>::freeEntry(std::unique_ptr<Entry> entry)
{
    if (!entry)
        return;
    // The cache knows the entry by its address, so its image must go before the memory can be used
    // for another entry.
    m_cache.Drop(entry.get());
    delete entry->Picture;
    delete entry->Layer;
}

template <typename P, typename Pal> void RadarFilm<P, Pal>::TrimList(int count)
{
    if (Busy || !List)
        return;
    Busy = true;
    // Removes from the back, so the oldest frames go first. The count covers forecasts as well as
    // measured frames.
    while (List->Count() > count && List->Count() > 0) {
        std::unique_ptr<Entry> entry = List->Delete(List->Count() - 1);
        if (entry->VersionNo != 101)
            --MeasuredCount;
        freeEntry(std::move(entry));
    }
    // The view moves to the oldest frame left, or to -1 when the list is empty.
    FrameIndex = List->Count() - 1;
    FrameCount = List->Count();
    Busy = false;
}

template <typename P, typename Pal> void RadarFilm<P, Pal>::Reload()
{
    if (!Loaded)
        return;
    // The list is emptied first because LoadRows fills from position 0. If the new load finds
    // nothing, the film stays empty.
    TrimList(0);
    LoadList();
}

template <typename P, typename Pal>
void RadarFilm<P, Pal>::SetPeriod(bool newestMode, double endTime, int imageCount,
                                  bool expectedImages)
{
    // The old values are kept for the comparison below, since the members are overwritten first.
    const bool oldNewest = NewestMode;
    const bool oldExpected = ExpectedImages;
    const int oldCount = ImageCount;
    NewestMode = newestMode;
    PeriodEnd = TruncToMinuteStep(endTime, radarInterval()).value_or(endTime);
    ExpectedImages = expectedImages;
    ImageCount = imageCount;
    // Going from 12 to 6 measured frames in the same modes needs only a trim. A change of mode, a
    // film with forecasts or an equal or larger count needs the database again.
    const bool reload = NewestMode != oldNewest || ExpectedImages != oldExpected ||
                        ExpectedImages || imageCount >= oldCount;
    if (!ExpectedImages && imageCount < oldCount && Count() > 0)
        TrimList(imageCount);
    if (Loaded && reload)
        Reload();
}

template <typename P, typename Pal> void RadarFilm<P, Pal>::applyBlock(const MapSettings::Block &b)
{
    ShowRoads = b.DrawRoads;
    ShowRails = b.DrawRailways;
    ShowSymbols = b.DrawObsLayer;
    ShowGrid10km = b.DrawGrid10km;
    ShowGrid25km = b.DrawGrid25km;
    LayerColour = b.Colours[MapSettings::WeatherSymbols];
    if (Kind == 21) {
        copyPalette(Palette, b);
        ExpectedImages = b.ShowForecast;
        ImageCount = b.ImageCount;
    } else {
        // These films have no radar picture, so the observation layer is always shown, whatever
        // the block says. ImageCount is left alone because LoadFrames counts it.
        ShowSymbols = true;
        ExpectedImages = false;
        NewestMode = true;
    }
}

template <typename P, typename Pal> void RadarFilm<P, Pal>::ApplyMapSettings()
{
    if (Busy || Kind == 22)
        return;
    const MapSettings *settings =
        m_context.Settings ? m_context.Settings->GetMapSettings(TInit::Current) : nullptr;
    if (settings)
        applyBlock(settings->Blocks[std::size_t(m_traits.SettingsBlock)]);
    // The members already hold the new values, so SetPeriod sees no difference from the old ones.
    // The equal count then makes it reload a film that was loaded before.
    SetPeriod(NewestMode, PeriodEnd, ImageCount, ExpectedImages);
}

template <typename P, typename Pal> bool RadarFilm<P, Pal>::CheckNewImages()
{
    if (Busy || Kind == 22)
        return false;
    // An empty film gets a complete load, whatever its mode.
    if (Count() == 0)
        return LoadList();
    if (!NewestMode || Kind != 21 || !Module)
        return false;
    // Copied because loading changes PeriodEnd through UpdatePeriodTime.
    const double reference = PeriodEnd;
    const int kind = m_traits.MapDataKind;
    if (ExpectedImages) {
        // Reloads for a measured image newer than the reference, or when more forecasts are
        // reported than the film holds: with 15 frames of which 12 measured, a fourth forecast is
        // enough. The result is false even after such a reload.
        const bool due = Module->CountNewRadarImages(Query.get(), reference, 100, kind) > 0 ||
                         FrameCount - MeasuredCount <
                             Module->CountNewRadarImages(Query.get(), reference, 101, kind);
        if (due)
            Reload();
        return false;
    }
    if (!LoadNewerFrames(reference))
        return false;
    // The new frames come on top of the old: 12 and 2 make 14, and the two oldest are dropped
    // again. It also moves the view to the oldest frame.
    TrimList(ImageCount);
    // Observations of recent hours may have come in after their frame was loaded.
    for (int i = 0; i < Count(); ++i) {
        Entry *entry = List->GetEntry(i);
        if (entry->Picture && entry->Layer)
            entry->Layer->LoadValues(entry->FileTime, Element == 16, m_traits.LayerMapKind);
    }
    return true;
}

template <typename P, typename Pal> bool RadarFilm<P, Pal>::LoadNewerFrames(double time)
{
    if (Busy || Kind == 22)
        return false;
    Busy = true;
    BusyScope scope{Busy, &AbortDrawing};
    if (!Module || !NewestMode || !List || !Query)
        return false;
    Query->close();
    Query->setSql(QStringLiteral("Select VersionNo,FileTime,FileName,InfoString from ") +
                  m_traits.RadarTable);
    // Strictly later than the given time, so the newest frame in the film is not loaded twice. The
    // ascending order is needed because each row is inserted at the front.
    Query->addSql(
        QStringLiteral("  where FileTime  > :FileTime and VersionNo = 100 order by FileTime asc;"));
    if (db::Result prepared = Query->prepare(); !prepared.ok()) {
        ShowLastError(kReadError, prepared.error);
        return false;
    }
    Query->setParam(0, time);
    // The ImageCount limit holds here too: with a limit of 12 and 15 new rows the 12 earliest are
    // taken, and the next check starts after them.
    return LoadRows(true) > 0;
}

template <typename P, typename Pal> void RadarFilm<P, Pal>::StepNewer()
{
    if (Busy)
        return;
    // A newer frame has a lower index. Going past 0 wraps to the oldest, and an empty film ends at
    // -1.
    if (--FrameIndex < 0)
        FrameIndex = Count() - 1;
}

template <typename P, typename Pal> void RadarFilm<P, Pal>::StepOlder()
{
    if (Busy)
        return;
    // Past the oldest frame the film starts again at the newest.
    if (++FrameIndex >= Count())
        FrameIndex = 0;
}

template <typename P, typename Pal> void RadarFilm<P, Pal>::ShowOldest()
{
    if (!Busy)
        FrameIndex = Count() - 1;
}

template <typename P, typename Pal> void RadarFilm<P, Pal>::ShowNewest()
{
    if (!Busy)
        FrameIndex = 0;
}

template <typename P, typename Pal> void RadarFilm<P, Pal>::FindFrameAt(double time)
{
    for (int i = 0; i < Count(); ++i) {
        const Entry *entry = List->GetEntry(i);
        // A frame that lacks the main image of this film's kind is passed over, even when its time
        // matches.
        const bool shown = Kind == 21 ? entry->Picture != nullptr : entry->Layer != nullptr;
        // The times are compared exactly, so the caller must pass a time taken from a frame and
        // not a calculated one.
        if (shown && entry->FileTime == time) {
            FrameIndex = i;
            return;
        }
    }
    ShowOldest();
}

// Drawing.

template <typename P, typename Pal>
int RadarFilm<P, Pal>::Draw(int width, int height, double &time, bool &forecast)
{
    // The result -1 tells the caller that the window is closing; otherwise it is 1 when a frame
    // was drawn and 0 when not.
    if (CloseRequested)
        return -1;
    return DrawMap(width, height, time, forecast);
}

template <typename P, typename Pal>
QByteArray RadarFilm<P, Pal>::cacheState(int width, int height) const
{
    // Whatever changes the composed image, apart from the frame and its layer, has to be added
    // here. A setting left out would go on showing the image made with its old value.
    QByteArray state;
    append(state, width);
    append(state, height);
    append(state, ScrollX);
    append(state, ScrollY);
    append(state, ZoomX);
    append(state, ZoomY);
    append(state, ZoomFactor);
    append(state, Stretched);
    const QSize box = PaintBox ? PaintBox->Size() : QSize();
    append(state, box.width());
    append(state, box.height());
    append(state, Kind);
    append(state, MapMaster);
    // The address of the map master stays the same when its colours change, so the generation has
    // to record that.
    append(state, MapMaster ? MapMaster->ColorGeneration() : 0u);
    append(state, MemBitMap);
    append(state, Palette);
    append(state, ShowRails);
    append(state, ShowRoads);
    append(state, ShowSymbols);
    append(state, ShowGrid10km);
    append(state, ShowGrid25km);
    append(state, LayerColour);
    append(state, MarkerX);
    append(state, MarkerY);
    // The only part of varying length, kept at the end so that the fixed parts before it stay at
    // the same place.
    state.append(PlaceName.toUtf8());
    return state;
}

template <typename P, typename Pal>
void RadarFilm<P, Pal>::composeMap(MapCanvas &canvas, bool printing, double &time, bool &forecast,
                                   bool &drawn)
{
    const auto map = TMapMaster::Map(m_traits.OverlayMap);
    const OverlayBlock *block = MapMaster ? &MapMaster->Block(map) : nullptr;
    // Only the clipped part is filled, in land colour or in black when there is no map master. The
    // layers then follow from back to front: base map, frame, railways, roads and the place
    // marker.
    const QRect area = canvas.Painter().clipBoundingRect().toAlignedRect();
    canvas.SetBrushColor(block ? block->LandColor : kBlack);
    canvas.FillRect(area.left(), area.top(), area.right() + 1, area.bottom() + 1);
    if (MapMaster) {
        // The map master works with its own copies of these values, so they must be set before its
        // first drawing call.
        MapMaster->ZoomX = ZoomX;
        MapMaster->ZoomY = ZoomY;
        MapMaster->ZoomFactor = ZoomFactor;
        MapMaster->ScrollX = ScrollX;
        MapMaster->ScrollY = ScrollY;
        switch (map) {
        case TMapMaster::Nl:
            MapMaster->DrawNlBase(canvas);
            break;
        case TMapMaster::Dl:
            MapMaster->DrawDlBase(canvas);
            break;
        case TMapMaster::Gb:
            MapMaster->DrawGbBase(canvas);
            break;
        }
    }
    // In print the frame is drawn first and drawInsteadOfFrame is called after it. On screen
    // drawInsteadOfFrame comes first and, when it returns true, the frame is not drawn at all.
    if (printing) {
        bool ignored = false;
        DrawFrame(canvas, FrameIndex, time, ignored);
        drawInsteadOfFrame(canvas, drawn);
    } else {
        drawBeforeFrame(canvas, false);
        if (!drawInsteadOfFrame(canvas, drawn))
            drawn = DrawFrame(canvas, FrameIndex, time, forecast);
    }
    if (!MapMaster)
        return;
    if (ShowRails) {
        if (map == TMapMaster::Nl)
            MapMaster->DrawNlRails(canvas);
        else if (map == TMapMaster::Dl)
            MapMaster->DrawDlRails(canvas);
        else
            MapMaster->DrawGbRails(canvas);
    }
    if (ShowRoads) {
        if (map == TMapMaster::Nl)
            MapMaster->DrawNlRoads(canvas);
        else if (map == TMapMaster::Dl)
            MapMaster->DrawDlRoads(canvas);
        else
            MapMaster->DrawGbRoads(canvas);
    }
    // The block is not null here, because the method has returned when there is no map master.
    MapMaster->DrawPlace(MarkerX, MarkerY, canvas,
                         PlaceMarker{PlaceName, true, false, 0, block->PlaceColor});
}

template <typename P, typename Pal>
int RadarFilm<P, Pal>::DrawMap(int width, int height, double &time, bool &forecast)
{
    if (!MemBitMap)
        return 0;
    if (PaintBox) {
        // Read again for each drawing, since the user may have scrolled since the last one.
        const QPoint topLeft = PaintBox->VisibleTopLeft();
        ScrollX = topLeft.x();
        ScrollY = topLeft.y();
    }
    QImage &bitmap = MemBitMap->Bitmap();
    // The view may be larger than the bitmap: a width of 2000 on a bitmap of 1600 is drawn as
    // 1600.
    const int w = std::clamp(width, 0, bitmap.width());
    const int h = std::clamp(height, 0, bitmap.height());
    // The bitmap holds only the visible part, starting at 0,0, while the box is as large as the
    // whole zoomed map. The same part therefore lands at the scroll position there.
    const QRect source(0, 0, w, h);
    const QRect target(ScrollX, ScrollY, w, h);

    Entry *entry = List ? List->GetEntry(FrameIndex) : nullptr;
    const bool keep = entry && keepsFrames() && w > 0 && h > 0;
    const TElementImage *layer = entry ? entry->Layer : nullptr;
    const std::uint32_t generation = layer ? layer->Generation() : 0;
    if (keep) {
        // Must come before Find: a changed view empties the cache, so that an image of the old
        // view cannot match.
        m_cache.UseState(cacheState(w, h));
        if (const FrameCache::Kept *kept = m_cache.Find(entry, layer, generation)) {
            // The caller gets the same time, forecast flag and result as from a fresh composition.
            time = entry->FileTime;
            if (kept->HasForecast)
                forecast = kept->Forecast;
            if (PaintBox)
                PaintBox->CopyImage(kept->Image, kept->Image.rect(), target);
            TNimbarDbModule::PassMessages();
            return kept->Drawn ? 1 : 0;
        }
    }

    bool drawn = false;
    bool framesForecast = false;
    // Without a picture the caller's forecast flag is left as it was. The cache stores this as
    // HasForecast, so that a kept frame behaves the same way.
    const bool hadForecast = entry && entry->Picture;
    {
        // The inner block ends the painter before the bitmap is copied below.
        MapCanvas canvas(bitmap);
        canvas.Painter().setClipRect(source);
        composeMap(canvas, false, time, framesForecast, drawn);
    }
    if (hadForecast)
        forecast = framesForecast;
    if (keep) {
        FrameCache::Kept kept;
        // A separate copy of the visible part, because the next frame is composed in the same
        // bitmap.
        kept.Image = bitmap.copy(source);
        kept.Layer = layer;
        kept.LayerGeneration = generation;
        kept.Drawn = drawn;
        kept.Forecast = framesForecast;
        kept.HasForecast = hadForecast;
        // The result is not needed: a frame that does not fit the budget is composed again at its
        // next showing.
        m_cache.Keep(entry, std::move(kept));
    }
    if (PaintBox && w > 0 && h > 0)
        PaintBox->CopyImage(bitmap, source, target);
    TNimbarDbModule::PassMessages();
    return drawn ? 1 : 0;
}

template <typename P, typename Pal>
bool RadarFilm<P, Pal>::DrawFrame(MapCanvas &canvas, int index, double &time, bool &forecast)
{
    if (!List)
        return false;
    const P *picture = List->GetPicture(index, time);
    // With the symbols switched off the layer is not fetched, so a frame without a picture then
    // counts as not drawn.
    TElementImage *layer = ShowSymbols ? List->GetLayer(index, time) : nullptr;
    const int kind = m_traits.MapDataKind;
    if (picture) {
        picture->Draw(canvas, Palette, ScrollX, ScrollY, ZoomX, ZoomY, ZoomFactor);
        forecast = picture->Forecast();
    }
    if (layer)
        layer->Draw(canvas, LayerColour, ScrollX, ScrollY, ZoomX, ZoomY, ZoomFactor, kind);
    // The grids come after the picture and the layer, so they lie on top. The last one is drawn
    // only together with a picture.
    if (MapMaster) {
        if (ShowGrid10km)
            MapMaster->DrawGrid(canvas, 3, kBlack, kind);
        if (ShowGrid25km)
            MapMaster->DrawGrid(canvas, 2, kBlack, kind);
        if (picture)
            MapMaster->DrawGrid(canvas, 1, kBlack, kind);
    }
    return picture || layer;
}

template <typename P, typename Pal>
void RadarFilm<P, Pal>::DrawToBitmap(QImage *bitmap, int width, int height, double &time)
{
    if (!bitmap)
        return;
    // Uses the scroll position of the screen, so the result shows the same part of the map.
    if (PaintBox) {
        const QPoint topLeft = PaintBox->VisibleTopLeft();
        ScrollX = topLeft.x();
        ScrollY = topLeft.y();
    }
    MapCanvas canvas(*bitmap);
    // Draws in the caller's bitmap without the frame cache. The clip also sets the area that
    // composeMap fills, so nothing outside width and height is touched.
    canvas.Painter().setClipRect(QRect(0, 0, width, height));
    bool forecast = false;
    bool drawn = false;
    composeMap(canvas, true, time, forecast, drawn);
}

// The method bodies stand in this source file, so other files can link only against the
// combinations named here. A new picture type needs its own line.
template class RadarFilm<TNbImage, NlRadarPalette>;
template class RadarFilm<TDlRadarImage, RadarClassPalette>;
template class RadarFilm<TGbRadarImage, RadarClassPalette>;
