/*
 * Drives the window that advises hour by hour whether to ventilate stored produce, on a small
 * forecast database, and checks its grid, run list, legend colours, error messages and print. The
 * fixture sets the global settings and station table before a window is made, and gives the legend
 * three colours that the tests can tell apart. Choosing a run or clicking Bereken loads the advice
 * into one grid, which moves to the page of the current tab; stepping a temperature changes
 * nothing until Bereken. In the grid the column is the hour plus one and the row is the day, with
 * row 0 for the hours. A small chart window of the tests' own covers the printing of charts.
 */
#include "applications/TfrmToepVentileren.h"
#include "core/TInit.h"
#include "core/TStations.h"
#include "core/TSysInfo.h"
#include "core/widgets/TShape.h"
#include "core/widgets/TUpDown.h"
#include "mainwindow/ApplicationFactories.h"
#include "mainwindow/TPresentationOpeners.h"
#include "mainwindow/TfrmMain.h"
#include "platform/colour/ColorRef.h"
#include "platform/report/PrintTarget.h"
#include "presentations/components/DropDownCombo.h"
#include "presentations/components/TDerivedStringGrid.h"
#include "tests/applications/AppWindowSupport.h"
#include "tests/applications/ForecastDb.h"
#include "tests/fixtures/StationFileWriter.h"
#include "tests/support/FakeMainFrame.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/PdfFile.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidgetItem>
#include <QTest>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>

#include <gtest/gtest.h>

#include <malloc.h>

#include <memory>
#include <optional>

namespace {

// The window on a real weather database: two runs of two stations, De Bilt known to the
// station table and 6380 not, and an older run of De Bilt only.
class Ventileren : public testing::Test
{
protected:
    // The cases expect numbers with a point, whatever the machine's locale.
    const testsupport::ScopedLocale english{QLocale(QLocale::English, QLocale::UnitedKingdom)};

    void SetUp() override
    {
        ASSERT_TRUE(settingsDir.isValid());
        // The file must be written before TStations is made from the same directory. With 6380
        // left out, its tab has to show the bare number.
        ASSERT_TRUE(StationFileWriter::write(db.dir.filePath(TStations::kFileName),
                                             {{6260, "De Bilt", -511, 5206, 10, 10}}));
        stations.emplace(db.dir.path());
        Stations = &*stations;
        // TInit is handed sysInfo, which is declared before init and so is destroyed after it. The
        // global IniT only borrows the object.
        init = std::make_unique<TInit>(settingsDir.path(), db.dir.path(), sysInfo, nullptr);
        IniT = init.get();
        // In order the colours for an hour without data, an hour to ventilate and an hour marked
        // "K". They are set before a window is made, so its legend shapes start with them.
        IniT->GetProgramSettings(TInit::Current)->VentilationLegendColors = {0x123456, 0x00AA00,
                                                                             0x0000AA};
    }
    void TearDown() override
    {
        // The globals are cleared before the fixture's members, which they point at, are
        // destroyed.
        IniT = nullptr;
        Stations = nullptr;
    }

    void fillTwoRuns()
    {
        for (int station : {6260, 6380}) {
            // Sixteen steps of 0.125 day are three hours apart, from 21 June 06:00 to 23 June
            // 03:00. They touch three days, so the grid gets four rows with the hour row.
            for (int step = 0; step < 16; ++step) {
                const double dtg = newRun + 0.125 * step;
                db.row(newRun, station, dtg, 9.0, 3.0);
            }
        }
        // The older run holds one row, of 6380, so choosing it leaves a single tab and a single
        // day.
        db.row(oldRun, 6380, oldRun, 9.0, 3.0);
    }

    std::unique_ptr<TfrmToepVentileren> make()
    {
        // The unique_ptr owns the window, so deletion by Qt on close is switched off. Visibility
        // checks on its children need the window itself to be shown.
        auto window = std::make_unique<TfrmToepVentileren>(frame, &db.module);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        return window;
    }

    // Closes as the user does and gives the settings record's bytes.
    QByteArray closeAndReadSettings(std::unique_ptr<TfrmToepVentileren> window)
    {
        // Closing is what stores the legend colours in the settings, so the bytes are read after
        // it. The window comes in by value and is gone when this returns; the caller's pointer is
        // then null.
        window->close();
        return IniT->GetProgramSettings(TInit::Current)->ToBytes();
    }

