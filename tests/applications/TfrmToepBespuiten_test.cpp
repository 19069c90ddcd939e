/*
 * Runs the spraying advice window on a real weather database and checks what the user sees: one
 * tab per station, a grid of hours by days, the legend, the night frost column, errors, colours,
 * printing and opening from the main window. The fixture sets the program's global objects before
 * a window is made and clears them afterwards. A test first fills the tables, then makes the
 * window, which loads the first station. Grid cells are addressed by column and then row, both one
 * higher than the hour and the day because of the headings.
 */
#include "applications/TfrmToepBespuiten.h"
#include "core/TElementsInfo.h"
#include "core/TInit.h"
#include "core/TStations.h"
#include "core/TSysInfo.h"
#include "core/widgets/TShape.h"
#include "mainwindow/ApplicationFactories.h"
#include "mainwindow/TPresentationOpeners.h"
#include "mainwindow/TfrmMain.h"
#include "platform/colour/ColorRef.h"
#include "platform/report/PrintTarget.h"
#include "presentations/components/DropDownCombo.h"
#include "presentations/components/TDerivedStringGrid.h"
#include "tests/applications/AppWindowSupport.h"
#include "tests/applications/SprayingDb.h"
#include "tests/fixtures/StationFileWriter.h"
#include "tests/support/FakeMainFrame.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/PdfFile.h"
#include "tests/support/Screenshots.h"

#include <QAction>
#include <QColorDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// These differ from the standard colours, so a matching cell shows that its colour came from the
// settings.
constexpr std::int32_t kNoData = 0x101010;
constexpr std::int32_t kVeryGood = 0x202020;
constexpr std::int32_t kGood = 0x303030;

// The window on a real weather database: De Bilt known to the station table, 6380 not.
class Bespuiten : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the test body be skipped, so no window is opened on half
        // a fixture.
        ASSERT_TRUE(settingsDir.isValid());
        ASSERT_TRUE(StationFileWriter::write(db.dir.filePath(TStations::kFileName),
                                             {{6260, "De Bilt", -511, 5206, 10, 10}}));
        stations.emplace(db.dir.path());
        Stations = &*stations;
        SysInfo = &sysInfo;
        init = std::make_unique<TInit>(settingsDir.path(), db.dir.path(), sysInfo, nullptr);
        IniT = init.get();
        ProgramSettings *settings = IniT->GetProgramSettings(TInit::Current);
        // In legend order: no data first, then very good down to very poor. Set before the window
        // is made, so that it opens with these colours.
        settings->SprayLegendColors = {kNoData, kVeryGood, kGood, 0x404040, 0x505050, 0x606060};
        catalogue = std::make_unique<TElementsInfo>(db.module, *settings);
        ElementsInfo = catalogue.get();
    }
    // Runs before the members are destroyed, so the globals never point at objects that are gone.
    void TearDown() override
    {
        ElementsInfo = nullptr;
        IniT = nullptr;
        SysInfo = nullptr;
        Stations = nullptr;
    }

    // Three-hourly rows from 21 June 06:00 for the given number of days, at both stations.
    void fill(int days)
    {
        for (int station : {6260, 6380}) {
            // Eight rows a day, less the two at 00:00 and 03:00 that the first day lacks. Three
            // days give 22 rows, the last at 21:00 on 23 June.
            for (int step = 0; step < days * 8 - 2; ++step)
                db.mid(run, station, run + 0.125 * step, {});
        }
    }

    std::unique_ptr<TfrmToepBespuiten> make()
    {
        auto window = std::make_unique<TfrmToepBespuiten>(frame, &db.module);
        // The unique_ptr owns the window; if closing deleted it as well, it would be freed twice.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        // Needed for the visibility checks: a child of a window that isn't shown doesn't count as
        // visible.
        window->show();
        return window;
    }

    static double on(int day, int hour) { return ForecastDb::at(2001, 6, day, hour); }

    const double run = ForecastDb::at(2001, 6, 21, 6);
    SprayingDb db;
    QTemporaryDir settingsDir;
    // A stopped clock: noon on 21 June 2001, the date of the run.
    TSysInfo sysInfo{[] { return 37063.5; }};
    std::unique_ptr<TInit> init;
    // Built from the settings that init owns. Members are destroyed in reverse order, so it goes
    // before init and the database.
    std::unique_ptr<TElementsInfo> catalogue;
    std::optional<TStations> stations;
    testsupport::FakeMainFrame frame;
};

