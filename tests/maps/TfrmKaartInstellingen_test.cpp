#include "MapSettingsFixture.h"

#include "core/TMapMaster.h"
#include "core/widgets/TShape.h"
#include "core/widgets/TUpDown.h"
#include "core/widgets/TframeColorPicker.h"
#include "mainwindow/TfrmMain.h"
#include "maps/TframeRadarNlSelectColor.h"
#include "maps/TfrmKaartInstellingen.h"
#include "maps/TfrmRadarDlColors.h"
#include "maps/TfrmRadarNlColors.h"
#include "platform/colour/ColorRef.h"
#include "tests/fixtures/SampleMaps.h"
#include "tests/support/FakeChildWindow.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/Screenshots.h"
#include "tests/support/WholeTexts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

using Dlg = TfrmKaartInstellingen;

class Dialog : public MapSettingsStore
{
protected:
    std::unique_ptr<Dlg> make(std::function<void()> apply = {}, QWidget *parent = nullptr)
    {
        return std::make_unique<Dlg>(settings.get(),
                                     std::array<const PlaceNameTable *, 3>{
                                         cities[0].get(), cities[1].get(), cities[2].get()},
                                     catalogue.get(), std::move(apply), parent);
    }
    template <typename T> static T *find(const QWidget &dialog, const QString &name)
    {
        T *w = dialog.findChild<T *>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    // Shows the dialog modally as the menu does and hands it to act.
    static void runModal(Dlg &dialog, const std::function<void(Dlg *)> &act)
    {
        testsupport::whenModal<Dlg>(act);
        dialog.exec();
    }
    static void chooseColour(TShape *shape, const QColor &colour)
    {
        testsupport::whenModal<QColorDialog>([colour](QColorDialog *d) {
            d->setCurrentColor(colour);
            d->accept();
        });
        QTest::mouseClick(shape, Qt::LeftButton);
    }
    // A click on the box itself.
    static void tick(QCheckBox *box)
    {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(7, box->height() / 2));
    }
    static void leave(QLineEdit *edit)
    {
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(edit, &out);
    }
    // The first pixel of a value on the dialog's 480-pixel scale.
    static int pixelOf(const TframeRadarNlSelectColor &scale, int value)
    {
        for (int x = 20; x <= 459; ++x)
            if (scale.ScaleValue(x) == value)
                return x;
        return -1;
    }
};

constexpr qsizetype kDl = 1082;
constexpr qsizetype kGb = 2164;

// Points the start-up globals at the test's forms for the life of the object.
struct Globals
{
    Globals(TfrmRadarDlColors *dl, TfrmRadarGbColors *gb, TfrmRadarNlColors *nl, Dlg *dialog)
    {
        frmRadarDlColors = dl;
        frmRadarGbColors = gb;
        frmRadarNlColors = nl;
        frmKaartInstellingen = dialog;
    }
    ~Globals()
    {
        frmRadarDlColors = nullptr;
        frmRadarGbColors = nullptr;
        frmRadarNlColors = nullptr;
        frmKaartInstellingen = nullptr;
    }
};

} // namespace

