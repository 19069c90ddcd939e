// The NL map window on a generated weather database with the fake frame: opening, the film,
// steps, overlays, stretching, the mouse, the caption, the close protocol, the settings
// message and printing.
#include "core/widgets/TfrmChooseCity.h"
#include "maps/TfrmKaartNlPresentatie.h"
#include "maps/TfrmRadarNlColors.h"

#include "maps/NlColorScale.h"
#include "platform/colour/ColorRef.h"

#include "core/widgets/TChildWindow.h"
#include "core/widgets/TfrmPeriodeInstellingen.h"
#include "platform/messages/PostedMessage.h"
#include "platform/report/PrintTarget.h"
#include "tests/core/ScopedZone.h"
#include "tests/maps/NlWindowFixture.h"
#include "tests/support/ContextMenus.h"
#include "tests/support/FakeMainFrame.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/PdfFile.h"
#include "tests/support/Screenshots.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

using namespace filmtest;
using testsupport::FakeMainFrame;

// The width allows 4800 div 550 = 8 dots per pixel and the height (6800 - 1200) div 550 = 10, and
// the smaller one is expected. The map is then 8 * 550 = 4400 dots wide, which leaves a margin of
// (4800 - 4400) / 2 = 200 on each side.
TEST(MapPrintLayout, WholeScaleOfTheExampleAndAFractionOnACoarseDevice)
{
    const MapPrintLayout page = MapPrintLayoutOf(4800, 6800, 550, 550);
    EXPECT_EQ(page.Scale, 8);
    // Both rectangles are built from corner points, so the corners are compared as they are. QRect
    // counts its right and bottom edge as inside, and its width would therefore be one more than
    // Right - Left.
    EXPECT_EQ(QRect(QPoint(page.Left, page.Top), QPoint(page.Right, page.Bottom)),
              QRect(QPoint(200, 400), QPoint(4600, 4800)));
    // The scale takes half the map's width, 2200 of 4400 dots. The unit starts 50 dots past its
    // end: 200 + 2200 + 50 = 2450.
    EXPECT_EQ(page.ColourScale, QRect(200, 4983, 2200, 549));
    EXPECT_EQ(page.UnitText, QPoint(2450, 5166));
    EXPECT_EQ(page.TextTop, 5166);

    // (1600 - 1200) div 550 is 0: the map takes 400 / 550 of a dot per pixel.
    const MapPrintLayout coarse = MapPrintLayoutOf(1000, 1600, 550, 550);
    // A scale below 1 has to stay a fraction; cut to a whole number it would be 0 and the map
    // would vanish. The map is 400 dots square and centred, so Left is (1000 - 400) / 2 = 300.
    EXPECT_NEAR(coarse.Scale, 400.0 / 550.0, 1e-9);
    EXPECT_EQ(coarse.Bottom - coarse.Top, 400);
    EXPECT_EQ(coarse.Right - coarse.Left, 400);
    EXPECT_EQ(coarse.Left, 300);
}

// Frame 0 is the newest and the highest index the oldest, so a playing film counts down and wraps
// from 0 to the oldest frame.
TEST_F(NlWindow, RadarFilmOpensAtBaseSizeAndPausesThreeIntervalsOnTheNewestFrame)
{
    measured(12, last);
    TfrmKaartNlPresentatie *w = open(21);
    EXPECT_EQ(w->PaintBox->size(), QSize(550, 550));
    EXPECT_EQ(w->PaintBox->objectName(), "KaartNlPresentatiePaintBox");
    EXPECT_EQ(w->ScrollBox->objectName(), "KaartNlPresentatieScrollBox");
    EXPECT_EQ(w->Timer->objectName(), "KaartNlPresentatieTimer");
    // Either widget may carry the attribute; the test does not fix which one paints the whole
    // surface.
    EXPECT_TRUE(w->testAttribute(Qt::WA_OpaquePaintEvent) ||
                w->PaintBox->testAttribute(Qt::WA_OpaquePaintEvent));
    ASSERT_EQ(w->Controller()->Count(), 12);
    EXPECT_TRUE(w->Timer->isActive());
    // From here on only the calls to TimerTimer move the film, which makes the frame after each
    // tick certain.
    w->Timer->stop();
    EXPECT_EQ(w->BaseFilmInterval, 1020);
    EXPECT_EQ(w->Controller()->FrameIndex, 11);
    // Ticks by hand: the film steps newer, the newest frame stays three intervals.
    std::vector<int> intervals;
    // The film starts at index 11. The eleventh tick (i = 10) reaches frame 0 and sets 3 * 1020 =
    // 3060 ms; the twelfth wraps to 11 and goes back to 1020 ms. The interval is read after each
    // tick, so it belongs to the frame just shown.
    for (int i = 0; i < 12; ++i) {
        w->TimerTimer();
        intervals.push_back(w->Timer->interval());
    }
    EXPECT_EQ(w->Controller()->FrameIndex, 11);
    EXPECT_EQ(intervals[10], 3060);
    EXPECT_EQ(intervals[9], 1020);
    EXPECT_EQ(intervals[11], 1020);
    EXPECT_FALSE(w->PaintBox->Composed().isNull());
    testsupport::keepScreenshot(w, "nl-radar-film");

    // The menu per kind.
    EXPECT_TRUE(w->findChild<QAction *>("KaartNlPresentatieTijdinstellingen")->isVisible());
    EXPECT_FALSE(w->findChild<QAction *>("KaartNlPresentatieDatum")->isVisible());
    EXPECT_TRUE(w->findChild<QAction *>("KaartNlPresentatieShowElement16")->isChecked());
    EXPECT_EQ(w->ElementkeuzeMenu->actions().size(), 12);
}

