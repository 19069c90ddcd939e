/*
 * Runs the film controller against a test database and checks the list it loads, the frame it
 * stands on and the pixels it shows. Rows go in through measured, radar and observe; controller()
 * builds the object, and LoadList turns the rows into frames with the newest at index 0. Draw
 * composes the frame at FrameIndex into the fixture's paint box and keeps a copy while the cache
 * budget lasts. The order of the steps matters: the map block is taken up when the controller is
 * built or by ApplyMapSettings, not by LoadList.
 */
#include "tests/maps/MapFilmFixture.h"

#include <QTimer>

#include <functional>

namespace {

using namespace filmtest;
using maptest::Boxes;
using maptest::pixel;

class NlFilm : public Film
{
};

// Keeps the list order, index 0 first, so that one comparison checks the order along with the
// times.
std::vector<double> times(const TKaartNlController &c)
{
    std::vector<double> out;
    for (int i = 0; i < c.Count(); ++i)
        out.push_back(c.List->GetEntry(i)->FileTime);
    return out;
}

// Ten images are on offer and six are taken: 11:00 back to 10:35 in steps of five minutes. Index 5
// is therefore the oldest frame, where the film starts.
TEST_F(NlFilm, NewestModeTakesTheImageCountNewestFirstAndStartsAtTheOldest)
{
    const double last = at(2024, 5, 3, 11, 0);
    measured(10, last);
    auto c = controller();
    EXPECT_EQ(c->ImageCount, 6);
    ASSERT_TRUE(c->LoadList());
    ASSERT_EQ(c->Count(), 6);
    std::vector<double> expected;
    for (int i = 0; i < 6; ++i)
        expected.push_back(AddMinutes(last, -5 * i));
    // Doubles are compared exactly here, without a tolerance.
    EXPECT_EQ(times(*c), expected);
    EXPECT_EQ(c->FrameIndex, 5);
    EXPECT_EQ(c->PeriodEnd, last);
    EXPECT_EQ(c->MeasuredCount, 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NE(c->List->GetEntry(i)->Picture, nullptr);
        EXPECT_NE(c->List->GetEntry(i)->Layer, nullptr);
    }
    EXPECT_FALSE(c->Busy);
}

TEST_F(NlFilm, ForecastFramesComeFirstWithPicturesOnly)
{
    const double last = at(2024, 5, 3, 11, 0);
    measured(10, last);
    for (int i = 1; i <= 3; ++i)
        radar(AddMinutes(last, 5 * i), 101, QStringLiteral("f%1.dat").arg(i), rainFile());
    // Must be set before controller(), which takes the block's switches over while it builds the
    // film.
    settings->GetMapSettings(TInit::Current)->Blocks[0].ShowForecast = true;
    auto c = controller();
    ASSERT_TRUE(c->LoadList());
    // Three forecasts (11:05 to 11:15) come on top of the six measured frames and do not use up
    // the image count. The first measured frame therefore stands at index 3, and PeriodEnd stays
    // at 11:00.
    ASSERT_EQ(c->Count(), 9);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto *entry = c->List->GetEntry(i);
        EXPECT_EQ(entry->VersionNo, 101);
        EXPECT_NE(entry->Picture, nullptr);
        EXPECT_EQ(entry->Layer, nullptr);
        EXPECT_TRUE(entry->Picture->Forecast());
    }
    EXPECT_EQ(c->List->GetEntry(3)->FileTime, last);
    EXPECT_EQ(c->PeriodEnd, last);
    EXPECT_EQ(c->MeasuredCount, 6);
}

TEST_F(NlFilm, UpToATimeStepsTheEndBackToTheRadarInterval)
{
    // The images run from 9:35 to 10:30, so five of them are newer than the end asked for and have
    // to be passed over.
    measured(12, at(2024, 5, 3, 10, 30));
    auto c = controller();
    c->SetPeriod(false, at(2024, 5, 3, 10, 7), 6, false);
    // 10:07 goes down to 10:05, never up. Six frames from there reach back 5 * 5 minutes, to 9:40.
    EXPECT_EQ(c->PeriodEnd, at(2024, 5, 3, 10, 5));
    ASSERT_TRUE(c->LoadList());
    ASSERT_EQ(c->Count(), 6);
    EXPECT_EQ(c->List->GetEntry(0)->FileTime, at(2024, 5, 3, 10, 5));
    EXPECT_EQ(c->List->GetEntry(5)->FileTime, at(2024, 5, 3, 9, 40));
}