TEST_F(Dialog, TheMenuOpensOnTheNlMapAndOkStoresAndAppliesEachKindOfChange)
{
    const QString program = dir.filePath("program/");
    QStringList failures;
    SampleMaps::layIn(program, &failures);
    ASSERT_TRUE(failures.isEmpty());
    TfrmMain main;
    main.MapMaster = std::make_unique<TMapMaster>(program, settings.get());
    auto *map = new testsupport::FakeChildWindow(main, ChildWindowClass::MapNl, 21);
    main.AddChild(map);
    map->calls.clear();
    TfrmRadarDlColors dl(main, settings.get());
    TfrmRadarGbColors gb(main, settings.get());
    TfrmRadarNlColors nl(settings.get());
    auto dialog = make([&main] { main.ApplyMapSettings(); });
    Globals globals(&dl, &gb, &nl, dialog.get());
    const std::uint32_t generation = main.MapMaster->ColorGeneration();
    const MapSettings before = current();
    const bool roadsBefore = before.Blocks[MapSettings::Nl].DrawRoads;
    const std::uint32_t water = colorref::make(11, 22, 33);
    const std::uint32_t rain = colorref::make(1, 2, 3);

    int openedOn = -1;
    QString openedTab;
    testsupport::whenModal<Dlg>([&](Dlg *d) {
        openedOn = d->pgctrlKaartInstellingen->currentIndex();
        openedTab = d->pgctrlKaartInstellingen->tabText(openedOn);
        // Landkaart NL: a check box, a place and a colour.
        tick(find<QCheckBox>(*d, "chkbxOverlayWegenNl"));
        QTest::keyClick(find<QComboBox>(*d, "cmbbxPlaatsNl"), Qt::Key_Down);
        chooseColour(find<TShape>(*d, "shpLandkaartKleur2Nl"), colorref::toQColor(water));
        // Neerslagbeelden NL: the element and the scale's yellow band emptied.
        d->pgctrlKaartInstellingen->setCurrentIndex(Dlg::RadarNlPage);
        QTest::keyClick(find<QComboBox>(*d, "cmbbxRadarNlElement"), Qt::Key_Down);
        TframeRadarNlSelectColor *scale = d->frameRadarNlSelectColor;
        QTest::mouseClick(scale->ptBox, Qt::RightButton, {}, QPoint(pixelOf(*scale, 114), 25));
        QTest::mouseClick(scale->spdtBtnNoColor, Qt::LeftButton);
        // Neerslagbeelden D: the film speed and a class colour.
        d->pgctrlKaartInstellingen->setCurrentIndex(Dlg::RadarDlPage);
        QTest::keyClick(find<QSlider>(*d, "trackbarRadarDl"), Qt::Key_Right);
        chooseColour(find<TShape>(*d, "shpRadarDlKleur3"), colorref::toQColor(rain));
        // Neerslagbeelden GB: the interval.
        d->pgctrlKaartInstellingen->setCurrentIndex(Dlg::RadarGbPage);
        QTest::keyClick(find<QComboBox>(*d, "cmbbxRadarGbInterval"), Qt::Key_Down);
        chooseColour(find<TShape>(*d, "shpRadarGbKleur6"), colorref::toQColor(rain));
        // Waarnemingen and Satellietbeelden.
        d->pgctrlKaartInstellingen->setCurrentIndex(Dlg::ObsPage);
        QTest::keyClick(find<QSlider>(*d, "trackbarObs"), Qt::Key_Left);
        d->pgctrlKaartInstellingen->setCurrentIndex(Dlg::SatPage);
        QLineEdit *count = find<QLineEdit>(*d, "mskedtSatAantalbeelden");
        count->setFocus();
        count->selectAll();
        QTest::keyClicks(count, "12");
        QTest::mouseClick(d->BbtnOk, Qt::LeftButton);
    });
    main.findChild<QAction *>("mnuMainInstKaartPresentaties")->trigger();

    EXPECT_EQ(openedOn, Dlg::LandNlPage);
    EXPECT_EQ(openedTab, "Landkaart NL");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The frame applied it: overlays, legends and the open map once.
    EXPECT_EQ(map->calls, QStringList{"ApplyMapSettings(1)"});
    EXPECT_GT(main.MapMaster->ColorGeneration(), generation);
    EXPECT_EQ(main.MapMaster->Block(TMapMaster::Nl).WaterColor, water);
    EXPECT_EQ(dl.frmRadarColorsLevel3->BrushColor(), colorref::toQColor(rain));
    EXPECT_EQ(gb.frmRadarColorsLevel6->BrushColor(), colorref::toQColor(rain));
    EXPECT_EQ(gb.frmRadarColorsLevel1->BrushColor(),
              colorref::toQColor(current().Blocks[MapSettings::Gb].Palette[1]));
    EXPECT_EQ(nl.frameRadarNlSelectColor->Palette, current().Blocks[MapSettings::Nl].Palette);
    // The legend's band lost its yellow.
    nl.show();
    const QImage band = nl.frameRadarNlSelectColor->ptBox->grab().toImage();
    int yellow = 0;
    for (int x = 0; x < band.width(); ++x)
        yellow += band.pixelColor(x, 20) == QColor(255, 255, 0);
    EXPECT_EQ(yellow, 0);
    EXPECT_EQ(band.pixelColor(pixelOf(*nl.frameRadarNlSelectColor, 150), 20),
              colorref::toQColor(current().Blocks[MapSettings::Nl].Palette[150]));

    const QByteArray file = saved();
    ASSERT_EQ(file.size(), MapSettings::kSize);
    EXPECT_EQ(file[0], roadsBefore ? 0 : 1);
    EXPECT_EQ(at32(file, 5), 1);
    EXPECT_EQ(at32(file, 13), static_cast<std::int32_t>(water));
    EXPECT_EQ(at32(file, 50), 1);
    EXPECT_EQ(at32(file, kDl + 41), before.Blocks[MapSettings::Dl].FilmSpeed + 5);
    EXPECT_EQ(at32(file, kGb + 54), 30);
    for (int v = 105; v <= 122; ++v) {
        const std::uint32_t expected =
            v >= 110 && v <= 118 ? NlNoColor : before.Blocks[MapSettings::Nl].Palette[v];
        EXPECT_EQ(static_cast<std::uint32_t>(at32(file, 58 + 4 * v)), expected) << v;
    }
    EXPECT_EQ(static_cast<std::uint32_t>(at32(file, kDl + 58 + 4 * 3)), rain);
    EXPECT_EQ(at32(file, 3246), before.ObsFilmSpeed - 5);
    EXPECT_EQ(at32(file, 3258), 12);
    // Nothing else moved.
    MapSettings expected = before;
    MapSettings::Block &nlBlock = expected.Blocks[MapSettings::Nl];
    nlBlock.DrawRoads = !roadsBefore;
    nlBlock.PlaceIndex = 1;
    nlBlock.Colours[MapSettings::Water] = water;
    nlBlock.ElementIndex = 1;
    for (int v = 110; v <= 118; ++v)
        nlBlock.Palette[v] = NlNoColor;
    expected.Blocks[MapSettings::Dl].FilmSpeed += 5;
    expected.Blocks[MapSettings::Dl].Palette[3] = rain;
    expected.Blocks[MapSettings::Gb].Interval = 30;
    expected.Blocks[MapSettings::Gb].Palette[6] = rain;
    expected.ObsFilmSpeed -= 5;
    expected.SatPictureCount = 12;
    // The standard places lie beyond the test's short tables: the first place is stored.
    expected.Blocks[MapSettings::Dl].PlaceIndex = 0;
    expected.Blocks[MapSettings::Gb].PlaceIndex = 0;
    EXPECT_EQ(file, expected.ToBytes());
}

