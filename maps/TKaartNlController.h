#pragma once

#include "maps/RadarFilm.h"

#include <functional>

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

    // Which time the sun map shows: 0 sunrise, 1 sunset.
    std::int32_t SunMode = 0;
    double SunDate = 0;
    // The sun map's times, drawn in the frame's place; until it is set the sun map shows the
    // base map, overlays and marker only.
    std::function<void(MapCanvas &canvas, TKaartNlController &controller)> SunLayer;

protected:
    void drawBeforeFrame(MapCanvas &canvas, bool printing) override;
    bool drawInsteadOfFrame(MapCanvas &canvas, bool &drawn) override;
};
