// The sunrise and sunset map: the times the controller draws at the stations, the window's
// date steps, solstice jumps, keys, calendar, date dialog, settings message and print.
#include "core/DateTimeHelpers.h"
#include "core/FormatDateTime.h"
#include "core/widgets/TChildWindow.h"
#include "core/widgets/TUpDown.h"
#include "core/widgets/TfrmDatumInstelling.h"
#include "platform/messages/PostedMessage.h"
#include "tests/core/ScopedZone.h"
#include "tests/maps/NlWindowFixture.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/PdfFile.h"
#include "tests/support/Screenshots.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace {

using namespace filmtest;

// De Bilt's position: 52 06' N, 5 11' E.
constexpr int kStation = 106260;
// Its map point is (179, 288): station x 200 and y 150 x 8 / 6 less the NL offsets.
const QPoint kStationPoint(179, 288);

// A day at the solstice jumps' time of day unless told otherwise.
double day(int year, int month, int d, int hour = 12, int minute = 1)
{
    // The result is dereferenced without a check, so the arguments must form an existing date and
    // time. Seconds and milliseconds are zero, which lets a test compare with the jumps' 12:01
    // exactly.
    return *EncodeDateTime(year, month, d, hour, minute, 0, 0);
}

// Fixture for the map of kind 33. It replaces the station list with one that holds De Bilt, fixes
// the time zone, and offers a way to find drawn text by its black pixels.
class SunMap : public NlWindow
{
protected:
    void SetUp() override
    {
        // The base prepares the folder and a first station list; the file is written over after
        // that. Positions are stored as degrees times 100 plus minutes with east negative, so 5
        // 11' E is -511 and 52 06' N is 5206.
        NlWindow::SetUp();
        // A listed station without a position and one the list does not hold beside it.
        ASSERT_TRUE(StationFileWriter::write(dir.filePath("NlStat.dat"),
                                             {{kStation, "De Bilt", -511, 5206, 200, 150},
                                              {106277, "Zonder", -500, 0, 300, 150},
                                              {1, "Midden", -511, 5206, 271, 121}}));
        // Read again from the file just written. context() hands out the bare pointer of this
        // list, so the exchange has to come before a test makes a controller or window.
        stations = std::make_unique<TStations>(dir.path());
    }

    // Black pixels of the text right of a point, and the column of the rightmost.
    static std::pair<int, int> textAt(const QImage &image, QPoint point)
    {
        // Scans 60 columns to the right of the point and 10 rows above and below it. Without a
        // black pixel the result is {0, -1}.
        int count = 0, right = -1;
        for (int y = point.y() - 10; y <= point.y() + 10; ++y) {
            for (int x = point.x(); x < point.x() + 60; ++x) {
                if (maptest::pixel(image, x, y) == 0) {
                    ++count;
                    right = std::max(right, x);
                }
            }
        }
        return {count, right};
    }

    // The expected 5:19 and 22:03 are local summer times, so the zone is fixed for the whole life
    // of the test and does not depend on the machine.
    ScopedZone m_zone{"Europe/Amsterdam"};
};

