/*
 * Adds to the radar film what the other Netherlands map kinds draw: region markers for kind 22 and
 * sun times for kind 33. Both come in through hooks of the film, one before the frame and one in
 * its place. On screen the sun times go straight to the canvas. For a bitmap, DrawToBitmap sets
 * m_printing, and the same drawing code then runs against a recording paint device that fills
 * PrintedSunTimes instead of touching pixels.
 */
#include "maps/TKaartNlController.h"

#include "core/MapCanvas.h"
#include "core/TCity.h"
#include "core/TInit.h"
#include "core/TMapMaster.h"
#include "core/TStations.h"
#include "core/TSysInfo.h"
#include "core/UserSettings.h"
#include "core/Zonoponder.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QTextItem>

#include <algorithm>
#include <climits>

namespace {

// A paint device that keeps the texts drawn on it and nothing else.
class TextRecorder : public QPaintDevice
{
public:
    TextRecorder(QSize size, QList<MapPrintText> &texts) : m_engine(texts), m_size(size) {}
    ~TextRecorder() override = default;
    QPaintEngine *paintEngine() const override { return &m_engine; }

protected:
    // QPaintDevice answers width(), height() and the resolution from here. The fixed 96 dpi and
    // pixel ratio of 1 keep text measured in plain bitmap pixels, whatever screen is in use.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        // Claiming all features keeps QPainter from emulating missing ones, so that text arrives
        // as text items.
        explicit Engine(QList<MapPrintText> &texts) : QPaintEngine(AllFeatures), m_texts(texts) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF &p, const QTextItem &item) override
        {
            // The point is the baseline start in the painter's own coordinates; the transform
            // turns it into device pixels. Font and pen colour are copied now, since the painter
            // may change them for the next text.
            m_texts.append({painter()->transform().map(p), item.text(), item.font(),
                            painter()->pen().color()});
        }
        Type type() const override { return User; }

    private:
        QList<MapPrintText> &m_texts;
    };

    // Mutable because paintEngine() is const but has to hand out a pointer that can be written
    // through.
    mutable Engine m_engine;
    QSize m_size;
};

} // namespace

TKaartNlController::TKaartNlController(TNimbarDbModule *module, int kind, int element,
                                       const RadarFilmContext &context)
    : NlRadarFilm(module, kind, element, RadarFilmTraits::Nl(), context)
{
}

void TKaartNlController::DrawSelectedRegions(MapCanvas &canvas, int size)
{
    if (!MapMaster || !m_context.Settings || !m_context.Places)
        return;
    const UserSettings *user = m_context.Settings->GetUserSettings(TInit::Edited);
    if (!user)
        return;
    const std::uint32_t colour = MapMaster->Block(TMapMaster::Nl).PlaceColor;
    // The count comes from a settings file: never more than the record holds.
    const int count = std::clamp<int>(user->RegionCount, 0, UserSettings::kMaxRegions);
    for (int r = 0; r < count; ++r) {
        // Codes are unsigned 16-bit in the place table and signed in the record.
        const std::uint16_t region = std::uint16_t(user->Regions[std::size_t(r)]);
        // The scan goes on after a match, because several places can share a region code. An empty
        // answer marks the end of the place list.
        for (int i = 0;; ++i) {
            const std::optional<TCity::RegionCodes> codes = m_context.Places->GetRegion(i);
            if (!codes)
                break;
            if (codes->Region != region)
                continue;
            MapMaster->DrawPlace(float(codes->X - OffsetX), float(codes->Y - OffsetY), canvas,
                                 PlaceMarker{QString(), false, false, size, colour});
        }
    }
}

void TKaartNlController::drawBeforeFrame(MapCanvas &canvas, bool printing)
{
    if (Kind != 22 || printing || !MapMaster)
        return;
    DrawSelectedRegions(canvas, 1);
    // Drawn after the region markers, so the named place lies on top where they overlap.
    MapMaster->DrawPlace(
        MarkerX, MarkerY, canvas,
        PlaceMarker{PlaceName, true, true, 1, MapMaster->Block(TMapMaster::Nl).PlaceColor});
}

void TKaartNlController::DrawSunTimes(MapCanvas &canvas)
{
    const TStations *stations = m_context.Observations.Stations;
    if (!stations || !m_context.Clock)
        return;
    Zonoponder::DrawTextFunction draw;
    if (MapMaster) {
        // The canvas is captured by reference, so this function must not be kept beyond the call.
        draw = [this, &canvas](float x, float y, const QString &text, std::uint32_t colour) {
            MapMaster->DrawText(x, y, canvas, text, colour);
        };
    }
    Zonoponder::DrawSunriseSunsetTimes(draw, SunMode, SunDate, OffsetX, OffsetY, *stations,
                                       *m_context.Clock);
}

void TKaartNlController::DrawToBitmap(QImage *bitmap, int width, int height, double &time)
{
    if (Kind == 33)
        time = SunDate;
    // Texts of an earlier print would otherwise be laid over this one.
    PrintedSunTimes.clear();
    m_printing = bitmap != nullptr;
    NlRadarFilm::DrawToBitmap(bitmap, width, height, time);
    // Cleared again so that the next drawing on screen goes to its canvas and not to the recorder.
    m_printing = false;
}

bool TKaartNlController::drawInsteadOfFrame(MapCanvas &canvas, bool &drawn)
{
    if (Kind != 33)
        return false;
    if (m_printing) {
        // The recorder takes the size of the real target, so the recorded positions are valid in
        // that bitmap. It is declared before the canvas that paints on it and therefore outlives
        // it.
        TextRecorder recorder(
            QSize(canvas.Painter().device()->width(), canvas.Painter().device()->height()),
            PrintedSunTimes);
        MapCanvas texts(recorder);
        DrawSunTimes(texts);
    } else {
        DrawSunTimes(canvas);
    }
    drawn = true;
    return true;
}
