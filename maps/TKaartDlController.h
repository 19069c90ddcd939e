#pragma once

#include "maps/RadarFilm.h"

// The engine behind the Germany radar-film window (map kind 21): the radar film with the
// Germany table, pictures, palette of seven classes, places and overlays.
class TKaartDlController : public DlRadarFilm
{
public:
    TKaartDlController(TNimbarDbModule *module, int kind, int element,
                       const RadarFilmContext &context)
        : DlRadarFilm(module, kind, element, RadarFilmTraits::Dl(), context)
    {
    }

    RadarClassPalette &ClassPalette() { return Palette; }
    const RadarClassPalette &ClassPalette() const { return Palette; }
};
