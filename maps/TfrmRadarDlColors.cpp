/*
 * Fills two radar legend windows, one with the Dl palette and one with the Gb palette. Both
 * constructors follow the same path: name the object, make it a tool window, set the texts, then
 * take the colours from the current map settings. The namespace helpers do the work for both
 * classes, and the methods only choose the texts and the palette block. Texts and swatches belong
 * together by position alone, so the order of the class texts must follow that of the palette
 * entries.
 */
#include "maps/TfrmRadarDlColors.h"

#include "core/TInit.h"
#include "core/widgets/TShape.h"
#include "platform/colour/ColorRef.h"

#include <QLabel>

#include <array>

TfrmRadarDlColors *frmRadarDlColors = nullptr;
TfrmRadarGbColors *frmRadarGbColors = nullptr;

namespace {

// Text i goes to label L(i + 2), because L1 holds the heading: "0.1 - 0.4" lands in L2 and "> 150"
// in L7.
void setCaptions(TfrmRadarColors &form, const QString &caption,
                 const std::array<const char *, 6> &classes)
{
    form.setWindowTitle(caption);
    form.frmRadarColorsL1->setText(QStringLiteral("Neerslagintensiteit (mm/uur)"));
    const std::array<QLabel *, 6> labels = {form.frmRadarColorsL2, form.frmRadarColorsL3,
                                            form.frmRadarColorsL4, form.frmRadarColorsL5,
                                            form.frmRadarColorsL6, form.frmRadarColorsL7};
    for (size_t i = 0; i < labels.size(); ++i)
        labels[i]->setText(QString::fromUtf8(classes[i]));
}

void loadColors(TfrmRadarColors &form, TInit *settings, MapSettings::Map map)
{
    const MapSettings *record = settings ? settings->GetMapSettings(TInit::Current) : nullptr;
    // Settings without a current record are treated like no settings at all, before any swatch is
    // touched.
    if (!record)
        return;
    const std::array<TShape *, 6> shapes = {form.frmRadarColorsLevel1, form.frmRadarColorsLevel2,
                                            form.frmRadarColorsLevel3, form.frmRadarColorsLevel4,
                                            form.frmRadarColorsLevel5, form.frmRadarColorsLevel6};
    const auto &palette = record->Blocks[map].Palette;
    // Entry 0 is passed over: Level1 takes palette[1] and Level6 takes palette[6]. A system colour
    // is resolved here, so a later change of the application's palette shows only after another
    // LoadColors.
    for (size_t i = 0; i < shapes.size(); ++i)
        form.SetShapeColor(shapes[i], colorref::toQColor(palette[i + 1]));
}

// A small window over the others that a close only hides.
void makeToolWindow(QWidget &form)
{
    // Adds to the flags the base class has set. Changing flags hides a window that is already
    // visible, so this belongs in the constructor.
    form.setWindowFlags(form.windowFlags() | Qt::Tool);
}

} // namespace

TfrmRadarDlColors::TfrmRadarDlColors(TMainFrame &frame, TInit *settings, QWidget *parent)
    : TfrmRadarColors(frame, parent), m_settings(settings)
{
    setObjectName(QStringLiteral("frmRadarDlColors"));
    makeToolWindow(*this);
    SetCaptions();
    LoadColors();
}

void TfrmRadarDlColors::SetCaptions()
{
    setCaptions(*this, QStringLiteral("Neerslag intensiteit kleuren (D)"),
                {"0.1 - 0.4", "0.4 - 2.0", "2.0 - 8.0", "8.0 - 35", "35 - 150", "> 150"});
}

void TfrmRadarDlColors::LoadColors()
{
    loadColors(*this, m_settings, MapSettings::Dl);
}

TfrmRadarGbColors::TfrmRadarGbColors(TMainFrame &frame, TInit *settings, QWidget *parent)
    : TfrmRadarColors(frame, parent), m_settings(settings)
{
    setObjectName(QStringLiteral("frmRadarGbColors"));
    makeToolWindow(*this);
    SetCaptions();
    LoadColors();
}

void TfrmRadarGbColors::SetCaptions()
{
    setCaptions(*this, QStringLiteral("Neerslag intensiteit kleuren (GB)"),
                {"0.125 - 1.0", "1.0 - 4.0", "4.0 - 8.0", "8.0 - 16", "16 - 32", "> 32"});
}

void TfrmRadarGbColors::LoadColors()
{
    loadColors(*this, m_settings, MapSettings::Gb);
}