TEST_F(Dialog, CountEditsWrapAtTheirEndsAndAnEmptyOneBecomesOne)
{
    auto dialog = make();
    dialog->show();
    struct Row
    {
        const char *edit;
        const char *arrows;
    };
    const Row rows[] = {
        {"mskedtRadarNlAantalbeelden", "updnRadarNlAantalbeelden"},
        {"mskedtRadarDlAantalbeelden", "updnRadarDlAantalbeelden"},
        {"mskedtRadarGbAantalbeelden", "updnRadarGbAantalbeelden"},
        {"mskedtSatAantalbeelden", "updnSatAantalbeelden"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.edit);
        QLineEdit *edit = find<QLineEdit>(*dialog, row.edit);
        TUpDown *arrows = find<TUpDown>(*dialog, row.arrows);
        ASSERT_TRUE(edit && arrows);
        EXPECT_EQ(edit->maxLength(), 4);
        edit->setText("9999");
        QTest::mouseClick(arrows, Qt::LeftButton, {}, QPoint(arrows->width() / 2, 2));
        EXPECT_EQ(edit->text(), "1");
        QTest::mouseClick(arrows, Qt::LeftButton, {}, QPoint(arrows->width() / 2, 2));
        EXPECT_EQ(edit->text(), "2");
        edit->setText("1");
        QTest::mouseClick(arrows, Qt::LeftButton, {},
                          QPoint(arrows->width() / 2, arrows->height() - 3));
        EXPECT_EQ(edit->text(), "9999");
        edit->clear();
        leave(edit);
        EXPECT_EQ(edit->text(), "1");
        edit->setText("0");
        leave(edit);
        EXPECT_EQ(edit->text(), "1");
        edit->setText("abc7");
        EXPECT_EQ(edit->text(), "7");
    }
    // Empty or 0 on OK is stored as 1.
    find<QLineEdit>(*dialog, "mskedtRadarDlAantalbeelden")->clear();
    find<QLineEdit>(*dialog, "mskedtSatAantalbeelden")->setText("0");
    dialog->BbtnOkClick();
    EXPECT_EQ(current().Blocks[MapSettings::Dl].ImageCount, 1);
    EXPECT_EQ(current().SatPictureCount, 1);
}