// The frames lie five minutes apart, so index 11 is 11 * 5 = 55 minutes before 11:00, which gives
// the 10:05 in the caption.
TEST_F(NlWindow, StepsWrapBetweenTheNewestAndTheOldestFrame)
{
    measured(12, last);
    TfrmKaartNlPresentatie *w = open(21);
    // Going to the newest frame also stops the film, and the frame window is told so: play becomes
    // available and stop does not.
    w->NieuwstebeeldClick();
    EXPECT_FALSE(w->Timer->isActive());
    EXPECT_TRUE(m_frame.play);
    EXPECT_FALSE(m_frame.stop);
    ASSERT_EQ(w->Controller()->FrameIndex, 0);
    EXPECT_EQ(w->FrameSuffix, " (11:00 vrijdag 3 mei 2024) ");
    EXPECT_TRUE(w->windowTitle().endsWith(" (11:00 vrijdag 3 mei 2024) "));
    // Next means newer. From frame 0 there is nothing newer, so it wraps to the oldest; the step
    // back from there wraps to the newest again.
    w->findChild<QAction *>("KaartNlPresentatieVolgendebeeld")->trigger();
    EXPECT_EQ(w->Controller()->FrameIndex, 11);
    EXPECT_EQ(w->FrameSuffix, " (10:05 vrijdag 3 mei 2024) ");
    w->findChild<QAction *>("KaartNlPresentatieVorigebeeld")->trigger();
    EXPECT_EQ(w->Controller()->FrameIndex, 0);
    // These commands come in through ControlFilm, the entry the frame uses, and must act like the
    // window's own menu.
    w->ControlFilm(FilmCommand::Oudstebeeld);
    EXPECT_EQ(w->Controller()->FrameIndex, 11);
    w->ControlFilm(FilmCommand::Speelfilm);
    EXPECT_TRUE(w->Timer->isActive());
    // While the film plays the step to the newest frame is disabled, so a caller must stop the
    // film before using that entry.
    EXPECT_FALSE(w->Nieuwstebeeld->isEnabled());
    EXPECT_FALSE(m_frame.play);
    w->ControlFilm(FilmCommand::Stopfilm);
    EXPECT_FALSE(w->Timer->isActive());
}

TEST_F(NlWindow, ForecastFrameCarriesVerwacht)
{
    measured(12, last);
    radar(AddMinutes(last, 5), 101, "f1.dat", rainFile());
    // Forecasts must be switched on before the window opens and loads its list; the newest frame
    // is then the one at 11:05.
    settings->GetMapSettings(TInit::Current)->Blocks[MapSettings::Nl].ShowForecast = true;
    TfrmKaartNlPresentatie *w = open(21);
    w->NieuwstebeeldClick();
    EXPECT_EQ(w->FrameSuffix, " (11:05 vrijdag 3 mei 2024 verwacht) ");
}

TEST_F(NlWindow, GridsExcludeEachOtherAndRoadsFollowTheirMark)
{
    measured(3, last);
    TfrmKaartNlPresentatie *w = open(21);
    w->Timer->stop();
    TKaartNlController *c = w->Controller();
    // Trigger toggles a checkable entry as a click does. The menu marks and the controller's flags
    // are both checked, since they are separate state that has to stay in step.
    w->ShowGrid10km->trigger();
    EXPECT_TRUE(w->ShowGrid10km->isChecked());
    EXPECT_TRUE(c->ShowGrid10km);
    w->ShowGrid25km->trigger();
    EXPECT_TRUE(w->ShowGrid25km->isChecked());
    EXPECT_FALSE(w->ShowGrid10km->isChecked());
    EXPECT_TRUE(c->ShowGrid25km);
    EXPECT_FALSE(c->ShowGrid10km);
    w->ShowGrid10km->trigger();
    EXPECT_TRUE(w->ShowGrid10km->isChecked());
    EXPECT_FALSE(w->ShowGrid25km->isChecked());
    EXPECT_FALSE(c->ShowGrid25km);
    // Unchecking a grid leaves neither.
    w->ShowGrid10km->trigger();
    EXPECT_FALSE(c->ShowGrid10km || c->ShowGrid25km);
    w->ShowWegen->trigger();
    EXPECT_TRUE(c->ShowRoads);
    // The railways have their own mark and must not follow the roads.
    EXPECT_FALSE(c->ShowRails);
}

