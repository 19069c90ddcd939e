/*
 * Checks the main frame on its own, mostly with fake child windows that record the calls they
 * receive. Each test gets a new, visible frame; commands go in through menu actions, toolbar
 * buttons, direct calls or posted messages, and the effect is read from the controls, the status
 * bar or the recorded calls. Adding or activating a child can itself be recorded, so tests clear
 * the records before the step they examine. Posted messages and closing windows take effect only
 * while events run, which is why such tests wait before checking.
 */
#include "core/Errorhandling.h"
#include "mainwindow/TStatusPanels.h"
#include "mainwindow/TfrmMain.h"
#include "mainwindow/TfrmNieuwePresentatie.h"
#include "platform/messages/PostedMessage.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/FakeChildWindow.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/Screenshots.h"

#include <QAction>
#include <QEventLoop>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <ctime>
#include <mutex>
#include <thread>

using testsupport::FakeChildWindow;

namespace {

// Runs the event loop (deferred deletes included) until condition holds or timeoutMs passed.
bool runUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QEventLoop loop;
    QTimer poll;
    // The loop is the context object, so the connection ends with it and the lambda cannot run on
    // locals that are gone.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    // Because the loop is the receiver, a timeout still pending when the condition holds early is
    // dropped together with the loop.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start(5);
    // Tested before the loop starts, so a condition that already holds returns at once without
    // processing events.
    if (!condition())
        loop.exec();
    // Evaluated afresh to tell success from timeout. The condition therefore runs several times
    // and should have no side effects.
    return condition();
}

class Frame : public testing::Test
{
protected:
    void SetUp() override
    {
        main = std::make_unique<TfrmMain>();
        main->resize(1200, 800);
        main->show();
    }

    // Yields null for a name that no action has; press() tests for that before it uses the result.
    QAction *action(const char *name) { return main->findChild<QAction *>(name); }
    QToolButton *button(const char *name) { return main->findChild<QToolButton *>(name); }

    // The frame places the child in a sub-window, which is its parentWidget() from then on. The
    // returned pointer is valid only until that sub-window is closed and deleted. Class and code
    // together decide which settings calls reach the child, as the map settings test shows.
    FakeChildWindow *addFake(ChildWindowClass windowClass, int code)
    {
        auto *child = new FakeChildWindow(*main, windowClass, code);
        main->AddChild(child);
        return child;
    }

    std::unique_ptr<TfrmMain> main;
};

struct RouteRow
{
    const char *name;
    // Object name of the action or tool button, looked up in the frame at run time, so a renamed
    // control shows up as a failed null check in press().
    const char *control;
    // Selects the lookup in press(): a QToolButton that is clicked, or a QAction that is
    // triggered.
    bool isButton;
    // The text that the fake child records when the command arrives, compared literally.
    const char *call;
};

// Most commands have two rows with the same expected call, one for the menu item and one for the
// button, so a route broken on one side is reported by name. The last two are tested through the
// menu only. Both Routing tests run over the whole table.
const RouteRow routeRows[] = {
    {"print_item", "mnuMainAfdrukken", false, "Print"},
    {"print_button", "spdBtnAfdrukken", true, "Print"},
    {"play_item", "mnuMainAfspelen", false, "Speelfilm"},
    {"play_button", "spdBtnAfspelen", true, "Speelfilm"},
    {"stop_item", "mnuMainStoppen", false, "Stopfilm"},
    {"stop_button", "spdBtnStoppen", true, "Stopfilm"},
    {"next_item", "mnuMainVolgendebeeld", false, "Volgendbeeld"},
    {"next_button", "spdBtnVolgendebeeld", true, "Volgendbeeld"},
    {"previous_item", "mnuMainVorigebeeld", false, "Vorigbeeld"},
    {"previous_button", "spdBtnVorigebeeld", true, "Vorigbeeld"},
    {"newest_item", "mnuMainNieuwstebeeld", false, "Nieuwstebeeld"},
    {"newest_button", "spdBtnNieuwstebeeld", true, "Nieuwstebeeld"},
    {"oldest_item", "mnuMainOudstebeeld", false, "Oudstebeeld"},
    {"oldest_button", "spdBtnOudstebeeld", true, "Oudstebeeld"},
    {"zoom_in_item", "mnuMainInzoomen", false, "Inzoomen"},
    {"zoom_in_button", "spdBtnInzoomen", true, "Inzoomen"},
    {"zoom_out_item", "mnuMainUitzoomen", false, "Uitzoomen"},
    {"zoom_out_button", "spdBtnUitzoomen", true, "Uitzoomen"},
    {"full_view_item", "mnuMainVolledigUitzoomen", false, "Herstellen"},
    {"keep_proportions_item", "mnuMainVerhoudingenBehouden", false, "NotStretched"},
};

