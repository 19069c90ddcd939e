#pragma once

#include "maps/TCountryMapWindow.h"

// The Germany precipitation radar film as a child window.
class TfrmKaartDlPresentatie : public TCountryMapWindow<TKaartDlController>
{
    Q_OBJECT

public:
    // Does not show itself: the frame's opener adds it.
    TfrmKaartDlPresentatie(TMainFrame &frame, bool autoStartFilm, int kind, const QString &caption,
                           TNimbarDbModule *module, const MapWindowServices &services,
                           QWidget *parent = nullptr);

    TKaartDlController *Controller() const { return GetController(); }

    static CountryWindowValues Values();
};