TEST_F(SunMap, TheControllerWritesTheChosenTimeAtTheStationsAndKeepsNothing)
{
    // Built without a window, so the drawing is tested by itself; the paint box keeps what was
    // drawn.
    auto c = controller(33);
    c->SunDate = day(2001, 6, 21);
    double time = 0;
    bool forecast = false;
    // Drawn without frames, every time afresh.
    EXPECT_EQ(c->Draw(550, 550, time, forecast), 1);
    // Kept for comparison: the sunset text drawn at the same point must have more black pixels and
    // end further right.
    const auto [riseCount, riseRight] = textAt(box.Visible(), kStationPoint);
    EXPECT_GT(riseCount, 20);
    // The station without a position writes nothing.
    EXPECT_EQ(textAt(box.Visible(), QPoint(279, 288)).first, 0);
    // The point lies in the water strip at columns 0 to 60, which shows that the map itself was
    // drawn under the times.
    EXPECT_EQ(maptest::pixel(box.Visible(), 30, 300), kWater);

    // "22:03" reaches further right than "5:19".
    c->SunMode = 1;
    EXPECT_EQ(c->Draw(550, 550, time, forecast), 1);
    const auto [setCount, setRight] = textAt(box.Visible(), kStationPoint);
    EXPECT_GT(setCount, riseCount);
    EXPECT_GT(setRight, riseRight);

    // A print keeps the times apart and reports the day as its time.
    QImage page(550, 550, QImage::Format_RGB32);
    page.fill(Qt::white);
    // The page receives the map without text, while the times are collected in PrintedSunTimes
    // with their place and colour. SunMode is still 1, hence the sunset of 22:03.
    c->DrawToBitmap(&page, 550, 550, time);
    EXPECT_EQ(time, day(2001, 6, 21));
    EXPECT_EQ(textAt(page, kStationPoint).first, 0);
    // One entry for De Bilt: "Zonder" has no position, and the list does not hold station 1.
    ASSERT_EQ(c->PrintedSunTimes.size(), 1);
    EXPECT_EQ(c->PrintedSunTimes[0].Text, "22:03");
    EXPECT_EQ(c->PrintedSunTimes[0].Colour, QColor(Qt::black));
    // The baseline lies below the station's point, where the text starts.
    EXPECT_EQ(c->PrintedSunTimes[0].Baseline.x(), kStationPoint.x());
    EXPECT_GT(c->PrintedSunTimes[0].Baseline.y(), kStationPoint.y());
    EXPECT_LT(c->PrintedSunTimes[0].Baseline.y(), kStationPoint.y() + 10);

    // Without stations the map is still drawn, with no times on it.
    auto bare = std::make_unique<TKaartNlController>(
        &module, 33, 0, RadarFilmContext{settings.get(), &sysInfo, nullptr, nullptr, {}});
    // The same parts that controller() attaches, set by hand here because this controller needs a
    // context without stations. They have to be in place before the sizes are worked out.
    bare->PaintBox = &box;
    bare->MemBitMap = &bitmap;
    bare->MapMaster = master.get();
    bare->InitSizes();
    EXPECT_EQ(bare->Draw(550, 550, time, forecast), 1);
    // The box still held the sunset text of the second drawing, so a count of zero also shows that
    // the new map covered it.
    EXPECT_EQ(textAt(box.Visible(), kStationPoint).first, 0);
}

TEST_F(SunMap, OpensOnTodaysSunriseWithTheCalendarAndNoFilm)
{
    TfrmKaartNlPresentatie *w = open(33);
    TKaartNlController *c = w->Controller();
    EXPECT_EQ(c->SunMode, 0);
    // The map starts at the clock's full time, not just its day; later day steps keep that time of
    // day.
    EXPECT_EQ(c->SunDate, now);
    EXPECT_FALSE(c->Loaded);
    EXPECT_EQ(w->PaintBox->size(), QSize(792, 792));
    EXPECT_EQ(w->TreePanel->width(), 200);
    EXPECT_TRUE(w->Calendar->isVisible());
    EXPECT_EQ(w->Calendar->selectedDate(), QDate(2024, 5, 3));
    EXPECT_EQ(w->Calendar->minimumDate(), QDate(1996, 1, 1));
    EXPECT_EQ(w->Calendar->maximumDate(), QDate(2099, 12, 31));
    // In Dutch, as the rest of the window.
    const auto *month = w->Calendar->findChild<QToolButton *>("qt_calendar_monthbutton");
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->text(), "mei");
    EXPECT_TRUE(w->RadioZonOp->isChecked());
    EXPECT_FALSE(w->RadioZonOnder->isChecked());
    EXPECT_TRUE(w->ZonOp->isChecked());
    EXPECT_EQ(w->RadioZonOnder->text(), "Zon Onder");
    EXPECT_EQ(w->ZonOnder->text(), "Zon onder");
    EXPECT_TRUE(w->Datum->isVisible());
    EXPECT_FALSE(w->Afspelenfilm->isEnabled());
    EXPECT_FALSE(w->Stoppenfilm->isEnabled());
    // Stays enabled although play and stop are off, because on this map the command jumps to a
    // solstice.
    EXPECT_TRUE(w->Nieuwstebeeld->isEnabled());
    EXPECT_FALSE(m_frame.play || m_frame.stop);
    EXPECT_TRUE(m_frame.steps);
    EXPECT_EQ(w->windowTitle(), "Toepassing zon (1)  (vrijdag 3 mei 2024)");
}

// One command, the moment it starts from and the moment it must end on.
struct Step
{
    // The tail of the action's object name, which the test completes with "KaartNlPresentatie".
    const char *command;
    double from;
    double to; // from again: refused
};

