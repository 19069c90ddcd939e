/*
 * Loads the values of one element at one time from an observation table and paints them at their
 * stations on a map, as symbols or as text. LoadValues fills three parallel arrays with one slot
 * per row, where NoValue marks a slot to skip. Draw takes the map offset from the data kind and
 * lets SymbolMode choose between drawSymbols and drawNumbers, which place a station by the same
 * formula. The display settings are read while drawing, so a changed unit needs no new load.
 */
#include "core/TElementImage.h"

#include "core/MapCanvas.h"
#include "core/ProgramSettings.h"
#include "core/TNimbarDbModule.h"
#include "core/TStations.h"
#include "core/TwwSymbol.h"
#include "core/WeatherTexts.h"
#include "platform/colour/ColorRef.h"
#include "platform/db/Query.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;

struct MapOffset
{
    bool known;
    float x, y;
};

// Station coordinates minus these give map units.
MapOffset offsetOf(int dataKind)
{
    switch (dataKind) {
    case 24:
        // A negative offset moves stations the other way: here a station at (100, 100) lands at
        // (79, 188) in map units.
        return {true, 21.0f, -88.0f};
    case 25:
        return {true, -40.0f, -40.0f};
    case 26:
        return {true, -5.0f, -5.0f};
    default:
        return {false, 0.0f, 0.0f};
    }
}

} // namespace

TElementImage::TElementImage(TNimbarDbModule *module, int element,
                             const ObservationSources &sources)
    : m_module(module), m_element(element), m_sources(sources)
{
    // One scratch picture, painted anew for each station by drawSymbols.
    m_symbol = QImage(kSymbolSide, kSymbolSide, QImage::Format_RGB32);
    m_symbolRect = QRect(0, 0, m_symbol.width(), m_symbol.height());
}

// Draw tests m_values, so after this it paints nothing until a load succeeds.
void TElementImage::freeArrays()
{
    m_stationX.reset();
    m_stationY.reset();
    m_values.reset();
}

// The old values are gone whatever the outcome. False stands for no module, no matching rows or a
// failed query, and only the last sets m_error. allRows matters only for map kind 21, which reads
// ObsRo instead of ObsLo.
bool TElementImage::LoadValues(double time, bool allRows, int mapKind)
{
    m_count = 0;
    freeArrays();
    m_error.clear();
    // Raised before the first early return, so a load that fails counts too.
    ++m_generation;
    if (!m_module)
        return false;
    std::unique_ptr<db::Query> query = m_module->CreateQuery();
    const QString column = QStringLiteral("El") + QString::number(m_element);
    const bool radarFilm = mapKind == 21;

    // The conditions here must stay the same as those of the second select below, because this
    // count sizes the arrays which that select fills.
    if (radarFilm) {
        query->setSql(QStringLiteral("Select count(*) AS CntWW from ObsRo where Dtg = :Dtg  "));
        if (!allRows)
            query->addSql(QStringLiteral("       and El152 IS NOT NULL and El154 > 0          "));
    } else {
        query->setSql(QStringLiteral("Select count(*) AS CntWW from ObsLo where Dtg = :Dtg  "));
        query->addSql(QStringLiteral("       and El152 IS NOT NULL                          "));
    }
    query->setParam(QStringLiteral("Dtg"), time);
    if (db::Result opened = query->open(); !opened.ok()) {
        m_error = opened.error;
        return false;
    }
    query->first();
    const int n = query->value(QStringLiteral("CntWW")).toInt();
    query->close();
    if (n <= 0)
        return false;

    query->setSql(QStringLiteral("Select Station,"));
    query->addSql(column);
    if (radarFilm) {
        query->addSql(QStringLiteral(" from ObsRo where Dtg = :Dtg           "));
        if (!allRows)
            query->addSql(QStringLiteral(" and El152 IS NOT NULL and El154 > 0 "));
    } else {
        query->addSql(QStringLiteral(" from ObsLo where Dtg = :Dtg           "));
        query->addSql(QStringLiteral(" and El152 IS NOT NULL                 "));
    }
    query->setParam(QStringLiteral("Dtg"), time);
    if (db::Result opened = query->open(); !opened.ok()) {
        m_error = opened.error;
        return false;
    }
    m_count = n;
    const std::size_t slotCount = std::size_t(n) + 1;
    m_stationX = std::make_unique<int[]>(slotCount);
    m_stationY = std::make_unique<int[]>(slotCount);
    m_values = std::make_unique<float[]>(slotCount);
    // Rows skipped below, for a null value or an unknown station, keep this mark; otherwise they
    // would hold 0, which can be a real reading.
    std::fill_n(m_values.get(), slotCount, NoValue);

    query->first();
    // Bounded by the count as well as by the end of the rows, so that a differing number of rows
    // cannot write past the arrays. The slot number also advances for skipped rows.
    for (int i = 0; !query->eof() && i < n; ++i, query->next()) {
        const int station = query->value(QStringLiteral("Station")).toInt();
        const QVariant value = query->value(column);
        if (value.isNull())
            continue;
        // Without a station table no row gets a position, and all slots stay NoValue.
        const std::optional<TStations::Station> known =
            m_sources.Stations ? m_sources.Stations->Lookup(station) : std::nullopt;
        if (!known)
            continue;
        m_stationX[std::size_t(i)] = known->MapX;
        m_stationY[std::size_t(i)] = known->MapY;
        m_values[std::size_t(i)] = value.toFloat();
    }
    query->close();
    return true;
}

