/*
 * Builds a fixed-size legend window with a heading above an embedded colour scale, which shows the
 * Nl palette of the current map settings. The constructor makes both children before it calls
 * SetCaptions and LoadColors, since these use them without a check. LoadColors can be called again
 * when the settings have changed.
 */
#include "maps/TfrmRadarNlColors.h"

#include "core/TInit.h"
#include "core/widgets/PeriodDialogParts.h"
#include "maps/TframeRadarNlSelectColor.h"

#include <QLabel>

TfrmRadarNlColors *frmRadarNlColors = nullptr;

TfrmRadarNlColors::TfrmRadarNlColors(TInit *settings, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint),
      m_settings(settings)
{
    setObjectName(QStringLiteral("frmRadarNlColors"));
    setFixedSize(469, 161);
    frmRadarColorsL1 = new QLabel(this);
    frmRadarColorsL1->setObjectName(QStringLiteral("frmRadarColorsL1"));
    frmRadarColorsL1->setGeometry(16, 8, 300, 16);
    frameRadarNlSelectColor = new TframeRadarNlSelectColor(this);
    // The scale gets what the heading leaves: 161 - 28 = 133 pixels high, over the full width of
    // 469.
    frameRadarNlSelectColor->setGeometry(0, 28, 469, 161 - 28);
    // A legend for the whole run, whether or not there are settings to show.
    frameRadarNlSelectColor->SetReadOnly(true);
    perioddialog::centre(this);
    SetCaptions();
    LoadColors();
}

void TfrmRadarNlColors::SetCaptions()
{
    setWindowTitle(QStringLiteral("Neerslag intensiteit kleuren (NL)"));
    frmRadarColorsL1->setText(QStringLiteral("Neerslagintensiteit (mm/uur)"));
}

void TfrmRadarNlColors::LoadColors()
{
    const MapSettings *record = m_settings ? m_settings->GetMapSettings(TInit::Current) : nullptr;
    // Without a current record the scale keeps the colours it has.
    if (!record)
        return;
    frameRadarNlSelectColor->SetReadOnly(true);
    frameRadarNlSelectColor->Palette = record->Blocks[MapSettings::Nl].Palette;
    frameRadarNlSelectColor->Refresh();
}
