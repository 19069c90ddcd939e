/*
 * Tests the ensemble window on its own, with a fake main frame in place of the program. Each test
 * imports curves, opens the window, picks entries from its run, station and element lists, and
 * reads back the lists, the legend plan and the chart. The window relies on global objects for
 * settings, stations and elements, so the fixture creates them before a window opens and takes
 * them down afterwards. Choices also pass through those globals from one window to the next. The
 * printing tests examine the PDF's text, or its first page as a picture.
 */
#include "presentations/TfrmEpsPresentation.h"

#include "core/Errorhandling.h"
#include "core/FormatDateTime.h"
#include "core/Standard.h"
#include "core/TInit.h"
#include "core/TStations.h"
#include "core/TSysInfo.h"
#include "platform/report/PrintTarget.h"
#include "presentations/components/DropDownCombo.h"
#include "presentations/components/TimeChart.h"
#include "tests/fixtures/StationFileWriter.h"
#include "tests/presentations/EpsDbFixture.h"
#include "tests/presentations/components/DrawnChartTexts.h"
#include "tests/support/FakeMainFrame.h"
#include "tests/support/PdfFile.h"
#include "tests/support/Screenshots.h"

#include <QAction>
#include <QApplication>
#include <QAreaSeries>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QtEndian>

namespace {

using testsupport::FakeMainFrame;

// The first page of a PDF as a picture, through poppler's pdftoppm.
QImage pageImage(const QString &pdf, const QString &folder)
{
    // The call waits for the program to end, so the picture is complete when it is loaded. With
    // -singlefile the name is page.png, without a page number. If the program cannot run, the
    // image is null and the caller has to check for that.
    QProcess::execute(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"),
                       QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-singlefile"),
                       pdf, folder + QStringLiteral("/page")});
    return QImage(folder + QStringLiteral("/page.png")).convertToFormat(QImage::Format_RGB32);
}

bool near(QRgb a, const QColor &b, int tolerance)
{
    // Each channel is compared by itself, so smoothing at edges and rounding of colours do not
    // spoil a match.
    return std::abs(qRed(a) - b.red()) <= tolerance &&
           std::abs(qGreen(a) - b.green()) <= tolerance &&
           std::abs(qBlue(a) - b.blue()) <= tolerance;
}