TEST_F(NlWindow, KeepProportionsSwitchesTheZoomEntriesAndRestoresTheBaseSize)
{
    measured(3, last);
    TfrmKaartNlPresentatie *w = open(21);
    w->Timer->stop();
    // One zoom step of 1.2 makes 550 into 660. It also gives the later return to 550 something to
    // undo.
    w->InzoomenClick();
    EXPECT_EQ(w->PaintBox->size(), QSize(660, 660));
    // Unchecking this entry stretches the map to fill the viewport. Zooming has no meaning then,
    // so its entries are disabled here and in the frame.
    w->NotStretched->trigger();
    EXPECT_FALSE(w->NotStretched->isChecked());
    for (QAction *entry : {w->Inzoomen, w->Uitzoomen, w->Herstellen, w->ZoomFactor})
        EXPECT_FALSE(entry->isEnabled()) << entry->objectName().toStdString();
    EXPECT_FALSE(m_frame.zoom);
    EXPECT_FALSE(m_frame.notStretchedChecked);
    EXPECT_TRUE(w->Controller()->Stretched);
    EXPECT_EQ(w->PaintBox->size(), w->ScrollBox->viewport()->size());

    w->ControlFilm(FilmCommand::NotStretched);
    EXPECT_TRUE(w->NotStretched->isChecked());
    for (QAction *entry : {w->Inzoomen, w->Uitzoomen, w->Herstellen, w->ZoomFactor})
        EXPECT_TRUE(entry->isEnabled());
    EXPECT_TRUE(m_frame.zoom);
    // Back in proportion, the map has its base size and not the 660 it had before stretching; the
    // earlier zoom is dropped.
    EXPECT_EQ(w->PaintBox->size(), QSize(550, 550));

    // The zoom factor entries.
    w->Zoomfact[4]->trigger();
    EXPECT_EQ(w->ZoomStep, 3.0f);
    EXPECT_FALSE(w->Zoomfact[0]->isChecked());
    w->ControlFilm(FilmCommand::Inzoomen);
    EXPECT_EQ(w->PaintBox->size(), QSize(1650, 1650));
    w->ControlFilm(FilmCommand::Herstellen);
    EXPECT_EQ(w->PaintBox->size(), QSize(550, 550));
}

TEST_F(NlWindow, OnlyTheLeftButtonCentresTheMap)
{
    measured(3, last);
    TfrmKaartNlPresentatie *w = open(21);
    w->Timer->stop();
    TKaartNlController *c = w->Controller();
    // The starting state is kept so that clicks which must do nothing can be compared with it.
    const float x = c->CentreX;
    const float y = c->CentreY;
    const int place = w->PlaceIndex;
    // The ignored buttons come first, while the centre is still where the window put it. After the
    // left click on the same point a wrong move would not show.
    QTest::mouseClick(w->PaintBox, Qt::RightButton, {}, QPoint(530, 30));
    QTest::mouseClick(w->PaintBox, Qt::MiddleButton, {}, QPoint(530, 30));
    EXPECT_EQ(c->CentreX, x);
    EXPECT_EQ(c->CentreY, y);
    QTest::mouseClick(w->PaintBox, Qt::LeftButton, {}, QPoint(530, 30));
    EXPECT_EQ(c->CentreX, 530.0f);
    EXPECT_EQ(c->CentreY, 30.0f);
    // No place lies near this point, so the centre moves and the chosen place stays.
    EXPECT_EQ(w->PlaceIndex, place);
    // Near place 1 at map point (200, 150): the centre moves onto it.
    QTest::mouseClick(w->PaintBox, Qt::LeftButton, {}, QPoint(203, 152));
    EXPECT_EQ(w->PlaceIndex, 1);
    EXPECT_EQ(c->PlaceName, "Regen");
}

