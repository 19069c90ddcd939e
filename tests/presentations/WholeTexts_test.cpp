/*
 * Opens presentation windows on imported data and checks that their lists, captions and element
 * trees show each text uncut. WholeTexts prepares the stations, the element catalogue and the
 * imported forecasts, texts and ensembles, because the windows fill their lists from these. Two
 * parameterized suites build on it: Lists opens four kinds of window through a table of functions,
 * and ElementTree opens the graph window for four types. In both, the window is shown and its
 * events are handled before anything is measured.
 */
#include "core/DataKind.h"
#include "core/DateTimeHelpers.h"
#include "core/FontRecord.h"
#include "core/ProgramSettings.h"
#include "core/TElementsInfo.h"
#include "core/TStations.h"
#include "presentations/TfrmEpsPresentation.h"
#include "presentations/TfrmGrafiekPresentatie.h"
#include "presentations/TfrmTabelPresentatie.h"
#include "presentations/TfrmTekstPresentatie.h"
#include "tests/fixtures/EnsembleWriter.h"
#include "tests/fixtures/FetchedImport.h"
#include "tests/fixtures/StationDataWriter.h"
#include "tests/presentations/PresentationData.h"
#include "tests/support/FakeMainFrame.h"
#include "tests/support/Screenshots.h"
#include "tests/support/WholeTexts.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using testsupport::FakeMainFrame;

// The presentations on the longest texts they meet: a forecast of Thursday 17 December 2026
// (the longest day name on a two-digit day), the longest station name of the table and
// elements with their units.
class WholeTexts : public PresentationData
{
protected:
    // The order matters: the base fixture comes first, as the database module and station table
    // are used here, and the stations and catalogue are in place before the imports. A failed
    // import is a fatal failure, after which GoogleTest skips the test body.
    void SetUp() override
    {
        PresentationData::SetUp();
        m_now = *EncodeDateTime(2026, 12, 17, 0, 0, 0, 0);
        makeStations({{6260, "De Bilt"}, {6330, "Hoek van Holland"}, {7, "Noord-Holland"}});
        Stations = m_stations.get();
        // The units are set before the catalogue is built, since its constructor receives them.
        units.WindSpeedUnit = 1;
        units.GustUnit = 1;
        units.CloudUnit = 2;
        catalogue = std::make_unique<TElementsInfo>(*m_module, units);
        ElementsInfo = catalogue.get();

        importItem(ProviderDataSet::stationData(
            DataKind::ShortForecasts, QStringLiteral("0112aa"), m_now,
            StationDataWriter::series({6260, 6330}, AddHours(m_now, 1), 24, 1)));
        importTexts(DataKind::ShortTexts, {7}, m_now);
        QList<EnsembleWriter::Curve> curves;
        // Two elements for two stations give four curves. Each is flat, with kValues copies of
        // 2.0, as the tests look at the texts around the graph and not at its shape.
        for (int element : {7, 14}) {
            for (int station : {6260, 6330})
                curves << EnsembleWriter::Curve{
                    EnsembleWriter::digitsDtg(m_now),
                    station,
                    element,
                    -2,
                    1,
                    QList<std::optional<double>>(EnsembleWriter::kValues, 2.0)};
        }
        importItem(ProviderDataSet::ensemble(QStringLiteral("0001aa"), m_now, curves));
    }
    // Both pointers refer to objects that the fixture owns. They are cleared here, before the
    // destructor frees those objects, so that no later test finds a dangling pointer.
    void TearDown() override
    {
        ElementsInfo = nullptr;
        Stations = nullptr;
    }

    // ASSERT_TRUE leaves only this helper, not its caller, so SetUp goes on with the next import
    // although the test is already marked as failed.
    void importItem(const ProviderDataSet::Item &item)
    {
        put(item);
        const db::Result result = FetchedImport::importItem(*m_module, item, inbox());
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
    }

    FakeMainFrame frame;
    // Declared before catalogue and therefore destroyed after it.
    ProgramSettings units;
    std::unique_ptr<TElementsInfo> catalogue;
};