TEST_F(SunMap, StepsAndSolsticeJumpsStayInsideTheCalendar)
{
    // Stands as both start and result in a row below: a step to 1 January 2100 would leave the
    // calendar.
    const double last = day(2099, 12, 31, 9, 30);
    // The jumps go to 21 June and 21 December at 12:01 and compare days, not times: from 21 June
    // 08:15 the next is 21 December, although 12:01 that day is still to come. From 21 December
    // 2099 the next would fall in 2100, and from 1 March 1996 the one before in 1995, so both are
    // refused. Single steps keep the time of day.
    const Step steps[] = {
        {"Nieuwstebeeld", day(2001, 6, 20, 8, 15), day(2001, 6, 21)},
        {"Nieuwstebeeld", day(2001, 6, 21, 8, 15), day(2001, 12, 21)},
        {"Nieuwstebeeld", day(2001, 12, 21, 8, 15), day(2002, 6, 21)},
        {"Nieuwstebeeld", day(2001, 3, 1, 8, 15), day(2001, 6, 21)},
        {"Nieuwstebeeld", day(2026, 12, 16, 8, 15), day(2026, 12, 21)},
        {"Nieuwstebeeld", day(2099, 6, 21), day(2099, 12, 21)},
        {"Nieuwstebeeld", day(2099, 12, 21), day(2099, 12, 21)},
        {"Oudstebeeld", day(2001, 6, 21, 8, 15), day(2000, 12, 21)},
        {"Oudstebeeld", day(2001, 6, 22, 8, 15), day(2001, 6, 21)},
        {"Oudstebeeld", day(2001, 12, 21, 8, 15), day(2001, 6, 21)},
        {"Oudstebeeld", day(2001, 12, 22, 8, 15), day(2001, 12, 21)},
        {"Oudstebeeld", day(1996, 3, 1), day(1996, 3, 1)},
        {"Volgendebeeld", day(2001, 3, 10, 9, 30), day(2001, 3, 11, 9, 30)},
        {"Volgendebeeld", day(2026, 12, 31, 9, 30), day(2027, 1, 1, 9, 30)},
        {"Volgendebeeld", last, last},
        {"Vorigebeeld", day(2001, 3, 1, 9, 30), day(2001, 2, 28, 9, 30)},
        {"Vorigebeeld", day(1996, 1, 1, 9, 30), day(1996, 1, 1, 9, 30)},
    };
    TfrmKaartNlPresentatie *w = open(33);
    TKaartNlController *c = w->Controller();
    for (const Step &step : steps) {
        const std::string name = std::string(step.command) + " from " +
                                 FormatDateTime("d-m-yyyy hh:nn", step.from).toStdString();
        // The field is set directly, so RefreshSunMap has to bring the calendar and the title
        // along before the command is given.
        c->SunDate = step.from;
        w->RefreshSunMap();
        w->findChild<QAction *>(QStringLiteral("KaartNlPresentatie") + step.command)->trigger();
        // Compared as text to the minute, which leaves out tiny rounding differences between the
        // floating point dates.
        EXPECT_EQ(FormatDateTime("d-m-yyyy hh:nn", c->SunDate),
                  FormatDateTime("d-m-yyyy hh:nn", step.to))
            << name;
        EXPECT_EQ(w->Calendar->selectedDate(),
                  QDate(DecodeDateTime(step.to).year, DecodeDateTime(step.to).month,
                        DecodeDateTime(step.to).day))
            << name;
        // The quoted parts of the format are literal text, so 21 June 2001 gives " (donderdag 21
        // juni 2001)".
        EXPECT_TRUE(
            w->windowTitle().endsWith(FormatDateTime("\" (\"dddd d mmmm yyyy\")\"", step.to)))
            << name << ": " << w->windowTitle().toStdString();
    }

    // The frame's step commands take the same way.
    c->SunDate = day(2001, 6, 20);
    // From 20 June 12:01 the jump gives 21 June 12:01, and one day back returns to the start with
    // the same time.
    w->ControlFilm(FilmCommand::Nieuwstebeeld);
    EXPECT_EQ(c->SunDate, day(2001, 6, 21));
    w->ControlFilm(FilmCommand::Vorigbeeld);
    EXPECT_EQ(c->SunDate, day(2001, 6, 20));
    EXPECT_FALSE(w->Timer->isActive());
}