// The two busy states treat a close differently. A load refuses it and forgets it, while a draw
// refuses it for the moment, remembers it and posts it again when the drawing is done.
TEST_F(NlWindow, CloseDuringADrawWaitsForItAndDuringALoadIsRefused)
{
    measured(12, last);
    TfrmKaartNlPresentatie *w = open(21);
    w->Timer->stop();
    // The window deletes itself after closing, so w may dangle. The guard turns null on deletion
    // and tells whether the window is still there.
    QPointer<TfrmKaartNlPresentatie> guard(w);

    bool closedDuringLoad = true;
    // The zero timer cannot fire before events are processed, which happens inside the reload. The
    // close therefore arrives in the middle of the load.
    QTimer::singleShot(0, w, [&] { closedDuringLoad = w->close(); });
    w->ReloadDataClick();
    EXPECT_FALSE(closedDuringLoad);
    ASSERT_TRUE(guard);
    EXPECT_TRUE(w->isVisible());
    EXPECT_NE(w->Controller(), nullptr);
    // A refused close must leave no request behind, or the window would disappear at a later draw.
    EXPECT_FALSE(w->Controller()->CloseRequested);

    bool closedDuringDraw = true;
    QTimer::singleShot(0, w, [&] { closedDuringDraw = w->close(); });
    // The same trick with a draw: the queued close arrives while the next frame is being drawn.
    w->VolgendbeeldClick();
    EXPECT_FALSE(closedDuringDraw);
    ASSERT_TRUE(guard);
    // The pending mark is already cleared here, because the drawing has turned it into a posted
    // close that still waits in the queue.
    EXPECT_FALSE(w->ClosePending);
    // The close the drawing posted.
    QCoreApplication::processEvents();
    // Processing events by hand does not carry out a deferred delete outside an event loop, so it
    // is sent explicitly; without this the guard would stay set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard);
    EXPECT_TRUE(m_frame.calls.contains("DisableViewCommands()"));
}

// Both windows stay open, since the number in the caption tells windows of the same kind apart.
TEST_F(NlWindow, TwoWindowsAreNumbered)
{
    measured(3, last);
    TfrmKaartNlPresentatie *first = open(21);
    TfrmKaartNlPresentatie *second = open(21);
    first->Timer->stop();
    second->Timer->stop();
    EXPECT_TRUE(first->windowTitle().startsWith("Neerslagbeelden NL (1) "))
        << first->windowTitle().toStdString();
    EXPECT_TRUE(second->windowTitle().startsWith("Neerslagbeelden NL (2) "));
}

TEST_F(NlWindow, ObservationMapOpensZoomedOnThePlaceOfTheSettings)
{
    for (int i = 0; i < 3; ++i) {
        // One observation per day at 06:00, going back 1440 minutes at a time. The values differ
        // per day and place.
        const double day = AddMinutes(at(2024, 5, 3, 6, 0), -24 * 60 * i);
        observe("ObsLo", 1, day, 45, 150 + i);
        observe("ObsLo", 2, day, 45, 160 + i);
    }
    TfrmKaartNlPresentatie *w = open(19);
    // The observation map opens two zoom steps in: 550 * 1.2 * 1.2 = 792.
    EXPECT_EQ(w->PaintBox->size(), QSize(792, 792));
    EXPECT_FALSE(w->Timer->isActive());
    // The designed width, or what the names of the tree need.
    EXPECT_GE(w->TreePanel->width(), 200);
    ASSERT_GT(w->Controller()->Count(), 0);
    EXPECT_EQ(w->Controller()->FrameIndex, 0);
    EXPECT_EQ(w->FrameSuffix, " (vrijdag 3 mei 2024) ");
    // Place 0 lies at map point (179, 388), found at the base size and zoomed with the map.
    int x = 0, y = 0;
    ASSERT_TRUE(w->Controller()->LocatePlace(0, x, y));
    EXPECT_NEAR(w->Controller()->CentreX, x, 1.0);
    EXPECT_NEAR(w->Controller()->CentreY, y, 1.0);
    // The scroll position is worked out from the controller's own centre, cut to a whole pixel,
    // and no longer from the located point.
    y = int(w->Controller()->CentreY);
    const QSize client = w->ScrollBox->viewport()->size();
    // A viewport at least as high as the map has nothing to scroll. Otherwise the centre should be
    // in the middle, limited by the end of the bar: with y = 558 and a viewport of 600, 558 - 300
    // = 258 is asked, but the bar ends at 792 - 600 = 192.
    if (client.height() < 792) {
        EXPECT_EQ(
            w->ScrollBox->verticalScrollBar()->value(),
            std::min(w->ScrollBox->verticalScrollBar()->maximum(), y - (client.height() + 1) / 2));
    }
    // The period dialog and the film belong to the radar kind, so their entries are hidden here.
    EXPECT_FALSE(w->Tijdinstellingen->isVisible());
    EXPECT_FALSE(w->Afspelenfilm->isVisible());
    testsupport::keepScreenshot(w, "nl-observation-map");
}

