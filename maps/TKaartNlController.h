#pragma once

#include "maps/RadarFilm.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>

// A text the print lays over the map: where its baseline starts, in bitmap pixels.
struct MapPrintText
{
    QPointF Baseline;
    QString Text;
    QFont Font;
    QColor Colour;
};

// The engine behind a map window of the Netherlands: the radar film (kind 21), the
// observation map (19), the sunrise and sunset map (33) and the region-selection map (22).
class TKaartNlController : public NlRadarFilm
{
public:
    TKaartNlController(TNimbarDbModule *module, int kind, int element,
                       const RadarFilmContext &context);

    // The places of the regions selected in the edited user settings, marked in the place
    // colour.
    void DrawSelectedRegions(MapCanvas &canvas, int size);

    // The sun map's times of the stations for SunDate and SunMode, through the overlays' text
    // drawing; nothing without overlays, stations or clock.
    void DrawSunTimes(MapCanvas &canvas);

    // As the film's, and the sun map reports SunDate as its time. Its times are kept apart in
    // PrintedSunTimes, in bitmap pixels, so that a print can lay them on the page as text
    // instead of enlarging the bitmap's pixels.
    void DrawToBitmap(QImage *bitmap, int width, int height, double &time);

    // Which time the sun map shows: 0 sunrise, 1 sunset.
    std::int32_t SunMode = 0;
    double SunDate = 0;
    QList<MapPrintText> PrintedSunTimes;

protected:
    void drawBeforeFrame(MapCanvas &canvas, bool printing) override;
    bool drawInsteadOfFrame(MapCanvas &canvas, bool &drawn) override;

private:
    bool m_printing = false;
};
