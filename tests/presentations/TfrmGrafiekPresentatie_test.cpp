/*
 * Drives a live graph window over a temporary database and checks what it offers, draws, saves and
 * prints. The shared fixture fills the global objects the window depends on, and each test then
 * imports records, opens a window of one type and acts on it by mouse, by key or by calling its
 * handlers. Results are read back from the window's own state, from the texts and pixels of the
 * drawn chart, from a PDF, or from the calls a fake main frame has recorded. Records must be
 * imported before the window opens, unless the test is about data that arrives later. The globals,
 * the error sink, the print target and the default locale are process-wide, so each fixture that
 * changes them puts them back.
 */
#include "presentations/TfrmGrafiekPresentatie.h"

#include "core/DateTimeHelpers.h"
#include "core/Errorhandling.h"
#include "core/FormatDateTime.h"
#include "core/TInit.h"
#include "core/TStations.h"
#include "core/TSysInfo.h"
#include "core/widgets/TfrmPeriodeObs.h"
#include "core/widgets/TfrmPeriodeObsDag.h"
#include "platform/colour/ColorRef.h"
#include "platform/report/PrintTarget.h"
#include "presentations/components/DropDownCombo.h"
#include "presentations/components/TimeChart.h"
#include "tests/fixtures/StationFileWriter.h"
#include "tests/presentations/GraphDbFixture.h"
#include "tests/presentations/components/DrawnChartTexts.h"
#include "tests/support/FakeMainFrame.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/PdfFile.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestSupport.h"

#include <QAbstractBarSeries>
#include <QAbstractItemView>
#include <QApplication>
#include <QBarSet>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLegend>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <cmath>
#include <functional>
#include <tuple>

namespace {

using testsupport::FakeMainFrame;

// Owns the globals for the length of one test. SetUp builds them in order of dependence and
// TearDown takes them down in reverse, setting each pointer to null so that no later test meets a
// dangling one.
class GraphWindow : public GraphDb
{
protected:
    void SetUp() override
    {
        // The base goes first, because the steps below use the inherited dir and catalogue.
        GraphDb::SetUp();
        // The layout tests put Graph0.ini in this folder, and writing a file does not create its
        // folder.
        QDir().mkpath(initFolder());
        // Only station A gets a name here. B stays out of the station file, so the tests expect
        // its tab to show the bare number.
        ASSERT_TRUE(
            StationFileWriter::write(dir.path() + "/NlStat.dat", {{A, "De Bilt", 1, 2, 100, 200}}));
        // Errors land in boxes instead of a dialog that would block the test. The title is dropped
        // and only the message is kept.
        m_previousSink =
            SetErrorSink([this](const QString &, const QString &message) { boxes << message; });
        // SysInfo comes first, as both TInit and TfrmPeriodeObs are constructed from it.
        SysInfo = new TSysInfo;
        IniT = new TInit(initFolder(), dir.path() + "/data", *SysInfo, nullptr);
        Stations = new TStations(dir.path());
        // Borrowed from catalogue, which keeps ownership. TearDown therefore clears this pointer
        // without deleting it.
        ElementsInfo = catalogue.get();
        frmPeriodeObs = new TfrmPeriodeObs(*SysInfo);
        frmPeriodeObsDag = new TfrmPeriodeObsDag;
        ASSERT_TRUE(pdf.isValid());
        // Prints go to a temporary folder, where the print test picks up the last PDF.
        PrintTarget::application().printToPdf(pdf.path());
    }
    void TearDown() override
    {
        // The dialogs go before the objects they were built on. IniT likewise goes before SysInfo.
        delete frmPeriodeObsDag;
        frmPeriodeObsDag = nullptr;
        delete frmPeriodeObs;
        frmPeriodeObs = nullptr;
        ElementsInfo = nullptr;
        delete Stations;
        Stations = nullptr;
        delete IniT;
        IniT = nullptr;
        delete SysInfo;
        SysInfo = nullptr;
        // The installed sink holds this fixture's address, so it has to be replaced before the
        // fixture is destroyed. Restoring it after the deletes lets their errors still land in
        // boxes.
        SetErrorSink(std::move(m_previousSink));
        // The folder set in SetUp vanishes together with the pdf member, so the application-wide
        // target must not keep pointing at it.
        PrintTarget::application().useEnvironment();
    }

    QString initFolder() const { return dir.path() + "/init/"; }

    // The tests pass 5 for hourly forecasts, 6 for three-hourly ones, 7 for daily ones and 18 for
    // observations. The result is held in a local of the test body, so the window is gone before
    // TearDown deletes the globals.
    std::unique_ptr<TfrmGrafiekPresentatie> open(int type)
    {
        auto window = std::make_unique<TfrmGrafiekPresentatie>(frame, type, &module);
        // Handles the events queued during construction, so that a test sees the window as a user
        // would.
        QApplication::processEvents();
        return window;
    }

    // Opened on a 1000 x 650 area and shown, its chart laid out.
    std::unique_ptr<TfrmGrafiekPresentatie> openShown(int type)
    {
        // The area has to be set before open(), because the window takes its size from the frame
        // while it opens.
        frame.areaWidth = 1000;
        frame.areaHeight = 650;
        auto window = open(type);
        window->show();
        QApplication::processEvents();
        // Handling the first batch of events can queue new ones, such as a layout request. The
        // second pass picks those up before pixels or label positions are measured.
        QApplication::processEvents();
        return window;
    }

    // A click on the middle of a node's text.
    void clickNode(TfrmGrafiekPresentatie &window, int element)
    {
        // Elements are looked up by number, slot by slot, and the loop stops at the first match.
        // An element that the tree does not hold leaves item null.
        QTreeWidgetItem *item = nullptr;
        for (int i = 0; i < GraphElementTree::kSlots && !item; ++i) {
            if (window.Tree().ElementAt(i) == element)
                item = window.ItemAt(i);
        }
        // A fatal assertion returns from this helper only. The calling test is marked as failed
        // but runs on.
        ASSERT_NE(item, nullptr) << element;
        const QRect row = window.frmGrafiekPresentatieList->visualItemRect(item);
        // visualItemRect gives viewport coordinates, and an item view takes its mouse input
        // through the viewport, so the click goes there and not to the tree widget itself.
        QTest::mouseClick(window.frmGrafiekPresentatieList->viewport(), Qt::LeftButton, {},
                          QPoint(row.left() + 30, row.center().y()));
        QApplication::processEvents();
    }