TEST_F(NlWindow, SettingsChangedWithTheFilmStoppedReloadsAndKeepsTheShownTime)
{
    measured(12, last);
    TfrmKaartNlPresentatie *w = open(21);
    w->NieuwstebeeldClick();
    // Two steps back from the newest frame show index 2, the one of 10:50.
    w->VorigbeeldClick();
    w->VorigbeeldClick();
    const double shown = w->ShownFrameTime;
    ASSERT_EQ(shownTime(w), shown);
    // A newer frame arrives: the list shifts, the shown time stays.
    radar(AddMinutes(last, 5), 100, "new.dat", rainFile());
    // The message is only queued by the post; sending the posted events of this one window
    // delivers it without running anything else.
    postMessage(w, TChildWindow::WM_SETTINGS_CHANGED);
    QCoreApplication::sendPostedEvents(w);
    EXPECT_EQ(w->Controller()->List->GetEntry(0)->FileTime, AddMinutes(last, 5));
    // The new 11:05 frame takes index 0 and pushes 10:50 from 2 to 3. Keeping the index instead of
    // the time would have changed the picture.
    EXPECT_EQ(w->Controller()->FrameIndex, 3);
    EXPECT_EQ(shownTime(w), shown);
    EXPECT_EQ(w->ShownFrameTime, shown);
    EXPECT_TRUE(w->windowTitle().startsWith("Neerslagbeelden NL (1) "));
}

TEST_F(NlWindow, PeriodDialogTakesAnEndTimeAndACount)
{
    measured(12, last);
    TfrmKaartNlPresentatie *w = open(21);
    w->Timer->stop();
    QStringList shown;
    // Registered before the entry is triggered, because the trigger does not return until the
    // dialog has closed.
    testsupport::whenModal<TfrmPeriodeInstellingen>([&](TfrmPeriodeInstellingen *dialog) {
        // Read before anything is changed, these are the values the window passed in: 12 frames,
        // newest mode on, steps of 5 minutes and the forecast box visible.
        shown << QString("%1 %2 %3 %4")
                     .arg(dialog->count)
                     .arg(dialog->mostRecent)
                     .arg(dialog->stepMinutes)
                     .arg(dialog->frmPeriodeInstellingenVerwachtebeelden->isVisible());
        dialog->frmPeriodeInstellingenTijdvak->click();
        dialog->frmPeriodeInstellingenChangeRecent();
        dialog->endTime = at(2024, 5, 3, 10, 32);
        dialog->frmPeriodeInstellingenAantal->setText("3");
        dialog->frmPeriodeInstellingenBbtnOkClick();
    });
    w->Tijdinstellingen->trigger();
    EXPECT_EQ(shown, QStringList{"12 1 5 1"});
    TKaartNlController *c = w->Controller();
    EXPECT_FALSE(c->NewestMode);
    // The end time is brought down to the five-minute step: 10:32 becomes 10:30. Three frames from
    // there are 10:30, 10:25 and 10:20.
    EXPECT_EQ(c->PeriodEnd, at(2024, 5, 3, 10, 30));
    ASSERT_EQ(c->Count(), 3);
    EXPECT_EQ(c->List->GetEntry(0)->FileTime, at(2024, 5, 3, 10, 30));

    // Cancelled: nothing changes, the map is drawn again.
    testsupport::whenModal<TfrmPeriodeInstellingen>([](TfrmPeriodeInstellingen *dialog) {
        dialog->frmPeriodeInstellingenBbtnAnnuleren->click();
    });
    w->TijdinstellingenClick();
    EXPECT_EQ(c->Count(), 3);
    EXPECT_FALSE(c->NewestMode);
}