TEST_F(Dialog, TheTwoGridsOfOneMapExcludeEachOther)
{
    for (MapSettings::Block &b : current().Blocks) {
        b.DrawGrid10km = false;
        b.DrawGrid25km = true;
    }
    auto dialog = make();
    dialog->show();
    const auto states = [&] {
        QList<bool> s;
        for (const char *map : {"Nl", "Dl", "Gb"})
            for (const char *grid : {"10", "25"})
                s << find<QCheckBox>(*dialog, QStringLiteral("chkbxGrid%1km%2").arg(grid).arg(map))
                         ->isChecked();
        return s;
    };
    dialog->pgctrlKaartInstellingen->setCurrentIndex(Dlg::LandDlPage);
    tick(find<QCheckBox>(*dialog, "chkbxGrid10kmDl"));
    EXPECT_EQ(states(), (QList<bool>{false, true, true, false, false, true}));
    tick(find<QCheckBox>(*dialog, "chkbxGrid25kmDl"));
    EXPECT_EQ(states(), (QList<bool>{false, true, false, true, false, true}));
    // Unchecking leaves the other alone.
    tick(find<QCheckBox>(*dialog, "chkbxGrid25kmDl"));
    EXPECT_EQ(states(), (QList<bool>{false, true, false, false, false, true}));
}

TEST_F(Dialog, StandaardThenAnnulerenLeavesTheRecordAndItsFileAsTheyWere)
{
    current().Blocks[MapSettings::Nl].FilmSpeed = 80;
    current().Blocks[MapSettings::Gb].Palette[200] = 0x00112233;
    current().SatPictureCount = 77;
    const QByteArray record = current().ToBytes();
    const QByteArray file = saved();
    auto dialog = make();
    int speedAfterStandaard = -1;
    dialog->LoadSettings(false, true, 1);
    runModal(*dialog, [&](Dlg *d) {
        QTest::mouseClick(d->BbtnStandaard, Qt::LeftButton);
        speedAfterStandaard = find<QSlider>(*d, "trackbarRadarNl")->value();
        QTest::mouseClick(d->BbtnAnnuleren, Qt::LeftButton);
    });
    EXPECT_EQ(speedAfterStandaard, settings->GetMapSettings(TInit::Standard)->Blocks[0].FilmSpeed);
    EXPECT_NE(speedAfterStandaard, 80);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(current().ToBytes(), record);
    EXPECT_EQ(saved(), file);
}

