/*
 * Opens child windows through the main window with fake windows in place of the real ones, and
 * checks their kind, number, caption, place and what becomes of the window they replace. The
 * fixture builds a new TfrmMain for each test and gives its openers factories that make
 * FakeChildWindow objects and note the code asked for. A test then either calls the opener itself
 * with a sender name or triggers the QAction of that name, and reads the result back from the MDI
 * area. Closed windows are deleted through posted events, so those events must be sent before the
 * windows are counted. Several tests also check that OpenerBusy is false again afterwards, because
 * a guard left set would block the next command.
 */
#include "mainwindow/TPresentationOpeners.h"
#include "mainwindow/TfrmMain.h"
#include "tests/support/FakeChildWindow.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/Screenshots.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using testsupport::FakeChildWindow;

namespace {

// SetUp and the hour-glass test walk this list to install their factories. A class left out of it
// would keep what the main window starts with instead of the fake.
const ChildWindowClass kAllClasses[] = {
    ChildWindowClass::Text,
    ChildWindowClass::Table,
    ChildWindowClass::Graph,
    ChildWindowClass::Eps,
    ChildWindowClass::PictureFilm,
    ChildWindowClass::MapNl,
    ChildWindowClass::MapDl,
    ChildWindowClass::MapGb,
    ChildWindowClass::ToepVentileren,
    ChildWindowClass::ToepBespuiten,
    ChildWindowClass::ToepLuchtvochtig,
    ChildWindowClass::ToepBodem,
    ChildWindowClass::ToepOpkomst,
    ChildWindowClass::ToepGras,
    ChildWindowClass::ToepZon,
};

class Openers : public testing::Test
{
protected:
    void SetUp() override
    {
        main = std::make_unique<TfrmMain>();
        main->resize(1200, 800);
        main->show();
        for (ChildWindowClass c : kAllClasses)
            main->Openers().SetFactory(c, fakeFactory());
    }

    // The factory keeps a pointer to the fixture and is stored in main's openers, so it may be
    // called only while the fixture lives. It ignores the database module, so these tests need no
    // database.
    TPresentationOpeners::Factory fakeFactory()
    {
        return [this](TMainFrame &frame, const PresentationKind &kind, TNimbarDbModule *) {
            // Noted before the window is built, so a code stays in the list even when its window
            // is closed or replaced later.
            made << kind.code;
            return new FakeChildWindow(frame, kind.windowClass, kind.code);
        };
    }