TEST_F(SunMap, ArrowKeysStepTheDayAndChooseTheTimeAndGoOnToTheControl)
{
    TfrmKaartNlPresentatie *w = open(33);
    TKaartNlController *c = w->Controller();
    c->SunDate = day(2001, 6, 21, 10, 0);
    w->RefreshSunMap();
    struct Key
    {
        Qt::Key key;
        double date;
        int mode;
    };
    // The steps cancel out: a day on and back, sunset and back to sunrise, then a key without
    // effect. The second target therefore starts from the same state as the first.
    const Key keys[] = {
        {Qt::Key_Right, day(2001, 6, 22, 10, 0), 0}, {Qt::Key_Left, day(2001, 6, 21, 10, 0), 0},
        {Qt::Key_Down, day(2001, 6, 21, 10, 0), 1},  {Qt::Key_Up, day(2001, 6, 21, 10, 0), 0},
        {Qt::Key_A, day(2001, 6, 21, 10, 0), 0},
    };
    // Sent to the window and to a control in it, whose parents see the key too.
    for (QWidget *target : {static_cast<QWidget *>(w), static_cast<QWidget *>(w->PaintBox)}) {
        for (const Key &k : keys) {
            QTest::keyClick(target, k.key);
            EXPECT_EQ(c->SunDate, k.date) << target->objectName().toStdString() << " " << k.key;
            EXPECT_EQ(c->SunMode, k.mode) << k.key;
        }
    }
    EXPECT_TRUE(w->RadioZonOp->isChecked());

    // The key goes on to the calendar, which still ends on the map's day.
    QWidget *calendarView = w->Calendar->findChild<QWidget *>("qt_calendar_calendarview");
    for (const Key &k : {Key{Qt::Key_Right, day(2001, 6, 22, 10, 0), 0},
                         Key{Qt::Key_Down, day(2001, 6, 22, 10, 0), 1}}) {
        QTest::keyClick(calendarView, k.key);
        // Work that the key left waiting in the event queue must run before the selected day is
        // read.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(c->SunDate, k.date) << k.key;
        EXPECT_EQ(c->SunMode, k.mode) << k.key;
        // Right moves the map to 22 June. Down chooses sunset, though by itself it would take the
        // calendar a week on to the 29th, so the selection must be back on the map's day.
        EXPECT_EQ(w->Calendar->selectedDate(), QDate(2001, 6, 22)) << k.key;
    }

    // A day past the calendar's last is refused.
    c->SunDate = day(2099, 12, 31, 10, 0);
    QTest::keyClick(w, Qt::Key_Right);
    EXPECT_EQ(c->SunDate, day(2099, 12, 31, 10, 0));
}

TEST_F(SunMap, RadioButtonsMenuEntriesCalendarAndDateDialogChooseWhatIsShown)
{
    TfrmKaartNlPresentatie *w = open(33);
    TKaartNlController *c = w->Controller();
    c->SunDate = day(2001, 6, 21, 10, 45);
    w->RefreshSunMap();

    // The menu entries and the radio buttons are two views of SunMode; a choice in one must show
    // in the other, tried here in both directions.
    w->ZonOnder->trigger();
    EXPECT_EQ(c->SunMode, 1);
    EXPECT_TRUE(w->RadioZonOnder->isChecked());
    EXPECT_FALSE(w->RadioZonOp->isChecked());
    EXPECT_TRUE(w->ZonOnder->isChecked());
    EXPECT_FALSE(w->ZonOp->isChecked());
    w->RadioZonOp->click();
    EXPECT_EQ(c->SunMode, 0);
    EXPECT_TRUE(w->ZonOp->isChecked());
    EXPECT_FALSE(w->ZonOnder->isChecked());
    // Triggering the entry that is already checked must leave it checked instead of toggling it
    // off.
    w->ZonOp->trigger();
    EXPECT_EQ(c->SunMode, 0);
    EXPECT_TRUE(w->ZonOp->isChecked());

    // A calendar click keeps the time of day.
    emit w->Calendar->clicked(QDate(2003, 2, 14));
    EXPECT_EQ(c->SunDate, day(2003, 2, 14, 10, 45));

    // The dialog: OK takes its date, Cancel and a day outside the calendar change nothing.
    struct Dialog
    {
        double from;
        int days; // stepped in the dialog
        bool ok;
        double to;
    };
    // Two days on from 14 February gives the 16th with OK and no change with Cancel. One day on
    // from 31 December 2026 crosses into 2027, while from 31 December 2099 the new day lies
    // outside the calendar, so even OK leaves the map as it was.
    const Dialog dialogs[] = {
        {day(2003, 2, 14, 10, 45), 2, true, day(2003, 2, 16, 10, 45)},
        {day(2003, 2, 14, 10, 45), 2, false, day(2003, 2, 14, 10, 45)},
        {day(2026, 12, 31, 10, 45), 1, true, day(2027, 1, 1, 10, 45)},
        {day(2099, 12, 31, 10, 45), 1, true, day(2099, 12, 31, 10, 45)},
    };
    for (const Dialog &d : dialogs) {
        c->SunDate = d.from;
        w->RefreshSunMap();
        double shown = 0;
        // Has to be arranged before the trigger, since the modal dialog holds up this function
        // until it is closed. The lambda also notes the date that the dialog opened with.
        testsupport::whenModal<TfrmDatumInstelling>([&](TfrmDatumInstelling *dialog) {
            shown = dialog->date;
            for (int i = 0; i < d.days; ++i)
                dialog->Spin(1, 1);
            (d.ok ? dialog->frmDatumBbtnOk : dialog->frmDatumBbtnAnnuleren)->click();
        });
        w->Datum->trigger();
        EXPECT_EQ(shown, d.from);
        EXPECT_EQ(FormatDateTime("d-m-yyyy hh:nn", c->SunDate),
                  FormatDateTime("d-m-yyyy hh:nn", d.to));
        EXPECT_EQ(
            w->Calendar->selectedDate(),
            QDate(DecodeDateTime(d.to).year, DecodeDateTime(d.to).month, DecodeDateTime(d.to).day));
    }
}