TEST_F(Dialog, ListsAreFilledOnceWithPlacesAndElementCaptions)
{
    auto dialog = make();
    for (int opening = 0; opening < 2; ++opening) {
        dialog->LoadSettings(false, true, 1);
        for (int map = 0; map < 3; ++map) {
            QComboBox *places = dialog->Land[map].place;
            ASSERT_EQ(places->count(), placeCount);
            QString name;
            for (int i = 0; i < placeCount; ++i) {
                ASSERT_TRUE(cities[map]->GetName(i, name));
                EXPECT_EQ(places->itemText(i), name);
            }
            QComboBox *elements = dialog->Radar[map].element;
            ASSERT_EQ(elements->count(), 12);
            for (int i = 0; i < 12; ++i) {
                const int element = TInit::RadarMapElements[i];
                EXPECT_EQ(elements->itemText(i), catalogue->GetCaption(element, element == 69));
            }
        }
    }
    EXPECT_EQ(catalogue->GetCaption(69, true), dialog->Radar[0].element->itemText(9));
    EXPECT_NE(catalogue->GetCaption(69, true), catalogue->GetCaption(69, false));
    ASSERT_EQ(dialog->cmbbxObsElement->count(), 13);
    EXPECT_EQ(dialog->cmbbxObsElement->itemText(1), catalogue->GetCaption(156, false));
    QStringList intervals;
    for (int map = 0; map < 3; ++map) {
        QStringList items;
        for (int i = 0; i < dialog->Radar[map].interval->count(); ++i)
            items << dialog->Radar[map].interval->itemText(i);
        intervals << items.join("|");
    }
    EXPECT_EQ(intervals, (QStringList{" 5|15|30|60", "15|30|60", "15|30|60"}));
}

TEST_F(Dialog, StoredChoicesOutsideTheirListsShowAndStoreTheFirstItem)
{
    current().Blocks[MapSettings::Nl].Interval = 5;
    current().Blocks[MapSettings::Dl].Interval = 5;
    current().Blocks[MapSettings::Gb].PlaceIndex = placeCount;
    current().Blocks[MapSettings::Gb].ElementIndex = -1;
    current().ObsElementIndex = 13;
    auto dialog = make();
    EXPECT_EQ(dialog->Radar[MapSettings::Nl].interval->currentText(), " 5");
    EXPECT_EQ(dialog->Radar[MapSettings::Dl].interval->currentText(), "15");
    EXPECT_EQ(dialog->Land[MapSettings::Gb].place->currentIndex(), 0);
    EXPECT_EQ(dialog->Radar[MapSettings::Gb].element->currentIndex(), 0);
    EXPECT_EQ(dialog->cmbbxObsElement->currentIndex(), 0);
    dialog->BbtnOkClick();
    EXPECT_EQ(current().Blocks[MapSettings::Nl].Interval, 5);
    EXPECT_EQ(current().Blocks[MapSettings::Dl].Interval, 15);
    EXPECT_EQ(current().Blocks[MapSettings::Gb].PlaceIndex, 0);
    EXPECT_EQ(current().Blocks[MapSettings::Gb].ElementIndex, 0);
    EXPECT_EQ(current().ObsElementIndex, 0);
    // OK waits for the next opening to be pressed again.
    EXPECT_FALSE(dialog->BbtnOk->isEnabled());
    dialog->LoadSettings(false, true, 1);
    EXPECT_TRUE(dialog->BbtnOk->isEnabled());
}

TEST_F(Dialog, SixColoursRewriteTheNlScaleAndKeepEveryOtherEntry)
{
    MapSettings &record = current();
    for (int v = 0; v < 256; ++v) {
        record.Blocks[MapSettings::Nl].Palette[v] = 0x00010203;
        record.Blocks[MapSettings::Dl].Palette[v] = 0x00100000u + std::uint32_t(v);
        record.Blocks[MapSettings::Gb].Palette[v] = 0x00200000u + std::uint32_t(v);
    }
    record.Blocks[MapSettings::Nl].Palette[255] = 0x00ABCDEF;
    const MapSettings before = record;
    auto dialog = make();
    dialog->LoadSettings(false, true, 0);
    dialog->show();
    ASSERT_TRUE(dialog->spdtBtnDefault7->isVisible());
    EXPECT_EQ(dialog->spdtBtnDefault7->text(), "  6 kleuren");
    QTest::mouseClick(dialog->spdtBtnDefault7, Qt::LeftButton);
    dialog->BbtnOkClick();
    for (int v = 0; v < 255; ++v)
        EXPECT_EQ(record.Blocks[MapSettings::Nl].Palette[v], NlRadarDefaultColor7(std::uint8_t(v)))
            << v;
    EXPECT_EQ(record.Blocks[MapSettings::Nl].Palette[255], 0x00ABCDEFu);
    EXPECT_EQ(record.Blocks[MapSettings::Dl].Palette, before.Blocks[MapSettings::Dl].Palette);
    EXPECT_EQ(record.Blocks[MapSettings::Gb].Palette, before.Blocks[MapSettings::Gb].Palette);

    // The finer scale the same way.
    dialog->LoadSettings(false, true, 0);
    QTest::mouseClick(dialog->spdtBtnDefault12, Qt::LeftButton);
    dialog->BbtnOkClick();
    EXPECT_EQ(record.Blocks[MapSettings::Nl].Palette[150], NlRadarDefaultColor12(150));
    EXPECT_EQ(record.Blocks[MapSettings::Nl].Palette[255], 0x00ABCDEFu);
    // Without the default buttons asked for they stay hidden.
    dialog->LoadSettings(false, false, 0);
    EXPECT_FALSE(dialog->spdtBtnDefault7->isVisible());
    EXPECT_FALSE(dialog->frameRadarNlSelectColor->spdtBtnDefault7->isVisible());
}