// Without display settings element 4 is written as text and element 5 is drawn as arrows.
bool TElementImage::SymbolMode() const
{
    const ProgramSettings *display = m_sources.Display;
    switch (m_element) {
    case 4:
        return display && display->CloudUnit == 1;
    case 5:
        return !(display && display->WindDirectionUnit == 2);
    case 16:
    case 164:
        return true;
    default:
        return false;
    }
}

// Missing display settings act as unit 0 throughout.
QString TElementImage::ValueText(float v) const
{
    const ProgramSettings *display = m_sources.Display;
    const int cloudUnit = display ? display->CloudUnit : 0;
    const int directionUnit = display ? display->WindDirectionUnit : 0;
    const int windUnit = display ? display->WindSpeedUnit : 0;
    const int gustUnit = display ? display->GustUnit : 0;
    switch (m_element) {
    case 4:
        return CloudCoverText(MapCanvas::Trunc(v), cloudUnit).text;
    case 5:
    case 164:
        return WindDirectionText(MapCanvas::Trunc(v), directionUnit);
    case 56:
        // The value counts tenths: 123 is written as 12.3.
        return QString::asprintf("%.1f", double(v * 0.1f));
    case 69:
    case 163: {
        const double speed = ConvertWindSpeed(double(v * 0.1f), windUnit);
        // Only wind unit 3 is written without decimals; the gusts below keep one in every unit.
        return QString::asprintf(windUnit == 3 ? "%.0f" : "%.1f", speed);
    }
    case 78:
    case 165:
        return QString::asprintf("%.1f", ConvertWindSpeed(double(v * 0.1f), gustUnit));
    case 9:
    case 57:
    case 135:
    case 153:
        // The format rounds: 7.6 is written as 8.
        return QString::asprintf("%.0f", double(v));
    case 70:
    case 141:
        return DecodeRangeValue(double(v)).text;
    default:
        return QString::asprintf("%.1f", double(v));
    }
}

void TElementImage::Draw(MapCanvas &canvas, std::uint32_t colour, int scrollX, int scrollY,
                         float zoomX, float zoomY, float zoomFactor, int dataKind)
{
    // There are no arrays before the first load or after one that failed or found no rows.
    if (!m_values)
        return;
    const MapOffset offset = offsetOf(dataKind);
    if (!offset.known)
        return;
    canvas.SetPenColor(colour);
    canvas.SetBrushColor(colour);
    if (SymbolMode())
        drawSymbols(canvas, colour, offset.x, offset.y, scrollX, scrollY, zoomX, zoomY, zoomFactor);
    else
        drawNumbers(canvas, colour, offset.x, offset.y, scrollX, scrollY, zoomX, zoomY, zoomFactor);
}

