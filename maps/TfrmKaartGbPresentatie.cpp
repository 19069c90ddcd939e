/*
 * Supplies the British values for TCountryMapWindow: Values() fills in the names, paint box size,
 * settings block and class labels, and the constructor passes them to the base.
 */
#include "maps/TfrmKaartGbPresentatie.h"

#include "maps/TfrmRadarDlColors.h"

CountryWindowValues TfrmKaartGbPresentatie::Values()
{
    CountryWindowValues values;
    values.Prefix = QStringLiteral("KaartGb");
    values.PaintBoxSize = QSize(550, 610);
    values.Block = MapSettings::Gb;
    values.WindowClass = ChildWindowClass::MapGb;
    for (const char *label :
         {"0.125 - 1.0", "1.0 - 4.0", "4.0 - 8.0", "8.0 - 16", "16 - 32", "> 32"})
        values.ClassLabels << QLatin1String(label);
    // The lambda holds no pointer of its own; each call returns what frmRadarGbColors points to at
    // that moment.
    values.Legend = []() -> QWidget * { return frmRadarGbColors; };
    return values;
}

TfrmKaartGbPresentatie::TfrmKaartGbPresentatie(TMainFrame &frame, bool autoStartFilm, int kind,
                                               const QString &caption, TNimbarDbModule *module,
                                               const MapWindowServices &services, QWidget *parent)
    : TCountryMapWindow(frame, Values(), autoStartFilm, kind, caption, module, services, parent)
{
}