TEST_F(Dialog, BritainHidesTwoColoursAndRailsYetStoresTheirFields)
{
    MapSettings::Block &gb = current().Blocks[MapSettings::Gb];
    gb.Colours[MapSettings::SecondaryRoads] = 0x00445566;
    gb.Colours[MapSettings::Railways] = 0x00778899;
    gb.DrawRailways = true;
    // A system colour survives a dialog that did not change it.
    gb.Colours[MapSettings::Land] = 0x80000005;
    auto dialog = make();
    dialog->show();
    dialog->pgctrlKaartInstellingen->setCurrentIndex(Dlg::LandGbPage);
    EXPECT_FALSE(find<TShape>(*dialog, "shpLandkaartKleur5Gb")->isVisible());
    EXPECT_FALSE(find<TShape>(*dialog, "shpLandkaartKleur6Gb")->isVisible());
    EXPECT_FALSE(find<QLabel>(*dialog, "lblLandkaartKleur5Gb")->isVisible());
    EXPECT_TRUE(find<TShape>(*dialog, "shpLandkaartKleur7Gb")->isVisible());
    QCheckBox *rails = find<QCheckBox>(*dialog, "chkbxOverlaySpoorGb");
    EXPECT_FALSE(rails->isEnabled());
    EXPECT_TRUE(rails->isChecked());
    EXPECT_TRUE(find<QCheckBox>(*dialog, "chkbxOverlaySpoorNl")->isEnabled());
    dialog->BbtnOkClick();
    const QByteArray file = saved();
    EXPECT_EQ(at32(file, kGb + 25), 0x00445566);
    EXPECT_EQ(at32(file, kGb + 29), 0x00778899);
    EXPECT_EQ(file[kGb + 1], 1);
    EXPECT_EQ(static_cast<std::uint32_t>(at32(file, kGb + 9)), 0x80000005u);
}