TEST_F(Bespuiten, ShowsTheAdviceOfTheFirstStationInItsGrid)
{
    fill(3);
    auto window = make();
    EXPECT_EQ(window->windowTitle(), "Toepassing Bespuiten");
    EXPECT_EQ(window->findChild<QLabel *>("ToepBespuitenL3")->text(),
              "Weersomstandigheden voor spuiten:");
    QStringList texts;
    for (const QLabel *label :
         window->findChild<QWidget *>("ToepBespuitenLegenda")->findChildren<QLabel *>())
        texts << label->text();
    for (const char *text :
         {"Geen data", "Zeer goed", "Goed", "Matig", "Slecht", "Zeer slecht", "WR",
          " =  te veel wind/te grote kans op regen", "LT", " =  te lage temperatuur", "HT",
          " =  te hoge temperatuur", "D", " =  te veel dauw en te lage temperatuur", "W",
          " =  te veel wind", "R", " =  te grote regenkans"})
        EXPECT_TRUE(texts.contains(text)) << text;

    QTabWidget *tabs = window->PageControl();
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "De Bilt");
    // The second station isn't in the station file, and its tab is there all the same.
    EXPECT_EQ(tabs->widget(1)->objectName(), "ToepBespuitenPc2");
    TDerivedStringGrid *grid = window->Grid();
    EXPECT_EQ(grid->objectName(), "frmToepBespuitenGrid");
    EXPECT_EQ(grid->parentWidget(), tabs->widget(0));
    EXPECT_TRUE(grid->isVisible());
    // The day labels, 24 hours and the night frost column; the rows are the headings and three
    // days.
    EXPECT_EQ(grid->columnCount(), 26);
    EXPECT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(grid->columnWidth(0), 45);
    EXPECT_EQ(grid->columnWidth(25), 65);
    // The hour columns share equally what is left of the page's width after a fixed part of 157,
    // and the division drops the remainder.
    EXPECT_EQ(grid->columnWidth(1), (tabs->widget(0)->width() - 157) / 24);
    EXPECT_EQ(grid->rowHeight(0), 4 * QFontMetrics(grid->font()).height());
    EXPECT_EQ(grid->Cells(0, 0), "Uur");
    EXPECT_EQ(grid->Cells(1, 0), "00");
    EXPECT_EQ(grid->Cells(24, 0), "23");
    EXPECT_EQ(grid->Cells(25, 0), "Kans op nachtvorst (%)");
    EXPECT_EQ(grid->Cells(0, 3), "23 jun");
    const auto menu = std::int32_t(0x80000000u | 4);
    EXPECT_EQ(grid->CellColor[25][0], menu);
    EXPECT_EQ(grid->CellColor[0][2], menu);
    // Calm, dry and 15 degrees all day.
    EXPECT_EQ(grid->CellColor[7][1], kVeryGood);
    EXPECT_EQ(grid->Cells(7, 1), "");
    // Before the first row.
    EXPECT_EQ(grid->CellColor[6][1], kNoData);
}

TEST_F(Bespuiten, EmptyFieldsShowGeenData)
{
    SprayingDb::Weather noWind;
    noWind.el69 = QVariant();
    const SprayingDb::Weather empty{QVariant(), QVariant(), QVariant(),
                                    QVariant(), QVariant(), QVariant()};
    db.mid(run, 6260, on(21, 6), {});
    db.mid(run, 6260, on(21, 12), noWind);
    db.mid(run, 6260, on(21, 18), empty);
    SprayingDb::Weather windy;
    windy.el69 = 60;
    db.mid(run, 6260, on(21, 21), windy);
    auto window = make();
    TDerivedStringGrid *grid = window->Grid();
    EXPECT_EQ(grid->CellColor[7][1], kVeryGood);
    // 12:00 has a row, but without wind. The cell gets the colour for no data, as if there were no
    // row.
    EXPECT_EQ(grid->CellColor[13][1], kNoData);
    // Read as 0 it would be "Goed".
    EXPECT_EQ(grid->CellColor[19][1], kNoData);
    EXPECT_EQ(grid->Cells(19, 1), "");
    // The last colour in the legend: a wind of 60 tenths of m/s is very poor, with white letters
    // for the reason.
    EXPECT_EQ(grid->CellColor[22][1], 0x606060);
    EXPECT_EQ(grid->Cells(22, 1), "W");
    EXPECT_EQ(grid->CellFontColor[22][1], 0xFFFFFF);
}

