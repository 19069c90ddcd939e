/*
 * These tests open the table window on rows imported into a database and check what the user sees:
 * tabs, columns, cell colours, unit changes, printing, exporting and refused saves. The
 * TableWindow fixture sets up the program-wide objects, a catcher for error boxes and a PDF print
 * target. A test normally imports rows, adjusts the stored table sets or rules, opens a window by
 * its type number and then acts on its controls. The order matters, because a window takes its
 * element list and rules from the store when it opens. SaveRefused builds on the fixture and runs
 * three different saves while write calls are made to fail.
 */
#include "presentations/TfrmTabelPresentatie.h"

#include "core/Errorhandling.h"
#include "core/FontRecord.h"
#include "core/FormatDateTime.h"
#include "core/TInit.h"
#include "core/TStations.h"
#include "core/TSysInfo.h"
#include "platform/colour/ColorRef.h"
#include "platform/db/Query.h"
#include "platform/messages/PostedMessage.h"
#include "platform/report/PrintTarget.h"
#include "presentations/TableCellTexts.h"
#include "presentations/TfrmGrafiekPresentatie.h"
#include "presentations/TfrmTableSettings.h"
#include "presentations/components/DataSet.h"
#include "presentations/components/DropDownCombo.h"
#include "presentations/components/TDDBGrid.h"
#include "presentations/components/TfrmDragDrop.h"
#include "tests/fixtures/StationFileWriter.h"
#include "tests/presentations/GraphDbFixture.h"
#include "tests/support/FakeMainFrame.h"
#include "tests/support/FullDisk.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/PdfFile.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

namespace {

using testsupport::FakeMainFrame;

// Together with A this is a station that gets a name. B is left out of the station file on purpose
// of the expectations: its tab and row show the bare number.
constexpr int C = 6300; // in the station file

// The windows are locals of the test bodies, so they are destroyed before TearDown deletes the
// global objects. A window kept as a fixture member would outlive them.
class TableWindow : public GraphDb
{
protected:
    void SetUp() override
    {
        // The base goes first, since dir and catalogue are used right below.
        GraphDb::SetUp();
        QDir().mkpath(initFolder());
        ASSERT_TRUE(
            StationFileWriter::write(dir.path() + "/NlStat.dat",
                                     {{A, "De Bilt", 1, 2, 100, 200}, {C, "Eelde", 3, 4, 1, 2}}));
        // The sink captures this, so TearDown has to put the previous one back before the fixture
        // is gone.
        m_previousSink =
            SetErrorSink([this](const QString &, const QString &message) { boxes << message; });
        // The order follows the dependencies: TInit takes a reference to SysInfo, and the settings
        // dialog takes a pointer to the sets inside IniT. TearDown deletes in the reverse order
        // for the same reason.
        SysInfo = new TSysInfo;
        IniT = new TInit(initFolder(), dir.path() + "/data", *SysInfo, nullptr);
        ProgramSettings &display = *IniT->GetProgramSettings(TInit::Current);
        // Units are pinned because captions and cell texts depend on them. Wind speed unit 1 gives
        // "(m/s)" and unit 2 gives "(km/uur)" in the tests below.
        display.WindSpeedUnit = 1;
        display.GustUnit = 1;
        display.WindDirectionUnit = 1;
        display.CloudUnit = 2;
        Stations = new TStations(dir.path());
        // Borrowed from catalogue, which keeps ownership. TearDown therefore only clears the
        // pointer and does not delete it.
        ElementsInfo = catalogue.get();
        frmTableSettings =
            new TfrmTableSettings(&IniT->GetPresentationSets(), catalogue.get(), dir.path());
        ASSERT_TRUE(pdf.isValid());
        // The print target is one object for the whole process, so TearDown must switch it back or
        // later tests would go on printing into a removed folder.
        PrintTarget::application().printToPdf(pdf.path());
    }
    void TearDown() override
    {
        delete frmTableSettings;
        frmTableSettings = nullptr;
        ElementsInfo = nullptr;
        delete Stations;
        Stations = nullptr;
        delete IniT;
        IniT = nullptr;
        delete SysInfo;
        SysInfo = nullptr;
        SetErrorSink(std::move(m_previousSink));
        PrintTarget::application().useEnvironment();
    }

    QString initFolder() const { return dir.path() + "/init/"; }
    PresentationSets &sets() { return IniT->GetPresentationSets(); }
    ProgramSettings &display() { return *IniT->GetProgramSettings(TInit::Current); }

    // The title is set before the events run, so whatever the window has queued on opening sees
    // it. The type also selects the stored table set, font and rules, as in GetTableSet(17) for
    // open(17).
    std::unique_ptr<TfrmTabelPresentatie> open(int type, const QString &printTitle = QString())
    {
        auto window = std::make_unique<TfrmTabelPresentatie>(frame, type, &module);
        window->SetPrintTitle(printTitle);
        QApplication::processEvents();
        return window;
    }

    static QStringList tabs(const TfrmTabelPresentatie &window)
    {
        QStringList captions;
        for (int i = 0; i < window.frmTabelPresentatiePageControl->count(); ++i)
            captions << window.frmTabelPresentatiePageControl->tabText(i);
        return captions;
    }

    // Entry 0 is the leading time, station or date column. The elements follow, so a window with
    // two elements yields three titles.
    static QStringList titles(const TfrmTabelPresentatie &window)
    {
        QStringList shown;
        for (int c = 0; c < window.Grid()->ColumnCount(); ++c)
            shown << window.Grid()->Column(c).TitleCaption;
        return shown;
    }

    // The match is on the exact field name, and the column may carry either the stored field, such
    // as El9, or a c-prefixed one, such as cEl69. A field without a column gives -1, which callers
    // must check before indexing.
    static int columnOf(const TfrmTabelPresentatie &window, const QString &field)
    {
        for (int c = 0; c < window.Grid()->ColumnCount(); ++c) {
            if (window.Grid()->Column(c).FieldName == field)
                return c;
        }
        return -1;
    }

