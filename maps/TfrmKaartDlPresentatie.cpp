/*
 * Supplies what sets the German window apart from other TCountryMapWindow windows: Values() builds
 * the record and the constructor hands it straight to the base class.
 */
#include "maps/TfrmKaartDlPresentatie.h"

#include "maps/TfrmRadarDlColors.h"

CountryWindowValues TfrmKaartDlPresentatie::Values()
{
    CountryWindowValues values;
    values.Prefix = QStringLiteral("KaartDl");
    values.PaintBoxSize = QSize(550, 550);
    values.Block = MapSettings::Dl;
    values.WindowClass = ChildWindowClass::MapDl;
    for (const char *label :
         {"0.1 - 0.4", "0.4 - 2.0", "2.0 - 8.0", "8.0 - 35", "35 - 150", "> 150"})
        values.ClassLabels << QLatin1String(label);
    // The global is read when the legend is asked for, not when Values() runs, so a form assigned
    // later is still found.
    values.Legend = []() -> QWidget * { return frmRadarDlColors; };
    return values;
}

TfrmKaartDlPresentatie::TfrmKaartDlPresentatie(TMainFrame &frame, bool autoStartFilm, int kind,
                                               const QString &caption, TNimbarDbModule *module,
                                               const MapWindowServices &services, QWidget *parent)
    : TCountryMapWindow(frame, Values(), autoStartFilm, kind, caption, module, services, parent)
{
}