TEST_F(NlFilm, ARadarIntervalBelowOneCountsAsOne)
{
    // With 0 taken as one minute the end is still cut to a whole minute: 10:07:30 becomes 10:07.
    settings->GetFetchSettings(TInit::Current)->OphNslInterval = 0;
    auto c = controller();
    c->SetPeriod(false, at(2024, 5, 3, 10, 7, 30), 6, false);
    EXPECT_EQ(c->PeriodEnd, at(2024, 5, 3, 10, 7));
}

TEST_F(NlFilm, ASmallerCountTrimsWithoutTheDatabaseALargerOneReloads)
{
    const double last = at(2024, 5, 3, 11, 0);
    measured(10, last);
    auto c = controller();
    ASSERT_TRUE(c->LoadList());
    // The emptied table shows where the frames come from: four that survive can only be those
    // already in memory, while a count of eight has to query again and finds nothing.
    execute("delete from NlRadar");
    c->SetPeriod(true, c->PeriodEnd, 4, false);
    ASSERT_EQ(c->Count(), 4);
    EXPECT_EQ(c->List->GetEntry(0)->FileTime, last);
    // The film stood at index 5, which no longer exists after the trim, so it moves to the oldest
    // frame left.
    EXPECT_EQ(c->FrameIndex, 3);
    EXPECT_EQ(c->MeasuredCount, 4);
    c->SetPeriod(true, c->PeriodEnd, 8, false);
    EXPECT_EQ(c->Count(), 0);
    EXPECT_EQ(c->MeasuredCount, 0);
    EXPECT_FALSE(c->Busy);
}

TEST_F(NlFilm, StepsWrapAndWaitWhileBusy)
{
    measured(4, at(2024, 5, 3, 11, 0));
    auto c = controller();
    ASSERT_TRUE(c->LoadList());
    c->ShowNewest();
    // Newer means a lower index. From 0 a step wraps to 3, the oldest of four, and a step older
    // from 3 wraps back to 0.
    c->StepNewer();
    EXPECT_EQ(c->FrameIndex, 3);
    c->StepOlder();
    EXPECT_EQ(c->FrameIndex, 0);
    c->StepNewer();
    c->StepNewer();
    EXPECT_EQ(c->FrameIndex, 2);
    // While a load or drawing is under way, these four calls must leave the index alone; they are
    // dropped, not saved up for later.
    c->Busy = true;
    c->StepNewer();
    c->StepOlder();
    c->ShowNewest();
    c->ShowOldest();
    EXPECT_EQ(c->FrameIndex, 2);
    c->Busy = false;
    c->FindFrameAt(at(2024, 5, 3, 10, 55));
    EXPECT_EQ(c->FrameIndex, 1);
    // No frame has the time 10:56. The index goes to the oldest frame instead of staying at 1 or
    // taking the nearest one.
    c->FindFrameAt(at(2024, 5, 3, 10, 56));
    EXPECT_EQ(c->FrameIndex, 3);
}

TEST_F(NlFilm, ZoomDoublesUpToTheLimitAndComesBackToTheInitialView)
{
    auto c = controller();
    // Each step doubles the 550 pixels of the initial view: five steps give a factor of 32 and
    // 17600 pixels, and the sixth is refused.
    for (int size : {1100, 2200, 4400, 8800, 17600}) {
        EXPECT_TRUE(c->ZoomIn(2.0f));
        EXPECT_EQ(box.Size(), QSize(size, size));
    }
    EXPECT_EQ(c->ZoomFactor, 32.0f);
    EXPECT_FALSE(c->ZoomIn(2.0f));
    EXPECT_EQ(box.Size(), QSize(17600, 17600));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(c->ZoomOut(2.0f));
    EXPECT_EQ(c->ZoomFactor, 2.0f);
    EXPECT_EQ(c->CentreX, 550.0f);
    // Here false does not mean that nothing happened: the view does return to 550 pixels and
    // factor 1. A caller must look at ZoomFactor to tell this from a refusal. The centre follows
    // the size: half of 1100 is 550, half of 550 is 275.
    EXPECT_FALSE(c->ZoomOut(2.0f));
    EXPECT_EQ(box.Size(), QSize(550, 550));
    EXPECT_EQ(c->ZoomFactor, 1.0f);
    EXPECT_EQ(c->CentreX, 275.0f);

    box.SetParent(QSize(600, 450));
    // Stretching fills the parent and scales each axis by itself, so ZoomX is 600 / 550. Zooming
    // is refused until it is switched off, and both refusals leave size and factor as they were.
    c->SetStretched(true);
    EXPECT_EQ(box.Size(), QSize(600, 450));
    EXPECT_FLOAT_EQ(c->ZoomX, 600.0f / 550.0f);
    EXPECT_FALSE(c->ZoomIn(2.0f));
    EXPECT_FALSE(c->ZoomOut(2.0f));
    EXPECT_EQ(box.Size(), QSize(600, 450));
    EXPECT_EQ(c->ZoomFactor, 1.0f);
    c->SetStretched(false);
    EXPECT_EQ(box.Size(), QSize(550, 550));
    EXPECT_EQ(c->ZoomX, 1.0f);
}