// The radar times are local times as the files state them: the dialog shows the end of the
// measured frames as the caption tells that frame's time, not shifted. The expected frames run
// on past it, so the newest caption lies an hour later here.
TEST_F(NlWindow, PeriodDialogEndsAtTheNewestMeasuredFrameInTheTimeItsCaptionTells)
{
    // A zone ahead of UTC, where a shift to or from UTC would show.
    const ScopedZone zone("Europe/Amsterdam");
    // The measured frames end at 11:00 and the six expected ones follow at ten-minute steps, from
    // 11:10 up to 12:00.
    measured(6, last);
    for (int i = 1; i <= 6; ++i)
        radar(AddMinutes(last, 10 * i), 101, QStringLiteral("f%1.dat").arg(i), rainFile());
    MapSettings::Block &nl = settings->GetMapSettings(TInit::Current)->Blocks[MapSettings::Nl];
    nl.ShowForecast = true;
    nl.ImageCount = 6;
    TfrmKaartNlPresentatie *w = open(21);
    const auto pick = [w](QAction *item) {
        testsupport::pickFromContextMenu(w->PaintBox, w->PopupMenu, item, QPoint(100, 100));
    };
    // Stopping has to come first, since the entry for the newest frame is disabled while the film
    // plays.
    pick(w->Stoppenfilm);
    pick(w->Nieuwstebeeld);
    EXPECT_TRUE(w->windowTitle().endsWith(" (12:00 vrijdag 3 mei 2024 verwacht) "))
        << w->windowTitle().toStdString();
    // Six steps back from 12:00 pass the expected frames and land on 11:00, the newest measured
    // one.
    for (int i = 0; i < 6; ++i)
        pick(w->Vorigebeeld);
    EXPECT_TRUE(w->windowTitle().endsWith(" (11:00 vrijdag 3 mei 2024) "))
        << w->windowTitle().toStdString();

    QString end;
    testsupport::whenModal<TfrmPeriodeInstellingen>([&end](TfrmPeriodeInstellingen *dialog) {
        // The text as the user sees it is compared, so a shift made only for display would be
        // caught too.
        end = dialog->frmPeriodeInstellingenEindtijd->displayText();
        QTest::mouseClick(dialog->frmPeriodeInstellingenBbtnAnnuleren, Qt::LeftButton);
    });
    pick(w->Tijdinstellingen);
    // 12:00 would mean that the newest expected frame was taken. Amsterdam is two hours ahead of
    // UTC in May, so 09:00 or 13:00 would mean a shift.
    EXPECT_EQ(end.toStdString(), "03/05/2024 11:00");
}

// The place dialog and the legend are made once by the frame; the window only uses them.
TEST_F(NlWindow, FindPlaceCentresOnTheChosenPlaceAndTheLegendEntryShowsTheScale)
{
    measured(3, last);
    TfrmKaartNlPresentatie *w = open(21);
    w->Timer->stop();
    TKaartNlController *c = w->Controller();
    const int place = w->PlaceIndex;
    // The test later chooses place 1, which proves nothing if the window already stands on it.
    ASSERT_NE(place, 1);

    // Without the shared dialogs (as before the frame made them) nothing happens.
    w->ZoekPlaats->trigger();
    w->IntensiteitInformatie->trigger();
    EXPECT_EQ(w->PlaceIndex, place);

    TfrmChooseCity chooser;
    TfrmRadarNlColors legend(settings.get());
    // The shared pointers now refer to objects on this test's stack, so they must not outlive the
    // test.
    frmChooseCity = &chooser;
    frmRadarNlColors = &legend;
    // Declared after both dialogs and therefore run before they are destroyed, also when an
    // assertion leaves the test early. Later tests then find null pointers.
    const auto forget = qScopeGuard([] {
        frmChooseCity = nullptr;
        frmRadarNlColors = nullptr;
    });
    struct Choice
    {
        const char *name;
        bool ok;
        int expectedPlace;
    };
    // Cancelling is tried first: once place 1 has been chosen, a cancel that wrongly took the
    // selection could not be seen.
    for (const Choice &choice : {Choice{"cancelled", false, place}, Choice{"chosen", true, 1}}) {
        QStringList listed;
        testsupport::whenModal<TfrmChooseCity>([&](TfrmChooseCity *dialog) {
            for (int row = 0; row < dialog->frmChooseCityListBox->count(); ++row)
                listed << dialog->frmChooseCityListBox->item(row)->text();
            dialog->frmChooseCityListBox->setCurrentRow(1);
            // Selecting a row in code is not a click, so the list's click handler is called by
            // hand. It runs in both cases, and only the closing button decides whether the place
            // is taken.
            dialog->frmChooseCityListClick();
            if (choice.ok)
                dialog->frmChooseCityBbtnOkClick();
            else
                dialog->frmChooseCityBbtnAnnulerenClick();
        });
        w->ZoekPlaats->trigger();
        EXPECT_TRUE(listed.contains("Regen")) << choice.name;
        EXPECT_EQ(w->PlaceIndex, choice.expectedPlace) << choice.name;
    }
    EXPECT_EQ(c->PlaceName, "Regen");

    // Checked just before the trigger, so that the legend seen afterwards was shown by the entry.
    EXPECT_FALSE(legend.isVisible());
    w->IntensiteitInformatie->trigger();
    EXPECT_TRUE(legend.isVisible());
}

TEST_F(NlWindow, MinuteTickAddsNewImagesOnTheRadarFilmOnly)
{
    measured(12, last);
    TfrmKaartNlPresentatie *w = open(21);
    w->Timer->stop();
    w->MinuteTick();
    EXPECT_EQ(w->MinuteCount, 2);
    // The new file arrives between two ticks. The second tick picks it up and sets the count back
    // to 0, although the film itself is stopped.
    radar(AddMinutes(last, 5), 100, "new.dat", rainFile());
    w->MinuteTick();
    EXPECT_EQ(w->MinuteCount, 0);
    EXPECT_EQ(w->Controller()->List->GetEntry(0)->FileTime, AddMinutes(last, 5));
    EXPECT_FALSE(w->Loading);

    observe("ObsLo", 1, at(2024, 5, 3, 6, 0), 45, 150);
    TfrmKaartNlPresentatie *obs = open(19);
    obs->MinuteTick();
    // On the observation map a tick only moves the count.
    EXPECT_EQ(obs->MinuteCount, 1);
}