class Routing : public Frame, public testing::WithParamInterface<RouteRow>
{
protected:
    void press(const RouteRow &row)
    {
        if (row.isButton) {
            QToolButton *b = button(row.control);
            ASSERT_NE(b, nullptr);
            // Clicking a disabled button does nothing, which would look like a missing route or,
            // in the empty window test, like a pass. A failure here ends press() only, not the
            // calling test.
            ASSERT_TRUE(b->isEnabled());
            b->click();
        } else {
            QAction *a = action(row.control);
            ASSERT_NE(a, nullptr);
            ASSERT_TRUE(a->isEnabled());
            a->trigger();
        }
    }
};

TEST_P(Routing, ReachesTheActiveChildOnceAndNoOtherChild)
{
    FakeChildWindow *behind = addFake(ChildWindowClass::MapNl, 21);
    FakeChildWindow *active = addFake(ChildWindowClass::PictureFilm, 12);
    // The area activates sub-windows rather than their contents, so the child's parent is passed.
    main->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(active->parentWidget()));
    ASSERT_EQ(main->ActiveChild(), active);
    // Cleared after the activation, so that calls caused by adding and activating the children do
    // not count.
    active->calls.clear();
    behind->calls.clear();
    // The child switches on what it serves, as its activation would.
    main->EnableZoomCommands(true);
    main->EnableNotStretched(true);
    main->EnableFilmCommands(true);
    main->EnablePrintCommands(true);

    press(GetParam());
    // Comparing the whole list checks the call, that it came once, and that nothing else came with
    // it.
    EXPECT_EQ(active->calls, QStringList{GetParam().call});
    EXPECT_TRUE(behind->calls.isEmpty());
}