    // The captions in tab order, which the tests compare as a whole list to check number, order
    // and text at once.
    QStringList tabs(const TfrmGrafiekPresentatie &window) const
    {
        QStringList captions;
        for (int i = 0; i < window.frmGrafiekPresentatiePageControl->count(); ++i)
            captions << window.frmGrafiekPresentatiePageControl->tabText(i);
        return captions;
    }

    // Midnight two days ago, as a day number: the whole part is the date and the fraction the
    // time. Hours are added as n / 24.0 and minutes as n / 1440.0, so day + 0.25 is 06:00.
    const double day = std::floor(TSysInfo::SystemNow()) - 2;
    // The window is constructed with this frame, so the frame has to outlive it. As a fixture
    // member it does.
    FakeMainFrame frame;
    // Collects the error messages in order of arrival. Comparing the whole list also proves that
    // no other message came.
    QStringList boxes;
    QTemporaryDir pdf;

private:
    // The sink that was in place before SetUp, kept for TearDown to put back.
    ErrorSink m_previousSink;
};

TEST_F(GraphWindow, ObservationsOpenOnTheLastDayUpToTheNewestWholeUtcHour)
{
    // The newest observation at 14:20 local time.
    import(DataKind::ObsRo, day, {A, B}, day + 1.0 / 24, 13, 1);
    import(DataKind::ObsRo, day, {A}, day + (14 * 60 + 20) / 1440.0, 1, 1);
    // Station A now has whole hours from 01:00 to 13:00 and one record at 14:20, while B ends at
    // 13:00. A size other than that of openShown shows below that the window follows the frame.
    frame.areaWidth = 900;
    frame.areaHeight = 600;
    const auto window = open(18);

    EXPECT_EQ(window->size(), QSize(900, 600));
    EXPECT_EQ(window->pos(), QPoint(0, 0));
    EXPECT_TRUE(window->frmGrafiekPresentatieFiletimeList->isHidden());
    EXPECT_TRUE(window->frmGrafiekPresentatieL1->isHidden());
    EXPECT_TRUE(window->frmGrafiekPresentatieTijdinstellingen->isVisible());
    EXPECT_EQ(window->frmGrafiekPresentatieTijdinstellingen->text(), "&Periode");
    EXPECT_EQ(window->frmGrafiekPresentatieAfdrukken->text(), "Af&drukken");
    EXPECT_EQ(tabs(*window), QStringList({"De Bilt", QString::number(B)}));
    // The record at 14:20 counts down to the whole hour 14:00, so the period ends 14 hours after
    // day and starts 24 hours before that, at 14:00 on the day before.
    EXPECT_NEAR((window->MaxDtg() - day) * 24, 14, 1e-6);
    EXPECT_NEAR(window->MaxDtg() - window->MinDtg(), 1, 1e-9);
    EXPECT_EQ(window->HoursStep(), 1);
    ASSERT_TRUE(window->Chart()->isVisible());
    EXPECT_EQ(
        window->Chart()->SeriesNames(),
        QStringList({"frmGraphSeries_p0_El7", "frmGraphSeries_p0_El8", "frmGraphSeries_p0_El48"}));

    // 180 minutes: the step follows, the stations stay.
    QWidget *firstPage = window->Pages().front().Page;
    // The handler has to be registered before the click, since the click does not return until the
    // modal dialog is closed. The handler runs while the dialog is open and closes it through OK.
    testsupport::whenModal<TfrmPeriodeObs>([](TfrmPeriodeObs *dialog) {
        dialog->intervalMinutes = 180;
        dialog->frmPeriodeObsBbtnOkClick();
    });
    window->frmGrafiekPresentatieTijdinstellingenClick();
    // 180 minutes / 60 = 3 hours.
    EXPECT_EQ(window->HoursStep(), 3);
    EXPECT_TRUE(window->PeriodSet());
    // The same pointer as before the dialog: a new period for the same stations must keep the
    // pages and not rebuild them.
    EXPECT_EQ(window->Pages().front().Page, firstPage);
    EXPECT_EQ(tabs(*window).size(), 2);

    window->frmGrafiekPresentatiePageControl->setCurrentIndex(1);
    window->frmGrafiekPresentatiePageControlChange();
    EXPECT_EQ(window->CurrentPage(), 1);
    // Series names carry the page index and the element number, so p1 proves that the series
    // belong to the second station.
    EXPECT_EQ(window->Chart()->SeriesNames().value(0), "frmGraphSeries_p1_El7");
}

// Every label of the chart is drawn whole: the newest time at the right edge too.
TEST_F(GraphWindow, TheTimeLabelsAtTheEdgesAreDrawnWhole)
{
    import(DataKind::ObsRo, day, {A}, day + 1.0 / 24, 24, 1);
    frame.areaWidth = 900;
    frame.areaHeight = 600;
    const auto window = open(18);
    QApplication::processEvents();
    QApplication::processEvents();
    TimeChart *chart = window->Chart();
    ASSERT_TRUE(chart->isVisible());
    // Guards the check below: a chart without labels would have no cut ones either and would pass
    // without proving anything.
    ASSERT_GE(drawnchart::bottomAxisLabels(*chart).size(), 3u);
    const QStringList cut = drawnchart::cutTexts(*chart);
    EXPECT_TRUE(cut.isEmpty()) << cut.join("; ").toStdString();
    testsupport::keepScreenshot(window.get(), QStringLiteral("graph-observations"));
}

// One temperature range with the axis expected for it. low and high are the extremes put into the
// data, minimum and maximum the ends of the axis.
struct AxisRow
{
    // Becomes part of the test's name and of the screenshot's. GoogleTest takes only letters,
    // digits and underscores here, and the names must differ within a suite.
    const char *name;
    int type;
    double low;
    double high;
    double minimum;
    double maximum;
};

class GraphAxis : public GraphWindow, public testing::WithParamInterface<AxisRow>
{
};

// The temperature group (margin and steps 0.5) between low and high: the range runs a margin
// beyond the values. Where the plot is too low to label every half degree, the labels are
// thinned to a multiple of the increment, and every label drawn stands on a multiple of that
// step, the hourly graph as the three-hourly one.
TEST_P(GraphAxis, LabelsStandOnMultiplesOfTheirStep)
{
    const AxisRow &row = GetParam();
    // Puts each extreme into exactly one record: element 7 reaches high in record 3 and element 8
    // reaches low in record 5. The rest lies at low + 1, so a row needs high to be above low + 1
    // for its extremes to hold.
    const Shape values = [&row](Record &r, int i) {
        set(r, 7, i == 3 ? row.high : row.low + 1);
        set(r, 8, i == 5 ? row.low : row.low + 1);
        set(r, 48, row.low + 1);
    };
    // Type 5 gets 24 records one hour apart, type 6 gets 16 records three hours apart.
    const bool hourly = row.type == 5;
    import(hourly ? DataKind::ShortForecasts : DataKind::MidForecasts, day, {A}, day,
           hourly ? 24 : 16, hourly ? 1 : 3, values);
    const auto window = openShown(row.type);
    TimeChart *chart = window->Chart();
    ASSERT_TRUE(chart->isVisible());
    // The margin of 0.5 lies on both sides: values from 3.0 to 17.5 give an axis from 2.5 to 18.0.
    EXPECT_NEAR(chart->AxisMinimum(), row.minimum, 1e-6);
    EXPECT_NEAR(chart->AxisMaximum(), row.maximum, 1e-6);
    // The increment stays 0.5 even where fewer labels are drawn. From -5.6 to 24.4 there are 60
    // such steps, more than the plot can label.
    EXPECT_DOUBLE_EQ(chart->AxisIncrement(), 0.5);

    const QStringList labels = drawnchart::leftAxisLabels(*chart);
    // The helper returns an empty text when it finds nothing wrong. Comparing it with "" makes a
    // failure print the fault itself.
    EXPECT_EQ(drawnchart::valueLabelFaults(labels, row.minimum, row.maximum, 0.5).toStdString(), "")
        << labels.join(' ').toStdString();
    testsupport::keepScreenshot(window.get(), QStringLiteral("graph-axis-") + row.name);
}

// The rows below zero start at -5.1 - 0.5 = -5.6, which is no multiple of 0.5. The axis begins
// there all the same, but the lowest place for a label is -5.5.
const AxisRow axisRows[] = {
    {"hourly_from_3_to_17_5", 5, 3.0, 17.5, 2.5, 18.0},
    {"hourly_below_zero", 5, -5.1, 23.9, -5.6, 24.4},
    {"three_hourly_below_zero", 6, -5.1, 23.9, -5.6, 24.4},
};

INSTANTIATE_TEST_SUITE_P(Temperatures, GraphAxis, testing::ValuesIn(axisRows),
                         [](const auto &info) { return std::string(info.param.name); });

// A locale and the labels expected under it, listed from the bottom of the axis to the top.
struct NumberRow
{
    const char *name;
    QLocale::Language language;
    QLocale::Country country;
    QStringList labels;
};

// Runs each test under the row's locale. The default locale belongs to the whole process, so it is
// restored even when the test fails.
class GraphAxisNumbers : public GraphWindow, public testing::WithParamInterface<NumberRow>
{
protected:
    void SetUp() override
    {
        GraphWindow::SetUp();
        // Set before the test body opens its window, so that the window is built and drawn
        // entirely under this locale.
        QLocale::setDefault(QLocale(GetParam().language, GetParam().country));
    }
    void TearDown() override
    {
        QLocale::setDefault(m_previous);
        GraphWindow::TearDown();
    }

private:
    // A default-constructed QLocale copies the default of that moment. GoogleTest creates a new
    // fixture object for each test, before SetUp, so this holds the locale from before the change.
    QLocale m_previous;
};

// The value axis has no number format of its own: its labels are written in the system's
// number format, as the tables write theirs.
TEST_P(GraphAxisNumbers, LabelsAreWrittenInTheSystemsNumberFormat)
{
    // Between 3.0 and 4.5 degrees: the axis runs from 2.5 to 5.0 in half degrees.
    const Shape values = [](Record &r, int i) {
        set(r, 7, i == 3 ? 4.5 : 3.5);
        set(r, 8, i == 5 ? 3.0 : 3.5);
        set(r, 48, 3.5);
    };
    import(DataKind::ShortForecasts, day, {A}, day, 24, 1, values);
    const auto window = openShown(5);
    TimeChart *chart = window->Chart();
    ASSERT_TRUE(chart->isVisible());
    // Six labels from 2.5 to 5.0. The comparison covers the decimal sign and also that whole
    // values are written without decimals, 3 and not 3,0.
    EXPECT_EQ(drawnchart::leftAxisLabels(*chart).join(' ').toStdString(),
              GetParam().labels.join(' ').toStdString());
    testsupport::keepScreenshot(chart, QStringLiteral("graph-axis-numbers-") + GetParam().name);
}

const NumberRow numberRows[] = {
    {"dutch", QLocale::Dutch, QLocale::Netherlands, {"2,5", "3", "3,5", "4", "4,5", "5"}},
    {"english", QLocale::English, QLocale::UnitedKingdom, {"2.5", "3", "3.5", "4", "4.5", "5"}},
};

INSTANTIATE_TEST_SUITE_P(Locales, GraphAxisNumbers, testing::ValuesIn(numberRows),
                         [](const auto &info) { return std::string(info.param.name); });

// Without observations the window has day 0 for its period: its period dialog offers the last
// day up to the present hour.
TEST_F(GraphWindow, OnADatabaseWithoutObservationsThePeriodIsTheLastDayUpToNow)
{
    // A clock that stands still at 10:29 on 17 March 2023, so that the dialog's texts can be
    // compared literally.
    TSysInfo clock([] { return at(2023, 3, 17, 10) + 29 / 1440.0; });
    // The global is swapped for a local object, so the heap object must be remembered: TearDown
    // deletes whatever SysInfo points to, and that may not be the clock on the stack.
    TSysInfo *system = SysInfo;
    SysInfo = &clock;
    delete frmPeriodeObs;
    // The dialog is handed its clock on construction, so changing SysInfo alone would not reach
    // it. It has to be built anew.
    frmPeriodeObs = new TfrmPeriodeObs(clock);
    const auto window = open(18);
    EXPECT_TRUE(window->frmGrafiekPresentatieL2->isVisible());

    QString begin;
    QString end;
    // Reads the offered period and then cancels, so that the window must keep the state of having
    // no period set.
    testsupport::whenModal<TfrmPeriodeObs>([&](TfrmPeriodeObs *dialog) {
        begin = dialog->frmPeriodeObsBegintijd->displayText();
        end = dialog->frmPeriodeObsEindtijd->displayText();
        dialog->frmPeriodeObsBbtnAnnuleren->click();
    });
    window->frmGrafiekPresentatieTijdinstellingen->trigger();
    // Both globals are put back before the checks, while clock still exists. After this neither
    // refers to the local object.
    SysInfo = system;
    delete frmPeriodeObs;
    frmPeriodeObs = new TfrmPeriodeObs(*SysInfo);
    // At 10:29 the present hour is 10:00, which ends the period. It begins exactly one day
    // earlier.
    EXPECT_EQ(begin, "16/03/2023 10:00");
    EXPECT_EQ(end, "17/03/2023 10:00");
    EXPECT_FALSE(window->PeriodSet());
}

TEST_F(GraphWindow, ForecastTimesAreReadAgainOnEveryDropDown)
{
    import(DataKind::ShortForecasts, day, {A}, day, 24, 1);
    const auto window = open(5);
    // The period command is for observations. A forecast window offers the list of forecast times
    // in its place.
    EXPECT_FALSE(window->frmGrafiekPresentatieTijdinstellingen->isVisible());
    EXPECT_FALSE(window->frmGrafiekPresentatieFiletimeList->isHidden());
    EXPECT_EQ(window->frmGrafiekPresentatieL1->text(), "Verwachting gemaakt op:");
    EXPECT_EQ(window->frmGrafiekPresentatieFiletimeList->count(), 1);
    EXPECT_EQ(tabs(*window), QStringList({"De Bilt"}));

    // Fetched while the window is open: seen only after the next drop-down.
    import(DataKind::ShortForecasts, day + 0.25, {A, B}, day + 0.25, 24, 1);
    EXPECT_EQ(window->frmGrafiekPresentatieFiletimeList->count(), 1);
    window->frmGrafiekPresentatieFiletimeListDropDown();
    EXPECT_EQ(window->frmGrafiekPresentatieFiletimeList->count(), 2);
    // The newest forecast comes first: the one of 06:00 stands above the one of midnight that was
    // there before.
    EXPECT_EQ(window->frmGrafiekPresentatieFiletimeList->itemText(0),
              FormatDateTime("dddd d mmm yyyy hh:nn", day + 0.25));
    // Closed without a choice: no pages.
    EXPECT_TRUE(window->Pages().empty());
    EXPECT_EQ(window->frmGrafiekPresentatiePageControl->count(), 0);
    // Choosing is what builds the pages again. The 06:00 forecast holds both stations, so B gets a
    // tab that the midnight forecast did not give.
    window->frmGrafiekPresentatieFiletimeListChange();
    EXPECT_EQ(tabs(*window), QStringList({"De Bilt", QString::number(B)}));
}

TEST_F(GraphWindow, WithoutForecastsTheWindowSaysThereIsNoData)
{
    // Nothing has been imported, so there is neither a forecast time to list nor a station to make
    // a page for.
    const auto window = open(6);
    EXPECT_TRUE(window->Pages().empty());
    EXPECT_TRUE(window->frmGrafiekPresentatieL2->isVisible());
    EXPECT_EQ(window->frmGrafiekPresentatieL2->text(), "Geen data aanwezig");
    EXPECT_FALSE(window->Chart()->isVisible());
}

TEST_F(GraphWindow, AClickOnAStationsTabShowsThatStationsGraph)
{
    import(DataKind::ShortForecasts, day, {A, B}, day, 24, 1);
    const auto window = open(5);
    window->resize(1000, 650);
    QApplication::processEvents();
    ASSERT_EQ(tabs(*window), QStringList({"De Bilt", QString::number(B)}));

    QTabBar *bar = window->frmGrafiekPresentatiePageControl->tabBar();
    // A real click on the tab bar also tests that the tab control is connected to its handler,
    // which a direct call of the handler would leave out.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    QApplication::processEvents();

    EXPECT_EQ(window->CurrentPage(), 1);
    // The chart has to be a child of the chosen station's page, or it would be hidden along with
    // the page that was left.
    EXPECT_EQ(window->Chart()->parentWidget(), window->Pages()[1].Page);
    EXPECT_TRUE(window->Chart()->isVisible());
    EXPECT_EQ(window->Chart()->SeriesNames().value(0), "frmGraphSeries_p1_El7");
    testsupport::keepScreenshot(window.get(), QStringLiteral("graph-after-tab-click"));

    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    EXPECT_EQ(window->Chart()->parentWidget(), window->Pages()[0].Page);
    EXPECT_EQ(window->Chart()->SeriesNames().value(0), "frmGraphSeries_p0_El7");
}

// The notice sits on the page when the station has no values; the pages go at the next
// drop-down and the notice must outlive them.
TEST_F(GraphWindow, ChoosingAForecastTimeAfterTheNoticeShowsTheNoticeAgain)
{
    // Records exist but hold no values, so the station still gets its tab while there is nothing
    // to draw.
    const Shape missing = [](Record &record, int) {
        record.values.fill(StationDataWriter::kMissing);
    };
    import(DataKind::ShortForecasts, day, {A}, day, 24, 1, missing);
    import(DataKind::ShortForecasts, day + 0.25, {A}, day + 0.25, 24, 1, missing);
    const auto window = open(5);
    ASSERT_EQ(tabs(*window), QStringList({"De Bilt"}));
    ASSERT_TRUE(window->frmGrafiekPresentatieL2->isVisible());

    // Drop the list down and choose the older forecast.
    DropDownCombo *list = window->frmGrafiekPresentatieFiletimeList;
    // The mouse and the keys take the way a user takes, so the drop-down handler runs, and removes
    // the pages, before the choice is made.
    QTest::mouseClick(list, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(list->view()->isVisible());
    // The newest forecast, at index 0, is current at first. One step down reaches the older one at
    // index 1 and Return chooses it.
    QTest::keyClick(list->view(), Qt::Key_Down);
    QTest::keyClick(list->view(), Qt::Key_Return);
    QApplication::processEvents();

    EXPECT_EQ(list->currentIndex(), 1);
    EXPECT_EQ(tabs(*window), QStringList({"De Bilt"}));
    EXPECT_TRUE(window->frmGrafiekPresentatieL2->isVisible());
    EXPECT_EQ(window->frmGrafiekPresentatieL2->text(), "Geen data aanwezig");
    EXPECT_FALSE(window->Chart()->isVisible());
}

// The daily graph's bars stand in a 3D view: a left wall and a floor in the scroll-bar colour,
// and each bar with a top and a side in depth.
TEST_F(GraphWindow, TheDailyGraphDrawsItsBarsWithDepthAndWalls)
{
    import(DataKind::LongForecasts, day, {A}, day + 0.5, 6, 24);
    // Six records a day apart, each at noon, give the daily graph six days.
    const auto window = open(7);
    window->resize(1000, 650);
    QApplication::processEvents();
    TimeChart *chart = window->Chart();
    ASSERT_TRUE(chart->isVisible());
    // A fixed format without transparency makes the pixels comparable with plain colours.
    // Positions in the widget match positions in the image only at a device pixel ratio of 1.
    const QImage image = chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The plot area is given in the chart item's coordinates. It goes through the scene to the
    // view, whose coordinates are those of the grabbed image.
    const QRect plot =
        chart->mapFromScene(chart->chart()->mapToScene(chart->chart()->plotArea())).boundingRect();
    const QColor wall = colorref::toQColor(colorref::sysColor(colorref::ScrollBar));
    int wallPixels = 0;
    for (int y = plot.top(); y <= plot.bottom(); ++y) {
        // Only the left twentieth of the plot is searched, where the wall stands, so that the
        // floor adds little to the count.
        for (int x = plot.left(); x <= plot.left() + plot.width() / 20; ++x)
            wallPixels += QColor(image.pixel(x, y)) == wall ? 1 : 0;
    }
    // The loop covers height() rows, so a plain line one pixel wide would give exactly height()
    // pixels. More than that means a wall with some width.
    EXPECT_GT(wallPixels, plot.height()) << "a left wall along the plot";
    testsupport::keepScreenshot(window.get(), QStringLiteral("graph-daily-3d"));
}

// The depth of the warmest day's bar rises above the plot: it stays clear of the dates drawn
// along the top, whose text keeps no pixel of a bar's colour.
TEST_F(GraphWindow, TheDailyGraphsBarsStayClearOfTheTopDates)
{
    // Only record 4 reaches 24.0. Its bar towers over the others at 12.0, and its depth is the one
    // that could run into the dates.
    const Shape values = [](Record &r, int i) {
        set(r, 45, i == 4 ? 24.0 : 12.0);
        set(r, 46, 5.0);
        set(r, 134, 4.0);
        set(r, 162, 3.0);
    };
    import(DataKind::LongForecasts, day, {A}, day + 0.5, 6, 24, values);
    const auto window = openShown(7);
    TimeChart *chart = window->Chart();
    ASSERT_TRUE(chart->isVisible());
    // Without depth nothing would rise above the bars, and the test would prove nothing.
    ASSERT_GT(chart->Depth(), 0);
    const QImage image = chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRectF plot =
        chart->mapFromScene(chart->chart()->mapToScene(chart->chart()->plotArea())).boundingRect();
    // Recognises the dark, nearly colourless pixels of text, including the somewhat lighter ones
    // at the edges of letters.
    const auto grey = [](QColor c) { return c.hsvSaturation() < 40 && c.lightness() < 110; };
    QStringList dates;
    QStringList covered;
    static const QRegularExpression datePattern("\\d\\d/\\d\\d");
    for (const drawnchart::Text &text : drawnchart::texts(*chart)) {
        const QRegularExpressionMatch date = datePattern.match(text.text);
        // Leaves the dates along the top: titles, texts centred below the plot's upper edge and
        // texts without a day/month pattern are passed over.
        if (text.title || text.rect.center().y() > plot.top() || !date.hasMatch())
            continue;
        dates << date.captured();
        // The box of the text's own dark pixels, one pixel wider.
        QRect ink;
        // Rounded outwards to whole pixels and clipped to the image, because reading a pixel
        // outside it is invalid.
        const QRect box = text.rect.toAlignedRect().intersected(image.rect());
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                // Starting from a null rectangle, each union stretches the box just far enough to
                // take in the next dark pixel.
                if (grey(QColor(image.pixel(x, y))))
                    ink |= QRect(x, y, 1, 1);
            }
        }
        // A date drawn over whole leaves no ink of its own.
        if (ink.isNull()) {
            // Reported as covered, not skipped. Otherwise a date hidden completely behind a bar
            // would count as one without coloured pixels.
            covered << QStringLiteral("%1 (no ink)").arg(date.captured());
            continue;
        }
        // The extra pixel also catches a bar that only touches the text. Widening can cross the
        // edge of the image, hence the second clipping.
        ink = ink.adjusted(-1, -1, 1, 1).intersected(image.rect());
        int coloured = 0;
        for (int y = ink.top(); y <= ink.bottom(); ++y) {
            for (int x = ink.left(); x <= ink.right(); ++x)
                coloured += QColor(image.pixel(x, y)).hsvSaturation() > 150 ? 1 : 0;
        }
        if (coloured > 0)
            covered << QStringLiteral("%1 (%2 pixels)").arg(date.captured()).arg(coloured);
    }
    // One date for each of the six days. This also rules out that the empty list below comes from
    // finding no dates at all.
    EXPECT_EQ(dates.size(), 6) << dates.join(' ').toStdString();
    EXPECT_EQ(covered.join(", ").toStdString(), "");
    testsupport::keepScreenshot(window.get(), QStringLiteral("graph-daily-warmest-day"));
}