    // A user's choice of a forecast time in the list.
    static void choose(TfrmTabelPresentatie &window, int entry)
    {
        // Qt does not emit activated for setCurrentIndex, only for a choice by the user. The
        // explicit call runs the handler whichever signal the window listens to.
        window.cmbxFileTimeList->setCurrentIndex(entry);
        window.cmbxFileTimeListChange();
    }

    // The file time is compared for equality as a double, so callers pass the same expression they
    // imported with, such as day + 0.25. The table name cannot be bound as a parameter and is put
    // into the text instead.
    void deleteForecast(const QString &table, double fileTime)
    {
        db::Query query(module.NimbarDatabase);
        query.setSql("delete from " + table + " where FileTime = :FileTime");
        ASSERT_TRUE(query.setParam(0, fileTime).ok());
        ASSERT_TRUE(query.exec().ok()) << query.lastError().toStdString();
    }

    // Builds a rule that compares an element with a constant and sets the cell background. The
    // tests expect function 1 to hold for a humidity against -1 but not against 1000, and function
    // 3 to hold for a mean of 12.5 against 13 but not for 20. Fields not set here keep their
    // defaults.
    static ElementSettingsDef rule(int element, int function, float constant,
                                   std::uint32_t background)
    {
        ElementSettingsDef r;
        r.Rule1ElementSource = element;
        r.Rule1Function = std::int8_t(function);
        r.Rule1IsValue = 1;
        r.Rule1ValueDest = constant;
        r.BackColorOn = 1;
        r.BackColor = background;
        return r;
    }

    // The colour of a data cell as drawn.
    static QColor cellColour(const TDDBGrid &grid, const QImage &image, int record, int column)
    {
        // The record is the model row, but the column counts as the grid's Column() does and must
        // be translated to a model column first.
        const QRect cell = grid.visualRect(grid.model()->index(record, grid.ModelColumnOf(column)));
        // visualRect answers in viewport coordinates while the image shows the whole grid with its
        // headers, hence the mapping. Two pixels in from the corner lies past the cell's edge and
        // before its text.
        const QPoint at = grid.viewport()->mapTo(&grid, cell.topLeft() + QPoint(2, 2));
        // The image is in device pixels: at a ratio of 2 the point (10, 20) is read at (20, 40). A
        // cell outside the image gives an invalid colour, so the window must be large enough.
        return image.pixelColor(at * image.devicePixelRatio());
    }

