// The NL radar film and observation map as the frame's menu opens them on an installed TRV's
// current data, filled by the provider files of one fetch through the importers.
#include "core/Errorhandling.h"
#include "core/MapSettings.h"
#include "core/TInit.h"
#include "core/TNbFolders.h"
#include "core/TNimbarDbModule.h"
#include "core/TSysInfo.h"
#include "mainwindow/TfrmMain.h"
#include "maps/TfrmKaartNlPresentatie.h"
#include "platform/registry/Registry.h"
#include "setup/TrvSetup.h"
#include "tests/fixtures/FetchedImport.h"
#include "tests/fixtures/ProviderDataSet.h"
#include "tests/mainwindow/InstalledTrv.h"
#include "tests/support/Screenshots.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QEventLoop>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each test gets a freshly started TRV whose database already holds one fetch. Tests trigger menu
// actions by name and then take the window they opened from map(), so the action, its event
// processing and map() must come in that order.
class MapsFromTheMenu : public InstalledTrv
{
protected:
    void SetUp() override
    {
        // A fatal failure inside startTrv returns only from startTrv, so without this wrapper the
        // set-up would go on and use main below.
        ASSERT_NO_FATAL_FAILURE(startTrv(QSize(1280, 900)));

        ProviderDataSet::Shape shape;
        // Times count in days, so this cuts the clock down to the whole hour: 14:24 is 0.6 day,
        // times 24 is 14.4, floored to 14 and divided back to 14:00.
        shape.issueTime = std::floor(SysInfo->Now() * 24) / 24;
        shape.kinds = ProviderDataSet::RadarNl | ProviderDataSet::HourlyObservations |
                      ProviderDataSet::NationalObservations | ProviderDataSet::Supplements;
        for (const ProviderDataSet::Archive &archive : ProviderDataSet::fetch(shape)) {
            for (const ProviderDataSet::Item &item : archive.items) {
                // The file must be in the inbox before the import, which gets the same folder. The
                // first failure ends the whole set-up, and the failed import names its item.
                ASSERT_TRUE(ProviderDataSet::write(item, inbox()));
                ASSERT_TRUE(FetchedImport::importItem(*main->NimbdCurModule, item, inbox()).ok())
                    << item.indexName.toStdString();
            }
        }
    }

    // Null when no child is active or the active one is another kind of window, so callers assert
    // before using it.
    TfrmKaartNlPresentatie *map()
    {
        return qobject_cast<TfrmKaartNlPresentatie *>(main->ActiveChild());
    }

    static void wait(int ms)
    {
        // A local event loop keeps timers and painting going during the wait; a plain sleep would
        // freeze the film.
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
};

TEST_F(MapsFromTheMenu, RadarFilmRunsWithItsLayerAndTheObservationMapOpens)
{
    // All twelve pictures of the fetch, with their observation layer.
    MapSettings::Block &nl = IniT->GetMapSettings(TInit::Current)->Blocks[MapSettings::Nl];
    // Set before the menu action, because the window takes its settings as it opens.
    nl.ImageCount = 12;
    nl.DrawObsLayer = true;
    action("mnuMainNeerslagNl")->trigger();
    QCoreApplication::processEvents();
    TfrmKaartNlPresentatie *radar = map();
    ASSERT_NE(radar, nullptr);
    EXPECT_EQ(radar->PresentationType(), 21);
    EXPECT_TRUE(radar->AutoUpdate);
    EXPECT_EQ(radar->Controller()->Count(), 12);
    EXPECT_TRUE(radar->Timer->isActive());
    EXPECT_TRUE(radar->Controller()->ShowSymbols);
    EXPECT_NE(radar->Controller()->List->GetEntry(0)->Layer, nullptr);
    EXPECT_TRUE(radar->windowTitle().startsWith("Neerslagbeelden NL (1) "))
        << radar->windowTitle().toStdString();
    EXPECT_TRUE(action("mnuMainStoppen")->isEnabled());
    EXPECT_TRUE(action("mnuMainInzoomen")->isEnabled());
    wait(300);
    testsupport::keepScreenshot(main.get(), "trv-nl-radar-film");

    // Stopping comes first, so that no timer tick can move the film off frame 0, the newest one.
    action("mnuMainStoppen")->trigger();
    EXPECT_FALSE(radar->Timer->isActive());
    action("mnuMainNieuwstebeeld")->trigger();
    EXPECT_EQ(radar->Controller()->FrameIndex, 0);

    action("mnuWrwrKaart")->trigger();
    QCoreApplication::processEvents();
    // The new window is now the active child, so map() no longer returns the radar window.
    TfrmKaartNlPresentatie *observations = map();
    ASSERT_NE(observations, nullptr);
    EXPECT_EQ(observations->PresentationType(), 19);
    EXPECT_FALSE(observations->AutoUpdate);
    // Two zoom steps of 1.2 on the base size: 550 to 660 to 792.
    EXPECT_EQ(observations->PaintBox->size(), QSize(792, 792));
    wait(300);
    testsupport::keepScreenshot(main.get(), "trv-nl-observation-map");
    testsupport::keepScreenshot(observations->parentWidget(), "trv-nl-observation-window");
    EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join("; ").toStdString();
}

TEST_F(MapsFromTheMenu, SunMapOpensOnTodayWithStepsButNoFilm)
{
    action("mnuZonoponderKaart")->trigger();
    QCoreApplication::processEvents();
    TfrmKaartNlPresentatie *sun = map();
    ASSERT_NE(sun, nullptr);
    EXPECT_EQ(sun->PresentationType(), 33);
    EXPECT_FALSE(sun->AutoUpdate);
    EXPECT_FALSE(sun->Controller()->Loaded);
    // One hour of tolerance, as a fraction of a day, covers the time that passes between opening
    // and checking.
    EXPECT_NEAR(sun->Controller()->SunDate, SysInfo->Now(), 1.0 / 24);
    EXPECT_TRUE(sun->windowTitle().startsWith("Toepassing zon (1) "))
        << sun->windowTitle().toStdString();
    EXPECT_FALSE(action("mnuMainAfspelen")->isEnabled());
    EXPECT_FALSE(action("mnuMainStoppen")->isEnabled());
    EXPECT_TRUE(action("mnuMainVorigebeeld")->isEnabled());
    // The frame's step command reaches the map.
    emit sun->Calendar->clicked(QDate(2010, 3, 10));
    // Emitting the signal does not itself select a date in the calendar. The 9th is reached only
    // if the map took 10 March from the signal and then stepped one day back.
    action("mnuMainVorigebeeld")->trigger();
    EXPECT_EQ(sun->Calendar->selectedDate(), QDate(2010, 3, 9));
    wait(300);
    testsupport::keepScreenshot(main.get(), "trv-nl-sun-map");
    EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join("; ").toStdString();
}

} // namespace
