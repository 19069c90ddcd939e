/*
 * Checks that the radar legends show the palette colours of the current map settings. The German
 * and British forms have six swatches with class texts, which the fixture's helpers collect for
 * comparison; the Dutch form shows a read-only scale instead. A test writes to the settings record
 * first and then builds the form, which loads its colours while being constructed. For the swatch
 * forms, a later change in the record appears after LoadColors.
 */
#include "MapSettingsFixture.h"

#include "core/widgets/TShape.h"
#include "core/widgets/TframeColorPicker.h"
#include "maps/TframeRadarNlSelectColor.h"
#include "maps/TfrmRadarDlColors.h"
#include "maps/TfrmRadarNlColors.h"
#include "platform/colour/ColorRef.h"
#include "tests/support/FakeMainFrame.h"
#include "tests/support/Screenshots.h"

#include <QLabel>

#include <array>

namespace {

class Legends : public MapSettingsStore
{
protected:
    // Item 0 is the heading; the six class ranges follow it.
    static std::array<QString, 7> texts(const TfrmRadarColors &form)
    {
        return {form.frmRadarColorsL1->text(), form.frmRadarColorsL2->text(),
                form.frmRadarColorsL3->text(), form.frmRadarColorsL4->text(),
                form.frmRadarColorsL5->text(), form.frmRadarColorsL6->text(),
                form.frmRadarColorsL7->text()};
    }
    static std::array<QColor, 6> swatches(const TfrmRadarColors &form)
    {
        return {form.frmRadarColorsLevel1->BrushColor(), form.frmRadarColorsLevel2->BrushColor(),
                form.frmRadarColorsLevel3->BrushColor(), form.frmRadarColorsLevel4->BrushColor(),
                form.frmRadarColorsLevel5->BrushColor(), form.frmRadarColorsLevel6->BrushColor()};
    }
    // Palette entry 0 has no swatch, so the result is shifted by one: Palette[3] lands in item 2,
    // the third swatch.
    static std::array<QColor, 6> palette(const MapSettings::Block &block)
    {
        std::array<QColor, 6> colours;
        for (int i = 0; i < 6; ++i)
            colours[i] = colorref::toQColor(block.Palette[i + 1]);
        return colours;
    }

    testsupport::FakeMainFrame frame;
};

} // namespace

TEST_F(Legends, GermanyAndBritainShowTheirClassesInTheirMapsColours)
{
    // Changed before the forms are built, because their constructors read the record. A different
    // colour in each block also shows up a form that reads the other country's block.
    current().Blocks[MapSettings::Dl].Palette[3] = colorref::make(10, 20, 30);
    current().Blocks[MapSettings::Gb].Palette[6] = colorref::make(40, 50, 60);
    TfrmRadarDlColors dl(frame, settings.get());
    TfrmRadarGbColors gb(frame, settings.get());
    EXPECT_EQ(dl.windowTitle(), "Neerslag intensiteit kleuren (D)");
    EXPECT_EQ(gb.windowTitle(), "Neerslag intensiteit kleuren (GB)");
    EXPECT_EQ(texts(dl),
              (std::array<QString, 7>{"Neerslagintensiteit (mm/uur)", "0.1 - 0.4", "0.4 - 2.0",
                                      "2.0 - 8.0", "8.0 - 35", "35 - 150", "> 150"}));
    EXPECT_EQ(texts(gb),
              (std::array<QString, 7>{"Neerslagintensiteit (mm/uur)", "0.125 - 1.0", "1.0 - 4.0",
                                      "4.0 - 8.0", "8.0 - 16", "16 - 32", "> 32"}));
    EXPECT_EQ(swatches(dl), palette(current().Blocks[MapSettings::Dl]));
    EXPECT_EQ(swatches(gb), palette(current().Blocks[MapSettings::Gb]));
    EXPECT_EQ(swatches(dl)[2], QColor(10, 20, 30));
    // The outline of a swatch takes the class colour as well as its fill, checked here on the
    // sixth one.
    EXPECT_EQ(gb.frmRadarColorsLevel6->PenColor(), QColor(40, 50, 60));

    for (QWidget *legend : {static_cast<QWidget *>(&dl), static_cast<QWidget *>(&gb)}) {
        EXPECT_TRUE(legend->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(legend->windowType(), Qt::Tool);
        legend->show();
    }
    testsupport::keepScreenshot(&dl, QStringLiteral("TfrmRadarDlColors"));
    testsupport::keepScreenshot(&gb, QStringLiteral("TfrmRadarGbColors"));

    // Closing only hides; a later load takes the record's new colours.
    EXPECT_TRUE(dl.close());
    // The form is a local object, so it must not delete itself on closing; the same object has to
    // stay usable for the load below.
    EXPECT_FALSE(dl.isVisible());
    current().Blocks[MapSettings::Dl].Palette[1] = colorref::make(200, 0, 200);
    dl.LoadColors();
    EXPECT_EQ(swatches(dl)[0], QColor(200, 0, 200));
}

TEST_F(Legends, WithoutSettingsTheSwatchesAndTheSixColourScaleStay)
{
    TfrmRadarGbColors gb(frame, nullptr);
    const auto before = swatches(gb);
    // With no store there is nothing to read, so the call must do no harm and leave the colours
    // set at construction.
    gb.LoadColors();
    EXPECT_EQ(swatches(gb), before);
    TfrmRadarNlColors nl(nullptr);
    EXPECT_TRUE(nl.frameRadarNlSelectColor->ReadOnly());
    // Stops at 254 because the defaults do not write entry 255.
    for (int v = 0; v < 255; ++v)
        EXPECT_EQ(nl.frameRadarNlSelectColor->Palette[v], NlRadarDefaultColor7(std::uint8_t(v)));
}

TEST_F(Legends, TheNetherlandsLegendIsTheReadOnlyScaleOfTheCurrentPalette)
{
    // 254 is the value of the scale's last pixel, so this one blue entry can be found again at
    // LastPixel() in the grabbed band.
    current().Blocks[MapSettings::Nl].Palette[254] = colorref::make(0, 0, 255);
    TfrmRadarNlColors nl(settings.get());
    EXPECT_EQ(nl.windowTitle(), "Neerslag intensiteit kleuren (NL)");
    EXPECT_EQ(nl.frmRadarColorsL1->text(), "Neerslagintensiteit (mm/uur)");
    EXPECT_EQ(nl.size(), QSize(469, 161));
    EXPECT_TRUE(nl.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(nl.windowType(), Qt::Tool);
    TframeRadarNlSelectColor *scale = nl.frameRadarNlSelectColor;
    EXPECT_TRUE(scale->ReadOnly());
    EXPECT_EQ(scale->Palette, current().Blocks[MapSettings::Nl].Palette);
    // Shown before the next checks, since a child of a hidden window reports itself as not visible
    // in any case and the checks would prove nothing.
    nl.show();
    EXPECT_FALSE(scale->clrPicker->isVisible());
    EXPECT_FALSE(scale->lblXstart->isVisible());
    const QImage band = scale->ptBox->grab().toImage();
    const int last = scale->Scale().LastPixel();
    EXPECT_EQ(band.pixelColor(last, 20), QColor(0, 0, 255));
    testsupport::keepScreenshot(&nl, QStringLiteral("TfrmRadarNlColors"));

    EXPECT_TRUE(nl.close());
    EXPECT_FALSE(nl.isVisible());
}