TEST_F(NlWindow, MapSettingsReachTheMarksTheSpeedAndThePlace)
{
    measured(3, last);
    TfrmKaartNlPresentatie *w = open(21);
    w->Timer->stop();
    MapSettings::Block &nl = settings->GetMapSettings(TInit::Current)->Blocks[MapSettings::Nl];
    // The test changes the settings behind an open window; nothing reaches the map until
    // ApplyMapSettings is called.
    nl.FilmSpeed = 91;
    nl.DrawRoads = true;
    nl.DrawGrid25km = true;
    nl.PlaceIndex = 1;
    // An index past the list's end takes its first element.
    nl.ElementIndex = 40;
    // The controller and the window each hold an element. Both are set to 7, so that ending on 16
    // shows that the call changed them.
    w->Controller()->Element = 7;
    w->Element = 7;
    w->ApplyMapSettings(1);
    EXPECT_EQ(w->BaseFilmInterval, 200);
    EXPECT_TRUE(w->ShowWegen->isChecked());
    EXPECT_TRUE(w->ShowGrid25km->isChecked());
    EXPECT_FALSE(w->ShowSpoor->isChecked());
    EXPECT_TRUE(w->Controller()->ShowRoads);
    EXPECT_EQ(w->PlaceIndex, 1);
    EXPECT_EQ(w->Controller()->PlaceName, "Regen");
    // Index 40 is far past the 12 entries of the element menu, and 16 is the first element, the
    // one the radar film opens with.
    EXPECT_EQ(w->Element, 16);
    EXPECT_EQ(w->Controller()->Element, 16);
    EXPECT_TRUE(w->findChild<QAction *>("KaartNlPresentatieShowElement16")->isChecked());

    // While the window loads the settings wait.
    nl.FilmSpeed = 50;
    // The mark is set by hand to imitate a load. The new speed must then leave the interval at the
    // 200 ms of the call before.
    w->Loading = true;
    w->ApplyMapSettings(1);
    w->Loading = false;
    EXPECT_EQ(w->BaseFilmInterval, 200);
}

TEST_F(NlWindow, PrintPlacesMapScaleUnitAndTimeAndTheObservationMapHasNoUnit)
{
    measured(12, last);
    TfrmKaartNlPresentatie *w = open(21);
    // Stops the film on frame 0, so the time on the paper is known to be 11:00.
    w->NieuwstebeeldClick();
    w->Print();
    const QString radarPdf = PrintTarget::application().lastPdf();
    testsupport::PdfFile pdf(radarPdf);
    ASSERT_TRUE(pdf.exists());
    EXPECT_EQ(pdf.pageCount(), 1);
    EXPECT_TRUE(pdf.text().contains("11:00 vrijdag 3 mei 2024")) << pdf.text().toStdString();
    EXPECT_TRUE(pdf.text().contains("mm/uur"));

    // The layout is in printer dots and the words of the PDF have their own unit, so kDot converts
    // before comparing. The tolerance of 1.0 takes up rounding and font metrics.
    const MapPrintLayout layout = pdfLayout(w);
    const QList<Word> unit = wordsOf(radarPdf, "mm/uur");
    ASSERT_EQ(unit.size(), 1);
    EXPECT_NEAR(unit[0].xMin, layout.UnitText.x() * kDot, 1.0);
    EXPECT_NEAR(unit[0].yMin, layout.UnitText.y() * kDot, 1.0);
    const QList<Word> year = wordsOf(radarPdf, "2024");
    ASSERT_FALSE(year.isEmpty());
    // The time is aligned to the right edge of the map. Its last word is the year, so the year's
    // right side has to meet that edge.
    EXPECT_NEAR(year.last().xMax, layout.Right * kDot, 1.0);
    EXPECT_NEAR(year.last().yMin, layout.TextTop * kDot, 1.0);

    for (int i = 0; i < 2; ++i)
        observe("ObsLo", 1, AddMinutes(at(2024, 5, 3, 6, 0), -24 * 60 * i), 45, 150);
    TfrmKaartNlPresentatie *obs = open(19);
    obs->Print();
    const QString obsPdf = PrintTarget::application().lastPdf();
    // Should the second print leave no new file, the checks below would read the radar page again,
    // so the test stops here.
    ASSERT_NE(obsPdf, radarPdf);
    testsupport::PdfFile obsFile(obsPdf);
    EXPECT_TRUE(obsFile.text().contains("vrijdag 3 mei 2024")) << obsFile.text().toStdString();
    EXPECT_FALSE(obsFile.text().contains("mm/uur"));
}