TEST_F(Bespuiten, TheLaterRunOfADateGivesTheNightFrostColumn)
{
    fill(3);
    db.lng(on(20, 0), 6260, on(21, 0), 10);
    db.lng(on(21, 0), 6260, on(21, 0), 40);
    db.lng(on(20, 0), 6260, on(22, 0), 20);
    db.lng(on(20, 0), 6380, on(23, 0), 70);
    auto window = make();
    TDerivedStringGrid *grid = window->Grid();
    EXPECT_EQ(grid->Cells(25, 1), "40");
    EXPECT_EQ(grid->Cells(25, 2), "20");
    // 23 June has a value only for station 6380, so it must not appear here.
    EXPECT_EQ(grid->Cells(25, 3), "");
    window->PageControl()->setCurrentIndex(1);
    EXPECT_EQ(window->StationIndex(), 1);
    // There is one grid, which moves to the page of the chosen tab. The pointer taken before the
    // change therefore stays valid.
    EXPECT_EQ(grid->parentWidget(), window->PageControl()->widget(1));
    EXPECT_EQ(grid->Cells(25, 1), "");
    EXPECT_EQ(grid->Cells(25, 3), "70");
}

TEST_F(Bespuiten, DaysPastTheSeventhAreNotShown)
{
    fill(9);
    auto window = make();
    TDerivedStringGrid *grid = window->Grid();
    EXPECT_EQ(grid->rowCount(), 8);
    EXPECT_EQ(grid->Cells(0, 7), "27 jun");
    // The eighth day is classified but has no row.
    EXPECT_EQ(window->Classes()[12][7], SprayingAdvice::VeryGood);
    EXPECT_EQ(window->Classes()[12][6], SprayingAdvice::VeryGood);
    // Row 7 is the seventh day, 27 June, which is index 6 in Classes(); index 7 there is the
    // eighth day and has no row.
    EXPECT_EQ(grid->CellColor[13][7], kVeryGood);

    // The hours stay in view above the days while the grid scrolls.
    window->resize(900, 360);
    // Lets the resize take effect before the grid is scrolled and its top is looked at.
    QApplication::processEvents();
    const QColor top = apptest::topOfScrolledGrid(grid);
    ASSERT_TRUE(top.isValid()) << "the grid scrolls";
    // The colour at the top after scrolling must still be that of the row of hours, not of a day.
    EXPECT_EQ(top, colorref::toQColor(std::uint32_t(grid->CellColor[1][0])));
}

TEST_F(Bespuiten, AnEmptyTableShowsGeenDataAanwezig)
{
    auto window = make();
    EXPECT_EQ(window->FiletimeList()->count(), 0);
    EXPECT_TRUE(window->NoDataLabel()->isVisible());
    EXPECT_EQ(window->NoDataLabel()->objectName(), "ToepBespuitenL2");
    EXPECT_FALSE(window->Grid()->isVisible());
}

TEST_F(Bespuiten, ADatabaseErrorIsShownAndTheAdviceStays)
{
    fill(2);
    auto window = make();
    // Dropped after the first station was loaded, so only the change of tab runs into the error.
    ASSERT_TRUE(db.module.NimbarDatabase.execute("drop table FcstLng").ok());
    QString shown;
    // Has to be set up before the tab changes: the message box is modal and would otherwise wait
    // for a user.
    testsupport::whenModal<QMessageBox>([&shown](QMessageBox *box) {
        shown = box->windowTitle() + ": " + box->text();
        box->accept();
    });
    window->PageControl()->setCurrentIndex(1);
    EXPECT_TRUE(shown.startsWith("Fout: ")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("FcstLng")) << shown.toStdString();
    EXPECT_TRUE(window->Grid()->isVisible());
    // The failed read concerns only night frost; the advice itself comes from FcstMid and is still
    // shown.
    EXPECT_EQ(window->Grid()->CellColor[7][1], kVeryGood);
}