TEST_F(GraphWindow, ClicksOnTheTreeChooseWhatIsDrawn)
{
    import(DataKind::ShortForecasts, day, {A}, day, 24, 1);
    const auto window = open(5);
    clickNode(*window, 69);
    // Element 69 belongs to another group than the temperatures, so choosing it replaces all three
    // series that were drawn.
    EXPECT_EQ(window->Chart()->SeriesNames(), QStringList({"frmGraphSeries_p0_El69"}));
    EXPECT_EQ(window->Chart()->TopTexts().size() > 0, true);
    EXPECT_EQ(window->Chart()->SeriesTitle("frmGraphSeries_p0_El69"), "snelheid (m/s) ");

    clickNode(*window, 8);
    // A click on 8 brings back the whole temperature group, yet 7 is there without being active.
    // The click on 7 then turns it on.
    EXPECT_EQ(window->Chart()->SeriesNames().size(), 3);
    EXPECT_FALSE(window->Chart()->SeriesActive("frmGraphSeries_p0_El7"));
    EXPECT_TRUE(window->Chart()->SeriesActive("frmGraphSeries_p0_El8"));
    clickNode(*window, 7);
    EXPECT_TRUE(window->Chart()->SeriesActive("frmGraphSeries_p0_El7"));

    // Beside the nodes nothing happens.
    QTest::mouseClick(window->frmGrafiekPresentatieList->viewport(), Qt::LeftButton, {},
                      QPoint(185, 5));
    EXPECT_TRUE(window->Tree().Chosen(0));
    EXPECT_TRUE(window->Chart()->SeriesActive("frmGraphSeries_p0_El7"));
}