    // Midnight two days back, in days, so a full day of observations from here is already past.
    // Fractions are times: 1.0 / 24 is one hour and 0.25 is six. It is fixed once per test, which
    // keeps imports and expectations on the same value even across midnight.
    const double day = std::floor(TSysInfo::SystemNow()) - 2;
    FakeMainFrame frame;
    // Collects the messages that would otherwise be shown as error boxes; an empty list means
    // nothing was reported.
    QStringList boxes;
    QTemporaryDir pdf;

private:
    ErrorSink m_previousSink;
};

TEST_F(TableWindow, ForecastTabsPerStationOfTheNewestForecast)
{
    import(DataKind::ShortForecasts, day, {A, B}, day, 24, 1);
    // Set before opening, because the window takes the size of the frame's area when it is
    // created.
    frame.areaWidth = 900;
    frame.areaHeight = 600;
    const auto window = open(2);

    EXPECT_EQ(window->size(), QSize(900, 600));
    EXPECT_EQ(window->pos(), QPoint(0, 0));
    EXPECT_FALSE(window->frmTabelPresentatieP1->isHidden());
    EXPECT_EQ(window->frmTabelPresentatieL1->text(), "Verwachting gemaakt op:");
    EXPECT_EQ(window->cmbxFileTimeList->count(), 1);
    EXPECT_EQ(window->cmbxFileTimeList->currentText(),
              FormatDateTime("dddd d mmm yyyy hh:nn", day));
    // Captions carry two spaces on either side, and the station without a name shows its number.
    EXPECT_EQ(tabs(*window), QStringList({"  De Bilt  ", "  " + QString::number(B) + "  "}));
    // Page names count from 1, so the page at index 1 ends in Pc2.
    EXPECT_EQ(window->frmTabelPresentatiePageControl->widget(1)->objectName(),
              "frmTabelPresentatiePc2");
    EXPECT_TRUE(window->frmTabelPresentatieL2->isHidden());
    EXPECT_EQ(window->Grid()->objectName(), "frmTabelPresentatieDataGrid");
    // The grid is a child of the page being shown. After the tab change below it has to be found
    // on the other page.
    EXPECT_EQ(window->Grid()->parentWidget(), window->frmTabelPresentatiePageControl->widget(0));
    // Forecast rows oldest first, all of the station's 24.
    DataSet &rows = *window->RowDataSet();
    ASSERT_EQ(rows.RecordCount(), 24);
    const DataSetField *dtg = rows.FindField("Dtg");
    EXPECT_LT(dtg->ValueAt(0).toDouble(), dtg->ValueAt(23).toDouble());
    EXPECT_EQ(rows.FindField("Station")->ValueAt(0).toInt(), A);
    EXPECT_EQ(titles(*window).value(0), "Tijd");
    EXPECT_EQ(window->Grid()->CellText(0, 0), FormatDateTime("ddd d mmm yyyy hh:nn", day));
    // The time stays in place while the elements scroll.
    EXPECT_EQ(window->Grid()->FrozenColumns(), 1);
    EXPECT_TRUE(window->Grid()->verticalHeader()->isVisible());

    window->frmTabelPresentatiePageControl->setCurrentIndex(1);
    EXPECT_EQ(window->Grid()->parentWidget(), window->frmTabelPresentatiePageControl->widget(1));
    // The reference was taken before the tab changed and now reads station B: the data set is
    // refilled, not replaced, so it stays valid.
    EXPECT_EQ(rows.FindField("Station")->ValueAt(0).toInt(), B);
    EXPECT_EQ(window->ElementCount(), 13);
}

TEST_F(TableWindow, HourlyObservationsCoverTheDayUpToTheNewestWholeUtcHour)
{
    import(DataKind::ObsRo, day, {B, A}, day + 1.0 / 24, 13, 1);
    import(DataKind::ObsRo, day, {A}, day + (14 * 60 + 20) / 1440.0, 1, 1);
    // The stations were imported as B, A, yet the tabs below start with A: their order does not
    // follow the import.
    const auto window = open(17);
    EXPECT_TRUE(window->frmTabelPresentatieP1->isHidden());
    EXPECT_EQ(tabs(*window), QStringList({"  De Bilt  ", "  " + QString::number(B) + "  "}));
    // The newest row is at 14:20, which is cut down to 14:00. The period then runs from 14:00 the
    // day before to 14:00, exactly one day.
    EXPECT_NEAR((window->ObservationPeriod().maxDtg - day) * 24, 14, 1e-6);
    EXPECT_NEAR(window->ObservationPeriod().maxDtg - window->ObservationPeriod().minDtg, 1, 1e-9);
    // Newest first; 14:20 lies past the whole hour.
    DataSet &rows = *window->RowDataSet();
    ASSERT_EQ(rows.RecordCount(), 13);
    // Thirteen hourly rows from 01:00 remain, so the newest one shown is that of 13:00. Times are
    // compared in hours with a tolerance because they are sums of binary fractions.
    EXPECT_NEAR((rows.FindField("Dtg")->ValueAt(0).toDouble() - day) * 24, 13, 1e-6);
}

TEST_F(TableWindow, NationalObservationsHaveATabPerDateNewestFirst)
{
    import(DataKind::ObsLo, day, {A, B}, day - 3, 2, 24);
    // Both sets are changed before the windows open, since a window copies its element list at
    // that moment.
    sets().GetTableSet(20)->Elements = {134, 45};
    sets().GetTableSet(21)->Elements = {46, 162, 4};
    const auto national = open(20);
    // Two rows per station, 24 hours apart, starting at day - 3, give two dates. The later one
    // comes first.
    EXPECT_EQ(tabs(*national), QStringList({FormatDateTime("ddd d mmm yyyy", day - 2),
                                            FormatDateTime("ddd d mmm yyyy", day - 3)}));
    EXPECT_EQ(national->TableElementList()[0], 134);
    EXPECT_EQ(national->ElementCount(), 2);
    // One leading column plus the two elements.
    ASSERT_EQ(national->Grid()->ColumnCount(), 3);
    EXPECT_EQ(titles(*national).value(0), "Station");
    // One row per station of the date, named from the station table.
    EXPECT_EQ(national->RowDataSet()->RecordCount(), 2);
    QStringList names;
    for (int r = 0; r < 2; ++r)
        names << national->Grid()->CellText(0, r);
    // The row order is not under test, so the names are sorted. Digits sort before letters, which
    // puts the number of B first.
    names.sort();
    EXPECT_EQ(names, QStringList({QString::number(B), "De Bilt"}));

    // Nothing was imported that this type shows. The columns are still built, with their titles,
    // and the label takes the place of the rows.
    const auto regional = open(21);
    EXPECT_EQ(regional->TableElementList()[0], 46);
    EXPECT_EQ(regional->ElementCount(), 3);
    EXPECT_EQ(titles(*regional).value(0), "Datum");
    EXPECT_TRUE(regional->frmTabelPresentatieL2->isVisible());
    EXPECT_EQ(regional->frmTabelPresentatieL2->text(), "Geen data aanwezig");
}

TEST_F(TableWindow, TheForecastListIsReadAgainOnEveryDropDownAndKeepsItsEntry)
{
    import(DataKind::ShortForecasts, day, {A}, day, 12, 1);
    import(DataKind::ShortForecasts, day + 0.25, {A}, day + 0.25, 12, 1);
    const auto window = open(2);
    ASSERT_EQ(window->cmbxFileTimeList->count(), 2);
    // The list runs from new to old, so entry 1 is the forecast of day and entry 0 that of day +
    // 0.25.
    choose(*window, 1);
    EXPECT_DOUBLE_EQ(window->CurrentFileTime(), day);
    const QString older = window->cmbxFileTimeList->currentText();

    // Fetched while the window is open: seen after the next drop-down, which leaves no tabs.
    import(DataKind::ShortForecasts, day + 0.5, {A, B}, day + 0.5, 12, 1);
    window->cmbxFileTimeListDropDown();
    EXPECT_EQ(window->cmbxFileTimeList->count(), 3);
    // The entry is kept by its time and not by its index: the new forecast comes in at the top and
    // moves the chosen one from 1 to 2.
    EXPECT_EQ(window->cmbxFileTimeList->currentText(), older);
    EXPECT_EQ(window->frmTabelPresentatiePageControl->count(), 0);
    // The tabs come back once an entry is chosen. The newest forecast has two stations, hence two
    // tabs.
    choose(*window, 0);
    EXPECT_EQ(tabs(*window).size(), 2);

    // Entry 2 is the forecast of day. It is deleted while chosen, so the next drop-down cannot
    // keep it and falls back to the newest entry.
    choose(*window, 2);
    deleteForecast("FcstSrt", day);
    window->cmbxFileTimeListDropDown();
    EXPECT_EQ(window->cmbxFileTimeList->count(), 2);
    EXPECT_EQ(window->cmbxFileTimeList->currentIndex(), 0);

    deleteForecast("FcstSrt", day + 0.25);
    deleteForecast("FcstSrt", day + 0.5);
    window->cmbxFileTimeListDropDown();
    // With the last forecasts gone the handler runs on an empty list. It must leave no tabs and
    // show the label.
    window->cmbxFileTimeListChange();
    EXPECT_EQ(window->frmTabelPresentatiePageControl->count(), 0);
    EXPECT_TRUE(window->frmTabelPresentatieL2->isVisible());
}

TEST_F(TableWindow, TheTabShownStaysOnlyWhereTheSameStationStandsAtItsPlace)
{
    import(DataKind::ShortForecasts, day, {A, B}, day, 6, 1);
    import(DataKind::ShortForecasts, day + 0.1, {A, B}, day + 0.1, 6, 1);
    import(DataKind::ShortForecasts, day + 0.2, {A, C}, day + 0.2, 6, 1);
    const auto window = open(2);
    // Entry 2 is day, entry 1 is day + 0.1 and entry 0 is day + 0.2. The first two have B on the
    // second tab, the last one has C there.
    choose(*window, 2);
    window->frmTabelPresentatiePageControl->setCurrentIndex(1);
    choose(*window, 1);
    EXPECT_EQ(window->frmTabelPresentatiePageControl->currentIndex(), 1);
    EXPECT_EQ(window->RowDataSet()->FindField("Station")->ValueAt(0).toInt(), B);
    choose(*window, 0);
    EXPECT_EQ(tabs(*window), QStringList({"  De Bilt  ", "  Eelde  "}));
    // The second tab exists here too, but it belongs to another station, so the window returns to
    // the first tab instead of silently showing Eelde in place of B.
    EXPECT_EQ(window->frmTabelPresentatiePageControl->currentIndex(), 0);
}

TEST_F(TableWindow, ChangedDisplayUnitsRebuildTheColumnsOnTheSameTab)
{
    import(DataKind::ObsRo, day, {A, B}, day + 1.0 / 24, 6, 1);
    const auto window = open(17);
    window->frmTabelPresentatiePageControl->setCurrentIndex(1);
    const int wind = columnOf(*window, "cEl69");
    ASSERT_GE(wind, 0);
    EXPECT_TRUE(window->Grid()->Column(wind).TitleCaption.endsWith("(m/s)"));
    const QStringList before = titles(*window);

    // Taken and ignored.
    for (int msg : {1038, 1039, 1047})
        postMessage(window.get(), msg);
    // Posted messages arrive only when the event loop runs. Without this call the comparison would
    // be made before the window had seen them.
    QApplication::processEvents();
    EXPECT_EQ(titles(*window), before);

    // The setting alone changes nothing on screen; the message makes the window rebuild its
    // columns. The index in wind stays usable because the elements and their order are the same.
    display().WindSpeedUnit = 2;
    postMessage(window.get(), TChildWindow::WM_SETTINGS_CHANGED);
    QApplication::processEvents();
    EXPECT_TRUE(window->Grid()->Column(wind).TitleCaption.endsWith("(km/uur)"));
    EXPECT_EQ(window->frmTabelPresentatiePageControl->currentIndex(), 1);
    EXPECT_EQ(window->Grid()->parentWidget(), window->frmTabelPresentatiePageControl->widget(1));
    DataSet &rows = *window->RowDataSet();
    ASSERT_GT(rows.RecordCount(), 0);
    EXPECT_EQ(rows.FindField("Station")->ValueAt(0).toInt(), B);
    // The text stands in the column of cEl69, but the raw number is in El69, in tenths of a metre
    // per second.
    const int stored = rows.FindField("El69")->ValueAt(0).toInt();
    EXPECT_EQ(window->Grid()->CellText(wind, 0), TableCellTexts::WindSpeedText(stored, 2));
    // Rules get the value in the display unit: a stored 50 is 5.0 m/s, so the rule value is 18
    // km/h. A change of unit therefore changes what a rule's constant is compared with.
    EXPECT_FLOAT_EQ(*window->GetRuleValue(69, rows), float(stored * 0.1 * 3.6));
}

TEST_F(TableWindow, RulesColourTheCellsOfTheRowsWhereTheyHold)
{
    const auto red = colorref::make(255, 0, 0);
    const auto green = colorref::make(0, 160, 0);
    const auto blue = colorref::make(0, 0, 255);
    const auto yellow = colorref::make(255, 255, 0);
    // The list is filled before the window opens. Its order counts: where several rules hold for
    // one cell the earliest decides the colour.
    PresentationSets::RuleList &stored = *sets().GetRuleList(17);
    stored.PushBack(new ElementSettingsDef(rule(9, 1, 1000, red))); // never holds
    stored.PushBack(new ElementSettingsDef(rule(9, 1, -1, green))); // the first that holds
    stored.PushBack(new ElementSettingsDef(rule(9, 1, -2, blue)));  // holds too, too late
    stored.PushBack(new ElementSettingsDef(rule(57, 1, -1, blue))); // missing at night
    ElementSettingsDef compare = rule(7, 1, 0, yellow);
    // Switches the comparison from the constant to another element, so the rule reads element 7
    // against element 8 and the 0 passed above plays no part.
    compare.Rule1IsValue = 0;
    compare.Rule1ElementDest = 8;
    stored.PushBack(new ElementSettingsDef(compare));
    // The dew point above the temperature in every third hour.
    import(DataKind::ObsRo, day, {A}, day, 24, 1, [](Record &record, int index) {
        if (index % 3 == 0)
            set(record, 8, 40);
});
const auto window = open(17);
TDDBGrid &grid = *window->Grid();
// Wide and high enough to bring the columns and rows that are read below into the grabbed image.
// The events must run before the grab so that the new layout is in place.
window->resize(1400, 900);
QApplication::processEvents();
const QImage image = grid.grab().toImage();
testsupport::keepScreenshot(window.get(), "table-window-rules");
DataSet &rows = *window->RowDataSet();
const int humidity = columnOf(*window, "El9");
const int radiation = columnOf(*window, "El57");
const int temperature = columnOf(*window, "El7");
const int dewPoint = columnOf(*window, "El8");
// Greater than 0 rules out both a missing column (-1) and the leading time column.
ASSERT_TRUE(humidity > 0 && radiation > 0 && temperature > 0 && dewPoint > 0);
int compared = 0, missing = 0;
// Row 0 is the current row, drawn in its own colours where no rule holds.
for (int r = 1; r < std::min(rows.RecordCount(), 13); ++r) {
    EXPECT_EQ(cellColour(grid, image, r, humidity), colorref::toQColor(green)) << r;
    // A missing value meets no rule. If it were read as 0 it would exceed -1 and the cell would
    // turn blue.
    const bool night = rows.FindField("El57")->ValueAt(r).isNull();
    missing += night;
    EXPECT_EQ(cellColour(grid, image, r, radiation),
              night ? QColor(Qt::white) : colorref::toQColor(blue))
        << r;
    const bool warmer =
        rows.FindField("El7")->ValueAt(r).toDouble() > rows.FindField("El8")->ValueAt(r).toDouble();
    compared += warmer;
    const QColor expected = warmer ? colorref::toQColor(yellow) : QColor(Qt::white);
    EXPECT_EQ(cellColour(grid, image, r, temperature), expected) << r;
    // A rule between two elements colours both cells, the one it starts from and the one it
    // compares with.
    EXPECT_EQ(cellColour(grid, image, r, dewPoint), expected) << r;
}
// Both outcomes were drawn.
EXPECT_TRUE(compared > 0 && compared < 12);
// Rows 1 to 12 are checked, so a count strictly between 0 and 12 proves that cells with and
// without the value were both seen. Otherwise the loop could pass on one outcome alone.
EXPECT_TRUE(missing > 0 && missing < 12);
} // namespace

TEST_F(TableWindow, ARuleOnARangeComparesItsMean)
{
    const auto green = colorref::make(0, 160, 0);
    // Function 3 with 13 has to colour the mean of 12.5 and leave 20 alone. Compared by its stored
    // number, 1510, the low range would stay white.
    sets().GetRuleList(3)->PushBack(new ElementSettingsDef(rule(138, 3, 13, green)));
    // 15-10 (mean 12.5) in even rows, 20-20 (mean 20) in odd ones: stored, both exceed 13.
    import(DataKind::MidForecasts, day, {A}, day, 8, 3, [](Record &record, int index) {
        set(record, 138, index % 2 == 0 ? 1510 : 2020);
});
const auto window = open(3);
TDDBGrid &grid = *window->Grid();
int column = columnOf(*window, "El138");
if (column < 0)
    column = columnOf(*window, "cEl138");
ASSERT_GT(column, 0);
const QImage image = grid.grab().toImage();
DataSet &rows = *window->RowDataSet();
ASSERT_EQ(rows.RecordCount(), 8);
// Starts past the current row, which has its own colours. The expected colour comes from the value
// in the row itself, so the sort order of the rows does not matter.
for (int r = 1; r < 8; ++r) {
    const bool low = rows.FindField("El138")->ValueAt(r).toInt() == 1510;
    EXPECT_EQ(cellColour(grid, image, r, column),
              low ? colorref::toQColor(green) : QColor(Qt::white))
        << r;
}
}

TEST_F(TableWindow, MovingTheFifthColumnToTheSecondPlaceMakesItTheFirstElement)
{
    import(DataKind::ObsRo, day, {A}, day, 6, 1);
    const auto window = open(17);
    TDDBGrid &grid = *window->Grid();
    // Column 0 is the time, so the fifth column shows the element at index 3.
    const int fifth = window->TableElementList()[3];
    const int count = window->ElementCount();
    // moveSection takes visual positions. The model columns can be passed here because no section
    // has been moved yet and the two still agree.
    grid.horizontalHeader()->moveSection(grid.ModelColumnOf(4), grid.ModelColumnOf(1));
    EXPECT_EQ(window->TableElementList()[0], fifth);
    // Element 16 was the first in the list and has moved up one place.
    EXPECT_EQ(window->TableElementList()[1], 16);
    EXPECT_EQ(window->ElementCount(), count);
    // A zero follows the last element; the move must not disturb that end mark.
    EXPECT_EQ(window->TableElementList()[count], 0);
}

TEST_F(TableWindow, ConfirmingTheSettingsUnchangedRebuildsTheColumnsInTheGridFont)
{
    import(DataKind::ObsRo, day, {A}, day, 6, 1);
    const auto window = open(17);
    const int wind = columnOf(*window, "cEl69");
    ASSERT_GE(wind, 0);
    // A unit changed without the message: only a rebuild shows it.
    display().WindSpeedUnit = 2;
    const QFont before = window->Grid()->GridFont();
    QString caption;
    // The handler has to be set before the menu is triggered, because the dialog is modal and
    // trigger returns only after it has been closed. That also keeps the captured caption alive
    // while the handler runs.
    testsupport::whenModal<TfrmTableSettings>([&caption](TfrmTableSettings *d) {
        caption = d->windowTitle();
        QTest::mouseClick(d->btnOk, Qt::LeftButton);
    });
    window->mnuTableSettings->trigger();
    EXPECT_EQ(caption, "Instellingen tabelpresentaties");
    EXPECT_TRUE(window->Grid()->Column(wind).TitleCaption.endsWith("(km/uur)"));
    EXPECT_EQ(window->Grid()->GridFont(), before);
    EXPECT_EQ(window->RowDataSet()->RecordCount(), 6);
}

TEST_F(TableWindow, OfTwoElementsWithOneTextTheChosenOneIsStored)
{
    sets().GetTableSet(21)->Elements = {141, 45};
    const auto window = open(21);
    // Both elements share one caption, so a choice stored by its text could not tell 141 from 166.
    // The list is searched by the number each item carries.
    ASSERT_EQ(catalogue->GetCaption(141, true), catalogue->GetCaption(166, true));
    testsupport::whenModal<TfrmTableSettings>([](TfrmTableSettings *d) {
        QListWidget *source = d->frmDragDrop->tlstSource;
        for (int i = 0; i < source->count(); ++i)
            source->item(i)->setSelected(source->item(i)->data(Qt::UserRole).toInt() == 166);
        // Moves the selected item to the chosen elements, where it is added behind the existing
        // two.
        d->frmDragDrop->spbtnIncludeClick();
        QTest::mouseClick(d->btnOk, Qt::LeftButton);
    });
    window->mnuTableSettingsClick();
    EXPECT_EQ(window->ElementCount(), 3);
    EXPECT_EQ(window->TableElementList()[0], 141);
    EXPECT_EQ(window->TableElementList()[1], 45);
    EXPECT_EQ(window->TableElementList()[2], 166);
}

TEST_F(TableWindow, SavingChangesTheStoreAndNoOtherOpenWindow)
{
    import(DataKind::ObsRo, day, {A}, day, 6, 1);
    const auto first = open(17);
    const auto second = open(17);
    // A copy and not a reference, so a later change in the window's own list would show up as a
    // difference.
    const PresentationSets::ElementList original = second->TableElementList();
    first->Grid()->horizontalHeader()->moveSection(first->Grid()->ModelColumnOf(4),
                                                   first->Grid()->ModelColumnOf(1));
    ASSERT_NE(first->TableElementList(), original);
    first->mnuSaveTableSettings->trigger();
    // Moving the column changed the list of the first window only; saving copies it to the store.
    // The second window keeps what it read on opening, and one opened afterwards gets the saved
    // list.
    EXPECT_EQ(sets().GetTableSet(17)->Elements, first->TableElementList());
    EXPECT_EQ(second->TableElementList(), original);
    const auto third = open(17);
    EXPECT_EQ(third->TableElementList(), first->TableElementList());
}

TEST_F(TableWindow, TheFramesSettingsReachEveryWindowOfTheType)
{
    import(DataKind::ObsRo, day, {A}, day, 6, 1);
    const auto first = open(17);
    const auto second = open(17);
    // The store is changed while both windows are open. They are expected to take over the new
    // rule and font when the settings are applied.
    sets().GetRuleList(17)->PushBack(new ElementSettingsDef(rule(7, 1, 0, 0xFF)));
    QFont font(QStringLiteral("DejaVu Serif"), 14);
    FontToRecord(font, sets().TableFont(17));
    // The braces fill the list with zeros, which ends it behind the two elements set next.
    PresentationSets::ElementList chosen{};
    chosen[0] = 7;
    chosen[1] = 16;
    for (TChildWindow *child :
         {static_cast<TChildWindow *>(first.get()), static_cast<TChildWindow *>(second.get())})
        child->ApplyTableSettings(chosen, true);
    for (const auto *window : {first.get(), second.get()}) {
        EXPECT_EQ(window->ElementCount(), 2);
        // Two elements and the leading column.
        EXPECT_EQ(titles(*window).size(), 3);
        EXPECT_EQ(window->RuleList().Count(), 1);
        EXPECT_EQ(window->Grid()->GridFont().family(),
                  FontFromRecord(*sets().TableFont(17)).family());
    }
}

TEST_F(TableWindow, PrintsTheTabWithItsTitleAndComesBackInTheTableFont)
{
    import(DataKind::ObsRo, day, {A}, day, 24, 1);
    const auto window = open(17, "Uurlijkse waarnemingen");
    // Noted before the font is enlarged, as these are the widths the grid must have again after
    // printing.
    std::vector<int> widths;
    for (int c = 0; c < window->Grid()->ColumnCount(); ++c)
        widths.push_back(window->Grid()->Column(c).Width);
    // A font that differs from the stored one. Printing has to end with the stored table font, so
    // this one must not survive.
    window->SetGridFont(QFont(QStringLiteral("DejaVu Serif"), 16), true);
    window->Print();
    const testsupport::PdfFile printed(PrintTarget::application().lastPdf());
    ASSERT_TRUE(printed.exists());
    // The gap after the colon is three spaces wide: one separator and the two that pad the tab
    // caption.
    EXPECT_EQ(printed.title().toStdString(), "Uurlijkse waarnemingen:   De Bilt");
    const int pages = printed.pageCount();
    ASSERT_GE(pages, 1);
    for (int p = 1; p <= pages; ++p) {
        const QString text = printed.pageText(p);
        // Each page must carry its own number and the total, as in "Pagina : 1 van 2". The pattern
        // allows any white space because text taken from a PDF does not keep its exact spacing.
        EXPECT_TRUE(text.contains(
            QRegularExpression(QStringLiteral("Pagina\\s*:\\s*%1\\s+van\\s+%2").arg(p).arg(pages))))
            << text.toStdString();
    }
    EXPECT_TRUE(printed.pageText(1).contains("Uurlijkse waarnemingen: De Bilt"));
    EXPECT_TRUE(printed.text().contains("Temperatuur"));

    EXPECT_EQ(window->Grid()->GridFont(), FontFromRecord(*sets().TableFont(17)));
    std::vector<int> after;
    for (int c = 0; c < window->Grid()->ColumnCount(); ++c)
        after.push_back(window->Grid()->Column(c).Width);
    EXPECT_EQ(after, widths);
    EXPECT_TRUE(window->frmTabelPresentatiePageControl->isVisible());
}

TEST_F(TableWindow, AForecastPrintNamesTheTabAndTheForecastTime)
{
    import(DataKind::ShortForecasts, day + 0.25, {A}, day + 0.25, 48, 1);
    const auto window = open(2, "Uurlijkse verwachting");
    window->mnuPrint->trigger();
    const testsupport::PdfFile printed(PrintTarget::application().lastPdf());
    // A forecast title has the full tab caption in brackets, padding included, followed by the
    // time of the forecast.
    const QString title = "Uurlijkse verwachting: (  De Bilt  ) " +
                          FormatDateTime("dddd d mmm yyyy hh:nn", day + 0.25);
    EXPECT_EQ(printed.title().toStdString(), title.toStdString());
    // Runs of white space are reduced to one space on both sides, since the spacing of extracted
    // text cannot be relied on.
    EXPECT_TRUE(printed.pageText(1).simplified().contains(title.simplified()));
    // 48 rows run over more than one page.
    EXPECT_GE(printed.pageCount(), 2);
}

// Types the path into the save dialog and presses Save.
void saveAs(QFileDialog *files, const QString &path, int filter, QString *proposed)
{
    // These are the object names inside Qt's own file dialog. A native dialog of the platform has
    // no such children, and the check below would then fail.
    auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    auto *buttons = files->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    ASSERT_TRUE(name && buttons);
    // Has to be read before the path is typed over it.
    if (proposed)
        *proposed = name->text();
    // The filter is chosen before the path is typed, because Qt may rewrite the suffix of the name
    // in a save dialog when the filter changes.
    files->selectNameFilter(files->nameFilters().value(filter));
    name->setText(path);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Save), Qt::LeftButton);
}