TEST_F(NlFilm, AClickFindsTheNearestPlaceWithinReach)
{
    auto c = controller();
    struct Click
    {
        int x, y;
        bool found;
    };
    // Place 0 lies at map point (179, 388).
    for (const Click &click :
         {Click{189, 388, true}, Click{189, 398, false}, Click{209, 388, false}}) {
        SCOPED_TRACE(click.y);
        int x = click.x, y = click.y, index = -1;
        // Taken anew for each click, because the first one moves the marker and the misses after
        // it must leave it there.
        const float markerX = c->MarkerX;
        EXPECT_EQ(c->FindPlaceAt(x, y, index), click.found);
        if (click.found) {
            EXPECT_EQ(index, 0);
            // A hit rewrites x and y, one less than the map point on both axes, while the marker
            // gets the map point itself.
            EXPECT_EQ(QPoint(x, y), QPoint(178, 387));
            EXPECT_EQ(c->PlaceName, "Dichtbij");
            EXPECT_EQ(QPointF(c->MarkerX, c->MarkerY), QPointF(179, 388));
        } else {
            EXPECT_EQ(QPoint(x, y), QPoint(click.x, click.y));
            EXPECT_EQ(c->MarkerX, markerX);
        }
    }
    // A click moves the marker and sets the name, but does not choose the place; LocatePlace does
    // that, and it stores the index even when it answers false.
    EXPECT_EQ(c->Place, -1);
    int x = 0, y = 0;
    EXPECT_TRUE(c->LocatePlace(1, x, y));
    EXPECT_EQ(c->Place, 1);
    EXPECT_EQ(QPoint(x, y), QPoint(199, 149));
    EXPECT_FALSE(c->LocatePlace(5, x, y));
    EXPECT_EQ(c->Place, 5);
}

TEST_F(NlFilm, DrawAfterCloseRequestedAnswersMinusOneAndLeavesThePaintBox)
{
    measured(2, at(2024, 5, 3, 11, 0));
    auto c = controller();
    ASSERT_TRUE(c->LoadList());
    const QImage before = box.Visible();
    c->CloseRequested = true;
    // Start values that Draw would be seen to overwrite: after -1 the caller still has its own
    // time and forecast flag.
    double time = 1;
    bool forecast = true;
    EXPECT_EQ(c->Draw(550, 550, time, forecast), -1);
    EXPECT_EQ(box.Copies, 0);
    EXPECT_EQ(box.Visible(), before);
    EXPECT_EQ(time, 1);
    EXPECT_TRUE(forecast);
}

TEST_F(NlFilm, AnEmptyListDrawsTheBaseMapOverlaysAndMarker)
{
    auto c = controller();
    c->ShowRails = true;
    int x = 0, y = 0;
    ASSERT_TRUE(c->LocatePlace(1, x, y));
    EXPECT_FALSE(c->LoadList());
    double time = 1;
    bool forecast = true;
    // The answer 0 says that no frame was shown, yet the map itself is drawn, and time and
    // forecast keep the caller's values.
    EXPECT_EQ(c->Draw(550, 550, time, forecast), 0);
    EXPECT_EQ(time, 1);
    EXPECT_TRUE(forecast);
    const QImage &v = box.Visible();
    EXPECT_EQ(pixel(v, 450, 450), kLand);
    EXPECT_EQ(pixel(v, 30, 300), kWater);
    EXPECT_EQ(pixel(v, 200, 150), kPlace);
    // The exact row of the rail in this column is not fixed, so one matching pixel in the 20 rows
    // is enough.
    bool rail = false;
    for (int y = 195; y < 215; ++y)
        rail = rail || pixel(v, 300, y) == kRail;
    EXPECT_TRUE(rail);
}