// Opened on a clock's day, each of the user's ways to another day, one after the other.
struct ClockDay
{
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must differ between the entries.
    const char *name;
    double now;
    // What the map shows after each way, in this order.
    double opened, right, next, newest, oldest, dialog, left;
};

// Adds the clock's day as a parameter to the sun map fixture, so the same walk runs once for each
// entry.
class SunMapOnAClock : public SunMap, public testing::WithParamInterface<ClockDay>
{
};

TEST_P(SunMapOnAClock, EveryWayToAnotherDayReachesTheLastDayAndNoFurther)
{
    const ClockDay &p = GetParam();
    // The clock function reads this member when asked, so it must be set before the window opens
    // and takes its day.
    now = p.now;
    TfrmKaartNlPresentatie *w = open(33);
    TKaartNlController *c = w->Controller();
    // Checks that the controller's date, the calendar and the title agree after each way, as each
    // of them could lag behind on its own.
    const auto shows = [&](double expected, const char *after) {
        EXPECT_EQ(FormatDateTime("d-m-yyyy hh:nn", c->SunDate),
                  FormatDateTime("d-m-yyyy hh:nn", expected))
            << after;
        const DateTimeParts d = DecodeDateTime(expected);
        EXPECT_EQ(w->Calendar->selectedDate(), QDate(d.year, d.month, d.day)) << after;
        EXPECT_TRUE(
            w->windowTitle().endsWith(FormatDateTime("\" (\"dddd d mmmm yyyy\")\"", expected)))
            << after << ": " << w->windowTitle().toStdString();
    };
    shows(p.opened, "opening");
    EXPECT_EQ(w->Calendar->maximumDate(), QDate(2099, 12, 31));

    QTest::keyClick(w, Qt::Key_Right);
    shows(p.right, "right arrow");
    if (p.now == day(2026, 12, 16, 10, 0))
        testsupport::keepScreenshot(w, "nl-sun-map-16-december-2026");
    w->Volgendebeeld->trigger();
    shows(p.next, "Volgende beeld");
    w->Nieuwstebeeld->trigger();
    shows(p.newest, "Nieuwste beeld");
    w->Oudstebeeld->trigger();
    shows(p.oldest, "Oudste beeld");
    // Uses real mouse clicks on the arrows and the OK button, where the other dialog test calls
    // the methods directly.
    testsupport::whenModal<TfrmDatumInstelling>([](TfrmDatumInstelling *dialog) {
        // The upper half of the day's arrows.
        QTest::mouseClick(dialog->frmDatumSpinDay, Qt::LeftButton, {}, QPoint(4, 2));
        QTest::mouseClick(dialog->frmDatumBbtnOk, Qt::LeftButton);
    });
    w->Datum->trigger();
    shows(p.dialog, "Datum");
    QTest::keyClick(w, Qt::Key_Left);
    shows(p.left, "left arrow");
}