TEST_P(Routing, DoesNothingForAnEmptyWindow)
{
    FakeChildWindow *behind = addFake(ChildWindowClass::MapNl, 21);
    main->mnuMainNieuwClick();
    // Without this check a child left active in the background could make the test fail for a
    // reason unrelated to routing.
    ASSERT_NE(qobject_cast<TfrmNieuwePresentatie *>(main->ActiveChild()), nullptr);
    behind->calls.clear();
    // Activating the empty window switched commands off, so they are forced on again; otherwise
    // press() would stop at its own check for an enabled control.
    main->EnableZoomCommands(true);
    main->EnableNotStretched(true);
    main->EnableFilmCommands(true);
    main->EnablePrintCommands(true);

    press(GetParam());
    EXPECT_TRUE(behind->calls.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Rows, Routing, testing::ValuesIn(routeRows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Frame, EmptyWindowSwitchesTheViewCommandsOffWhenActivated)
{
    // Everything is switched on first, so the disabled states found below must come from
    // activating the empty window and not from the frame's initial state.
    main->EnableZoomCommands(true);
    main->EnablePrintCommands(true);
    main->EnableNotStretched(true);
    main->CheckNotStretched(true);
    main->mnuMainNieuwClick();
    EXPECT_FALSE(action("mnuMainInzoomen")->isEnabled());
    EXPECT_FALSE(button("spdBtnAfdrukken")->isEnabled());
    EXPECT_FALSE(action("mnuMainVerhoudingenBehouden")->isEnabled());
    EXPECT_FALSE(action("mnuMainVerhoudingenBehouden")->isChecked());
    EXPECT_EQ(main->ActiveChild()->size(), QSize(490, 331));
}

TEST_F(Frame, FilmStatesFollowPlayingAndStepOnly)
{
    // Returns the menu item's state after checking that the button agrees, so each line below
    // covers both controls.
    const auto enabled = [this](const char *item, const char *btn) {
        const bool a = action(item)->isEnabled();
        EXPECT_EQ(a, button(btn)->isEnabled()) << item;
        return a;
    };
    main->EnableFilmCommands(true);
    // While the film plays, stop is available and play and stepping are not; ending it reverses
    // this.
    main->SetFilmPlaying(true);
    EXPECT_FALSE(enabled("mnuMainAfspelen", "spdBtnAfspelen"));
    EXPECT_TRUE(enabled("mnuMainStoppen", "spdBtnStoppen"));
    EXPECT_FALSE(enabled("mnuMainVolgendebeeld", "spdBtnVolgendebeeld"));
    main->SetFilmPlaying(false);
    EXPECT_TRUE(enabled("mnuMainAfspelen", "spdBtnAfspelen"));
    EXPECT_FALSE(enabled("mnuMainStoppen", "spdBtnStoppen"));
    EXPECT_TRUE(enabled("mnuMainOudstebeeld", "spdBtnOudstebeeld"));
    // Step-only takes away play, stop and the jump to the newest picture, although the film
    // commands as a whole are still on.
    main->SetFilmStepOnly(true);
    EXPECT_FALSE(enabled("mnuMainAfspelen", "spdBtnAfspelen"));
    EXPECT_FALSE(enabled("mnuMainStoppen", "spdBtnStoppen"));
    EXPECT_FALSE(enabled("mnuMainNieuwstebeeld", "spdBtnNieuwstebeeld"));
    main->SetFilmStepOnly(false);
    EXPECT_TRUE(enabled("mnuMainVorigebeeld", "spdBtnVorigebeeld"));
    // Leaving step-only brings stepping back but not play, so a caller that wants play has to
    // enable it separately.
    EXPECT_FALSE(enabled("mnuMainAfspelen", "spdBtnAfspelen"));
}

TEST_F(Frame, LogLinesFromAnotherThread)
{
    QStringList recorded;
    // The lines are posted from another thread but handled in the event loop of this one, so the
    // list is filled by this thread alone and needs no lock.
    main->SetCommLog([&](const QString &line) { recorded << line; });
    std::thread fetch([&] {
        postTextMessage(main.get(), TfrmMain::WM_COMM_LOG, 0,
                        QStringLiteral("Verbonden\nmet server"));
        postTextMessage(main.get(), TfrmMain::WM_COMM_LOG, 20, QStringLiteral("PASV"));
    });
    // After the join both messages are queued, yet nothing is recorded until the wait below runs
    // the event loop.
    fetch.join();
    ASSERT_TRUE(testsupport::waitFor([&] { return recorded.size() == 2; }, 30000));
    const QRegularExpression stamp(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d "));
    EXPECT_TRUE(stamp.match(recorded[0]).hasMatch()) << recorded[0].toStdString();
    // The stamp takes eight characters and a space, so the text starts at index 9. The line break
    // in the message has become a space, which keeps an entry on one line.
    EXPECT_EQ(recorded[0].mid(9), QStringLiteral("Verbonden met server"));
    EXPECT_EQ(recorded[1].mid(9), QStringLiteral("PASV"));
    // Level 20 reaches the log but not the status bar.
    EXPECT_EQ(main->StatusBar1()->Text(1), recorded[0]);
}

TEST_F(Frame, ConnectionStateSwitchesTheConnectButtons)
{
    postMessage(main.get(), TfrmMain::WM_COMM_STATE, 1);
    // The state arrives as a posted message, so the buttons change only once events have been
    // processed.
    testsupport::processEventsFor(20);
    EXPECT_TRUE(button("spdBtnVerbindingVerbreken")->isEnabled());
    EXPECT_FALSE(button("spdBtnVerbindingmaken")->isEnabled());
    postMessage(main.get(), TfrmMain::WM_COMM_STATE, 0);
    testsupport::processEventsFor(20);
    EXPECT_FALSE(button("spdBtnVerbindingVerbreken")->isEnabled());
    EXPECT_TRUE(button("spdBtnVerbindingmaken")->isEnabled());
}

TEST_F(Frame, HintGoesToPanelZeroAndTooltip)
{
    QAction *open = action("mnuMainOpenen");
    // Sends the same status tip event as hovering over the item, without needing a mouse. The
    // panel shows the short text while the tooltip holds the long one.
    open->showStatusText(main->menuBar());
    EXPECT_EQ(main->StatusBar1()->Text(0), QStringLiteral("Openen"));
    EXPECT_EQ(open->toolTip(), QStringLiteral("Openen van een situatie"));
    EXPECT_EQ(button("spdBtnBestandOpenen")->toolTip(), QStringLiteral("Openen van een situatie"));
    EXPECT_EQ(button("spdBtnVerbindingVerbreken")->toolTip(),
              QStringLiteral("Verbinding verbreken"));
    EXPECT_EQ(action("mnuMainToolbar")->toolTip(), QStringLiteral("Weergeven knoppen"));
}

TEST_F(Frame, ToolbarButtonsInTheirOrder)
{
    QStringList names;
    // Separators are actions of the bar too and are skipped, so the list fixes the order of the
    // buttons but not their grouping.
    for (QAction *a : main->ToolBar1()->actions()) {
        if (!a->isSeparator())
            names << main->ToolBar1()->widgetForAction(a)->objectName();
    }
    EXPECT_EQ(names, QStringList({"spdBtnBestandOpenen",
                                  "spdBtnOplaanAls",
                                  "spdBtnAfdrukken",
                                  "spdBtnSnelAfdrukken",
                                  "spdBtnVerbindingmaken",
                                  "spdBtnVerbindingVerbreken",
                                  "spdBtnInzoomen",
                                  "spdBtnUitzoomen",
                                  "spdBtnOudstebeeld",
                                  "spdBtnVorigebeeld",
                                  "spdBtnStoppen",
                                  "spdBtnAfspelen",
                                  "spdBtnVolgendebeeld",
                                  "spdBtnNieuwstebeeld",
                                  "spdBtnTekstKtVerwachting",
                                  "spdBtnTekstLtVerwachting",
                                  "spdBtnTabelKtVerwachting",
                                  "spdBtnTabelMtVerwachting",
                                  "spdBtnTabelLtVerwachting",
                                  "spdBtnGrafiekKtPresentatie",
                                  "spdBtnGrafiekMtPresentatie",
                                  "spdBtnGrafiekLtPresentatie",
                                  "spdBtnGrafiekEpsPresentatie",
                                  "spdBtnRadarPresentatie",
                                  "spdBtnHelp"}));
    EXPECT_EQ(main->ToolBar1()->iconSize(), QSize(22, 22));
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Tarvola Pro"));
}

TEST_F(Frame, ToolbarItemHidesTheBarAndGrowsTheChildArea)
{
    // Brings the stored child area up to date with the size just shown, so that the first height
    // is a sound base for the comparisons.
    main->ComputeChildArea();
    const int withBar = main->ChildAreaHeight();
    // The child area is the visible part of the frame's area for its windows.
    const auto area = [this] { return QSize(main->ChildAreaWidth(), main->ChildAreaHeight()); };
    EXPECT_EQ(area(), main->MdiArea()->viewport()->size());
    action("mnuMainToolbar")->trigger();
    EXPECT_TRUE(main->ToolBar1()->isHidden());
    // The area must gain exactly the height of the bar: 700 with a bar of 30 has to become 730. A
    // hidden widget keeps its last height, so it can still be asked for here.
    EXPECT_EQ(main->ChildAreaHeight(), withBar + main->ToolBar1()->height());
    EXPECT_EQ(area(), main->MdiArea()->viewport()->size());
    action("mnuMainToolbar")->trigger();
    EXPECT_FALSE(main->ToolBar1()->isHidden());
    EXPECT_EQ(main->ChildAreaHeight(), withBar);
}

TEST_F(Frame, ArrangementItemsOnlyWithChildren)
{
    const char *items[] = {"mnuMainTrapsgewijs", "mnuMainOnderElkaar", "mnuMainNaastElkaar"};
    for (const char *name : items)
        EXPECT_FALSE(action(name)->isEnabled()) << name;
    FakeChildWindow *child = addFake(ChildWindowClass::Table, 2);
    for (const char *name : items)
        EXPECT_TRUE(action(name)->isEnabled()) << name;
    // The guarded pointer turns null when the sub-window is destroyed, which makes the deletion
    // observable without touching freed memory.
    QPointer<QWidget> sub = child->parentWidget();
    sub->close();
    ASSERT_TRUE(runUntil([&] { return sub.isNull(); }, 30000));
    // Waited for separately, because the frame may update its items somewhat later than the
    // sub-window disappears.
    ASSERT_TRUE(runUntil([&] { return !action(items[0])->isEnabled(); }, 30000));
    for (const char *name : items)
        EXPECT_FALSE(action(name)->isEnabled()) << name;
}

TEST_F(Frame, TilingPutsTheChildrenSideBySide)
{
    addFake(ChildWindowClass::Table, 2);
    addFake(ChildWindowClass::Graph, 5);
    action("mnuMainNaastElkaar")->trigger();
    const auto subs = main->MdiArea()->subWindowList();
    ASSERT_EQ(subs.size(), 2);
    EXPECT_FALSE(subs[0]->geometry().intersects(subs[1]->geometry()));
    // Full height together with no overlap tells side by side from stacked; the second arrangement
    // is checked by full width in the same way.
    EXPECT_EQ(subs[0]->height(), main->MdiArea()->viewport()->height());
    action("mnuMainOnderElkaar")->trigger();
    EXPECT_EQ(subs[0]->width(), main->MdiArea()->viewport()->width());
    EXPECT_FALSE(subs[0]->geometry().intersects(subs[1]->geometry()));
    action("mnuMainTrapsgewijs")->trigger();
    EXPECT_NE(subs[0]->pos(), subs[1]->pos());
    testsupport::keepScreenshot(main.get(), "trv-frame-cascaded");
}

TEST_F(Frame, NewWindowsNumberedByTheOpenEmptyWindows)
{
    const auto captions = [this] {
        QStringList out;
        for (TChildWindow *child : main->Children())
            out << child->windowTitle();
        return out;
    };
    main->mnuMainNieuwClick();
    action("mnuMainNieuw")->trigger();
    EXPECT_EQ(captions(), QStringList({"Nieuwe Presentatie (1) ", "Nieuwe Presentatie (2) "}));
    QPointer<QWidget> first = main->Children().first()->parentWidget();
    first->close();
    // The next number depends on the windows still open, so the closed one must really be gone
    // before another is made.
    ASSERT_TRUE(runUntil([&] { return first.isNull(); }, 30000));
    main->mnuMainNieuwClick();
    // The number is the count of open empty windows plus one: with only "(2)" left the new one is
    // 1 + 1 = 2. Existing captions stay as they are, so the same number can appear twice.
    EXPECT_EQ(captions(), QStringList({"Nieuwe Presentatie (2) ", "Nieuwe Presentatie (2) "}));

    // While presentations get windows of their own the command for an empty window is disabled;
    // toggling back enables it again.
    action("mnuMainVensterPresentatie")->trigger();
    EXPECT_FALSE(action("mnuMainNieuw")->isEnabled());
    action("mnuMainVensterPresentatie")->trigger();
    EXPECT_TRUE(action("mnuMainNieuw")->isEnabled());
}

TEST_F(Frame, WindowMenuListsTheChildren)
{
    main->mnuMainNieuwClick();
    main->mnuMainNieuwClick();
    QMenu *menu = main->findChild<QMenu *>("mnuMainVenster");
    // The window entries are read after this signal, which a menu emits just before it opens;
    // emitting it by hand avoids showing a popup.
    emit menu->aboutToShow();
    QStringList listed;
    for (QAction *a : menu->actions()) {
        // Window entries are told from the fixed items by a leading ampersand and being checkable.
        // The star added below marks the checked entry, expected to be the window opened last.
        if (a->text().startsWith(QLatin1Char('&')) && a->isCheckable())
            listed << a->text() + (a->isChecked() ? "*" : "");
    }
    EXPECT_EQ(listed, QStringList({"&1 Nieuwe Presentatie (1) ", "&2 Nieuwe Presentatie (2) *"}));
}

TEST_F(Frame, SettingsChangedReachesEveryChild)
{
    FakeChildWindow *a = addFake(ChildWindowClass::Table, 2);
    FakeChildWindow *b = addFake(ChildWindowClass::MapNl, 19);
    a->calls.clear();
    b->calls.clear();
    main->PostToChildren(TChildWindow::WM_SETTINGS_CHANGED);
    // The notice is posted to the children rather than called, so nothing is recorded before
    // events run.
    testsupport::processEventsFor(20);
    EXPECT_EQ(a->calls, QStringList{"SettingsChanged"});
    EXPECT_EQ(b->calls, QStringList{"SettingsChanged"});
}

// The class decides first: both maps get the settings, while the table gets nothing despite
// sharing code 21 with them. Among the picture films the code matters, as 10 gets the film speed
// and 12 gets no call. The calls are direct, so no events need processing.
TEST_F(Frame, MapSettingsReachMapsAndSatelliteFilms)
{
    FakeChildWindow *nl = addFake(ChildWindowClass::MapNl, 21);
    FakeChildWindow *gb = addFake(ChildWindowClass::MapGb, 21);
    FakeChildWindow *satellite = addFake(ChildWindowClass::PictureFilm, 10);
    FakeChildWindow *chart = addFake(ChildWindowClass::PictureFilm, 12);
    FakeChildWindow *table = addFake(ChildWindowClass::Table, 21);
    for (FakeChildWindow *c : {nl, gb, satellite, chart, table})
        c->calls.clear();
    main->ApplyMapSettings();
    EXPECT_EQ(nl->calls, QStringList{"ApplyMapSettings(1)"});
    EXPECT_EQ(gb->calls, QStringList{"ApplyMapSettings(1)"});
    EXPECT_EQ(satellite->calls, QStringList{"ApplyFilmSpeed"});
    EXPECT_TRUE(chart->calls.isEmpty());
    EXPECT_TRUE(table->calls.isEmpty());
}

TEST_F(Frame, HelpWithoutItsFileSaysSo)
{
    QString text;
    testsupport::whenModal<QMessageBox>([&](QMessageBox *box) {
        text = box->text();
        box->accept();
    });
    // The folder is joined to the file name without a separator being added, so it has to end in a
    // slash to give the path expected below.
    main->ProgramFolder = QStringLiteral("/nonexistent/");
    button("spdBtnHelp")->click();
    EXPECT_EQ(text, QStringLiteral("File niet aanwezig:  /nonexistent/TRV Pro.chm"));
}

TEST_F(Frame, AboutBoxShowsProductAndVersion)
{
    QStringList texts;
    QString title;
    testsupport::whenModal<QDialog>([&](QDialog *box) {
        title = box->windowTitle();
        for (QLabel *label : box->findChildren<QLabel *>())
            texts << label->text();
        for (QPushButton *b : box->findChildren<QPushButton *>())
            texts << b->text();
        testsupport::keepScreenshot(box, "trv-about");
        box->accept();
    });
    action("mnuMainHelpInfo")->trigger();
    EXPECT_EQ(title, QStringLiteral("Info"));
    // On a string list this matches whole entries, so the label must read exactly like this; a
    // longer text that includes it would not do.
    EXPECT_TRUE(texts.contains("Tarvola Pro"));
    EXPECT_TRUE(texts.contains("Versie : 4.0"));
    EXPECT_TRUE(texts.contains("Ok"));
}

TEST_F(Frame, CloseWaitsForADrawingChildAndThenEndsByItself)
{
    FakeChildWindow *drawing = addFake(ChildWindowClass::MapNl, 21);
    addFake(ChildWindowClass::Table, 2);
    main->mnuMainNieuwClick();
    drawing->drawing = true;
    QPointer<FakeChildWindow> guard(drawing);

    EXPECT_FALSE(main->close());
    EXPECT_TRUE(main->Closing);
    // The refused close still closes the table and the empty window, leaving the drawing child as
    // the only one.
    ASSERT_TRUE(runUntil([&] { return main->MdiArea()->subWindowList().size() == 1; }, 30000));

    // Refused retries meanwhile cost next to no processor time.
    const std::clock_t cpuBefore = std::clock();
    // A condition that never holds makes this a plain wait of 600 ms with events running. The
    // limit of 0.15 seconds is a quarter of that time, whereas a frame retrying without pause
    // would use nearly all of it.
    runUntil([] { return false; }, 600);
    const double cpuSeconds = double(std::clock() - cpuBefore) / CLOCKS_PER_SEC;
    EXPECT_LT(cpuSeconds, 0.15);
    // Checked before the child is written to below, since the pending close could have destroyed
    // it.
    ASSERT_TRUE(guard);
    EXPECT_TRUE(main->isVisible());

    drawing->drawing = false;
    // No second close() is made here, so the frame has to complete the earlier request itself once
    // the drawing has ended.
    EXPECT_TRUE(runUntil([&] { return !main->isVisible(); }, 30000));
    EXPECT_TRUE(main->MdiArea()->subWindowList().isEmpty());
}

} // namespace