    const double newRun = ForecastDb::at(2001, 6, 21, 6);
    const double oldRun = ForecastDb::at(2001, 6, 20, 18);
    ForecastDb db;
    QTemporaryDir settingsDir;
    // A fixed clock, so that the settings object does not depend on the day the tests are run.
    TSysInfo sysInfo{[] { return 37063.5; }};
    std::unique_ptr<TInit> init;
    std::optional<TStations> stations;
    testsupport::FakeMainFrame frame;
};

TEST_F(Ventileren, ShowsTheNewestRunsStationsWithTheAdviceOnTheFirstTab)
{
    fillTwoRuns();
    auto window = make();
    EXPECT_EQ(window->windowTitle(), "Toepassing ventileren");
    auto *runs = window->findChild<DropDownCombo *>("ToepVentilerenFiletimeList");
    ASSERT_TRUE(runs);
    ASSERT_EQ(runs->count(), 2);
    EXPECT_EQ(runs->itemText(0), "donderdag 21 jun 2001 06:00");
    EXPECT_EQ(runs->itemText(1), "woensdag 20 jun 2001 18:00");
    EXPECT_EQ(runs->currentIndex(), 0);
    // The times stand in the same order as the list's entries, newest first, so an index in the
    // list is also an index here.
    EXPECT_EQ(window->dtTime(), (std::vector<double>{newRun, oldRun}));

    QTabWidget *tabs = window->PageControl();
    ASSERT_EQ(tabs->count(), 2);
    // The hour columns share the tab's width from the first load on.
    EXPECT_EQ(window->Grid()->columnWidth(1), (tabs->widget(0)->width() - 95) / 24);
    window->findChild<QPushButton *>("ToepVentilerenBerekenBtBn")->click();
    EXPECT_EQ(tabs->widget(0)->objectName(), "ToepVentilerenPc1");
    EXPECT_EQ(tabs->widget(1)->objectName(), "ToepVentilerenPc2");
    EXPECT_EQ(tabs->tabText(0), "De Bilt");
    EXPECT_EQ(tabs->tabText(1), "6380");
    EXPECT_TRUE(tabs->isVisible());
    EXPECT_FALSE(window->NoDataLabel()->isVisible());

    TDerivedStringGrid *grid = window->Grid();
    EXPECT_EQ(grid->objectName(), "frmToepVentilerenGrid");
    EXPECT_EQ(grid->parentWidget(), tabs->widget(0));
    EXPECT_TRUE(grid->isVisible());
    EXPECT_EQ(grid->columnCount(), 25);
    EXPECT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(grid->columnWidth(0), 45);
    EXPECT_EQ(grid->columnWidth(1), (tabs->widget(0)->width() - 95) / 24);
    EXPECT_EQ(grid->Cells(0, 0), "Uur");
    EXPECT_EQ(grid->Cells(1, 0), "00");
    EXPECT_EQ(grid->Cells(24, 0), "23");
    EXPECT_EQ(grid->Cells(0, 1), "21 jun");
    EXPECT_EQ(grid->Cells(0, 2), "22 jun");
    // The top bit does not fit a positive 32-bit int. The value is therefore built unsigned and
    // cast, and compares as the negative number the grid holds.
    const auto menu = std::int32_t(0x80000000u | 4);
    // Indexed by column and then row, like Cells: these are the first and last cells of the hour
    // row, and below them one of the date column.
    EXPECT_EQ(grid->CellColor[0][0], menu);
    EXPECT_EQ(grid->CellColor[24][0], menu);
    EXPECT_EQ(grid->CellColor[0][2], menu);

    // Product and desired 15.0: 9.0 outside is more than a degree colder.
    EXPECT_EQ(grid->Cells(7, 1), "K");
    // Column 7 is 06:00, the time of the run's first row, and row 1 is 21 June.
    EXPECT_EQ(grid->CellColor[7][1], 0x0000AA);
    EXPECT_EQ(grid->CellFontColor[7][1], 0xFFFFFF);
    // Before the first row: no data.
    EXPECT_EQ(grid->CellColor[6][1], 0x123456);
    testsupport::keepScreenshot(window.get(), "toep-ventileren");
}

TEST_F(Ventileren, BerekenReadsTheEditsSteppedByTheirButtons)
{
    fillTwoRuns();
    auto window = make();
    auto *product = window->findChild<QLineEdit *>("ToepVentilerenHuidigeTempEdit");
    auto *desired = window->findChild<QLineEdit *>("ToepVentilerenGewenstTempEdit");
    EXPECT_EQ(product->text(), "15.0");
    // Read-only stops the user's typing but not setText, which the cases use to put a value in at
    // once.
    EXPECT_TRUE(product->isReadOnly());
    EXPECT_EQ(product->maxLength(), 5);
    for (int i = 0; i < 5; ++i)
        emit window->findChild<TUpDown *>("ToepVentilerenGewenstTempUD")->clicked(-1);
    emit window->findChild<TUpDown *>("ToepVentilerenGewenstTempUDTienden")->clicked(+1);
    // Five whole steps down from 15.0 make 10.0, and one step of a tenth up makes 10.1.
    EXPECT_EQ(desired->text(), "10.1");
    // A step that reaches what the edit holds starts again at 0.0.
    product->setText("998.5");
    emit window->findChild<TUpDown *>("ToepVentilerenHuidigeTempUD")->clicked(+1);
    EXPECT_EQ(product->text(), "0.0");
    product->setText("-98.5");
    emit window->findChild<TUpDown *>("ToepVentilerenHuidigeTempUD")->clicked(-1);
    EXPECT_EQ(product->text(), "0.0");
    // The product temperature goes back to its first value, so that the change in the advice below
    // comes from the desired temperature alone.
    product->setText("15.0");
    // Stepping alone does not recompute.
    EXPECT_EQ(window->Grid()->Cells(10, 1), "K");
    window->findChild<QPushButton *>("ToepVentilerenBerekenBtBn")->click();
    // Cooling to 10.1 with 9.0 outside and dew point 3.0: nothing stops it.
    EXPECT_EQ(window->Grid()->Cells(10, 1), "");
    // An empty text alone could also be an hour without data; the colour tells that this one is to
    // be ventilated.
    EXPECT_EQ(window->Grid()->CellColor[10][1], 0x00AA00);
}

TEST_F(Ventileren, TheHourRowStaysInViewWhileTheGridScrolls)
{
    fillTwoRuns();
    auto window = make();
    // Room for about two rows.
    window->resize(760, 330);
    QApplication::processEvents();
    window->findChild<QPushButton *>("ToepVentilerenBerekenBtBn")->click();
    QApplication::processEvents();
    TDerivedStringGrid *grid = window->Grid();
    ASSERT_EQ(grid->rowCount(), 4);
    // Four rows in less than the height of three means there is something to scroll; otherwise the
    // check of the top row would prove nothing.
    ASSERT_LT(grid->viewport()->height(), 3 * grid->rowHeight(0));

    // The top of the grid shows the hour "00" in the menu colour, not a day's first hour.
    const QColor top = apptest::topOfScrolledGrid(grid);
    ASSERT_TRUE(top.isValid()) << "the grid scrolls";
    // Cell (1, 0) is the heading "00". The stored colour goes through the same conversion as the
    // grid's, so a system colour compares correctly with the pixel.
    EXPECT_EQ(top, colorref::toQColor(std::uint32_t(grid->CellColor[1][0])));
    EXPECT_NE(top, colorref::toQColor(0x123456));
}

// What the heap holds in use, in bytes.
std::size_t heapInUse()
{
    // glibc's count of bytes in allocated blocks for the whole process, not just the grid, so
    // callers compare two readings and leave a margin. Its fields are size_t, which do not wrap at
    // 2 GB like those of the older mallinfo.
    return mallinfo2().uordblks;
}

TEST_F(Ventileren, LoadsOfAShortRunLeaveNoCellsBehind)
{
    // One day of hours: the grid has two rows, the advice seven days.
    for (int step = 0; step < 6; ++step)
        db.row(newRun, 6260, newRun + 0.125 * step, 9.0, 3.0);
    auto window = make();
    // Six steps from 06:00 end at 21:00 on the same day, which gives one day row below the hour
    // row.
    ASSERT_EQ(window->Grid()->rowCount(), 2);
    auto *bereken = window->findChild<QPushButton *>("ToepVentilerenBerekenBtBn");
    // The first loads may fill caches that stay. They are run before the first reading, so that
    // their memory does not count as growth.
    for (int i = 0; i < 20; ++i)
        bereken->click();
    const std::size_t before = heapInUse();
    constexpr int loads = 200;
    for (int i = 0; i < loads; ++i)
        bereken->click();
    // Each cell made past the rows is kept by no one: 144 a load.
    const std::size_t grown = heapInUse() > before ? heapInUse() - before : 0;
    // Six days too many of 24 hours are 144 cells. Over 200 loads that would be 28800 items, and
    // the limit is a quarter of it, the size of 7200, which leaves room for other allocations.
    EXPECT_LT(grown, std::size_t(loads) * 144 * sizeof(QTableWidgetItem) / 4);
    EXPECT_EQ(window->Grid()->Cells(7, 1), "K");
}

TEST_F(Ventileren, AnEmptyTableShowsGeenDataAanwezigAndNoGrid)
{
    // No rows are written, so there is no run to list and no station to make a tab for.
    auto window = make();
    EXPECT_EQ(window->FiletimeList()->count(), 0);
    EXPECT_TRUE(window->NoDataLabel()->isVisible());
    EXPECT_EQ(window->NoDataLabel()->text(), "Geen data aanwezig");
    EXPECT_EQ(window->NoDataLabel()->font().pixelSize(), 16);
    EXPECT_FALSE(window->PageControl()->isVisible());
    EXPECT_FALSE(window->Grid()->isVisible());
}

TEST_F(Ventileren, ARunWithFewerStationsThanTheKeptTabShowsItsFirst)
{
    fillTwoRuns();
    auto window = make();
    // The second tab is chosen while the newest run has two stations, so the kept index 1 has no
    // tab in the older run.
    window->PageControl()->setCurrentIndex(1);
    EXPECT_EQ(window->StationIndex(), 1);
    EXPECT_EQ(window->Grid()->parentWidget(), window->PageControl()->widget(1));

    DropDownCombo *runs = window->FiletimeList();
    emit runs->DropDown();
    EXPECT_FALSE(window->PageControl()->isVisible()) << "hidden until a run is chosen";
    // Setting the index does not emit activated, which a combo box keeps for the user's choice, so
    // the signal is sent by hand.
    runs->setCurrentIndex(1);
    emit runs->activated(1);
    ASSERT_EQ(window->PageControl()->count(), 1);
    EXPECT_EQ(window->PageControl()->tabText(0), "6380");
    EXPECT_EQ(window->StationIndex(), 0);
    EXPECT_EQ(window->Grid()->parentWidget(), window->PageControl()->widget(0));
    EXPECT_TRUE(window->Grid()->isVisible());
    // The older run's single row, 20 June 18:00, gives one day row and the hour row.
    EXPECT_EQ(window->Grid()->rowCount(), 2);
}

TEST_F(Ventileren, ADatabaseErrorIsShownAndTheWindowKeepsItsState)
{
    fillTwoRuns();
    auto window = make();
    // The table goes after the window has loaded, so there is a state that a failed reading could
    // spoil.
    ASSERT_TRUE(db.module.NimbarDatabase.execute("drop table FcstMid").ok());
    QString shown;
    // The handler has to be set before the signal: the message box is modal and holds up the emit
    // until something closes it.
    testsupport::whenModal<QMessageBox>([&shown](QMessageBox *box) {
        shown = box->windowTitle() + ": " + box->text();
        box->accept();
    });
    emit window->FiletimeList()->DropDown();
    EXPECT_TRUE(shown.startsWith("Fout: ")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("FcstMid")) << shown.toStdString();
    EXPECT_EQ(window->FiletimeList()->count(), 2);
    EXPECT_EQ(window->dtTime().size(), 2u);

    shown.clear();
    testsupport::whenModal<QMessageBox>([&shown](QMessageBox *box) {
        shown = box->windowTitle();
        box->accept();
    });
    window->findChild<QPushButton *>("ToepVentilerenBerekenBtBn")->click();
    EXPECT_EQ(shown, "Fout");
    // A grid counts as visible only if its page and the tabs are too, so this also shows that the
    // opened list did not leave them hidden.
    EXPECT_TRUE(window->Grid()->isVisible());
    EXPECT_EQ(window->Grid()->Cells(7, 1), "K");
    EXPECT_EQ(window->PageControl()->count(), 2);
}

TEST_F(Ventileren, ActivationAndCloseSwitchTheMainWindowsCommandsInOrder)
{
    auto window = make();
    // Making and showing the window may have called the frame already; only the calls of
    // Activated() are to be compared.
    frame.calls.clear();
    window->Activated();
    EXPECT_EQ(frame.calls, (QStringList{"EnableZoomCommands(0)", "EnableNotStretched(0)",
                                        "EnableFilmCommands(0)", "CheckNotStretched(0)",
                                        "EnablePrintCommands(1)"}));
    frame.calls.clear();
    window->MinuteTick();
    window->SettingsChanged();
    window->ControlFilm(FilmCommand::Inzoomen);
    EXPECT_EQ(frame.calls, QStringList());

    // This window is to delete itself, so the unique_ptr gives it up first. The QPointer turns
    // null when the object is destroyed.
    QPointer<TfrmToepVentileren> freed(window.release());
    freed->setAttribute(Qt::WA_DeleteOnClose);
    freed->close();
    EXPECT_EQ(frame.calls.value(0), "DisableViewCommands()");
    // Closing only posts the deletion, and no event loop runs here to deliver it, so the deferred
    // deletes are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(freed.isNull());
}

TEST_F(Ventileren, CancelKeepsALegendColourAndStandaardIsStoredOnClose)
{
    fillTwoRuns();
    auto window = make();
    TShape *vent = window->findChild<TShape *>("ToepVentilerenVentShape");
    // Prepared before the click, since the dialog blocks it. A colour is picked first and then the
    // dialog is rejected, so a window that took the current colour regardless would fail.
    testsupport::whenModal<QColorDialog>([](QColorDialog *dialog) {
        dialog->setCurrentColor(Qt::magenta);
        dialog->reject();
    });
    // Any mouse button opens the dialog.
    QTest::mouseClick(vent, Qt::RightButton);
    EXPECT_EQ(StationRunWindow::ShapeColor(vent), 0x00AA00u);

    testsupport::whenModal<QColorDialog>([](QColorDialog *dialog) {
        dialog->setCurrentColor(QColor(0x10, 0x20, 0x30));
        dialog->accept();
    });
    QTest::mouseClick(vent, Qt::MiddleButton);
    // The number has blue in its high byte and red in its low one: red 10, green 20 and blue 30 in
    // hex become 302010.
    EXPECT_EQ(StationRunWindow::ShapeColor(vent), 0x302010u);
    EXPECT_EQ(window->Grid()->CellColor[10][2], 0x0000AA) << "a 'K' hour keeps its colour";

    window->findChild<QPushButton *>("ToepVentilerenDefaultButton")->click();
    EXPECT_EQ(window->Grid()->CellColor[6][1], 0xFFFFFF);
    // The move hands the window over to be closed, and it may not be used after this.
    const QByteArray bytes = closeAndReadSettings(std::move(window));
    // The length is given because the literal contains zero bytes, at the first of which a
    // conversion from a plain C string would stop.
    const QByteArray expected("\xFF\xFF\xFF\x00\x00\xFF\x00\x00\xFF\x00\x00\x00", 12);
    EXPECT_EQ(bytes.mid(568, 12).toHex(), expected.toHex());
}

TEST_F(Ventileren, PrintsTheFormImageAsOnePage)
{
    fillTwoRuns();
    const apptest::PdfPrints prints;
    auto window = make();
    const testsupport::PdfFile pdf = prints.of(window->PopupPrint());
    ASSERT_TRUE(pdf.exists());
    EXPECT_EQ(pdf.pageCount(), 1);
    const QString text = pdf.text();
    EXPECT_TRUE(text.contains("Uur")) << text.toStdString();
    EXPECT_TRUE(text.contains("23")) << text.toStdString();
    EXPECT_TRUE(text.contains("Ventileren")) << text.toStdString();

    // The main window's print command runs the same handler.
    const QString first = PrintTarget::application().lastPdf();
    window->Print();
    EXPECT_NE(PrintTarget::application().lastPdf(), first);
}

// A window of the frame with a chart, as the chart applications print it.
class ChartWindow : public ApplicationWindow
{
public:
    // The chart is a member and also a child widget of this window. Members are destroyed before
    // the base class, so the chart has left its parent by the time that deletes its children.
    explicit ChartWindow(TMainFrame &frame) : ApplicationWindow(frame), chart(this)
    {
        // The chart takes ownership of the series in addSeries, so it is not deleted here.
        auto *series = new QLineSeries;
        series->append(0, 1);
        series->append(1, 3);
        chart.chart()->addSeries(series);
        chart.chart()->setTitle("Verloop De Bilt");
        chart.resize(400, 300);
    }
    ChildWindowClass WindowClass() const override { return ChildWindowClass::ToepZon; }
    int PresentationType() const override { return 34; }
    void PrintWindow() override { PrintChartPreview(&chart, "proef"); }

