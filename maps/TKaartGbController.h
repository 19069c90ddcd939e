#pragma once

#include "maps/RadarFilm.h"

// The engine behind the Great Britain radar-film window (map kind 21): the radar film with the
// Great Britain table, pictures, palette of seven classes, places and overlays.
class TKaartGbController : public GbRadarFilm
{
public:
    TKaartGbController(TNimbarDbModule *module, int kind, int element,
                       const RadarFilmContext &context)
        : GbRadarFilm(module, kind, element, RadarFilmTraits::Gb(), context)
    {
    }

    RadarClassPalette &ClassPalette() { return Palette; }
    const RadarClassPalette &ClassPalette() const { return Palette; }
};