TEST_F(Dialog, EveryControlIsNamedAndEveryPageShown)
{
    auto dialog = make();
    EXPECT_EQ(dialog->windowTitle(), "Instellingen kaartpresentaties");
    // The designed size, wider where the font in use needs it for the tabs.
    EXPECT_EQ(dialog->height(), 387);
    EXPECT_GE(dialog->width(), 553);
    EXPECT_EQ(dialog->BbtnOk->text(), "Ok");
    EXPECT_TRUE(dialog->BbtnOk->isDefault());
    EXPECT_EQ(dialog->BbtnAnnuleren->text(), "Annuleren");
    EXPECT_EQ(dialog->BbtnStandaard->text(), "Standaard");
    const QStringList tabs = {"Neerslagbeelden NL", "Landkaart NL",       "Neerslagbeelden D",
                              "Landkaart D",        "Neerslagbeelden GB", "Landkaart GB",
                              "Waarnemingen",       "Satellietbeelden"};
    ASSERT_EQ(dialog->pgctrlKaartInstellingen->count(), tabs.size());
    for (int i = 0; i < tabs.size(); ++i)
        EXPECT_EQ(dialog->pgctrlKaartInstellingen->tabText(i), tabs[i]);

    QStringList names = {"trackbarObs", "cmbbxObsElement", "trackbarSat", "mskedtSatAantalbeelden",
                         "frameRadarNlSelectColor"};
    for (const char *map : {"Nl", "Dl", "Gb"}) {
        for (const char *stem :
             {"chkbxOverlayWegen%1", "chkbxOverlaySpoor%1", "chkbxOverlayObs%1", "chkbxGrid10km%1",
              "chkbxGrid25km%1", "cmbbxPlaats%1", "trackbarRadar%1", "chkbxRadar%1Verwachtbeeld",
              "mskedtRadar%1Aantalbeelden", "cmbbxRadar%1Element", "cmbbxRadar%1Interval"})
            names << QString::fromLatin1(stem).arg(map);
        for (int i = 1; i <= 8; ++i)
            names << QStringLiteral("shpLandkaartKleur%1%2").arg(i).arg(map);
    }
    for (const char *map : {"Dl", "Gb"})
        for (int i = 1; i <= 6; ++i)
            names << QStringLiteral("shpRadar%1Kleur%2").arg(map).arg(i);
    for (const QString &name : names)
        EXPECT_NE(dialog->findChild<QWidget *>(name), nullptr) << name.toStdString();

    // The class texts stay as the dialog has always written them.
    QStringList dl;
    QStringList gb;
    for (int i = 0; i < 6; ++i) {
        dl << dialog->Radar[MapSettings::Dl].classLabels[i]->text();
        gb << dialog->Radar[MapSettings::Gb].classLabels[i]->text();
    }
    EXPECT_EQ(dl, (QStringList{"0.1 - 0.4", "0.4 - 2.0 ", "2.0 - 8.0 ", "8.0 - 35 ", "35 - 150",
                               "> 150"}));
    EXPECT_EQ(gb, (QStringList{"0.125 - 1.0", "1.0 - 4.0", "4.0 - 8.0", "8.0 - 16.0", "16.0 - 32.0",
                               "> 32"}));
    QSlider *speed = dialog->Radar[MapSettings::Nl].trackbar;
    EXPECT_EQ(speed->maximum(), 100);
    EXPECT_EQ(speed->singleStep(), 5);
    EXPECT_EQ(speed->pageStep(), 5);
    EXPECT_FALSE(dialog->frameRadarNlSelectColor->ReadOnly());

    dialog->show();
    EXPECT_EQ(dialog->frameRadarNlSelectColor->ptBox->width(), 480);
    for (int i = 0; i < tabs.size(); ++i) {
        dialog->pgctrlKaartInstellingen->setCurrentIndex(i);
        testsupport::keepScreenshot(dialog.get(),
                                    QStringLiteral("TfrmKaartInstellingen-%1").arg(i));
    }
}

TEST_F(Dialog, EveryTabIsInView)
{
    const auto dialog = make();
    dialog->LoadSettings(false, true, 1);
    dialog->show();
    QApplication::processEvents();
    auto *tabs = find<QTabWidget>(*dialog, "pgctrlKaartInstellingen");
    EXPECT_TRUE(testsupport::ShowsEveryTab(tabs));
    // The buttons stay inside the dialog, "Standaard" at its right edge.
    for (const char *name : {"BbtnOk", "BbtnAnnuleren", "BbtnStandaard"})
        EXPECT_TRUE(testsupport::InsideItsWindow(find<QPushButton>(*dialog, name))) << name;
    EXPECT_EQ(dialog->width() - find<QPushButton>(*dialog, "BbtnStandaard")->x(), 553 - 455);
}

TEST_F(Dialog, WithoutASettingsRecordOkStoresNothing)
{
    Dlg dialog(nullptr, {nullptr, nullptr, nullptr}, nullptr, {});
    int applied = 0;
    Dlg counted(nullptr, {nullptr, nullptr, nullptr}, nullptr, [&applied] { ++applied; });
    counted.BbtnOkClick();
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(dialog.Land[0].place->count(), 0);
    EXPECT_EQ(counted.result(), QDialog::Accepted);
}