    QChartView chart;
};

TEST_F(Ventileren, TheChartPreviewWritesThePdf)
{
    const apptest::PdfPrints prints;
    ChartWindow window(frame);
    // The window lives on the stack, so Qt must not delete it when it closes.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.resize(420, 320);
    window.show();
    window.Print();
    const testsupport::PdfFile pdf(PrintTarget::application().lastPdf());
    ASSERT_TRUE(pdf.exists());
    EXPECT_EQ(pdf.pageCount(), 1);
    EXPECT_TRUE(pdf.text().contains("Verloop De Bilt")) << pdf.text().toStdString();
}

TEST_F(Ventileren, TheMainWindowNumbersItsWindows)
{
    // The main window frees the globals it finds; these belong to the fixture.
    IniT = nullptr;
    Stations = nullptr;
    TfrmMain main;
    apptest::showWithApplications(main);
    // Opened twice, because one window would not show that the number counts up.
    main.Openers().Open(Opener::Ventileren, "mnuMainVentileren");
    main.Openers().Open(Opener::Ventileren, "mnuMainVentileren");
    EXPECT_EQ(apptest::sortedCaptions(main),
              (QStringList{"Toepassing ventileren (1) ", "Toepassing ventileren (2) "}));
}

using VentilerenNumbers = apptest::UnderNumberLocale<Ventileren>;

TEST_P(VentilerenNumbers, TheTemperaturesAreWrittenAndReadInTheSystemsDecimalSign)
{
    using apptest::systemSign;
    fillTwoRuns();
    auto window = make();
    auto *product = window->findChild<QLineEdit *>("ToepVentilerenHuidigeTempEdit");
    auto *desired = window->findChild<QLineEdit *>("ToepVentilerenGewenstTempEdit");
    EXPECT_EQ(product->text(), systemSign("15,0"));
    EXPECT_EQ(desired->text(), systemSign("15,0"));
    apptest::pressSpin(window->findChild<TUpDown *>("ToepVentilerenGewenstTempUD"), -1, 5);
    apptest::pressSpin(window->findChild<TUpDown *>("ToepVentilerenGewenstTempUDTienden"), +1);
    EXPECT_EQ(desired->text(), systemSign("10,1"));
    apptest::pressSpin(window->findChild<TUpDown *>("ToepVentilerenHuidigeTempUDTienden"), -1);
    // One step of a tenth down from 15.0, enough to show that the text it reads and the one it
    // writes use the same sign.
    EXPECT_EQ(product->text(), systemSign("14,9"));
    // Both fields have changed, but the advice is still that for 15.0 and 15.0 until Bereken is
    // clicked.
    EXPECT_EQ(window->Grid()->Cells(10, 1), "K");
    // Also fails if the reading objects: a text the window wrote itself has to be readable under
    // each of the locales.
    apptest::clickWithoutMessage(window->findChild<QPushButton *>("ToepVentilerenBerekenBtBn"));
    // Cooling to 10.1 with 9.0 outside and dew point 3.0: nothing stops it.
    EXPECT_EQ(window->Grid()->Cells(10, 1), "");
    EXPECT_EQ(window->Grid()->CellColor[10][1], 0x00AA00);
    testsupport::keepScreenshot(window.get(),
                                QStringLiteral("toep-ventileren-getallen-") + GetParam().name);
}

// Runs the case once for each entry of the shared list of locales, with the locale in the test's
// name.
INSTANTIATE_TEST_SUITE_P(Locales, VentilerenNumbers, testing::ValuesIn(apptest::kNumberLocales),
                         apptest::numberLocaleName);

// A temperature that is no number is told, and the advice shown before stays in view. The
// fields take no typing, only their buttons' steps: the text stands for one that the reading
// cannot follow, as a locale's own minus could not be read before.
TEST_F(Ventileren, ATemperatureThatIsNoNumberIsToldAndTheAdviceStays)
{
    fillTwoRuns();
    auto window = make();
    ASSERT_TRUE(window->Grid()->isVisible());
    // Kept before the refused click, so that the comparison at the end is with what the first load
    // showed.
    const QString cell = window->Grid()->Cells(10, 1);
    window->findChild<QLineEdit *>("ToepVentilerenGewenstTempEdit")->setText("-");

    const QString message =
        apptest::messageAfterClick(window->findChild<QPushButton *>("ToepVentilerenBerekenBtBn"));

    // Only the end is compared, the quoted text and the complaint; the name of the field in front
    // of it is left open.
    EXPECT_TRUE(message.endsWith("\"-\" is geen getal")) << message.toStdString();
    EXPECT_TRUE(window->Grid()->isVisible());
    EXPECT_TRUE(window->PageControl()->isVisible());
    EXPECT_EQ(window->Grid()->Cells(10, 1), cell);
}

} // namespace