TEST_F(TableWindow, ExportWritesTextAndCommaSeparatedFilesNamedAfterTheTab)
{
    import(DataKind::ObsRo, day, {A}, day, 6, 1);
    const auto window = open(17, "Uurlijkse waarnemingen");
    // A file dialog's model would read and watch the working folder while the window is open.
    EXPECT_EQ(window->findChildren<QFileDialog *>().size(), 0);
    EXPECT_EQ(window->findChildren<QFileSystemModel *>().size(), 0);
    QString proposed, title;
    QStringList filters;
    // Given without a suffix: the files read back below show that .txt or .csv is added according
    // to the chosen filter.
    const QString stem = dir.path() + "/De Bilt";
    testsupport::whenModal<QFileDialog>([&](QFileDialog *files) {
        title = files->windowTitle();
        filters = files->nameFilters();
        saveAs(files, stem, 0, &proposed);
    });
    // Compared after the export, which must not send anything to the printer.
    const QString printedBefore = PrintTarget::application().lastPdf();
    window->frmTabelPresentatieExporteren->trigger();
    EXPECT_EQ(title, "Opslaan Als...");
    EXPECT_EQ(filters, QStringList({"Tekst (*.txt)", "Komma gescheiden tekst (*.csv)"}));
    EXPECT_EQ(proposed, "De Bilt");
    EXPECT_EQ(PrintTarget::application().lastPdf(), printedBefore);
    // In the system's encoding, UTF-8 here, units and all.
    QStringDecoder utf8(QStringConverter::Utf8);
    // A strict decode: a degree sign written as the single Latin-1 byte would be invalid UTF-8 and
    // set the error flag checked below.
    const QString text = utf8(testsupport::readFile(stem + ".txt"));
    EXPECT_FALSE(utf8.hasError());
    EXPECT_TRUE(text.contains("Uurlijkse waarnemingen:   De Bilt")) << text.toStdString();
    EXPECT_TRUE(text.contains("Temperatuur"));
    EXPECT_TRUE(text.contains(QString::fromUtf8("(°C)"))) << text.toStdString();

    testsupport::whenModal<QFileDialog>(
        [&](QFileDialog *files) { saveAs(files, stem, 1, nullptr); });
    window->frmTabelPresentatieExporteren->trigger();
    // Latin-1 turns each byte into one character, so the commas can be counted whatever the
    // encoding of the units.
    const QString csv = QString::fromLatin1(testsupport::readFile(stem + ".csv"));
    // Six rows with at least ten commas each.
    EXPECT_GE(csv.count(QLatin1Char(',')), 6 * 10) << csv.toStdString();
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(TableWindow, AnExportIntoAReadOnlyFolderSaysItCannotSave)
{
    import(DataKind::ObsRo, day, {A}, day, 6, 1);
    const auto window = open(17, "Uurlijkse waarnemingen");
    // Root writes into any folder it may change, but not into the process tree.
    QString folder = QStringLiteral("/proc");
    if (::getuid() != 0) {
        folder = dir.path() + "/closed";
        ASSERT_TRUE(QDir().mkpath(folder));
        // Read and search permission without write permission, so the folder can be entered but no
        // file can be made in it.
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    }
    testsupport::whenModal<QFileDialog>(
        [&](QFileDialog *files) { saveAs(files, folder + "/De Bilt", 0, nullptr); });
    window->frmTabelPresentatieExporteren->trigger();
    if (folder != "/proc")
        ::chmod(QFile::encodeName(folder).constData(), 0755);
    // Comparing the whole list also proves that there was one box and no more. The path in it has
    // the suffix that was added to the typed name.
    EXPECT_EQ(boxes, QStringList{LastErrorMessage("Kan het bestand niet opslaan",
                                                  folder + "/De Bilt.txt")});
    // Spells the message out, with the space at either end, so a change in LastErrorMessage cannot
    // go unnoticed by changing both sides above.
    EXPECT_EQ(boxes.value(0), " Kan het bestand niet opslaan: (" + folder + "/De Bilt.txt) ");
    EXPECT_FALSE(QFile::exists(folder + "/De Bilt.txt"));
}

// Gives a save a folder of its own, so a snapshot of that folder shows the target and anything
// left beside it.
QString folderIn(const QTemporaryDir &dir, const QString &name)
{
    QDir().mkpath(dir.filePath(name));
    return dir.filePath(name);
}

// One save as the user makes it, on a window the site opened.
struct Save
{
    QString path;
    // Called several times on the same window, so each call must set up its dialog handlers again.
    std::function<void()> run;
    QString box;                                   // what the user is told when it fails
    std::function<bool(const QByteArray &)> whole; // a completed save's bytes
    // Keeps the window alive for as long as the save can be run.
    std::shared_ptr<QWidget> window;
};

// Declared ahead because Site names it in a function type while the class itself takes Site as a
// test parameter.
class SaveRefused;

// One place in the program that saves a file. Its function prepares the data and window and hands
// back the save without running it.
struct Site
{
    const char *name;
    std::function<Save(SaveRefused &)> open;
};
// GoogleTest finds this by its name and argument type and prints the site's name instead of its
// bytes.
void PrintTo(const Site &site, std::ostream *out)
{
    *out << site.name;
}

// Each case pairs a site with one way in which the disk refuses. The static functions below are
// the sites; they get the fixture as an argument because they are stored as plain function
// pointers.
class SaveRefused : public TableWindow,
                    public testing::WithParamInterface<std::tuple<Site, fulldisk::Refusal>>
{
public:
    static Save tableExport(SaveRefused &f)
    {
        f.import(DataKind::ObsRo, f.day, {A}, f.day, 6, 1);
        // Shared ownership, because the window is captured in a std::function, whose content must
        // be copyable. A lambda holding the unique_ptr from open() would not be.
        auto window = std::make_shared<TfrmTabelPresentatie>(f.frame, 17, &f.module);
        window->SetPrintTitle("Uurlijkse waarnemingen");
        QApplication::processEvents();
        const QString stem = folderIn(f.dir, "export") + "/De Bilt";
        return {stem + ".txt",
                [window, stem] {
                    testsupport::whenModal<QFileDialog>(
                        [stem](QFileDialog *files) { saveAs(files, stem, 0, nullptr); });
                    window->frmTabelPresentatieExporteren->trigger();
                },
                LastErrorMessage("Kan het bestand niet opslaan", stem + ".txt"),
                [](const QByteArray &bytes) {
                    return bytes.contains("Uurlijkse waarnemingen:   De Bilt") &&
                           bytes.contains("Temperatuur");
                },
                window};
    }

    static Save ruleFile(SaveRefused &f)
    {
        const ElementSettingsDef wind = rule(69, 4, 12, colorref::make(255, 255, 0));
        // Stored before the window opens so that the settings dialog has a rule to write to the
        // file.
        IniT->GetPresentationSets().GetRuleList(17)->PushBack(new ElementSettingsDef(wind));
        f.import(DataKind::ObsRo, f.day, {A}, f.day, 6, 1);
        auto window = std::make_shared<TfrmTabelPresentatie>(f.frame, 17, &f.module);
        QApplication::processEvents();
        const QString path = folderIn(f.dir, "regels") + "/wind.rul";
        return {path,
                [window, path] {
                    // Two dialogs are nested here: the handler for the file dialog is set inside
                    // the one for the settings dialog, just before the menu opens it.
                    testsupport::whenModal<TfrmTableSettings>([path](TfrmTableSettings *d) {
                        d->pgctrlSettings->setCurrentWidget(d->tbshtElementRules);
                        testsupport::whenModal<QFileDialog>(
                            [path](QFileDialog *files) { saveAs(files, path, 0, nullptr); });
                        d->mnuSaveToFile->trigger();
                        // Cancel closes the settings dialog so that trigger can return. The rule
                        // file has been written or refused by then.
                        QTest::mouseClick(d->btnCancel, Qt::LeftButton);
                    });
                    window->mnuTableSettings->trigger();
                },
                LastErrorMessage("Kan het bestand niet opslaan", path),
                [wind](const QByteArray &bytes) { return bytes == wind.ToBytes(); }, window};
    }

    static Save graphLayout(SaveRefused &f)
    {
        f.import(DataKind::ShortForecasts, f.day, {A}, f.day, 24, 1);
        auto window = std::make_shared<TfrmGrafiekPresentatie>(f.frame, 5, &f.module);
        QApplication::processEvents();
        const QString path = f.initFolder() + TfrmGrafiekPresentatie::kLayoutFileName;
        // This message includes the system's reason, so the expected text is built from the error
        // number of the current refusal. strerror answers in the locale's encoding.
        const QString reason =
            QString::fromLocal8Bit(std::strerror(std::get<1>(f.GetParam()).error));
        // No control reaches this save: it runs as the program would call it.
        return {path, [window] { window->frmGrafiekPresentatieSaveGraphicPositionsClick(); },
                LastErrorMessage("Filelengte niet OK  ", path + ": " + reason),
                [window](const QByteArray &bytes) {
                    // Read from the window at the moment of checking, so the file is compared with
                    // the layout as it then is.
                    return bytes == window->Layout().Record().ToBytes();
                },
                window};
    }
};

const Site kSites[] = {{"TableExport", &SaveRefused::tableExport},
                       {"RuleFile", &SaveRefused::ruleFile},
                       {"GraphLayout", &SaveRefused::graphLayout}};

// Each call of the save refused in turn: one box each time, the older file byte for byte and
// nothing beside it; once the disk takes writes again the save completes.
TEST_P(SaveRefused, SaysSoKeepsTheOlderFileAndTheNextSaveCompletes)
{
    const auto &[site, refusal] = GetParam();
    const Save save = site.open(*this);
    // Opening the window must not report anything itself, or the box counted later could come from
    // there.
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    const QByteArray older = "een ouder bestand";
    // Puts a file at the target first, so each save below is one that replaces existing data.
    ASSERT_TRUE(testsupport::writeFile(save.path, older));
    const QString folder = QFileInfo(save.path).absolutePath();
    const auto before = fulldisk::snapshot(folder);
    for (const fulldisk::Call &call : fulldisk::kWriteCalls) {
        SCOPED_TRACE(call.name);
        boxes.clear();
        {
            // The refusal lasts as long as this object, so the block ends it before the folder is
            // read again.
            fulldisk::RefuseCall refuse(call.kind, refusal.error);
            save.run();
            // Proves that the save really made this kind of call. Without it a save that never did
            // would seem to have survived the refusal.
            EXPECT_GT(refuse.refused(), 0);
        }
        // Joined with line breaks, a second box would make the text differ, so this checks the
        // number of boxes as well as the wording.
        EXPECT_EQ(boxes.join('\n').toStdString(), save.box.toStdString());
        EXPECT_EQ(fulldisk::snapshot(folder), before);
    }
    boxes.clear();
    // Run on the same window after the refusals, which shows that a failed save leaves nothing
    // behind that blocks the next one.
    save.run();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    EXPECT_TRUE(save.whole(testsupport::readFile(save.path)));
}

// Every site is combined with every refusal, so a new entry in kSites is tested against all of
// them without further code.
INSTANTIATE_TEST_SUITE_P(Sites, SaveRefused,
                         testing::Combine(testing::ValuesIn(kSites),
                                          testing::ValuesIn(fulldisk::kRefusals)),
                         fulldisk::CaseName());

TEST_F(TableWindow, ActivationAndClosingSwitchTheFramesCommands)
{
    const auto window = open(4);
    EXPECT_TRUE(window->frmTabelPresentatieL2->isVisible());
    // Drops what opening the window has recorded in the frame.
    frame.calls.clear();
    window->Activated();
    EXPECT_FALSE(frame.zoom);
    EXPECT_FALSE(frame.notStretchedEnabled);
    EXPECT_FALSE(frame.notStretchedChecked);
    EXPECT_TRUE(frame.print);
    // Without tabs print and export do nothing.
    const QString before = PrintTarget::application().lastPdf();
    window->Print();
    EXPECT_EQ(PrintTarget::application().lastPdf(), before);
    // Activation switched printing on in the frame; closing has to switch it off again, as no
    // table is left to print.
    window->close();
    EXPECT_FALSE(frame.print);
}

} // namespace