    // Calls the opener directly, without the QAction, so a test can also pair an opener with a
    // sender that does not belong to it.
    void open(Opener opener, const char *sender)
    {
        main->Openers().Open(opener, QLatin1String(sender));
        // No event loop runs between the steps of a test, so a window closed with deleteLater
        // would linger. Sending just the deferred deletes removes it now and leaves other posted
        // events waiting.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // With the action checked, a command adds a window; unchecked, it replaces the active one
    // where that window allows it.
    void setNewWindowEach(bool each)
    {
        main->findChild<QAction *>(QStringLiteral("mnuMainVensterPresentatie"))->setChecked(each);
    }

    // The open children in the order they were made.
    QList<FakeChildWindow *> children() const
    {
        QList<FakeChildWindow *> list;
        for (QMdiSubWindow *sub : main->MdiArea()->subWindowList(QMdiArea::CreationOrder)) {
            // A hidden sub-window is one that was closed but not yet deleted, and does not count
            // as open.
            if (!sub->isHidden())
                list << qobject_cast<FakeChildWindow *>(sub->widget());
        }
        return list;
    }

    // Null when no child is active or when the active one is not a fake, hence the null checks in
    // tests that go on to use the pointer.
    FakeChildWindow *active() const { return qobject_cast<FakeChildWindow *>(main->ActiveChild()); }

    std::unique_ptr<TfrmMain> main;
    // Presentation codes in the order the factories were called. A test may clear it to look only
    // at what follows.
    QList<int> made;
};

// One step of a sequence: a command of an opener, "Nieuw" for an empty window, or the
// activation of the window made at step `activate`.
struct Step
{
    Opener opener;
    // Null marks a step that activates a window; the opener is then not read.
    const char *sender;
    // Index among the windows made so far, not among all steps, as activations add nothing to that
    // list. In {table, table, activate(0), table} the last table is step 3 but window 2.
    int activate = -1;
};

// The opener is a filler: the test recognises this sender and calls mnuMainNieuwClick instead of
// an opener.
Step nieuw()
{
    return {Opener::Tekst, "mnuMainNieuw"};
}

// The window must still be open, since the test keeps plain pointers that do not notice a replaced
// window being deleted.
Step activate(int made)
{
    return {Opener::Tekst, nullptr, made};
}

struct SequenceRow
{
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char *name;
    bool newWindowEach;
    std::vector<Step> steps;
    // Caption and print title of every open window, in the order they were made.
    QStringList windows;
    // Kept as a picture of the cascaded frame when set.
    const char *screenshot = nullptr;
};

// Lets GoogleTest print a failing row by its name instead of as raw bytes.
std::ostream &operator<<(std::ostream &os, const SequenceRow &row)
{
    return os << row.name;
}

class OpenSequences : public Openers, public testing::WithParamInterface<SequenceRow>
{
};

// Plays the steps of a row in order and compares the windows left open at the end, not the states
// in between. A replaced window is therefore simply absent from the expected list.
TEST_P(OpenSequences, NumberCaptionsAndReplaceAsTheCommandsAsk)
{
    const SequenceRow &row = GetParam();
    setNewWindowEach(row.newWindowEach);
    QList<QMdiSubWindow *> madeSubs;
    for (const Step &step : row.steps) {
        if (!step.sender) {
            main->MdiArea()->setActiveSubWindow(madeSubs.at(step.activate));
            continue;
        }
        if (QLatin1String(step.sender) == QLatin1String("mnuMainNieuw"))
            main->mnuMainNieuwClick();
        else
            open(step.opener, step.sender);
        // Relies on a new window becoming the active one. An entry is added for each opening step,
        // also when the window replaced an earlier one.
        madeSubs << main->MdiArea()->activeSubWindow();
    }
    QStringList windows;
    for (FakeChildWindow *child : children()) {
        QString line = child->windowTitle();
        // The bar appears only for a window with a print title, so "EPS (1) " stands alone. The
        // space at the end of most captions is part of the comparison.
        if (!child->PrintTitle().isEmpty())
            line += QStringLiteral("|") + child->PrintTitle();
        windows << line;
    }
    EXPECT_EQ(windows, row.windows);
    EXPECT_FALSE(main->OpenerBusy);
    if (row.screenshot) {
        // Done after the captions are compared, so cascading the windows for the picture cannot
        // affect the result.
        main->mnuMainTrapsgewijsClick();
        testsupport::keepScreenshot(main.get(), QLatin1String(row.screenshot));
    }
}

// The number in a caption follows the order of activation, the active window having 1. For the
// hourly tables: the first is 1; the second takes 1 and the first becomes 2; activating the first
// swaps them; the third takes 1, leaving first 2, second 3, third 1. Windows are numbered per
// kind: two charts with different codes are both 1, and a regional table and a radar map are
// counted apart although both have code 21. The two soil windows do share one count, despite codes
// 31 and 32.
INSTANTIATE_TEST_SUITE_P(
    Openers, OpenSequences,
    testing::Values(
        SequenceRow{"HourlyTable",
                    false,
                    {{Opener::Tabel, "spdBtnTabelKtVerwachting"}},
                    {"Uurlijkse verwachting -tabel- (1) |Uurlijkse verwachting"}},
        SequenceRow{
            "TableReplacedByGraph",
            false,
            {{Opener::Tabel, "mnuWeersvwTabelUur"}, {Opener::WeerGraph, "mnuWeersvwGrafiekUur"}},
            {"Uurlijkse verwachting -grafiek - (1) "}},
        SequenceRow{"SatelliteReplacesEmptyWindow",
                    false,
                    {nieuw(), {Opener::Sat, "mnuMainSatInfrarood"}},
                    {"Europa infrarood (1) "}},
        SequenceRow{"EnsembleIsNeverReplaced",
                    false,
                    {{Opener::Eps, "spdBtnGrafiekEpsPresentatie"},
                     {Opener::Ventileren, "mnuMainVentileren"}},
                    {"EPS (1) ", "Toepassing ventileren (1) "}},
        SequenceRow{
            "ApplicationReplacedByApplication",
            false,
            {{Opener::Ventileren, "mnuMainVentileren"}, {Opener::Gras, "mnuMainGrasdrogen"}},
            {"Toepassing grasdrogen (1) "}},
        SequenceRow{"DlRadarLeftOpenByNlRadar",
                    false,
                    {{Opener::WrwrKaart, "mnuMainNeerslagDl"},
                     {Opener::WrwrKaart, "spdBtnRadarPresentatie"}},
                    {"Kaart (1)", "Kaart (1)"}},
        SequenceRow{
            "GbRadarLeftOpenByText",
            false,
            {{Opener::WrwrKaart, "mnuMainNeerslagGb"}, {Opener::Tekst, "mnuWeersverwKtTekst"}},
            {"Kaart (1)", "Korte termijn verwachting -tekst- (1) |3-Uurlijkse verwachting"}},
        SequenceRow{"NlMapReplaced",
                    false,
                    {{Opener::WrwrKaart, "mnuWrwrKaart"}, {Opener::WeerGraph, "mnuWrwrUurGrafiek"}},
                    {"Waarnemingen -grafiek - (1) "}},
        SequenceRow{"ChartsOfTwoCodesBothNumberOne",
                    true,
                    {{Opener::Chart, "mnuMainWrkrtLuchtdruk"}, {Opener::Chart, "mnuMainWrkrtRR06"}},
                    {"Luchtdrukkaarten (1) ", "Neerslagkaarten -6 uurlijks- (1) "}},
        SequenceRow{
            "SoilWindowsCountedTogether",
            true,
            {{Opener::Bodem, "mnuBodemtempVerloop"}, {Opener::Bodem, "mnuBodemtempSom"}},
            {"Toepassing bodemtemperatuurverloop (2) ", "Toepassing bodemtemperatuursom (1) "}},
        SequenceRow{"RegionalTableApartFromRadarOfSameCode",
                    true,
                    {{Opener::Tabel, "mnuWrwrRegioTabel"},
                     {Opener::WrwrKaart, "mnuMainNeerslagNl"},
                     {Opener::Tabel, "mnuWrwrRegioTabel"}},
                    {"Regionale waarnemingen -tabel- (2) |Regionale waarnemingen", "Kaart (1)",
                     "Regionale waarnemingen -tabel- (1) |Regionale waarnemingen"}},
        SequenceRow{"TwoHourlyTablesThenRenumberedByActivation",
                    true,
                    {{Opener::Tabel, "mnuWeersvwTabelUur"},
                     {Opener::Tabel, "mnuWeersvwTabelUur"},
                     activate(0),
                     {Opener::Tabel, "mnuWeersvwTabelUur"}},
                    {"Uurlijkse verwachting -tabel- (2) |Uurlijkse verwachting",
                     "Uurlijkse verwachting -tabel- (3) |Uurlijkse verwachting",
                     "Uurlijkse verwachting -tabel- (1) |Uurlijkse verwachting"},
                    "trv-openers-hourly-tables"},
        SequenceRow{"PrintTitlesByCode",
                    true,
                    {{Opener::Tekst, "spdBtnTekstKtVerwachting"},
                     {Opener::Tekst, "spdBtnTekstLtVerwachting"},
                     {Opener::Tabel, "mnuWeersvwTabel3Uur"},
                     {Opener::Tabel, "mnuWeersvwTabelDag"},
                     {Opener::Tabel, "mnuWrwrUurTabel"},
                     {Opener::Tabel, "mnuWrwrLandTabel"}},
                    {"Korte termijn verwachting -tekst- (1) |3-Uurlijkse verwachting",
                     "Lange termijn verwachting -tekst- (1) |Dagelijkse verwachting",
                     "3-Uurlijkse verwachting -tabel- (1) |3-Uurlijkse verwachting",
                     "Dagelijkse verwachting -tabel- (1) |Dagelijkse verwachting",
                     "Uurlijkse waarnemingen -tabel- (1) |Uurlijkse waarnemingen",
                     "Landelijke waarnemingen -tabel- (1) |Landelijke waarnemingen"},
                    "trv-openers-print-titles"}),
    [](const testing::TestParamInfo<SequenceRow> &info) { return std::string(info.param.name); });

TEST_F(Openers, NewWindowTakesThePlaceOfTheReplacedOne)
{
    struct Row
    {
        const char *name;
        Opener opener;
        const char *sender;
        // Also the expected outcome: a window that is drawing must survive the second command, one
        // that is not must be gone.
        bool drawing;
    };
    const Row rows[] = {
        {"table", Opener::Tabel, "mnuWeersvwTabelUur", false},
        // A map busy drawing refuses to close; the new window opens on top of it.
        {"drawing NL map", Opener::WrwrKaart, "mnuWrwrKaart", true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Deleting, unlike closing, cannot be refused, so each row starts with an empty frame. The
        // loop runs over a list returned by value, which the deletions do not change.
        for (QMdiSubWindow *sub : main->MdiArea()->subWindowList())
            delete sub;
        open(row.opener, row.sender);
        // The replaced window goes with its sub-window unless it is drawing.
        const QPointer<FakeChildWindow> first = active();
        ASSERT_NE(first, nullptr);
        first->drawing = row.drawing;
        // The parent is the QMdiSubWindow, which holds the position within the frame. The new
        // window must turn up at this same point.
        first->parentWidget()->move(137, 59);
        open(Opener::WeerGraph, "mnuWeersvwGrafiek3Uur");
        ASSERT_EQ(active()->WindowClass(), ChildWindowClass::Graph);
        EXPECT_EQ(active()->parentWidget()->pos(), QPoint(137, 59));
        // The QPointer turns null once the window is deleted, which open() has brought about by
        // now for a window that agreed to close.
        EXPECT_EQ(!first.isNull(), row.drawing);
        EXPECT_EQ(first && children().contains(first.data()), row.drawing);
        // Ends the drawing that made the map refuse to close, so it no longer resists when the
        // frame is cleared.
        if (first)
            first->drawing = false;
    }
}

// Checks the calls a new window receives after it is made, in their order. The radar layer is on
// for the precipitation maps and off for mnuZonoponderKaart, while the regional table gets no call
// at all, though it shares code 21 with the radar maps.
TEST_F(Openers, NewWindowsGetTheirMinuteTickAndRadarLayer)
{
    setNewWindowEach(true);
    struct Row
    {
        Opener opener;
        const char *sender;
        QStringList calls;
    };
    const Row rows[] = {
        {Opener::Sat, "mnuMainSatZichtbaarlicht", {"MinuteTickOn(1)"}},
        {Opener::WrwrKaart, "mnuMainNeerslagNl", {"RadarLayer(1)", "UpdateCaption(2)"}},
        {Opener::WrwrKaart, "mnuZonoponderKaart", {"RadarLayer(0)", "UpdateCaption(2)"}},
        {Opener::WrwrKaart, "mnuMainNeerslagDl", {"RadarLayer(1)", "UpdateCaption(2)"}},
        {Opener::WrwrKaart, "mnuMainNeerslagGb", {"RadarLayer(1)", "UpdateCaption(2)"}},
        {Opener::Tabel, "mnuWrwrRegioTabel", {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.sender);
        open(row.opener, row.sender);
        QStringList calls = active()->calls;
        // Activation is recorded in the same list but is not what this test is about.
        calls.removeAll(QStringLiteral("Activated"));
        EXPECT_EQ(calls, row.calls);
    }
}

// Triggers the actions themselves, so it also covers the link from each action to its opener and
// sender name, which open() bypasses.
TEST_F(Openers, EveryCommandOpensItsKind)
{
    using C = ChildWindowClass;
    struct Row
    {
        const char *command;
        ChildWindowClass windowClass;
        int code;
    };
    // A code alone does not fix the window: 21 belongs to a table and to three classes of map, so
    // class and code are both compared.
    const Row rows[] = {
        {"mnuWeersverwKtTekst", C::Text, 0},
        {"spdBtnTekstKtVerwachting", C::Text, 0},
        {"mnuWeersverwLtTekst", C::Text, 1},
        {"spdBtnTekstLtVerwachting", C::Text, 1},
        {"mnuWeersvwTabelUur", C::Table, 2},
        {"spdBtnTabelKtVerwachting", C::Table, 2},
        {"mnuWeersvwTabel3Uur", C::Table, 3},
        {"spdBtnTabelMtVerwachting", C::Table, 3},
        {"mnuWeersvwTabelDag", C::Table, 4},
        {"spdBtnTabelLtVerwachting", C::Table, 4},
        {"mnuWrwrUurTabel", C::Table, 17},
        {"mnuWrwrLandTabel", C::Table, 20},
        {"mnuWrwrRegioTabel", C::Table, 21},
        {"mnuWeersvwGrafiekUur", C::Graph, 5},
        {"spdBtnGrafiekKtPresentatie", C::Graph, 5},
        {"mnuWeersvwGrafiek3Uur", C::Graph, 6},
        {"spdBtnGrafiekMtPresentatie", C::Graph, 6},
        {"mnuWeersvwGrafiekDag", C::Graph, 7},
        {"spdBtnGrafiekLtPresentatie", C::Graph, 7},
        {"mnuWrwrUurGrafiek", C::Graph, 18},
        {"mnuMainSatInfrarood", C::PictureFilm, 10},
        {"mnuMainSatZichtbaarlicht", C::PictureFilm, 11},
        {"mnuMainWrkrtLuchtdruk", C::PictureFilm, 12},
        {"mnuMainWrkrtRR06", C::PictureFilm, 13},
        {"mnuMainWrkrtRR24", C::PictureFilm, 14},
        {"mnuMainWrkrtTn", C::PictureFilm, 15},
        {"mnuMainWrkrtTx", C::PictureFilm, 16},
        {"mnuWeersvwGrafiekEps", C::Eps, 29},
        {"spdBtnGrafiekEpsPresentatie", C::Eps, 29},
        {"mnuWrwrKaart", C::MapNl, 19},
        {"mnuMainNeerslagNl", C::MapNl, 21},
        {"spdBtnRadarPresentatie", C::MapNl, 21},
        {"mnuZonoponderKaart", C::MapNl, 33},
        {"mnuMainNeerslagDl", C::MapDl, 21},
        {"mnuMainNeerslagGb", C::MapGb, 21},
        {"mnuBodemtempVerloop", C::ToepBodem, 31},
        {"mnuBodemtempSom", C::ToepBodem, 32},
        {"mnuZonoponderGrafiek", C::ToepZon, 34},
        {"mnuMainVentileren", C::ToepVentileren, 35},
        {"mnuMainBespuiten", C::ToepBespuiten, 36},
        {"mnuMainOpkomstgewassen", C::ToepOpkomst, 37},
        {"mnuMainGrasdrogen", C::ToepGras, 38},
        {"mnuMainLuchtvochtigheid", C::ToepLuchtvochtig, 39},
    };
    // Without this a command would replace the window of the row before, and the count would not
    // rise by one.
    setNewWindowEach(true);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.command);
        const qsizetype before = children().size();
        main->findChild<QAction *>(QLatin1String(row.command))->trigger();
        // Needed here because trigger() does not pass through open().
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(children().size(), before + 1);
        EXPECT_EQ(active()->WindowClass(), row.windowClass);
        EXPECT_EQ(active()->PresentationType(), row.code);
    }
}

TEST_F(Openers, CommandsThatOpenNothingLeaveTheActiveChildAndTheGuard)
{
    open(Opener::WeerGraph, "mnuWeersvwGrafiekUur");
    FakeChildWindow *graph = active();
    ASSERT_NE(graph, nullptr);

    // A sender the opener does not know.
    open(Opener::Tabel, "mnuWeersvwGrafiekUur");
    // The same pointer must still be there: an unknown sender may not close the active window
    // before it is found to open nothing.
    EXPECT_EQ(children(), QList<FakeChildWindow *>{graph});
    EXPECT_FALSE(main->OpenerBusy);

    // A window that has not landed yet.
    main->Openers().SetFactory(ChildWindowClass::Table, nullptr);
    QString text, caption;
    // Set up before the trigger, because a modal box holds up the code that shows it until someone
    // closes it.
    testsupport::whenModal<QMessageBox>([&](QMessageBox *box) {
        text = box->text();
        caption = box->windowTitle();
        box->accept();
    });
    main->findChild<QAction *>(QStringLiteral("spdBtnTabelKtVerwachting"))->trigger();
    EXPECT_EQ(text, QStringLiteral("Deze functie is nog niet beschikbaar."));
    EXPECT_EQ(caption, QStringLiteral("Info"));
    // The graph would have been replaced by a table, so a missing factory must be noticed before
    // the active window is closed.
    EXPECT_EQ(children(), QList<FakeChildWindow *>{graph});
    EXPECT_EQ(active(), graph);
    EXPECT_FALSE(main->OpenerBusy);
}

// Has a second command arrive while the first is still waiting for the active window to close. The
// guard must turn it away, and must let commands through again once the first has finished.
TEST_F(Openers, SecondOpenerDuringTheCloseOfTheActiveChildDoesNothing)
{
    open(Opener::Tabel, "mnuWeersvwTabelUur");
    FakeChildWindow *table = active();
    ASSERT_NE(table, nullptr);
    bool secondRan = false;
    table->onClose = [&] {
        // Queued, so the second command does not run inside the close itself but when events are
        // next processed.
        QMetaObject::invokeMethod(
            main.get(),
            [&] {
                main->findChild<QAction *>(QStringLiteral("mnuWeersvwGrafiekDag"))->trigger();
                secondRan = true;
            },
            Qt::QueuedConnection);
    };
    // Drops the table's code 2, so that the list shows only what the two competing commands make.
    made.clear();
    open(Opener::Tekst, "mnuWeersverwLtTekst");
    // open() sends only deferred deletes after the opener returns, so the queued call can have run
    // only while the opener was processing events. Without this check the test would pass even if
    // the second command never came.
    EXPECT_TRUE(secondRan);
    // Code 1 is the long-term text; had the second command gone through, the graph's code 7 would
    // be here too.
    EXPECT_EQ(made, QList<int>{1});
    ASSERT_EQ(children().size(), 1);
    EXPECT_EQ(active()->WindowClass(), ChildWindowClass::Text);
    EXPECT_FALSE(main->OpenerBusy);

    open(Opener::WeerGraph, "mnuWeersvwGrafiekDag");
    ASSERT_EQ(children().size(), 1);
    EXPECT_EQ(active()->WindowClass(), ChildWindowClass::Graph);
}

// An exception from a factory must end in a message box with its text, leave no window behind and
// release the guard.
TEST_F(Openers, FailingConstructorLeavesTheGuardFree)
{
    main->Openers().SetFactory(
        ChildWindowClass::Graph,
        [](TMainFrame &, const PresentationKind &, TNimbarDbModule *) -> TChildWindow * {
            throw std::runtime_error("Database niet geopend");
        });
    QString text;
    testsupport::whenModal<QMessageBox>([&](QMessageBox *box) {
        text = box->text();
        box->accept();
    });
    main->findChild<QAction *>(QStringLiteral("mnuWrwrUurGrafiek"))->trigger();
    EXPECT_EQ(text, QStringLiteral("Database niet geopend"));
    EXPECT_TRUE(children().isEmpty());
    EXPECT_FALSE(main->OpenerBusy);

    // Shows in practice that the guard is free: another command still opens its window after the
    // failure.
    main->findChild<QAction *>(QStringLiteral("mnuMainGrasdrogen"))->trigger();
    ASSERT_EQ(children().size(), 1);
    EXPECT_EQ(active()->WindowClass(), ChildWindowClass::ToepGras);
}

TEST_F(Openers, GraphAndApplicationOpenersShowTheHourGlassWhileTheyWork)
{
    bool busy = false;
    for (ChildWindowClass c : kAllClasses) {
        // Wraps the usual fake to look at the cursor at the moment the window is made, the only
        // point where the hour-glass can be seen from here. It writes to a local of this test, so
        // it must not be called after the test ends.
        main->Openers().SetFactory(c, [&busy, factory = fakeFactory()](TMainFrame &frame,
                                                                       const PresentationKind &kind,
                                                                       TNimbarDbModule *module) {
            // Null when no override cursor is set, which counts as not busy.
            const QCursor *cursor = QApplication::overrideCursor();
            busy = cursor && cursor->shape() == Qt::WaitCursor;
            return factory(frame, kind, module);
        });
    }
    struct Row
    {
        Opener opener;
        const char *sender;
        bool busy;
    };
    const Row rows[] = {
        {Opener::WeerGraph, "spdBtnGrafiekLtPresentatie", true},
        {Opener::Bodem, "mnuBodemtempSom", true},
        {Opener::ZonGrafiek, "mnuZonoponderGrafiek", true},
        {Opener::Tabel, "mnuWeersvwTabelUur", false},
        {Opener::Tekst, "mnuWeersverwKtTekst", false},
        {Opener::Sat, "mnuMainSatInfrarood", false},
        {Opener::WrwrKaart, "mnuMainNeerslagNl", false},
        {Opener::Eps, "mnuWeersvwGrafiekEps", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.sender);
        // Starts at the opposite of what is expected, so a factory that is never called fails the
        // row. For the hourly table, busy begins as true and must be set to false.
        busy = !row.busy;
        open(row.opener, row.sender);
        EXPECT_EQ(busy, row.busy);
        // The override cursor must be taken off again after each command, or it would stay on
        // screen and spoil the next row.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

} // namespace