TEST_F(GraphWindow, ALayoutFileOfTheWrongLengthIsReportedAndDeleted)
{
    import(DataKind::ShortForecasts, day, {A}, day, 24, 1);
    const QString path = initFolder() + "Graph0.ini";
    // The file has to be there before the window opens, as the layout is read on opening.
    ASSERT_TRUE(testsupport::writeFile(path, QByteArray(272, '\x01')));
    const auto window = open(5);
    EXPECT_EQ(boxes, QStringList({LastErrorMessage("Filelengte niet OK  ", path)}));
    EXPECT_FALSE(QFile::exists(path));
    // After the file is rejected the window still has a usable layout, with an entry for each of
    // the three temperature elements.
    EXPECT_EQ(window->Layout().EntryCount(), 3);

    window->frmGrafiekPresentatieSaveGraphicPositionsClick();
    // The rejected file was deleted above, so these bytes can only come from the save.
    EXPECT_EQ(testsupport::readFile(path), window->Layout().Record().ToBytes());
}

TEST_F(GraphWindow, ASaveIntoAReadOnlyInitFolderShowsTheBox)
{
    const auto window = open(5);
    // Without the write permission on the folder no file can be created in it. The window was
    // opened first, so only the save meets the restriction.
    QFile::setPermissions(initFolder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Permission bits do not stop root, so the save runs as an ordinary user. The messages are
    // compared inside the callback, and only 0 for a match or 1 comes back.
    const std::optional<int> code = testsupport::runUnprivileged([&] {
        window->frmGrafiekPresentatieSaveGraphicPositionsClick();
        return boxes == QStringList({LastErrorMessage("Kan het bestand niet opslaan",
                                                      initFolder() + "Graph0.ini")})
                   ? 0
                   : 1;
    });
    // Restored before the skip and the check, so that the temporary folder can be emptied
    // whichever way the test ends.
    QFile::setPermissions(initFolder(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!code)
        GTEST_SKIP() << "no unprivileged user to run as";
    EXPECT_EQ(*code, 0);
}

TEST_F(GraphWindow, ActivationAndClosingSwitchTheFramesCommands)
{
    const auto window = open(7);
    // Drops the calls made while the window opened, so that the list holds those of the activation
    // alone. The comparison covers their order too.
    frame.calls.clear();
    window->Activated();
    EXPECT_EQ(frame.calls,
              QStringList({"EnableZoomCommands(0)", "EnableNotStretched(0)", "CheckNotStretched(0)",
                           "EnableFilmCommands(0)", "EnablePrintCommands(1)"}));
    frame.calls.clear();
    // The unique_ptr still owns the window afterwards, so closing must not delete it.
    window->close();
    EXPECT_EQ(frame.calls, QStringList({"DisableViewCommands()"}));
}

// One forecast type to print, with the legend titles that must be found in the PDF.
struct PrintCase
{
    const char *name;
    int type;
    int kind;
    // Hours between two records.
    int step;
    QStringList legend;
};

const PrintCase printCases[] = {
    {"hourly", 5, DataKind::ShortForecasts, 1, {"lucht (°C)", "dauwpunt (°C)", "10cm (°C)"}},
    {"daily", 7, DataKind::LongForecasts, 24, {"maximum", "minimum"}},
};

class GraphPrint : public GraphWindow, public testing::WithParamInterface<PrintCase>
{
};

TEST_P(GraphPrint, PrintsOnePageWithTheLegend)
{
    const PrintCase &c = GetParam();
    import(c.kind, day, {A}, day + (c.type == 7 ? 0.5 : 0), c.type == 7 ? 6 : 36, c.step);
    // The daily case has 6 records from noon on, the hourly case 36 records from midnight on.
    const auto window = open(c.type);
    window->setWindowTitle("Grafiek");
    window->resize(1000, 650);
    window->show();
    QApplication::processEvents();
    testsupport::keepScreenshot(window.get(), QStringLiteral("graph-type-%1").arg(c.type));
    window->Print();
    // Taken from the print target and not from a fixed name, as the fixture chooses only the
    // folder.
    const testsupport::PdfFile file(PrintTarget::application().lastPdf());
    EXPECT_EQ(file.pageCount(), 1);
    const QString text = file.text();
    // The titles are looked up in the text of the PDF, so the legend has to be printed as text.
    for (const QString &title : c.legend)
        EXPECT_TRUE(text.contains(title)) << title.toStdString() << "\n" << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Types, GraphPrint, testing::ValuesIn(printCases),
                         [](const auto &info) { return std::string(info.param.name); });

// One element with its data and the way its graph should look. Each row is run once for every
// locale.
struct TickRow
{
    const char *name;
    int type;
    int kind;
    int first; // hours after the day's start
    int count;
    int stepHours;
    int element;                      // the tree's node the user clicks
    std::function<double(int)> value; // as stored, per record
    int decimals;                     // what the element's steps are written with
    bool bars;                        // drawn as bars, starting at the axis's minimum
};

struct LocaleRow
{
    const char *name;
    QLocale::Language language;
    QLocale::Country country;
};

// GoogleTest finds this overload through the namespace of the type, so it must stay in the same
// one. Without it a failure would show the row as raw bytes.
void PrintTo(const TickRow &row, std::ostream *out)
{
    *out << row.name;
}

void PrintTo(const LocaleRow &row, std::ostream *out)
{
    *out << row.name;
}

// The parameter is a pair of data row and locale: five rows and two locales make ten tests.
class GraphTicks : public GraphWindow,
                   public testing::WithParamInterface<std::tuple<TickRow, LocaleRow>>
{
protected:
    void SetUp() override
    {
        GraphWindow::SetUp();
        const LocaleRow &locale = std::get<1>(GetParam());
        // In force before the window opens. The test body reads the labels back through the same
        // default locale.
        QLocale::setDefault(QLocale(locale.language, locale.country));
    }
    void TearDown() override
    {
        QLocale::setDefault(m_previous);
        GraphWindow::TearDown();
    }

private:
    QLocale m_previous;
};

// The element the user picks in the tree gets a value axis whose labels are written with the
// decimals of the element's steps, stand on round values (1, 2 or 5 times a power of ten, a
// multiple of the increment) and begin at the axis's minimum where bars start; every bar,
// its depth included, stays inside the plot.
TEST_P(GraphTicks, LabelsAreRoundAndBarsStayInsideThePlot)
{
    const TickRow &row = std::get<0>(GetParam());
    // Sets just the element under test, in the unit in which it is stored, which need not be the
    // unit drawn.
    const Shape values = [&row](Record &r, int i) { set(r, row.element, row.value(i)); };
    import(row.kind, day, {A}, day + row.first / 24.0, row.count, row.stepHours, values);
    const auto window = openShown(row.type);
    clickNode(*window, row.element);
    TimeChart *chart = window->Chart();
    ASSERT_TRUE(chart->isVisible());
    const QString series = QStringLiteral("frmGraphSeries_p0_El%1").arg(row.element);
    ASSERT_EQ(chart->SeriesNames(), QStringList({series}));

    const QStringList labels = drawnchart::leftAxisLabels(*chart);
    const std::string drawn = labels.join(' ').toStdString();
    // Fatal, because the step further on is computed from the first two labels.
    ASSERT_GE(labels.size(), 3) << drawn;
    EXPECT_EQ(drawnchart::valueLabelFaults(labels, chart->AxisMinimum(), chart->AxisMaximum(),
                                           chart->AxisIncrement())
                  .toStdString(),
              "")
        << drawn;
    const QString point = QLocale().decimalPoint();
    QStringList longer;
    for (const QString &label : labels) {
        // For "2,5" the sign stands at 1 and the length is 3, which gives 3 - 1 - 1 = 1 decimal. A
        // label without the sign gives -1 and is passed over.
        const qsizetype at = label.indexOf(point);
        if (at >= 0 && label.size() - at - 1 > row.decimals)
            longer << label;
    }
    EXPECT_EQ(longer.join(' ').toStdString(), "") << "more decimals than " << row.decimals;
    const double step = QLocale().toDouble(labels[1]) - QLocale().toDouble(labels[0]);
    // Divides the step by the power of ten below it: for 0.2 the logarithm is about -0.7, the
    // floor -1 and the result 0.2 / 0.1 = 2. The 1e-9 keeps a step such as 0.1 from dropping a
    // whole power, and coming out as 10, through rounding.
    const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    EXPECT_TRUE(std::abs(mantissa - 1) < 1e-6 || std::abs(mantissa - 2) < 1e-6 ||
                std::abs(mantissa - 5) < 1e-6)
        << "step " << step << ": " << drawn;

    // Drawn as bars or as a line, as the row says.
    bool drawnAsBars = false;
    for (QAbstractSeries *each : chart->chart()->series()) {
        // Bars are kept as sets inside a bar series, so the element's name is looked for on the
        // sets and not on the series.
        if (auto *bars = qobject_cast<QAbstractBarSeries *>(each)) {
            for (const QBarSet *set : bars->barSets())
                drawnAsBars = drawnAsBars || set->objectName() == series;
        }
    }
    EXPECT_EQ(drawnAsBars, row.bars);
    if (row.bars) {
        EXPECT_NEAR(QLocale().toDouble(labels.front()), chart->AxisMinimum(), 1e-9) << drawn;
        // No pixel of the bars' colour outside the plot, but in the legend's marker.
        const QImage image = chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect plot =
            chart->mapFromScene(chart->chart()->mapToScene(chart->chart()->plotArea()))
                .boundingRect();
        // The legend's marker has the colour of the bars but lies outside the plot, so its area is
        // left out of the count.
        const QRect legend =
            chart->mapFromScene(chart->chart()->legend()->sceneBoundingRect()).boundingRect();
        // The comparison is exact: pixels blended at the edge of a bar are not counted on either
        // side.
        const QRgb colour = chart->SeriesColour(series).rgb();
        int outside = 0;
        int inside = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) != colour || legend.contains(x, y))
                    continue;
                ++(plot.contains(x, y) ? inside : outside);
            }
        }
        // Shows that the bars' colour is found at all, without which zero pixels outside would
        // mean nothing.
        EXPECT_GT(inside, 0);
        EXPECT_EQ(outside, 0) << "bar pixels outside the plot " << plot.x() << "," << plot.y()
                              << " " << plot.width() << "x" << plot.height();
    }
    testsupport::keepScreenshot(
        window.get(),
        QStringLiteral("graph-ticks-%1-%2").arg(row.name, std::get<1>(GetParam()).name));
}