TEST_F(NlFilm, AMissingOrUnsafeRadarFileLeavesTheFrameItsLayer)
{
    const double t = at(2024, 5, 3, 11, 0);
    radar(t, 100, "gone.dat");
    observe("ObsRo", 1, t, 16, 61);
    radar(AddMinutes(t, -5), 100, "../m.dat");
    observe("ObsRo", 1, AddMinutes(t, -5), 16, 61);
    // A file m.dat does stand under Radar, so the missing picture of the second frame is not
    // explained by the bare name being absent there.
    QFile::copy(dir.filePath("NlStat.dat"), dir.filePath("Radar/m.dat"));
    radar(AddMinutes(t, -10), 100, "nothing.dat"); // no file, no observation: dropped
    auto c = controller();
    ASSERT_TRUE(c->LoadList());
    // A frame needs a picture or a layer. The first two rows have an observation and stay; the
    // third has neither.
    ASSERT_EQ(c->Count(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(c->List->GetEntry(i)->Picture, nullptr);
        EXPECT_NE(c->List->GetEntry(i)->Layer, nullptr);
    }
    c->ShowNewest();
    double time = 0;
    bool forecast = true;
    EXPECT_EQ(c->Draw(550, 550, time, forecast), 1);
    EXPECT_EQ(time, t);
    EXPECT_TRUE(forecast); // no picture: left as it was
    EXPECT_EQ(pixel(box.Visible(), 243, 242), kLayer);
}

TEST_F(NlFilm, ADatabaseErrorEndsTheLoadWithTheFramesReadSoFar)
{
    // Collects the message boxes and has to exist before the first failing call.
    Boxes boxes;
    measured(3, at(2024, 5, 3, 11, 0));
    auto c = controller();
    ASSERT_TRUE(c->LoadList());
    execute("drop table ObsRo");
    c->Reload();
    // The flag must be cleared on the error path too, since a film left busy would ignore every
    // step from then on.
    EXPECT_FALSE(c->Busy);
    EXPECT_FALSE(c->AbortDrawing);
    // The first frame's layer fails: its picture is kept, the load stops there.
    EXPECT_EQ(c->Count(), 1);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_TRUE(boxes.shown()[0].contains("Algemene leesfout"));
    execute("drop table NlRadar");
    c->Reload();
    EXPECT_FALSE(c->Busy);
    // Now the query for the rows itself fails, so not even one frame is read. Each failed load
    // adds one message, which makes two.
    EXPECT_EQ(c->Count(), 0);
    EXPECT_EQ(boxes.shown().size(), 2);
}

TEST_F(NlFilm, NewImagesComeInFrontOrReloadWithForecasts)
{
    const double last = at(2024, 5, 3, 11, 0);
    measured(8, last);
    auto c = controller();
    // An empty list is loaded whole.
    ASSERT_TRUE(c->CheckNewImages());
    EXPECT_TRUE(c->Loaded);
    // Nothing newer: nothing read.
    EXPECT_FALSE(c->CheckNewImages());
    EXPECT_EQ(c->Count(), 6);

    const double next = AddMinutes(last, 5);
    radar(next, 100, "n1.dat", rainFile());
    observe("ObsRo", 1, next, 16, 61);
    // An observation of an older frame arrived late: its layer is read again.
    observe("ObsRo", 2, last, 16, 61);
    EXPECT_TRUE(c->CheckNewImages());
    // The new frame goes in front and the oldest drops off at the back: the list now runs from
    // 11:05 to 10:40 and stays at six.
    ASSERT_EQ(c->Count(), 6);
    EXPECT_EQ(c->List->GetEntry(0)->FileTime, next);
    EXPECT_EQ(c->List->GetEntry(1)->Layer->Count(), 2);
    EXPECT_EQ(c->PeriodEnd, next);
    EXPECT_EQ(c->FrameIndex, 5);

    // With forecasts a new forecast image reloads, and the answer stays false.
    c->SetPeriod(true, c->PeriodEnd, 6, true);
    ASSERT_EQ(c->Count(), 6);
    radar(AddMinutes(next, 10), 101, "f1.dat", rainFile());
    // The list grew to one forecast and six measured frames although the answer is false. With
    // forecasts on, a caller cannot take false to mean that the list is unchanged.
    EXPECT_FALSE(c->CheckNewImages());
    ASSERT_EQ(c->Count(), 7);
    EXPECT_EQ(c->List->GetEntry(0)->VersionNo, 101);
    EXPECT_EQ(c->PeriodEnd, next);
    const double later = AddMinutes(next, 5);
    radar(later, 100, "n2.dat", rainFile());
    observe("ObsRo", 1, later, 16, 61);
    EXPECT_FALSE(c->CheckNewImages());
    // The forecast of 11:15 keeps index 0, so the new measured image of 11:10 comes second.
    EXPECT_EQ(c->List->GetEntry(1)->FileTime, later);

    // Up to a time nothing is looked for.
    c->SetPeriod(false, later, 6, false);
    const int held = c->Count();
    radar(AddMinutes(later, 5), 100, "n3.dat", rainFile());
    EXPECT_FALSE(c->CheckNewImages());
    EXPECT_EQ(c->Count(), held);
}

TEST_F(NlFilm, TheObservationMapHasAFramePerObservationTime)
{
    for (int i = 0; i < 4; ++i)
        observe("ObsLo", 1, at(2024, 5, 3, 8 + i, 0), 7, 10 + i);
    auto c = controller(19, 7);
    EXPECT_TRUE(c->ShowSymbols);
    ASSERT_TRUE(c->LoadList());
    // Without radar images the number of frames follows the observation times, and ImageCount is
    // set to the four that were found.
    EXPECT_EQ(c->ImageCount, 4);
    ASSERT_EQ(c->Count(), 4);
    EXPECT_EQ(c->List->GetEntry(0)->FileTime, at(2024, 5, 3, 11, 0));
    EXPECT_EQ(c->List->GetEntry(0)->Picture, nullptr);
    // The values 10 to 13 were written from old to new, so the newest frame holds 13.
    EXPECT_EQ(c->List->GetEntry(0)->Layer->Value(0), 13.0f);
    EXPECT_FALSE(c->CheckNewImages());
}

TEST_F(NlFilm, ApplyMapSettingsTakesTheNlBlockAndReloads)
{
    measured(8, at(2024, 5, 3, 11, 0));
    // A reference into the live settings, so that the later changes to ImageCount reach
    // ApplyMapSettings without being stored again.
    MapSettings::Block &nl = settings->GetMapSettings(TInit::Current)->Blocks[0];
    nl.DrawRoads = true;
    nl.DrawGrid25km = true;
    auto c = controller();
    EXPECT_TRUE(c->ShowRoads);
    EXPECT_FALSE(c->ShowRails);
    EXPECT_TRUE(c->ShowGrid25km);
    EXPECT_EQ(c->LayerColour, kLayer);
    EXPECT_EQ(c->Palette[kRadarValue], kRadar);
    EXPECT_EQ(c->Count(), 0); // nothing before the first load
    ASSERT_TRUE(c->LoadList());
    nl.ImageCount = 3;
    c->ApplyMapSettings();
    EXPECT_EQ(c->Count(), 3);
    nl.ImageCount = 7;
    c->ApplyMapSettings();
    // Growing from three to seven needs frames that the list no longer has, so this goes back to
    // the database, where eight images are waiting.
    EXPECT_EQ(c->Count(), 7);
}

// Pixel by pixel: land, water, the rain, the symbol over it, the grid, a rail over the rain,
// the marker.
TEST_F(NlFilm, AFrameIsComposedInTheOrderOfItsLayers)
{
    measured(1, at(2024, 5, 3, 11, 0));
    auto c = controller();
    c->ShowRails = true;
    c->ShowGrid10km = true;
    int x = 0, y = 0;
    ASSERT_TRUE(c->LocatePlace(1, x, y));
    ASSERT_TRUE(c->LoadList());
    double time = 0;
    // Starts as true, so the false below must come from Draw, which found a measured picture in
    // the frame.
    bool forecast = true;
    EXPECT_EQ(c->Draw(550, 550, time, forecast), 1);
    EXPECT_FALSE(forecast);
    const QImage &v = box.Visible();
    EXPECT_EQ(pixel(v, 450, 450), kLand);
    EXPECT_EQ(pixel(v, 30, 300), kWater);
    EXPECT_EQ(pixel(v, 290, 300), kRadar);
    EXPECT_EQ(pixel(v, 243, 242), kLayer); // station 1's symbol in the rain
    EXPECT_EQ(pixel(v, 252, 252), kRadar); // its white part shows the rain
    EXPECT_EQ(pixel(v, 177, 300), 0u);     // a 10 km line over the rain
    // Finds the first rail pixel from above. Rain two pixels higher shows that the rail crosses
    // the rain here and does not run beside it.
    int railY = -1;
    for (int y = 195; y < 215 && railY < 0; ++y) {
        if (pixel(v, 300, y) == kRail)
            railY = y;
    }
    ASSERT_GT(railY, 0);
    EXPECT_EQ(pixel(v, 300, railY - 2), kRadar);
    EXPECT_EQ(pixel(v, 200, 150), kPlace); // the marker over the rain
}

TEST_F(NlFilm, AKeptFrameIsTheFrameComposedAfresh)
{
    measured(3, at(2024, 5, 3, 11, 0));
    auto c = controller();
    c->ShowGrid25km = true;
    ASSERT_TRUE(c->LoadList());
    double time = 0;
    bool forecast = false;
    std::vector<QImage> first;
    for (int i = 0; i < 3; ++i) {
        c->Draw(550, 550, time, forecast);
        first.push_back(box.Visible());
        // Three steps through three frames wrap round to the starting frame, so the next loop
        // meets them in the same order as first.
        c->StepNewer();
    }
    EXPECT_EQ(c->Cache().Count(), 3);
    // The frames have to differ, or the comparisons below would also pass if the wrong kept frame
    // were shown.
    EXPECT_NE(first[0], first[1]);
    for (int i = 0; i < 3; ++i) {
        // A kept frame is copied: the shared bitmap is not drawn on.
        bitmap.Bitmap().fill(Qt::magenta);
        double keptTime = 0;
        EXPECT_EQ(c->Draw(550, 550, keptTime, forecast), 1);
        EXPECT_EQ(keptTime, c->List->GetEntry(c->FrameIndex)->FileTime);
        EXPECT_EQ(bitmap.Bitmap().pixelColor(0, 0), QColor(Qt::magenta));
        EXPECT_EQ(box.Visible(), first[std::size_t(i)]);
        c->StepNewer();
    }
    // The same frames with nothing kept.
    c->SetCacheBudget(0);
    auto fresh = controller();
    fresh->ShowGrid25km = true;
    fresh->SetCacheBudget(0);
    ASSERT_TRUE(fresh->LoadList());
    for (int i = 0; i < 3; ++i) {
        fresh->Draw(550, 550, time, forecast);
        EXPECT_EQ(fresh->Cache().Count(), 0);
        EXPECT_EQ(box.Visible(), first[std::size_t(i)]);
        fresh->StepNewer();
    }
}

TEST_F(NlFilm, ViewPaletteAndLayerChangesShowAtTheNextStep)
{
    const double last = at(2024, 5, 3, 11, 0);
    measured(2, last);
    auto c = controller();
    ASSERT_TRUE(c->LoadList());
    double time = 0;
    bool forecast = false;
    // Fills the cache and ends on the frame it began with, as the steps wrap.
    const auto drawAll = [&] {
        for (int i = 0; i < c->Count(); ++i) {
            c->Draw(550, 550, time, forecast);
            c->StepNewer();
        }
    };
    drawAll();
    ASSERT_EQ(pixel(box.Visible(), 290, 300), kRadar);

    // Written straight into the public array, without telling the controller; Draw has to notice
    // by itself that its kept frames are out of date.
    c->Palette[kRadarValue] = kBorder;
    c->Draw(550, 550, time, forecast);
    EXPECT_EQ(pixel(box.Visible(), 290, 300), kBorder);
    c->Palette[kRadarValue] = kRadar;
    drawAll();

    ASSERT_TRUE(c->ZoomIn(2.0f));
    c->Draw(550, 550, time, forecast);
    // Twice the scale: the rain now reaches the lower right of the view.
    EXPECT_EQ(pixel(box.Visible(), 400, 400), kRadar);
    // The frames kept for the former view are gone, and just the one composed at the new scale is
    // held.
    EXPECT_EQ(c->Cache().Count(), 1);
    // False is the expected answer on the way back to the initial view, which is reached all the
    // same.
    ASSERT_FALSE(c->ZoomOut(2.0f));
    drawAll();

    // Station 1's symbol at the newest frame goes when its value changes to one without.
    c->ShowNewest();
    c->Draw(550, 550, time, forecast);
    ASSERT_EQ(pixel(box.Visible(), 243, 242), kLayer);
    // The update alone goes unnoticed. The new image that follows makes CheckNewImages read the
    // layers of the older frames again.
    execute("update ObsRo set El16 = 62");
    radar(AddMinutes(last, 5), 100, "n.dat", rainFile());
    observe("ObsRo", 2, AddMinutes(last, 5), 16, 62);
    ASSERT_TRUE(c->CheckNewImages());
    // The frame of 11:00 has moved from index 0 to 1, so it is looked up by its time.
    c->FindFrameAt(last);
    c->Draw(550, 550, time, forecast);
    EXPECT_EQ(pixel(box.Visible(), 243, 242), kRadar);
}

TEST_F(NlFilm, PastTheBudgetFramesAreComposedAtEveryStep)
{
    measured(4, at(2024, 5, 3, 11, 0));
    auto c = controller();
    // Room for two frames of four bytes a pixel: 550 * 550 * 4 = 1210000 bytes each.
    c->SetCacheBudget(qint64(550) * 550 * 4 * 2);
    ASSERT_TRUE(c->LoadList());
    double time = 0;
    bool forecast = false;
    std::vector<QImage> first;
    for (int i = 0; i < 4; ++i) {
        c->Draw(550, 550, time, forecast);
        first.push_back(box.Visible());
        c->StepNewer();
    }
    EXPECT_EQ(c->Cache().Count(), 2);
    for (int i = 0; i < 4; ++i) {
        c->Draw(550, 550, time, forecast);
        EXPECT_EQ(box.Visible(), first[std::size_t(i)]);
        c->StepNewer();
    }
    c->TrimList(1);
    // At most one, not exactly one: the frame that stays in the list need not be among those that
    // were kept.
    EXPECT_LE(c->Cache().Count(), 1);
}

TEST_F(NlFilm, EventsDuringTheRowLoopChangeNothing)
{
    measured(8, at(2024, 5, 3, 11, 0));
    auto c = controller();
    // Changed after the controller was built, so that ApplyMapSettings in the timer has something
    // to take over if it is not held back.
    settings->GetMapSettings(TInit::Current)->Blocks[0].ImageCount = 2;
    settings->GetMapSettings(TInit::Current)->Blocks[0].DrawRoads = true;
    int ticks = 0;
    std::vector<int> indexes;
    QTimer timer;
    // A timer of 0 ms fires whenever events are processed. More than one tick during LoadList
    // shows that the load lets events through between its rows.
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        const int before = c->FrameIndex;
        c->StepNewer();
        c->ApplyMapSettings();
        EXPECT_TRUE(c->Busy);
        // Records how far the index moved in this tick; the list of zeros below means that no tick
        // moved it.
        indexes.push_back(c->FrameIndex - before);
    });
    timer.start();
    ASSERT_TRUE(c->LoadList());
    timer.stop();
    EXPECT_GT(ticks, 1);
    EXPECT_EQ(indexes, std::vector<int>(indexes.size(), 0));
    EXPECT_EQ(c->Count(), 6);
    EXPECT_EQ(c->ImageCount, 6);
    // The refused settings are not caught up on after the load either.
    EXPECT_FALSE(c->ShowRoads);
    EXPECT_EQ(c->FrameIndex, 5);
}