// One window to test: how to open it and the object names of the combo boxes and labels to
// measure. The name also ends up in the test's name and in that of the screenshot, so it must be
// unique and consist of letters, digits and underscores.
struct Window
{
    const char *name;
    std::function<std::unique_ptr<QWidget>(TMainFrame &, TNimbarDbModule *, TStations *)> open;
    QStringList lists;
    QStringList labels;
};
// GoogleTest finds this overload through the namespace of Window; without it a failure would print
// the parameter as raw bytes.
void PrintTo(const Window &window, std::ostream *out)
{
    *out << window.name;
}

class Lists : public WholeTexts, public testing::WithParamInterface<Window>
{
};

// The functions share one signature so that one test body can open each window. They ignore the
// arguments their window doesn't take: only the text window uses the stations.
const Window windows[] = {
    {"table",
     [](TMainFrame &frame, TNimbarDbModule *module, TStations *) -> std::unique_ptr<QWidget> {
         return std::make_unique<TfrmTabelPresentatie>(frame, 2, module);
     },
     {"cmbxFileTimeList"},
     {"frmTabelPresentatieL1"}},
    {"text",
     [](TMainFrame &frame, TNimbarDbModule *module,
        TStations *stations) -> std::unique_ptr<QWidget> {
         return std::make_unique<TfrmTekstPresentatie>(frame, 0, module, stations,
                                                       FontRecord::Default());
     },
     {"frmTekstPresentatieFiletimeList"},
     {"frmTekstPresentatieL1"}},
    {"graph",
     [](TMainFrame &frame, TNimbarDbModule *module, TStations *) -> std::unique_ptr<QWidget> {
         return std::make_unique<TfrmGrafiekPresentatie>(frame, 5, module);
     },
     {"frmGrafiekPresentatieFiletimeList"},
     {"frmGrafiekPresentatieL1"}},
    {"ensemble",
     [](TMainFrame &frame, TNimbarDbModule *module, TStations *) -> std::unique_ptr<QWidget> {
         return std::make_unique<TfrmEpsPresentation>(frame, 29, module, nullptr);
     },
     {"cmbxFileTimeList", "cmbxStationList", "cmbxElementList"},
     {"lblModelRun", "lblStation", "lblElement"}},
};

TEST_P(Lists, ShowTheirLongestEntryAndTheirCaptionWhole)
{
    const Window &w = GetParam();
    // The window is a local, so it is destroyed before TearDown clears the pointers to the
    // stations and the catalogue.
    const std::unique_ptr<QWidget> window = w.open(frame, m_module.get(), m_stations.get());
    window->show();
    QApplication::processEvents();
    testsupport::keepScreenshot(window.get(), QStringLiteral("whole-texts-%1").arg(w.name));
    for (const QString &name : w.lists) {
        // findChild gives null when either the object name or the widget type differs. The
        // assertion then stops the test before the null pointer is measured, so renaming a control
        // in a window means changing the table above too.
        const auto *list = window->findChild<QComboBox *>(name);
        ASSERT_TRUE(list) << name.toStdString();
        EXPECT_TRUE(testsupport::ShowsEveryItemWhole(list));
    }
    for (const QString &name : w.labels) {
        const auto *label = window->findChild<QLabel *>(name);
        ASSERT_TRUE(label) << name.toStdString();
        EXPECT_TRUE(testsupport::ShowsItsTextWhole(label));
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, Lists, testing::ValuesIn(windows),
                         [](const auto &info) { return std::string(info.param.name); });

struct GraphType
{
    const char *name;
    int type;
};

class ElementTree : public WholeTexts, public testing::WithParamInterface<GraphType>
{
};

// Runs the graph window with each of the types listed below and measures the names in its tree,
// where a cut name could look the same as another element's.
TEST_P(ElementTree, TellsEveryElementApart)
{
    TfrmGrafiekPresentatie window(frame, GetParam().type, m_module.get());
    window.show();
    QApplication::processEvents();
    EXPECT_TRUE(testsupport::ShowsEveryNameWhole(window.frmGrafiekPresentatieList));
}

INSTANTIATE_TEST_SUITE_P(Graphs, ElementTree,
                         testing::Values(GraphType{"hourly", 5}, GraphType{"three_hourly", 6},
                                         GraphType{"daily", 7}, GraphType{"observations", 18}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
