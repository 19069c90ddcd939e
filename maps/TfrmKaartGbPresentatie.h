#pragma once

#include "maps/TCountryMapWindow.h"

// The Great Britain precipitation radar film as a child window.
class TfrmKaartGbPresentatie : public TCountryMapWindow<TKaartGbController>
{
    Q_OBJECT

public:
    // Does not show itself: the frame's opener adds it.
    TfrmKaartGbPresentatie(TMainFrame &frame, bool autoStartFilm, int kind, const QString &caption,
                           TNimbarDbModule *module, const MapWindowServices &services,
                           QWidget *parent = nullptr);

    TKaartGbController *Controller() const { return GetController(); }

    static CountryWindowValues Values();
};