TEST_F(NlFilm, AbortDrawingEndsTheRowLoopAfterThatRow)
{
    measured(8, at(2024, 5, 3, 11, 0));
    auto c = controller();
    int countAtAbort = -1;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // Acts once, at the first tick that sees two or more frames, and remembers the count the
        // load should end with.
        if (countAtAbort < 0 && c->Count() >= 2) {
            countAtAbort = c->Count();
            c->AbortDrawing = true;
        }
    });
    timer.start();
    // An aborted load still answers true, keeps the frames it has read and clears AbortDrawing, so
    // that the next load is not cut short.
    ASSERT_TRUE(c->LoadList());
    timer.stop();
    ASSERT_GE(countAtAbort, 2);
    EXPECT_EQ(c->Count(), countAtAbort);
    EXPECT_LT(c->Count(), 6);
    EXPECT_FALSE(c->AbortDrawing);
    EXPECT_FALSE(c->Busy);
}

TEST_F(NlFilm, TheRegionMapMarksThePlacesOfTheSelectedRegions)
{
    UserSettings *edited = settings->GetUserSettings(TInit::Edited);
    edited->Regions[0] = 7;
    // Far more than is accepted; the number is cut to 45 before the regions are gone through.
    edited->RegionCount = 1000; // read as 45
    auto c = controller(22);
    EXPECT_FALSE(c->LoadList());
    double time = 0;
    bool forecast = false;
    EXPECT_EQ(c->Draw(550, 550, time, forecast), 0);
    EXPECT_EQ(pixel(box.Visible(), 200, 150), kPlace);
    // Place 0 lies here and belongs to no selected region, so bare land shows.
    EXPECT_EQ(pixel(box.Visible(), 179, 388), kLand);
    edited->RegionCount = 0;
    // The count is read again while drawing: no reload is needed for the marks to go.
    c->Draw(550, 550, time, forecast);
    EXPECT_EQ(pixel(box.Visible(), 200, 150), kLand);
}