TEST_F(NlWindow, PrintedRadarMapHasTheColourScaleWithItsLabelsBelowIt)
{
    // The palette is filled before the window opens, because the colours compared at the end come
    // from its controller.
    NlColorScale::ApplyDefault(
        settings->GetMapSettings(TInit::Current)->Blocks[MapSettings::Nl].Palette, true);
    measured(12, last);
    TfrmKaartNlPresentatie *w = open(21);
    w->Nieuwstebeeld->trigger();
    w->Afdrukken->trigger();
    const QString file = PrintTarget::application().lastPdf();
    testsupport::PdfFile pdf(file);
    ASSERT_TRUE(pdf.exists());

    // The rain rates at both ends and at each change of colour.
    const QString text = pdf.text();
    for (const char *label : {"0.00", "0.10", "0.29", "1.00", "2.9", "10.0", "29", "33932"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(label))) << label << "\n"
                                                               << text.toStdString();
    // Turned, 7 points high on paper: the word is as wide as the font is high.
    const QList<Word> right = wordsOf(file, "33932");
    ASSERT_EQ(right.size(), 1);
    EXPECT_GT(right[0].xMax - right[0].xMin, 5.0);
    EXPECT_LT(right[0].xMax - right[0].xMin, 11.0);

    // Every colour of the band, and its black outline, below the map.
    constexpr int dpi = 150;
    const QImage page = render(file, dpi);
    ASSERT_FALSE(page.isNull());
    testsupport::keepScreenshot(page, "nl-radar-map-print");
    const MapPrintLayout layout = pdfLayout(w);
    // Converts printer dots to pixels of the rendered page.
    const double pixel = double(dpi) / PrintTarget::PdfResolution;
    // The band reaches from just under the map to the bottom of the scale. The 2 extra pixels keep
    // the map's lower edge out, whose colours could otherwise stand in for a missing part of the
    // scale.
    const QRect band(int(layout.ColourScale.left() * pixel), int(layout.Bottom * pixel) + 2,
                     int(layout.ColourScale.width() * pixel),
                     int((layout.ColourScale.bottom() - layout.Bottom) * pixel));
    // Collects each colour found in the band once. The mask drops the alpha byte, here and for the
    // palette colours below, so that only red, green and blue are compared.
    QSet<QRgb> shown;
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x)
            shown.insert(page.pixel(x, y) & 0xFFFFFF);
    const NlRadarPalette &palette = w->Controller()->Palette;
    for (int value = NlColorScale::kMinValue; value <= 254; ++value) {
        // Values without a colour of their own print nothing and are skipped.
        if (palette[std::size_t(value)] == NlNoColor)
            continue;
        const QRgb colour = colorref::toQColor(palette[std::size_t(value)]).rgb() & 0xFFFFFF;
        EXPECT_TRUE(shown.contains(colour)) << value << ": " << std::hex << colour;
    }
    EXPECT_TRUE(shown.contains(0x000000));
}

TEST_F(NlWindow, PrintWithoutAFrameHasNoTime)
{
    TfrmKaartNlPresentatie *w = open(21);
    // Nothing was stored, so the window opens with an empty list and has no frame time to print.
    ASSERT_EQ(w->Controller()->Count(), 0);
    w->Afdrukken->trigger();
    testsupport::PdfFile pdf(PrintTarget::application().lastPdf());
    ASSERT_TRUE(pdf.exists());
    EXPECT_TRUE(pdf.text().contains("mm/uur"));
    // A time of zero counted in days is midnight on 30 December 1899. Printing an unset time as a
    // date would therefore show 1899 or 00:00.
    EXPECT_FALSE(pdf.text().contains("1899")) << pdf.text().toStdString();
    EXPECT_FALSE(pdf.text().contains("00:00")) << pdf.text().toStdString();
}

TEST_F(NlWindow, PrintHasAPageForEachCopyChosen)
{
    measured(2, last);
    for (int i = 0; i < 2; ++i)
        observe("ObsLo", 1, AddMinutes(at(2024, 5, 3, 6, 0), -24 * 60 * i), 45, 150);
    // The radar film, the observation map and the sun map each print through the same check. The
    // data above serves the first two.
    for (const int kind : {21, 19, 33}) {
        // Names the kind in a failure reported from inside the shared check, which would otherwise
        // look the same for all three.
        SCOPED_TRACE(kind);
        expectThreeCopies(open(kind), "mei 2024");
    }
}

} // namespace