const TickRow tickRows[] = {
    // Stored in tenths of a millimetre: 0 to 0.5 mm.
    {"hourly_rain", 5, DataKind::ShortForecasts, 0, 24, 1, 159, [](int i) { return i % 6; }, 1,
     false},
    // At least 5 mm on the axis.
    {"three_hourly_rain", 6, DataKind::MidForecasts, 0, 16, 3, 138,
     [](int i) { return 0.1 * (i % 5); }, 1, true},
    {"daily_rain", 7, DataKind::LongForecasts, 12, 6, 24, 141, [](int i) { return i % 3; }, 1,
     true},
    {"daily_evaporation", 7, DataKind::LongForecasts, 12, 6, 24, 156,
     [](int i) { return 0.3 + 0.4 * i; }, 1, true},
    // A tenth of the range is 20.2 J/cm²: the highest bar, at 15:00, reaches the top.
    {"observed_radiation", 18, DataKind::ObsRo, 2, 14, 1, 57,
     [](int i) {
         // One value for each of the 14 records, from 50 at 02:00 to 250 at 15:00. The index is
         // not checked, so a larger count in this row needs more values here.
         const double hours[] = {50, 60, 80, 100, 130, 160, 190, 210, 230, 240, 245, 240, 235, 250};
         return hours[i];
     },
     0, true},
};