TEST_F(NlFilm, ColoursSwitchesAndTheMarkerDropTheKeptFrames)
{
    measured(2, at(2024, 5, 3, 11, 0));
    auto c = controller();
    ASSERT_TRUE(c->LoadList());
    double time = 0;
    bool forecast = false;
    c->Draw(550, 550, time, forecast);
    ASSERT_EQ(pixel(box.Visible(), 450, 450), kLand);
    struct Change
    {
        const char *name;
        std::function<void()> make;
        QPoint at;
        std::uint32_t shows;
    };
    // A copy, so that the new land colour reaches the master bitmap without altering the settings.
    MapSettings changed = *settings->GetMapSettings(TInit::Current);
    changed.Blocks[0].Colours[MapSettings::Land] = kBorder;
    int x = 0, y = 0;
    const Change changes[] = {
        {"colours", [&] { master->LoadColors(&changed); }, {450, 450}, kBorder},
        {"rails", [&] { c->ShowRails = true; }, {300, 300}, kRadar},
        {"marker", [&] { c->LocatePlace(1, x, y); }, {200, 150}, kPlace},
        {"grid", [&] { c->ShowGrid10km = true; }, {177, 300}, 0u},
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.name);
        // Both frames are drawn before each change. A count of one afterwards then means that the
        // old copies were dropped and the current frame was composed anew.
        c->StepNewer();
        c->Draw(550, 550, time, forecast);
        c->StepNewer();
        c->Draw(550, 550, time, forecast);
        change.make();
        c->Draw(550, 550, time, forecast);
        EXPECT_EQ(pixel(box.Visible(), change.at.x(), change.at.y()), change.shows);
        EXPECT_EQ(c->Cache().Count(), 1);
    }
}