void TElementImage::drawSymbols(MapCanvas &canvas, std::uint32_t colour, float offsetX,
                                float offsetY, int scrollX, int scrollY, float zoomX, float zoomY,
                                float zoomFactor)
{
    const TwwSymbol *symbols = m_sources.Symbols;
    if (!symbols)
        return;
    const QColor fill = colorref::toQColor(colour);
    const bool arrows = m_element == 5 || m_element == 164;
    // Half the side of the drawn square, which grows with the zoom: factor 1 gives 9, so 18
    // pixels, and factor 4 gives 12, so 24.
    const int half = MapCanvas::Trunc((zoomFactor * 2.0f + 16.0f) * 0.5f);
    QPainter &target = canvas.Painter();
    target.save();
    // Smoothing would blend the symbol's edges with the cleared pixels around it; without it they
    // stay sharp when scaled.
    target.setRenderHint(QPainter::SmoothPixmapTransform, false);
    target.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (int i = 0; i < m_count; ++i) {
        const float v = m_values[std::size_t(i)];
        // Written as a negation so that a NaN is skipped too.
        if (!(v > NoValue))
            continue;
        const int code = MapCanvas::Trunc(v);
        const QImage *picture =
            arrows ? symbols->GetWindArrow(code) : symbols->GetWeatherSymbol(code);
        if (!picture)
            continue;
        // Black strokes take the colour, white stays white; what the picture does not cover
        // stays white too, so that it is left out with the rest of the white.
        m_symbol.fill(kWhite);
        // A larger picture is clipped to the scratch picture, a smaller one leaves white around
        // it.
        const QRect covered = m_symbolRect.intersected(picture->rect());
        {
            // The block ends this painter before the finished picture is converted below.
            QPainter p(&m_symbol);
            p.fillRect(covered, fill);
            // Combines the bits of picture and fill: on a fill of FF0000, black 000000 gives
            // FF0000 and white stays FFFFFF.
            p.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
            p.drawImage(covered.topLeft(), picture->convertToFormat(QImage::Format_RGB32), covered);
        }
        // The scratch picture has no alpha channel, so white can be cleared only in a converted
        // copy.
        QImage transparent = m_symbol.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < transparent.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(transparent.scanLine(y));
            for (int x = 0; x < transparent.width(); ++x) {
                if ((line[x] & 0x00FFFFFF) == 0x00FFFFFF)
                    line[x] = 0;
            }
        }
        // The scroll is in screen pixels and so comes off after zooming. With offset 21, zoom 2,
        // factor 1 and scroll 10, a station at 100 lands at (100 - 21) * 2 - 10 = 148.
        const float sx =
            (float(m_stationX[std::size_t(i)]) - offsetX) * zoomX * zoomFactor - float(scrollX);
        const float sy =
            (float(m_stationY[std::size_t(i)]) - offsetY) * zoomY * zoomFactor - float(scrollY);
        // Half a side on each side centres the symbol: around 148 with half 9 it runs from 139 to
        // 157.
        const int left = MapCanvas::Trunc(sx - float(half));
        const int top = MapCanvas::Trunc(sy - float(half));
        const int right = MapCanvas::Trunc(sx + float(half));
        const int bottom = MapCanvas::Trunc(sy + float(half));
        target.drawImage(QRect(left, top, right - left, bottom - top), transparent);
    }
    target.restore();
}

void TElementImage::drawNumbers(MapCanvas &canvas, std::uint32_t colour, float offsetX,
                                float offsetY, int scrollX, int scrollY, float zoomX, float zoomY,
                                float zoomFactor)
{
    // The text grows one point for every two steps of zoom: factor 1 gives 10 points, factor 3
    // gives 11.
    const int points = MapCanvas::Trunc((zoomFactor + 1.0f) * 0.5f + 9.0f);
    const int pixels = MapCanvas::PixelsForPoints(points);
    QFont font(QStringLiteral("Sans"));
    font.setStyleStrategy(QFont::NoAntialias);
    // Qt accepts only pixel sizes above zero.
    font.setPixelSize(std::max(1, pixels));
    font.setBold(true);
    const int fontHeight = -pixels;
    // About half the text height: 13 pixels give (-13 + 1) / 2 = -6, so 6.
    const int h = std::abs((fontHeight + 1) / 2);
    QPainter &target = canvas.Painter();
    target.save();
    target.setFont(font);
    target.setPen(colorref::toQColor(colour));
    target.setBrush(Qt::NoBrush);
    const int ascent = QFontMetrics(font).ascent();
    for (int i = 0; i < m_count; ++i) {
        const float v = m_values[std::size_t(i)];
        if (!(v > NoValue))
            continue;
        const float sx =
            (float(m_stationX[std::size_t(i)]) - offsetX) * zoomX * zoomFactor - float(scrollX);
        const float sy =
            (float(m_stationY[std::size_t(i)]) - offsetY) * zoomY * zoomFactor - float(scrollY);
        // Shifted by a fixed amount that ignores the text's width: with h 6 the text starts 3
        // pixels left of the station and its top lies 6 above, so long values extend to the right.
        const int x = MapCanvas::Trunc(sx - float(h / 2));
        const int y = MapCanvas::Trunc(sy - float(h));
        // drawText takes the baseline, so the ascent is added to make y the top of the text.
        target.drawText(QPoint(x, y + ascent), ValueText(v));
    }
    // Gives the caller's painter back its own font, pen and brush.
    target.restore();
}