TEST_F(Bespuiten, StandaardAndAChosenColourAreStoredOnClose)
{
    fill(1);
    auto window = make();
    TShape *good = window->findChild<TShape *>("ToepBespuitenZeerGoedShape");
    // Set up before the shape is pressed, since the modal dialog holds up the code that opens it.
    testsupport::whenModal<QColorDialog>([](QColorDialog *dialog) {
        dialog->setCurrentColor(QColor(0x10, 0x20, 0x30));
        dialog->accept();
    });
    emit good->pressed();
    // Applied to the grid at once, without closing the window. Red is in the lowest byte, so red
    // 10, green 20 and blue 30 become 0x302010.
    EXPECT_EQ(window->Grid()->CellColor[7][1], 0x302010);

    window->findChild<QPushButton *>("ToepBespuitenDefaultButton")->click();
    // The button replaces the colour just chosen along with the others, so the bytes stored on
    // closing are all standard ones.
    EXPECT_EQ(window->Grid()->CellColor[7][1], 0x0000FFFF);
    EXPECT_EQ(window->Grid()->CellColor[6][1], 0xFFFFFF);
    window->close();
    const QByteArray bytes = IniT->GetProgramSettings(TInit::Current)->ToBytes();
    // Six colours of four bytes each, lowest byte first: 0x0011BCEE is stored as EE BC 11 00. The
    // length is given because the data holds zero bytes, at which a plain C string would end.
    const QByteArray expected("\xFF\xFF\xFF\x00"
                              "\xFF\xFF\x00\x00"
                              "\xEE\xBC\x11\x00"
                              "\xE8\x75\x17\x00"
                              "\xE2\x35\x1D\x00"
                              "\xA9\x28\x16\x00",
                              24);
    // The colours have a fixed place in the stored settings, bytes 544 to 567. Comparing as hex
    // keeps a failure readable.
    EXPECT_EQ(bytes.mid(544, 24).toHex(), expected.toHex());
}

TEST_F(Bespuiten, PrintsTheFormImage)
{
    // A week of changing wind, rain and warmth, so that every class shows.
    for (int step = 0; step < 7 * 8 - 2; ++step) {
        SprayingDb::Weather w;
        // Wind runs from 10 to 69 and the probability from 0 to 89. They step by different
        // amounts, so wind and rain don't rise and fall together.
        w.el69 = 10 + (step * 7) % 60;
        w.el23 = (step * 13) % 90;
        w.el138 = (step % 5) * 0.2;
        // step / 8 is an integer division: each block of eight rows is 3 degrees warmer than the
        // last, and within a block it rises a degree per row.
        w.el7 = 6.0 + (step / 8) * 3.0 + (step % 8);
        db.mid(run, 6260, run + 0.125 * step, w);
    }
    db.lng(run, 6260, on(22, 0), 15);
    const apptest::PdfPrints prints;
    auto window = make();
    window->findChild<QPushButton *>("ToepBespuitenDefaultButton")->click();
    testsupport::keepScreenshot(window.get(), "toep-bespuiten");
    const testsupport::PdfFile pdf = prints.of(window->PopupPrint());
    ASSERT_TRUE(pdf.exists());
    EXPECT_EQ(pdf.pageCount(), 1);
    const QString text = pdf.text();
    for (const char *expected : {"Zeer goed", "Weersomstandigheden voor spuiten:", "Uur", "22 jun"})
        EXPECT_TRUE(text.contains(expected)) << expected << "\n" << text.toStdString();
    // The print target is shared by the whole application, so it is put back for whatever prints
    // after this test.
    PrintTarget::application().useEnvironment();
}

TEST_F(Bespuiten, TheMainWindowOpensAndNumbersBothApplications)
{
    // The main window frees the globals it finds; these belong to the fixture.
    IniT = nullptr;
    Stations = nullptr;
    SysInfo = nullptr;
    ElementsInfo = nullptr;
    TfrmMain main;
    apptest::showWithApplications(main);
    main.Openers().Open(Opener::Bespuiten, "mnuMainBespuiten");
    main.Openers().Open(Opener::Bespuiten, "mnuMainBespuiten");
    // Windows are numbered per kind, so this one starts at 1 again although two others are open.
    main.Openers().Open(Opener::Luchtvochtigheid, "mnuMainLuchtvochtigheid");
    QStringList captions;
    for (TChildWindow *child : main.Children()) {
        captions << child->windowTitle();
        // Each kind of window has its own fixed type number: 36 for this application and 39 for
        // the other.
        EXPECT_EQ(child->PresentationType(),
                  child->WindowClass() == ChildWindowClass::ToepBespuiten ? 36 : 39);
    }
    // Sorted so that the check doesn't depend on the order in which the main window keeps its
    // children.
    captions.sort();
    EXPECT_EQ(captions, (QStringList{"Toepassing bespuiten (1) ", "Toepassing bespuiten (2) ",
                                     "Toepassing luchtvochtigheid (1) "}));
}

} // namespace