TEST_F(NlFilm, PrintingComposesIntoTheGivenBitmapOnly)
{
    UserSettings *edited = settings->GetUserSettings(TInit::Edited);
    // Selects the region of place 1, which the region map would mark on screen, so that plain land
    // on the page shows the regions being left out.
    edited->Regions[0] = 7;
    edited->RegionCount = 1;
    measured(1, at(2024, 5, 3, 11, 0));
    auto c = controller();
    ASSERT_TRUE(c->LoadList());
    QImage page(550, 550, QImage::Format_RGB32);
    page.fill(Qt::white);
    double time = 0;
    c->DrawToBitmap(&page, 550, 550, time);
    EXPECT_EQ(time, at(2024, 5, 3, 11, 0));
    EXPECT_EQ(box.Copies, 0);
    EXPECT_EQ(pixel(page, 290, 300), kRadar);
    // Without a bitmap the call has to return quietly.
    c->DrawToBitmap(nullptr, 550, 550, time);

    // The region map prints without its regions.
    auto regions = controller(22);
    // Wiped, so that the land found below comes from the second print and not from the first.
    page.fill(Qt::white);
    regions->DrawToBitmap(&page, 550, 550, time);
    EXPECT_EQ(pixel(page, 200, 150), kLand);
}

// The Germany film is the same core with its traits.
TEST_F(NlFilm, TheGermanyTraitsScaleBy600AndRefuseToZoomOutOntoTheInitialView)
{
    DlRadarFilm dl(&module, 21, 16, RadarFilmTraits::Dl(), context());
    ViewPaintBox dlBox(QSize(550, 550));
    dl.PaintBox = &dlBox;
    // Comes after PaintBox is set, as it brings the film and its box to their initial size.
    dl.InitSizes();
    ASSERT_TRUE(dl.ZoomIn(2.0f));
    // A real refusal: factor 2 and 1100 pixels remain. The other film goes back to its initial
    // view here, so this one needs ResetZoom.
    EXPECT_FALSE(dl.ZoomOut(2.0f));
    EXPECT_EQ(dlBox.Size(), QSize(1100, 1100));
    EXPECT_EQ(dl.ZoomFactor, 2.0f);
    dl.ResetZoom(-1);
    dlBox.SetParent(QSize(600, 450));
    dl.SetStretched(true);
    // 600 / 600 and 450 / 600, against 550 for the other film.
    EXPECT_EQ(dl.ZoomX, 1.0f);
    EXPECT_EQ(dl.ZoomY, 0.75f);
    settings->GetMapSettings(TInit::Current)->Blocks[MapSettings::Dl].Palette[7] = kBorder;
    dl.ApplyMapSettings();
    // Compared with a fixed red, which a COLORREF keeps in its low byte, and not with the colour
    // just written to the block.
    EXPECT_EQ(dl.Palette[7], 0x000000FFu);
    EXPECT_FALSE(dl.LoadList()); // DlRadar is empty
    EXPECT_FALSE(dl.Busy);
}

} // namespace