const LocaleRow localeRows[] = {
    {"dutch", QLocale::Dutch, QLocale::Netherlands},
    {"english", QLocale::English, QLocale::UnitedKingdom},
};

INSTANTIATE_TEST_SUITE_P(Elements, GraphTicks,
                         testing::Combine(testing::ValuesIn(tickRows),
                                          testing::ValuesIn(localeRows)),
                         [](const auto &info) {
                             // Gives names such as daily_rain_dutch, which are unique because each
                             // row meets each locale once.
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

// The wind directions along the top of the hourly graph stand where the hour labels stand,
// apart from one another and clear of the value axis's labels.
TEST_F(GraphWindow, WindDirectionsAlongTheTopKeepApartAndClearOfTheValueAxis)
{
    // 5.0 to 9.0 m/s: the axis's top, 10, is a labelled value.
    const Shape values = [](Record &r, int i) {
        set(r, 69, 50 + i % 41);
        set(r, 5, (i * 30) % 360);
    };
    import(DataKind::ShortForecasts, day, {A}, day, 48, 1, values);
    // Speed is stored in tenths: 50 + i % 41 runs from 50 to 90 within the 48 records. The
    // direction turns 30 degrees an hour and so passes through the whole compass every 12 hours.
    const auto window = openShown(5);
    clickNode(*window, 69);
    TimeChart *chart = window->Chart();
    ASSERT_TRUE(chart->isVisible());
    // One to three of the Dutch letters for north, east, south and west, such as NNO. This keeps
    // other texts along the top out of the list.
    static const QRegularExpression compass("^[NOZW]{1,3}$");
    std::vector<drawnchart::Text> directions;
    for (const drawnchart::Text &text : drawnchart::topTexts(*chart)) {
        if (compass.match(text.text).hasMatch())
            directions.push_back(text);
    }
    const std::vector<drawnchart::Text> hours = drawnchart::bottomAxisLabels(*chart);
    QStringList drawn;
    for (const drawnchart::Text &text : directions)
        drawn << text.text;
    ASSERT_GE(directions.size(), 3u) << drawn.join(' ').toStdString();
    // As many as the hour labels, each over its hour's label.
    ASSERT_EQ(directions.size(), hours.size()) << drawn.join(' ').toStdString();
    // The equal sizes asserted above make the shared index valid. Two texts stand over each other
    // when their horizontal extents overlap, which the first two checks express, and neighbours
    // need a gap of at least 2 pixels.
    for (std::size_t i = 0; i < directions.size(); ++i) {
        EXPECT_LT(directions[i].rect.left(), hours[i].rect.right()) << i;
        EXPECT_GT(directions[i].rect.right(), hours[i].rect.left()) << i;
        if (i > 0)
            EXPECT_GE(directions[i].rect.left(), directions[i - 1].rect.right() + 2)
                << drawn[int(i - 1)].toStdString() << " " << drawn[int(i)].toStdString();
    }
    const std::vector<drawnchart::Text> valueLabels = drawnchart::leftAxisTexts(*chart);
    ASSERT_FALSE(valueLabels.empty());
    // The highest label stands at the very top of the axis, which brings it closest to the
    // directions. Without it the overlap check below would miss the tightest case.
    EXPECT_EQ(QLocale().toDouble(valueLabels.back().text), 10.0);
    EXPECT_EQ(chart->AxisMaximum(), 10.0);
    for (const drawnchart::Text &value : valueLabels) {
        for (const drawnchart::Text &direction : directions)
            EXPECT_FALSE(value.rect.intersects(direction.rect))
                << value.text.toStdString() << " under " << direction.text.toStdString();
    }
    testsupport::keepScreenshot(window.get(), QStringLiteral("graph-wind-directions"));
}

} // namespace