// The longest straight run of grid pixels (the grid's grey) that has one band's colour on both
// sides: a grid line drawn across a band, between two lines across it. The plume's curves are
// neither grey nor straight.
int longestGridRunInsideABand(const QImage &page, const QList<QColor> &bands)
{
    const QColor grid(Qt::gray);
    const auto across = [&](QPoint p, QPoint side) {
        if (!near(page.pixel(p), grid, 24))
            return false;
        for (const QColor &band : bands) {
            // The same band must lie on both sides; a grid line that runs along the edge between
            // two colours does not count.
            if (near(page.pixel(p - side), band, 12) && near(page.pixel(p + side), band, 12))
                return true;
        }
        return false;
    };
    int longest = 0;
    // The margin of 4 equals the distance to the side pixels, which keeps both of them inside the
    // picture.
    for (int y = 4; y < page.height() - 4; ++y) {
        for (int x = 4, run = 0; x < page.width() - 4; ++x) {
            // For a horizontal line the pixels above and below are tested. One miss sets the run
            // back to 0, and each row starts anew.
            run = across({x, y}, {0, 4}) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    // The same search down the columns, with the side pixels to the left and right.
    for (int x = 4; x < page.width() - 4; ++x) {
        for (int y = 4, run = 0; y < page.height() - 4; ++y) {
            run = across({x, y}, {4, 0}) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    return longest;
}

// Owns the globals the window reads, and offers helpers that act on the window as a user would.
// Station B is left out of the station file on purpose, so that one station has no name.
class EpsWindow : public EpsDb
{
protected:
    static constexpr int C = 6391; // "arcen", in small letters

    void SetUp() override
    {
        EpsDb::SetUp();
        QDir().mkpath(initFolder());
        ASSERT_TRUE(
            StationFileWriter::write(dir.path() + "/NlStat.dat",
                                     {{A, "De Bilt", 1, 2, 100, 200}, {C, "arcen", 1, 2, 5, 5}}));
        // Error messages are collected in a list instead of being shown, so tests can check that
        // none came.
        m_previousSink =
            SetErrorSink([this](const QString &, const QString &message) { boxes << message; });
        SysInfo = new TSysInfo;
        // Made after SysInfo, which it is given by reference; TearDown deletes the two in the
        // opposite order.
        IniT = new TInit(initFolder(), dir.path() + "/data", *SysInfo, nullptr);
        IniT->GetProgramSettings(TInit::Current)->WindSpeedUnit = 1;
        IniT->GetProgramSettings(TInit::Current)->GustUnit = 1;
        IniT->GetProgramSettings(TInit::Current)->CloudUnit = 2;
        Stations = new TStations(dir.path());
        // Borrowed from the fixture's catalogue, which is why TearDown clears this pointer without
        // deleting it.
        ElementsInfo = catalogue.get();
        ASSERT_TRUE(pdf.isValid());
        PrintTarget::application().printToPdf(pdf.path());
    }
    void TearDown() override
    {
        ElementsInfo = nullptr;
        delete Stations;
        Stations = nullptr;
        delete IniT;
        IniT = nullptr;
        delete SysInfo;
        SysInfo = nullptr;
        // The sink set in SetUp captures this fixture, so it must be replaced before the fixture
        // is gone.
        SetErrorSink(std::move(m_previousSink));
        PrintTarget::application().useEnvironment();
        EpsDb::TearDown();
    }

    QString initFolder() const { return dir.path() + "/init/"; }
    ProgramSettings &settings() { return *IniT->GetProgramSettings(TInit::Current); }

    std::unique_ptr<TfrmEpsPresentation> open()
    {
        auto window = std::make_unique<TfrmEpsPresentation>(frame, 29, &module, share.get());
        window->show();
        QApplication::processEvents();
        return window;
    }

    // The plume of the notes: two bands and three lines of source 1.
    QList<Curve> plume(int station, int element, double modelRun)
    {
        // At the first step the outer band runs from 2 to 9 and the inner from 4 to 7, with the
        // lines at 5, 6 and 5.5 between them. Each curve then rises by its own step.
        return {curve(station, element, -1025, rising(2, 0.05), modelRun),
                curve(station, element, 1025, rising(9, 0.1), modelRun),
                curve(station, element, -1010, rising(4, 0.05), modelRun),
                curve(station, element, 1010, rising(7, 0.07), modelRun),
                curve(station, element, -2, rising(5, 0.06), modelRun),
                curve(station, element, -3, rising(6, 0.04), modelRun),
                curve(station, element, -4, rising(5.5, 0.09), modelRun)};
    }

    static QList<int> data(const QComboBox *list)
    {
        QList<int> numbers;
        for (int i = 0; i < list->count(); ++i)
            numbers << list->itemData(i).toInt();
        return numbers;
    }
    static QStringList texts(const QComboBox *list)
    {
        QStringList all;
        for (int i = 0; i < list->count(); ++i)
            all << list->itemText(i);
        return all;
    }
    // As the user picks an entry.
    static void choose(DropDownCombo *list, int number)
    {
        const int index = list->findData(number);
        ASSERT_GE(index, 0) << number;
        list->setCurrentIndex(index);
        // Qt sends activated only for a user's choice, not for setCurrentIndex, so the signal is
        // sent by hand.
        emit list->activated(index);
        QApplication::processEvents();
    }
    static QCheckBox *legendBox(TfrmEpsPresentation &window, int curveId)
    {
        // Finds the curve in the current plan and then its check box, whose object name is the
        // series name with "Legend" behind it. The result is null if the plan lacks the curve.
        // Look it up again after choosing another element, as the plan follows the element.
        for (const EpsSeries *s : window.Plan().Legend()) {
            if (s->curveId == curveId)
                return window.EpsChart()->CheckLegend()->findChild<QCheckBox *>(s->name + "Legend");
        }
        return nullptr;
    }
    static QString seriesOf(TfrmEpsPresentation &window, int curveId)
    {
        for (const EpsSeries *s : window.Plan().Legend()) {
            if (s->curveId == curveId)
                return s->name;
        }
        // An empty name means that the curve is not in the present plan.
        return {};
    }

    FakeMainFrame frame;
    QStringList boxes;
    QTemporaryDir pdf;

private:
    ErrorSink m_previousSink;
};

TEST_F(EpsWindow, AnEmptyEpsShowsEmptyListsAndNoData)
{
    // With no presentation area to share, the window is expected to fill the whole area that the
    // frame reports.
    frame.areaWidth = 900;
    frame.areaHeight = 600;
    auto window = open();
    EXPECT_EQ(window->size(), QSize(900, 600));
    EXPECT_EQ(window->pos(), QPoint(0, 0));
    EXPECT_EQ(window->lblModelRun->text(), "Gemaakt op:");
    EXPECT_EQ(window->lblElement->text(), "Element:");
    EXPECT_EQ(window->lblStation->text(), "Station:");
    EXPECT_EQ(window->actPrint->text(), "Af&drukken...");
    EXPECT_EQ(window->cmbxFileTimeList->count(), 0);
    EXPECT_EQ(window->cmbxStationList->count(), 0);
    EXPECT_EQ(window->cmbxElementList->count(), 0);
    EXPECT_TRUE(window->lblNoData->isVisible());
    EXPECT_EQ(window->lblNoData->text(), "Geen data aanwezig");
    EXPECT_FALSE(window->EpsChart()->isVisible());
    EXPECT_FALSE(window->actPrint->isEnabled());
    // Zero means that each lock on redrawing taken during the build was released again.
    EXPECT_EQ(window->RedrawLocks(), 0);

    // The frame's print command previews all the same.
    window->Print();
    EXPECT_EQ(testsupport::PdfFile(PrintTarget::application().lastPdf()).pageCount(), 1);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
}

TEST_F(EpsWindow, ListsFollowTheRunStationsAndThePreferredElementOrder)
{
    // Rows with curve number 0 carry the preferred elements, in order. " 14 " is read without its
    // blanks, "zeven" is no number and is skipped, and 99 stays in the order although no curve has
    // it.
    importNames({{1, 0, "7"}, {2, 0, " 14 "}, {3, 0, "zeven"}, {4, 0, "99"}, {1, -2, "Controle"}});
    QList<Curve> curves;
    for (int element : {4, 7, 14, 69})
        curves << curve(A, element, -2, flat(3), run);
    curves << curve(B, 7, -2, flat(1), run) << curve(C, 7, -2, flat(1), run)
           << curve(A, 7, 5, flat(1), run); // not showable
    // The older run is imported first, so the newest-first order below cannot come from the order
    // of import.
    importEps(run - 1, {curve(A, 7, -2, flat(1), run - 1)});
    importEps(run, curves);

    auto window = open();
    EXPECT_EQ(window->FileTimes(), (std::vector<double>{run, run - 1}));
    EXPECT_EQ(window->cmbxFileTimeList->currentIndex(), 0);
    EXPECT_EQ(window->cmbxFileTimeList->itemText(0), FormatDateTime("dddd d mmm yyyy hh:nn", run));
    // Sorted by their texts without regard to case; the unknown station by its number.
    EXPECT_EQ(texts(window->cmbxStationList), (QStringList{"6999", "arcen", "De Bilt"}));
    choose(window->cmbxStationList, A);
    EXPECT_EQ(window->ElementOrder(), (std::vector<int>{7, 14, 99}));
    // The preferred 7 and 14 come first, then the remaining 4 and 69. The 99 is missing here
    // because the list holds only elements with data.
    EXPECT_EQ(data(window->cmbxElementList), (QList<int>{7, 14, 4, 69}));
    EXPECT_TRUE(window->HasData());
    EXPECT_TRUE(window->EpsChart()->isVisible());
    EXPECT_FALSE(window->lblNoData->isVisible());
    EXPECT_TRUE(window->actPrint->isEnabled());
    // Curve 5 was imported as well but cannot be shown, which leaves the control curve alone.
    ASSERT_EQ(window->Plan().Legend().size(), 1u);
    EXPECT_EQ(window->Plan().Legend()[0]->title, "Controle");
    EXPECT_EQ(window->EpsChart()->SeriesTitle(window->Plan().Legend()[0]->name), "Controle");
}

TEST_F(EpsWindow, UnitTextsAndASettingsChangeRedrawInTheNewUnit)
{
    importEps(run, {curve(A, 69, -2, flat(10), run), curve(A, 4, -2, flat(6), run),
                    curve(C, 69, -2, flat(3), run)});
    auto window = open();
    choose(window->cmbxStationList, C);
    choose(window->cmbxElementList, 69);
    const QString name = catalogue->GetCaption(69, false);
    EXPECT_EQ(window->cmbxElementList->currentText(), name + " (m/s) ");

    settings().WindSpeedUnit = 3;
    // The settings object was changed in place; this call is what makes the window convert its
    // values and rebuild its texts and axis.
    window->SettingsChanged();
    EXPECT_EQ(window->cmbxFileTimeList->currentIndex(), 0);
    EXPECT_EQ(window->cmbxStationList->currentData().toInt(), C);
    EXPECT_EQ(window->cmbxElementList->currentText(), name + " (Bft) ");
    // Force 2 runs from about 1.6 to 3.3 m/s, so the stored 3 becomes 2.
    EXPECT_EQ(window->Plan().Legend()[0]->points[0].value, 2.0f); // 3 m/s
    EXPECT_EQ(window->EpsChart()->AxisMinimum(), 0);
    EXPECT_EQ(window->EpsChart()->AxisMaximum(), 12);
    EXPECT_EQ(window->RedrawLocks(), 0);
}

TEST_F(EpsWindow, AnElementWithoutStepsKeepsTheIncrementOfTheBuildBefore)
{
    // Element 69 is shown first to leave an increment of 0.5 behind. Element 9 then brings its own
    // bounds, 0 and 100, but no increment, so the test depends on this order.
    importEps(run, {curve(A, 69, -2, rising(1, 0.1), run), curve(A, 9, -2, rising(40, 0.5), run)});
    auto window = open();
    choose(window->cmbxElementList, 69);
    EXPECT_EQ(window->EpsChart()->AxisIncrement(), 0.5);
    choose(window->cmbxElementList, 9);
    EXPECT_EQ(window->EpsChart()->AxisMinimum(), 0);
    EXPECT_EQ(window->EpsChart()->AxisMaximum(), 100);
    EXPECT_EQ(window->EpsChart()->AxisIncrement(), 0.5);
}

TEST_F(EpsWindow, ASecondWindowStartsOnTheStationAndElementChosenLast)
{
    importEps(run, {curve(A, 7, -2, flat(1), run), curve(A, 14, -2, flat(1), run),
                    curve(C, 7, -2, flat(1), run), curve(C, 14, -2, flat(1), run)});
    auto first = open();
    choose(first->cmbxStationList, C);
    choose(first->cmbxElementList, 14);
    // The choice is written to the shared IniT at once, while the first window is still open; the
    // second window starts from there.
    EXPECT_EQ(IniT->EpsLastStation, C);
    EXPECT_EQ(IniT->EpsLastElement, 14);

    auto second = open();
    EXPECT_EQ(second->cmbxStationList->currentData().toInt(), C);
    EXPECT_EQ(second->cmbxElementList->currentData().toInt(), 14);

    // Choices the newest run lacks fall back to the first entries.
    IniT->EpsLastStation = 1234;
    IniT->EpsLastElement = 99;
    auto third = open();
    EXPECT_EQ(third->cmbxStationList->currentIndex(), 0);
    EXPECT_EQ(third->cmbxElementList->currentIndex(), 0);
}

TEST_F(EpsWindow, ACurveSwitchedOffStaysOffAcrossElementsAndNewCurvesStartOn)
{
    // Element 14 has neither of element 7's curves, so going there and back rebuilds the chart
    // without curve -3 in between. Its state must therefore be kept outside the chart.
    importEps(run, {curve(A, 7, -2, flat(1), run), curve(A, 7, -3, flat(2), run),
                    curve(A, 14, -5, flat(3), run)});
    auto window = open();
    choose(window->cmbxElementList, 7);
    QCheckBox *box = legendBox(*window, -3);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isChecked());
    // The point lies at the left edge, half way up, where the check mark is drawn.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    EXPECT_FALSE(window->EpsChart()->SeriesActive(seriesOf(*window, -3)));
    EXPECT_TRUE(window->EpsChart()->SeriesActive(seriesOf(*window, -2)));

    choose(window->cmbxElementList, 14);
    // Curve -5 was not met before and so starts switched on.
    EXPECT_TRUE(window->EpsChart()->SeriesActive(seriesOf(*window, -5)));
    choose(window->cmbxElementList, 7);
    EXPECT_FALSE(window->EpsChart()->SeriesActive(seriesOf(*window, -3)));
    EXPECT_FALSE(legendBox(*window, -3)->isChecked());
    EXPECT_TRUE(window->EpsChart()->SeriesActive(seriesOf(*window, -2)));

    // The choices stay the window's: the store's list is left as it was.
    EXPECT_EQ(window->DispList().size(), 3u);
    EXPECT_EQ(IniT->GetPresentationSets().EpsDispCount(), 0);
}

TEST_F(EpsWindow, TheStoresLegendChoicesSeedANewWindow)
{
    importEps(run, {curve(A, 7, -2, flat(1), run), curve(A, 7, -3, flat(2), run)});
    // An entry is three 32-bit numbers: the curve at byte 0, the source at 4 and the on/off state
    // at 8. The zero fill leaves the last one at off.
    QByteArray entry(12, '\0');
    qToLittleEndian<qint32>(-3, entry.data());
    qToLittleEndian<qint32>(1, entry.data() + 4); // source 1, switched off
    // The stored choices have to be in place before the window is made, as it starts from them.
    IniT->GetPresentationSets().SetEpsDispList(entry);
    auto window = open();
    EXPECT_FALSE(window->EpsChart()->SeriesActive(seriesOf(*window, -3)));
    EXPECT_FALSE(legendBox(*window, -3)->isChecked());
    EXPECT_TRUE(window->EpsChart()->SeriesActive(seriesOf(*window, -2)));
}

TEST_F(EpsWindow, AClickOnALineSwitchesItsValueLabelsButNotOnABand)
{
    importEps(run, plume(A, 7, run));
    auto window = open();
    TimeChart *chart = window->EpsChart();
    const QString line = seriesOf(*window, -2);
    const QString band = seriesOf(*window, -1010);
    // The chart's signal is sent directly, so no pixel on the thin line has to be hit.
    emit chart->SeriesClicked(line);
    EXPECT_TRUE(chart->ValueLabelsVisible(line));
    emit chart->SeriesClicked(line);
    EXPECT_FALSE(chart->ValueLabelsVisible(line));
    emit chart->SeriesClicked(band);
    EXPECT_FALSE(chart->ValueLabelsVisible(band));
}

TEST_F(EpsWindow, DroppingTheRunListDownHidesTheChartUntilARunIsChosen)
{
    importEps(run, plume(A, 7, run));
    auto window = open();
    ASSERT_TRUE(window->EpsChart()->isVisible());
    window->cmbxFileTimeList->showPopup();
    EXPECT_FALSE(window->EpsChart()->isVisible());
    EXPECT_EQ(window->cmbxStationList->count(), 0);
    EXPECT_EQ(window->cmbxElementList->count(), 0);
    // The run stays selected while the lists that depend on it are emptied.
    EXPECT_EQ(window->cmbxFileTimeList->currentIndex(), 0);
    window->cmbxFileTimeList->hidePopup();
    window->cmbxFileTimeList->setCurrentIndex(0);
    // Index 0 was already current, so setting it changes nothing; it is activated that fills the
    // lists and brings the chart back.
    emit window->cmbxFileTimeList->activated(0);
    EXPECT_TRUE(window->EpsChart()->isVisible());
    EXPECT_EQ(window->cmbxStationList->count(), 1);
}

TEST_F(EpsWindow, ActivationSwitchesTheFrameCommandsInOrder)
{
    auto window = open();
    // Forgets the calls made while opening, so that only those of the activation are compared.
    frame.calls.clear();
    window->Activated();
    EXPECT_EQ(frame.calls, (QStringList{"EnableZoomCommands(0)", "EnableNotStretched(0)",
                                        "EnableFilmCommands(0)", "CheckNotStretched(0)",
                                        "EnablePrintCommands(1)"}));
    frame.calls.clear();
    window->close();
    EXPECT_EQ(frame.calls, QStringList{"DisableViewCommands()"});
    // The chart is already gone after closing, though the window object itself still exists. Code
    // that runs after a close must allow for a null chart.
    EXPECT_EQ(window->EpsChart(), nullptr);
}

TEST_F(EpsWindow, PrintingGivesOnePageAndLeavesTheBandsAsTheyWere)
{
    importNames({{1, -1025, "Spreiding 90%"}});
    importEps(run, plume(A, 7, run));
    auto window = open();
    TimeChart *chart = window->EpsChart();
    // A known background makes the opaque print colour below computable.
    chart->SetChartColour(QColor(240, 240, 240));
    const QString maroon = seriesOf(*window, -1010);
    ASSERT_EQ(chart->SeriesColour(maroon), QColor(0x80, 0, 0));
    QStringList bands;
    QList<QColor> colours;
    for (const QString &name : chart->SeriesNames()) {
        if (chart->IsBand(name)) {
            bands << name;
            colours << chart->SeriesColour(name);
            EXPECT_EQ(chart->BandTransparency(name), 75);
        }
    }
    ASSERT_EQ(bands.size(), 2);

    window->SetPrintColors(0);
    // The colour on paper is what the see-through band looks like on the background: red is 0.75 ×
    // 240 + 0.25 × 128 = 212, green and blue are 0.75 × 240 + 0 = 180.
    EXPECT_EQ(chart->SeriesColour(maroon), QColor(212, 180, 180));
    EXPECT_EQ(chart->BandTransparency(maroon), 0);
    // Back to the screen's 75 percent before the real print, which has to switch the colours and
    // restore them by itself.
    window->SetPrintColors(75);

    window->actPrintExecute();
    const testsupport::PdfFile file(PrintTarget::application().lastPdf());
    EXPECT_EQ(file.pageCount(), 1);
    EXPECT_TRUE(file.text().contains("Spreiding 90%")) << file.text().toStdString();
    EXPECT_TRUE(file.text().contains("Tijd"));
    for (int i = 0; i < bands.size(); ++i) {
        EXPECT_EQ(chart->SeriesColour(bands[i]), colours[i]);
        EXPECT_EQ(chart->BandTransparency(bands[i]), 75);
        const auto *area = chart->chart()->findChild<QAreaSeries *>(bands[i]);
        ASSERT_NE(area, nullptr);
        // A transparency of 75 percent leaves a quarter of 255, 63.75, rounded to 64.
        EXPECT_EQ(area->brush().color().alpha(), 64);
        EXPECT_EQ(area->property("bron_id").toInt(), 1);
        // Bands are recognised by curve numbers of -1000 and below, here -1025 and -1010.
        EXPECT_LE(area->property("curve_id").toInt(), -1000);
    }
    EXPECT_EQ(window->RedrawLocks(), 0);
}

TEST_F(EpsWindow, APlumeThatCannotBeReadShowsNoDataAndCannotBePrinted)
{
    importEps(run, plume(A, 7, run));
    // The lists still read; the curves' own query does not.
    ASSERT_TRUE(
        module.NimbarDatabase.execute("alter table Eps rename column model_dtg to model_x").ok());
    auto window = open();
    EXPECT_EQ(data(window->cmbxElementList), (QList<int>{7}));
    // The window must treat a failed query as no data, even though its element list was filled.
    EXPECT_FALSE(window->HasData());
    EXPECT_FALSE(window->EpsChart()->isVisible());
    EXPECT_TRUE(window->lblNoData->isVisible());
    EXPECT_FALSE(window->actPrint->isEnabled());
}

TEST_F(EpsWindow, OnPaperTheGridStaysVisibleOverTheOpaqueBands)
{
    importEps(run, plume(A, 7, run));
    auto window = open();
    window->resize(1000, 650);
    QApplication::processEvents();
    TimeChart *chart = window->EpsChart();
    // Switched to print colours just long enough to note the opaque shades to look for in the
    // picture.
    window->SetPrintColors(0);
    QList<QColor> opaque;
    for (const QString &name : chart->SeriesNames()) {
        if (chart->IsBand(name))
            opaque << chart->SeriesColour(name);
    }
    window->SetPrintColors(75);
    ASSERT_EQ(opaque.size(), 2);

    window->actPrint->trigger();
    const QImage page = pageImage(PrintTarget::application().lastPdf(), pdf.path());
    ASSERT_FALSE(page.isNull());
    // At 100 dots per inch, 20 pixels are about 5 mm, longer than a chance match of single pixels.
    EXPECT_GT(longestGridRunInsideABand(page, opaque), 20);
}

TEST_F(EpsWindow, AxisAndValueLabelsUseTheDecimalComma)
{
    // A default-made QLocale is a copy of the current default, kept here to be put back at the
    // end.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));
    importEps(run, {curve(A, 7, -2, rising(15.5, 0.25), run)});
    auto window = open();
    window->resize(1000, 650);
    QApplication::processEvents();
    TimeChart *chart = window->EpsChart();
    const QStringList axis = chart->ValueAxisLabels();
    ASSERT_FALSE(axis.isEmpty());
    // A label may have a minus sign, whole digits and at most one decimal after a comma; a point
    // would fail.
    for (const QString &label : axis)
        EXPECT_TRUE(QRegularExpression("^-?[0-9]+(,[0-9])?$").match(label).hasMatch())
            << label.toStdString();

    const QString line = seriesOf(*window, -2);
    emit chart->SeriesClicked(line);
    QApplication::processEvents();
    const QStringList values = chart->ValueLabelTexts(line);
    ASSERT_GE(values.size(), 3);
    // The values are 15.5, 15.75 and 16.0. One decimal is shown, so 15.75 becomes 15,8 and the
    // whole number keeps its zero.
    EXPECT_EQ(values.mid(0, 3), (QStringList{"15,5", "15,8", "16,0"}));
    testsupport::keepScreenshot(chart, "plume-chart-axis");
    QLocale::setDefault(previous);
}

// The time axis ends at the last step with a value: that label is drawn whole all the same.
TEST_F(EpsWindow, TheNewestTimeLabelIsDrawnWhole)
{
    importEps(run, plume(A, 7, run));
    auto window = open();
    window->resize(1000, 650);
    QApplication::processEvents();
    // A second round handles events that the first one posted, before the drawn texts are
    // measured.
    QApplication::processEvents();
    TimeChart *chart = window->EpsChart();
    // Without this check a chart that drew no labels would also pass, having nothing cut off.
    ASSERT_GE(drawnchart::bottomAxisLabels(*chart).size(), 3u);
    const QStringList cut = drawnchart::cutTexts(*chart);
    EXPECT_TRUE(cut.isEmpty()) << cut.join("; ").toStdString();
}

class EpsWindowWidth : public EpsWindow, public testing::WithParamInterface<int>
{
};

// Checks the top row of controls at a narrow, a middle and a wide size. At 400 the two distances
// required below, 250 + 260 = 510, already exceed the width asked for, so the window has to stay
// wider than that.
TEST_P(EpsWindowWidth, TheListsAndLabelsNeverOverlap)
{
    importEps(run, plume(A, 7, run));
    frame.areaWidth = GetParam();
    frame.areaHeight = 500;
    auto window = open();
    window->resize(GetParam(), 500);
    QApplication::processEvents();
    // Each label stands directly before its list; the last loop finds the list as the label's
    // index plus one.
    const QList<QWidget *> controls = {window->lblStation,  window->cmbxStationList,
                                       window->lblElement,  window->cmbxElementList,
                                       window->lblModelRun, window->cmbxFileTimeList};
    const auto place = [&](QWidget *w) {
        // Positions are taken relative to the window, so controls with different parents can be
        // compared.
        return QRect(w->mapTo(window.get(), QPoint()), w->size());
    };
    for (int i = 0; i < controls.size(); ++i) {
        EXPECT_TRUE(window->rect().contains(place(controls[i])))
            << controls[i]->objectName().toStdString();
        // Starting at i + 1 compares each pair once, 15 pairs for the six controls.
        for (int j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(place(controls[i]).intersects(place(controls[j])))
                << controls[i]->objectName().toStdString() << " and "
                << controls[j]->objectName().toStdString();
    }
    // The lists keep at least their designed places (further right where a list or label
    // before them needs more room for its text) and each label ends just left of its list.
    EXPECT_GE(place(window->cmbxElementList).left() - place(window->cmbxStationList).left(), 250);
    EXPECT_GE(place(window->cmbxFileTimeList).left() - place(window->cmbxElementList).left(), 260);
    for (QWidget *label : {window->lblStation, window->lblElement, window->lblModelRun})
        EXPECT_EQ(place(controls[controls.indexOf(label) + 1]).left() - place(label).right(), 8)
            << label->objectName().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Widths, EpsWindowWidth, testing::Values(400, 760, 1280),
                         [](const auto &info) { return "w" + std::to_string(info.param); });

TEST_F(EpsWindow, TwoBandsAndThreeLines)
{
    importNames({{1, -1025, "10-90%"},
                 {1, -1010, "25-75%"},
                 {1, -2, "Controle"},
                 {1, -3, "Lid 1"},
                 {1, -4, "Lid 2"}});
    importEps(run, plume(A, 7, run));
    frame.areaWidth = 1000;
    frame.areaHeight = 600;
    auto window = open();
    window->setWindowTitle("EPS (1) ");
    QApplication::processEvents();
    // This local list of check boxes hides the fixture's boxes, which holds the error messages.
    const QList<QCheckBox *> boxes = window->EpsChart()->LegendBoxes();
    QStringList legend;
    for (QCheckBox *box : boxes)
        legend << box->text();
    // Widest band first, then the lines by ascending curve number: -4, -3, -2.
    EXPECT_EQ(legend, (QStringList{"10-90%", "25-75%", "Lid 2", "Lid 1", "Controle"}));
    EXPECT_GT(window->EpsChart()->TimeLabels().size(), 3);
    testsupport::keepScreenshot(window.get(), "eps_two_bands_three_lines");
}

} // namespace