// In the first entry the jumps set the time to 12:01, which the later day steps keep: 21 June
// 12:01, then the 22nd, then the 21st again. In the second, three ways forward are refused at
// 10:00; the jump back gives 21 December 12:01, from where the dialog can move on to the 22nd.
INSTANTIATE_TEST_SUITE_P(
    AfterTheYear2025, SunMapOnAClock,
    testing::Values(
        // Today, and every way moves.
        ClockDay{"SixteenDecember2026", day(2026, 12, 16, 10, 0), day(2026, 12, 16, 10, 0),
                 day(2026, 12, 17, 10, 0), day(2026, 12, 18, 10, 0), day(2026, 12, 21),
                 day(2026, 6, 21), day(2026, 6, 22, 12, 1), day(2026, 6, 21)},
        // The last day: nothing goes past it, the way back still moves.
        ClockDay{"ThirtyOneDecember2099", day(2099, 12, 31, 10, 0), day(2099, 12, 31, 10, 0),
                 day(2099, 12, 31, 10, 0), day(2099, 12, 31, 10, 0), day(2099, 12, 31, 10, 0),
                 day(2099, 12, 21), day(2099, 12, 22), day(2099, 12, 21)}),
    [](const testing::TestParamInfo<ClockDay> &info) { return std::string(info.param.name); });

TEST_F(SunMap, SettingsChangedLoadsNothingAndRedrawsWithTheDay)
{
    TfrmKaartNlPresentatie *w = open(33);
    TKaartNlController *c = w->Controller();
    // Set without a refresh, so the image taken next still shows the times of 3 May.
    c->SunDate = day(2001, 6, 21);
    const QImage before = w->PaintBox->Composed();
    postMessage(w, TChildWindow::WM_SETTINGS_CHANGED);
    // Delivers the posted message at once, and just to this window.
    QCoreApplication::sendPostedEvents(w);
    EXPECT_FALSE(c->Loaded);
    EXPECT_EQ(c->Count(), 0);
    // The times of 21 June replaced those of 3 May.
    EXPECT_NE(w->PaintBox->Composed(), before);
    EXPECT_EQ(w->windowTitle(), "Toepassing zon (1)  (donderdag 21 juni 2001)");
}

TEST_F(SunMap, PrintOfTheLongestDayHoldsDeBiltsSunriseAndSunset)
{
    TfrmKaartNlPresentatie *w = open(33);
    // One day before the solstice, so the jump ends on 21 June at 12:01, the time the printed
    // caption shows further on.
    w->Controller()->SunDate = day(2001, 6, 20, 18, 0);
    w->NieuwstebeeldClick();
    ASSERT_EQ(w->Controller()->SunDate, day(2001, 6, 21));
    testsupport::keepScreenshot(w, "nl-sun-map");

    const MapPrintLayout layout = pdfLayout(w);
    struct Print
    {
        Qt::Key key;
        const char *shown;
        const char *other;
    };
    // Each key chooses one of the two times; the page must hold that one and not the other.
    for (const Print &p :
         {Print{Qt::Key_Up, "5:19", "22:03"}, Print{Qt::Key_Down, "22:03", "5:19"}}) {
        QTest::keyClick(w, p.key);
        w->Print();
        const QString file = PrintTarget::application().lastPdf();
        testsupport::PdfFile pdf(file);
        ASSERT_TRUE(pdf.exists());
        EXPECT_EQ(pdf.pageCount(), 1);
        EXPECT_TRUE(pdf.text().contains(p.shown)) << pdf.text().toStdString();
        EXPECT_FALSE(pdf.text().contains(p.other));
        EXPECT_TRUE(pdf.text().contains("12:01 donderdag 21 jun 2001"));
        // A rain unit has no place on a page without radar.
        EXPECT_FALSE(pdf.text().contains("mm/uur"));
        // On the map, where the station lies in the visible part.
        const QList<Word> time = wordsOf(file, p.shown);
        // Exactly one match is needed, as the place of that word is checked next.
        ASSERT_EQ(time.size(), 1);
        // The word's bounds and the layout have different units; kDot converts the layout's edges
        // to those of the page.
        EXPECT_GT(time[0].xMin, layout.Left * kDot);
        EXPECT_LT(time[0].xMax, layout.Right * kDot);
        EXPECT_GT(time[0].yMin, layout.Top * kDot);
        EXPECT_LT(time[0].yMin, layout.Bottom * kDot);
    }
}

} // namespace
