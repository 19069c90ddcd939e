// The picture-film window on a database filled by the picture importer: captions, the film,
// zoom, the empty period, the minute tick, closing and printing, with the real controller and
// the fake frame.
#include "presentations/TfrmJpgPresentatie.h"

#include "core/DataKind.h"
#include "core/DateTimeHelpers.h"
#include "core/FormatDateTime.h"
#include "core/MapSettings.h"
#include "core/TInit.h"
#include "core/TJpgController.h"
#include "core/widgets/TfrmPeriodeInstellingen.h"
#include "platform/report/PrintTarget.h"
#include "presentations/JpgFilmArithmetic.h"
#include "tests/core/ImportTestSupport.h"
#include "tests/support/ContextMenus.h"
#include "tests/support/FakeMainFrame.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/PdfFile.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

namespace {

using testsupport::FakeMainFrame;

// Takes whole hours; the result of EncodeDateTime is dereferenced unchecked, so the arguments must
// form an existing date and hour. No zone conversion happens here: the number counts as UTC
// because the code under test reads it so.
double utc(int year, int month, int day, int hour)
{
    return *EncodeDateTime(year, month, day, hour, 0, 0, 0);
}

// ---- the caption and the page, without a window

struct CaptionRow
{
    const char *name;
    int type;
    // False stands for a window that has drawn nothing yet: the suffix is then a single blank,
    // whatever the type, time and version say.
    bool painted;
    double time;
    // The day of the chart's run as the number yyyymmdd, which the suffix shows after "gemaakt
    // op". 20000101 counts as undated, 20000102 is the first number that is read as a date.
    int version;
    // The whole suffix, with its leading and trailing blank. It is UTF-8 and is compared exactly.
    const char *suffix;
};

// GoogleTest prints a parameter with this operator when a case fails; without it the row would
// appear as raw bytes.
std::ostream &operator<<(std::ostream &os, const CaptionRow &row)
{
    return os << row.name;
}

class Captions : public testing::TestWithParam<CaptionRow>
{
};

TEST_P(Captions, SuffixOfTheTypeTimeAndVersion)
{
    // The conversion follows the European rule whatever zone the machine is in.
    const testsupport::ScopedEnv zone("TZ", QStringLiteral("Europe/Amsterdam"));
    // Makes the C library read the TZ set just above; without it local times could still be worked
    // out in the zone the process had before.
    tzset();
    const TSysInfo sysInfo;
    const CaptionRow &row = GetParam();
    EXPECT_EQ(JpgFilm::CaptionSuffix(sysInfo, row.type, row.painted, row.time, row.version),
              QString::fromUtf8(row.suffix));
}

// The rows' times are UTC. For type 13, 11:00 in March becomes 12:00 local and the period starts
// six hours earlier, at 06:00; in July 10:00 gives the same 12:00. Type 14 reaches back 24 hours,
// so 05:00 on Tuesday starts on Monday at 06:00. For type 16, 23:00 UTC is already midnight of the
// next day, hence 6 mrt. An undated chart and a satellite picture keep their 11:00 unconverted.
INSTANTIATE_TEST_SUITE_P(
    JpgFilm, Captions,
    testing::Values(CaptionRow{"SixHourlyRain", 13, true, utc(2002, 3, 5, 11), 20020305,
                               " (di 5 mrt 06:00 - di 5 mrt 12:00 - gemaakt op: 5 mrt) "},
                    CaptionRow{"DailyRainFromTheDayBefore", 14, true, utc(2002, 3, 5, 5), 20020305,
                               " (ma 4 mrt 06:00 - di 5 mrt 06:00 - gemaakt op: 5 mrt) "},
                    CaptionRow{"SummerTimeTwoHours", 13, true, utc(2002, 7, 1, 10), 20020630,
                               " (ma 1 jul 06:00 - ma 1 jul 12:00 - gemaakt op: 30 jun) "},
                    CaptionRow{"Pressure", 12, true, utc(2002, 3, 5, 11), 20020305,
                               " (12:00 dinsdag 5 mrt 2002 - gemaakt op: 5 mrt) "},
                    CaptionRow{"MinimumTemperature", 15, true, utc(2002, 3, 5, 11), 20020304,
                               " (dinsdag 5 mrt 2002 - gemaakt op: 4 mrt) "},
                    CaptionRow{"MaximumTemperature", 16, true, utc(2002, 3, 5, 23), 20020305,
                               " (woensdag 6 mrt 2002 - gemaakt op: 5 mrt) "},
                    CaptionRow{"UndatedChartPlainWithoutConversion", 13, true, utc(2002, 3, 5, 11),
                               20000101, " (11:00 dinsdag 5 mrt 2002) "},
                    CaptionRow{"FirstDatedChart", 13, true, utc(2002, 3, 5, 11), 20000102,
                               " (di 5 mrt 06:00 - di 5 mrt 12:00 - gemaakt op: 2 jan) "},
                    CaptionRow{"SatellitePlainInItsOwnTime", 10, true, utc(2002, 3, 5, 11),
                               20020305, " (11:00 dinsdag 5 mrt 2002) "},
                    CaptionRow{"NothingPainted", 13, false, utc(2002, 3, 5, 11), 20020305, " "}),
    [](const auto &info) { return std::string(info.param.name); });

// The rectangle keeps 200 dots free at the left and right and starts 400 dots down. Its width is
// everything between those margins, even where the whole scale would need less: 720 x 6 is 4320,
// yet the width stays 4560. Only the height follows the scale, 576 x 6 = 3456.
TEST(JpgFilmPage, PictureRectangleAtTheWholeOrFractionalScale)
{
    struct Row
    {
        int pageWidth, clientWidth, clientHeight;
        QRect rect;
    };
    const Row rows[] = {
        // (4960 - 400) / 720 = 6 whole.
        {4960, 720, 576, QRect(200, 400, 4560, 576 * 6)},
        // 4560 / 1000 = 4.56 taken as 4.
        {4960, 1000, 500, QRect(200, 400, 4560, 2000)},
        // Wider than the page: the fraction 0.5 instead of an empty rectangle.
        {1400, 2000, 900, QRect(200, 400, 1000, 450)},
    };
    for (const Row &row : rows)
        EXPECT_EQ(JpgFilm::PrintRect(row.pageWidth, row.clientWidth, row.clientHeight), row.rect)
            << row.clientWidth;
    // The printed caption drops the window number and the bracketed suffix from the title and
    // writes the time again from the date passed in, so the text in the brackets here need not be
    // a real time.
    EXPECT_EQ(JpgFilm::PrintCaption("Europa infrarood (1)  (11:00 ...) ", true,
                                    *EncodeDateTime(2024, 3, 10, 11, 0, 0, 0)),
              "Europa infrarood 11:00 zondag 10 mrt 2024");
}

TEST(JpgFilmMinutes, LooksAtOnceThenTwentySevenMinutesAfterNewPictures)
{
    // Opened at 10:00; new pictures are found at 10:05.
    JpgFilm::MinuteSchedule schedule;
    // The minutes at which the schedule asked for a look. The loop runs through in an instant, so
    // the schedule must count its calls and not read a clock: one Tick stands for one minute.
    QList<int> looks;
    for (int minute = 0; minute <= 35; ++minute) {
        if (schedule.Tick()) {
            looks << minute;
            if (minute == 5)
                schedule.NewPicturesCame();
        }
    }
    // The look at minute 5 finds pictures, which starts the count afresh: 5 + 27 = 32 is the next
    // look, and from there it looks each minute again until something new comes.
    EXPECT_EQ(looks, (QList<int>{0, 1, 2, 3, 4, 5, 32, 33, 34, 35}));
}

// ---- the window

class JpgWindow : public ImportTest
{
protected:
    // The zone must be in force before anything converts a time, so it comes ahead of the base
    // set-up. The TInit needs its directory to exist and the data path of the base fixture, so it
    // follows both.
    void SetUp() override
    {
        // The charts' captions convert UTC to European local time, whatever the machine's zone.
        m_zone = std::make_unique<testsupport::ScopedEnv>("TZ", QStringLiteral("Europe/Amsterdam"));
        tzset();
        ImportTest::SetUp();
        // The zoom limits depend on this size: the zoom test counts on a quarter of 1920 as the
        // smallest picture width.
        m_sysInfo.SetScreenSize(1920, 1080);
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath("init")));
        m_init =
            std::make_unique<TInit>(m_dir.filePath("init") + "/", data() + "/", m_sysInfo, nullptr);
        ASSERT_TRUE(m_pdf.isValid());
        // Sends what the windows print to PDF files in the temporary directory, where the tests
        // read them back through lastPdf.
        PrintTarget::application().printToPdf(m_pdf.path());
        m_area.resize(1400, 1000);
        m_area.show();
    }

    // The windows hold plain pointers to the frame, the database module and the TInit, so they
    // must be gone before the fixture is. Closing only schedules their deletion; the posted
    // deletions are therefore delivered here by hand. The print target is shared by the whole
    // process and goes back to its normal setting.
    void TearDown() override
    {
        m_area.closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PrintTarget::application().useEnvironment();
        m_zone.reset();
        // Needed after the variable is restored, or the C library would go on using the Amsterdam
        // zone in later tests.
        tzset();
    }

    // Held by pointer so that TearDown can end the setting at a chosen moment, before it calls
    // tzset.
    std::unique_ptr<testsupport::ScopedEnv> m_zone;

    // The settings the windows read, not a copy. Tests change them before they open a window, so
    // that the first load already works with the new values.
    MapSettings &mapSettings() { return *m_init->GetMapSettings(TInit::Current); }

    // A failed ASSERT in this helper ends the helper and not the test that called it; the test
    // then goes on with a picture too few.
    void importSatellite(int type, double t)
    {
        ASSERT_TRUE(
            m_module->ImportSatellite(put(ProviderDataSet::satellite(type, t)), inbox(), type)
                .ok());
    }
    // The time is the chart's valid time in UTC; the version is the day of its run as yyyymmdd,
    // which the caption tells after "gemaakt op".
    void importChart(int type, double t, int version)
    {
        ASSERT_TRUE(
            m_module->ImportChart(put(ProviderDataSet::chart(type, t, version)), inbox(), type)
                .ok());
    }

    // All these times fall on Sunday 10 March 2024, before summer time starts, so a chart's
    // caption shows them one hour later: at(11, 0) reads 12:00. Satellite pictures keep the hour
    // as given.
    static double at(int hour, int minute)
    {
        return *EncodeDateTime(2024, 3, 10, hour, minute, 0, 0);
    }

    // As the frame's opener makes it: added to the area, numbered, minute tick on; activated
    // when asked (the first activation loads).
    TfrmJpgPresentatie *open(int type, bool activate = true)
    {
        // Types 10 and 11 are satellite films, the others charts. The flag goes into the
        // constructor and decides, among other things, whether the period item is in the menu.
        const bool satellite = type == 10 || type == 11;
        auto *window =
            new TfrmJpgPresentatie(m_frame, m_module.get(), type,
                                   satellite ? "Satelliet presentatie" : "Weerkaart presentatie",
                                   satellite, m_sysInfo, m_init.get());
        // As the frame adds its children: the window's size is its client size.
        const QSize size = window->size();
        // The area takes the window over inside a new sub window, which becomes its parent. The
        // size is read before this step because the sub window lays out its contents and may
        // change it.
        QMdiSubWindow *sub = m_area.addSubWindow(window);
        // Closing then deletes the sub window with the film window in it; the tests that watch a
        // QPointer go null depend on this.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
        // The difference between the two sizes is the border and title bar; adding it to the
        // remembered size gives the film window its own 720 x 576 back. The sub window has to be
        // shown first, so that the difference is that of a laid-out window.
        sub->resize(size + (sub->size() - window->size()));
        window->SetMinuteTickOn(true);
        // Any type but 10 gets the rain charts' title, so the tests with type 12 look for
        // "Neerslagkaarten -6 uurlijks-" as well. The window puts its own suffix behind this
        // prefix.
        window->SetCaption(type == 10 ? "Europa infrarood (1) "
                                      : "Neerslagkaarten -6 uurlijks- (1) ");
        // Without activation the window stays unloaded, for tests of the state it starts in or
        // tests that start the load themselves.
        if (activate)
            window->Activated();
        QApplication::processEvents();
        return window;
    }

    // The sub window is the direct parent once open has added the window to the area.
    static QMdiSubWindow *subOf(TfrmJpgPresentatie *window)
    {
        return qobject_cast<QMdiSubWindow *>(window->parentWidget());
    }

    static QString timeOf(const TfrmJpgPresentatie &window) { return window.CaptionSuffix(); }

    // An item of the window's menu, picked by a right click on the picture.
    static void pick(TfrmJpgPresentatie *window, QAction *item)
    {
        testsupport::pickFromContextMenu(window->JpgPresentatiePaintBox,
                                         window->JpgPresentatiePopupMenu, item, QPoint(50, 50));
    }

    // One entry for each action, in menu order: name and text, for a separator the name alone, and
    // a mark for a hidden one. Visibility is asked of the action, so the menu itself need not be
    // open.
    static QStringList menuItems(const TfrmJpgPresentatie &window)
    {
        QStringList items;
        for (QAction *action : window.JpgPresentatiePopupMenu->actions()) {
            QString line = action->objectName();
            if (!action->isSeparator())
                line += "=" + action->text();
            if (!action->isVisible())
                line += " (hidden)";
            items << line;
        }
        return items;
    }

    // The film and zoom items that can be used now, in the fixed order below and without their
    // common name prefix. Reload, print, period and proportions are left out, so a comparison says
    // nothing about those.
    static QStringList enabledFilmItems(const TfrmJpgPresentatie &w)
    {
        QStringList items;
        for (QAction *a :
             {w.JpgPresentatieAfspelenfilm, w.JpgPresentatieStoppenfilm,
              w.JpgPresentatieNieuwstebeeld, w.JpgPresentatieVolgendebeeld,
              w.JpgPresentatieVorigebeeld, w.JpgPresentatieOudstebeeld, w.JpgPresentatieInzoomen,
              w.JpgPresentatieUitzoomen, w.JpgPresentatieHerstellen, w.JpgPresentatieZoomFactor}) {
            if (a->isEnabled())
                items << a->objectName().mid(QStringLiteral("JpgPresentatie").size());
        }
        return items;
    }

    // The windows get this as a plain pointer, so it has to outlive them.
    std::unique_ptr<TInit> m_init;
    // Stands in for the main window: it keeps the texts of the calls a film window makes and, in
    // its flags, which groups of commands are enabled at the moment.
    FakeMainFrame m_frame;
    // Owns the opened windows through their sub windows. It is declared after the TInit and the
    // frame and so is destroyed before them, which keeps their pointers valid for a window that is
    // still open.
    QMdiArea m_area;
    QTemporaryDir m_pdf;
};

TEST_F(JpgWindow, StartsWithItsMenuAndStateAsMade)
{
    for (int type : {10, 13}) {
        SCOPED_TRACE(type);
        TfrmJpgPresentatie *w = open(type, false);
        // A chart film has no period to choose, so the item and the separator behind it are hidden
        // but still in the list.
        const QString period = type == 10 ? "" : " (hidden)";
        EXPECT_EQ(
            menuItems(*w),
            (QStringList{"JpgPresentatieTijdinstellingen=&Periode" + period, "N3" + period,
                         "JpgPresentatieReloadImages=Vernieu&wen", "N6",
                         "JpgPresentatieAfdrukken=Af&drukken", "N5",
                         "JpgPresentatieInzoomen=&Inzoomen", "JpgPresentatieUitzoomen=&Uitzoomen",
                         "JpgPresentatieHerstellen=Vo&lledig uitzoomen",
                         "JpgPresentatieZoomFactor=&ZoomFactor", "N1",
                         "JpgPresentatieNotStretched=Verhoudingen &behouden", "N2",
                         "JpgPresentatieAfspelenfilm=&Afspelen film",
                         "JpgPresentatieStoppenfilm=&Stoppen film",
                         "JpgPresentatieNieuwstebeeld=&Nieuwste beeld",
                         "JpgPresentatieVolgendebeeld=&Volgende beeld",
                         "JpgPresentatieVorigebeeld=V&orige beeld",
                         "JpgPresentatieOudstebeeld=Ou&dste beeld"}));
        QStringList factors;
        for (QAction *a : w->JpgPresentatieZoomFactorMenu->actions())
            factors << a->objectName() + "=" + a->text() + (a->isChecked() ? "*" : "");
        EXPECT_EQ(factors,
                  (QStringList{"JpgPresentatieZoomfact2=  2 x*", "JpgPresentatieZoomfact3=  3 x",
                               "JpgPresentatieZoomfact4=  4 x", "JpgPresentatieZoomfact5=  5 x",
                               "JpgPresentatieZoomfact6=  6 x"}));
        EXPECT_EQ(w->BackgroundLabel->text(), "Bezig met het laden van de beelden...");
        EXPECT_TRUE(w->BackgroundLabel->isVisible());
        EXPECT_EQ(w->JpgPresentatiePaintBox->Size(), QSize(720, 576));
        EXPECT_EQ(w->ClientSize(), QSize(720, 576));
        EXPECT_TRUE(w->JpgPresentatieNotStretched->isChecked());
        // The item marked "2 x" belongs to a factor of 1.2, not 2: one step in takes 720 to 864.
        // The zoom test shows the same for "3 x" and 1.3.
        EXPECT_FLOAT_EQ(w->ZoomFactor(), 1.2f);
        // The count starts at the limit instead of at 0, which is why the first minute tick
        // already looks for new pictures.
        EXPECT_EQ(w->Minutes().Count, 27);
        EXPECT_EQ(w->Minutes().FirstCheck, 27);
        EXPECT_EQ(w->Minutes().CheckEvery, 1);
        EXPECT_FALSE(w->JpgPresentatieTimer->isActive());
        EXPECT_EQ(w->FilmInterval(), 1020);
        EXPECT_EQ(w->SatelliteMode(), type == 10);
        EXPECT_EQ(w->ChartCaption(), type == 13);
        EXPECT_EQ(w->ChartTimesToLocal(), type == 13);
        EXPECT_FALSE(w->Loaded());
        // Nothing is painted before the load, so the suffix is the lone blank and the title is the
        // prefix with that blank behind it.
        EXPECT_EQ(w->CaptionSuffix(), " ");
        EXPECT_EQ(w->windowTitle(), w->CaptionPrefix() + " ");
        ASSERT_NE(w->Controller(), nullptr);
        EXPECT_EQ(w->Controller()->PaintBox, w->JpgPresentatiePaintBox);
        EXPECT_EQ(w->Controller()->InitialWidth, 720);
        // A right click on the picture opens the window's menu.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(50, 50),
                               w->JpgPresentatiePaintBox->mapToGlobal(QPoint(50, 50)));
        // The event returns with the menu still open, so the menu can be examined here and has to
        // be hidden before the window closes.
        QApplication::sendEvent(w->JpgPresentatiePaintBox, &menu);
        EXPECT_TRUE(w->JpgPresentatiePopupMenu->isVisible());
        w->JpgPresentatiePopupMenu->hide();
        subOf(w)->close();
    }
}

// A film opens on its oldest picture and steps forward: a chart film on today's chart, which a
// chart film, not playing by itself, must also show on the screen.
TEST_F(JpgWindow, AChartFilmOpensOnTodaysChartAndStepsForward)
{
    // Today's run: the air pressure at noon UTC of today and the next three days.
    m_now = *EncodeDateTime(2026, 12, 17, 10, 30, 0, 0);
    // Noon UTC in December is 13:00 in the captions. All four charts carry the same run date,
    // whichever day they are for.
    for (int day = 0; day < 4; ++day)
        importChart(12, *EncodeDateTime(2026, 12, 17 + day, 12, 0, 0, 0), 20261217);
    TfrmJpgPresentatie *w = open(12);
    ASSERT_EQ(w->Controller()->Count(), 4);
    // Index 0 is the newest picture and Count() - 1 the oldest, so with four charts the film opens
    // on 3. A step forward in time lowers the index.
    EXPECT_EQ(w->Controller()->Index, 3);
    const QImage shown = w->JpgPresentatiePaintBox->grab().toImage();
    // The middle of the visible part in the paint box's own coordinates; taking off the paint
    // box's position keeps this right when it is scrolled or does not start at the corner.
    const QPoint centre =
        w->JpgPresentatieScrollArea->viewport()->rect().center() - w->JpgPresentatiePaintBox->pos();
    EXPECT_NE(shown.pixel(centre), 0xFFC0C0C0u) << "the empty grey";
    EXPECT_TRUE(
        subOf(w)->windowTitle().endsWith(" (13:00 donderdag 17 dec 2026 - gemaakt op: 17 dec) "))
        << subOf(w)->windowTitle().toStdString();

    pick(w, w->JpgPresentatieVolgendebeeld);
    EXPECT_TRUE(subOf(w)->windowTitle().contains("(13:00 vrijdag 18 dec 2026"))
        << subOf(w)->windowTitle().toStdString();
    pick(w, w->JpgPresentatieNieuwstebeeld);
    EXPECT_TRUE(subOf(w)->windowTitle().contains("(13:00 zondag 20 dec 2026"))
        << subOf(w)->windowTitle().toStdString();
}

// The time under a printed chart is the time its caption tells: local time, on either side of
// the end of summer time and across the turn of the year.
struct ChartTimeRow
{
    const char *name;
    // The fixture's clock during the import and the load. It has to suit the chart's time, because
    // the window looks for current pictures.
    double now;
    double validUtc;
    int version;
    // The local time as it must appear, letter for letter, in both the window title and the print.
    const char *local;
};

class ChartTime : public JpgWindow, public testing::WithParamInterface<ChartTimeRow>
{
};

// The same text is looked for in two places that are built separately: the title with its brackets
// and run date, and the line on the page without them.
TEST_P(ChartTime, PrintTellsTheTimeTheCaptionTells)
{
    const ChartTimeRow &row = GetParam();
    m_now = row.now;
    importChart(12, row.validUtc, row.version);
    TfrmJpgPresentatie *w = open(12);
    ASSERT_EQ(w->Controller()->Count(), 1);
    const QString local = QString::fromUtf8(row.local);
    EXPECT_TRUE(subOf(w)->windowTitle().contains(" (" + local + " - gemaakt op: "))
        << subOf(w)->windowTitle().toStdString();

    pick(w, w->JpgPresentatieAfdrukken);
    const testsupport::PdfFile pdf(PrintTarget::application().lastPdf());
    ASSERT_TRUE(pdf.exists());
    EXPECT_TRUE(pdf.text().contains("Neerslagkaarten -6 uurlijks- " + local))
        << pdf.text().toStdString();
}

// Summer time ends on 25 October 2026 at 01:00 UTC. So 00:00 UTC plus two hours and 01:00 UTC plus
// one hour both read 02:00, and the two rows expect the same text. In the last row 23:00 UTC moves
// the day, the month and the year.
INSTANTIATE_TEST_SUITE_P(
    JpgWindow, ChartTime,
    testing::Values(ChartTimeRow{"today_in_winter", *EncodeDateTime(2026, 12, 17, 10, 0, 0, 0),
                                 *EncodeDateTime(2026, 12, 17, 12, 0, 0, 0), 20261217,
                                 "13:00 donderdag 17 dec 2026"},
                    ChartTimeRow{"last_summer_hour", *EncodeDateTime(2026, 10, 24, 22, 0, 0, 0),
                                 *EncodeDateTime(2026, 10, 25, 0, 0, 0, 0), 20261024,
                                 "02:00 zondag 25 okt 2026"},
                    ChartTimeRow{"first_winter_hour", *EncodeDateTime(2026, 10, 24, 22, 0, 0, 0),
                                 *EncodeDateTime(2026, 10, 25, 1, 0, 0, 0), 20261024,
                                 "02:00 zondag 25 okt 2026"},
                    ChartTimeRow{"into_the_new_year", *EncodeDateTime(2026, 12, 31, 9, 0, 0, 0),
                                 *EncodeDateTime(2026, 12, 31, 23, 0, 0, 0), 20261231,
                                 "00:00 vrijdag 1 jan 2027"}),
    [](const auto &info) { return std::string(info.param.name); });

struct FilmRow
{
    int type;
    int speed;
    // Milliseconds for one picture. The satellite speeds 50 and 100 give 1020 and 20, which fits
    // 20 x (101 - speed). A chart film ignores the satellite speed: at 100 it still takes 1020.
    int interval;
};

class JpgFilm3 : public JpgWindow, public testing::WithParamInterface<FilmRow>
{
};

// The run over the pictures is checked by calling the timer's handler by hand, so the outcome does
// not depend on how fast the machine is. Real time matters just for the state straight after
// opening.
TEST_P(JpgFilm3, PlaysOldestMiddleNewestWithTheNewestThreeTimesLonger)
{
    const FilmRow row = GetParam();
    mapSettings().SatFilmSpeed = row.speed;
    mapSettings().SatPictureCount = 10;
    const bool chart = row.type >= 12;
    for (int hour : {9, 10, 11}) {
        if (chart)
            importChart(row.type, at(hour, 0), 20240310);
        else
            importSatellite(row.type, at(hour, 0));
    }
    TfrmJpgPresentatie *w = open(row.type);
    ASSERT_EQ(w->Controller()->Count(), 3);
    // Every film opens on its oldest picture and plays forward from it (a 20 ms film may have
    // taken its first step already).
    if (row.interval >= 1000)
        EXPECT_EQ(w->Controller()->Index, 2);
    EXPECT_FALSE(w->BackgroundLabel->isVisible());
    // Satellite films start by themselves, charts wait for play.
    EXPECT_EQ(w->JpgPresentatieTimer->isActive(), !chart);
    if (chart) {
        // Forgets the calls made while opening, so that the comparison below sees what the play
        // command alone tells the frame.
        m_frame.calls.clear();
        w->ControlFilm(FilmCommand::Speelfilm);
        EXPECT_TRUE(w->JpgPresentatieTimer->isActive());
        EXPECT_EQ(m_frame.calls, QStringList{"SetFilmPlaying(1)"});
    }
    EXPECT_FALSE(m_frame.play);
    EXPECT_TRUE(m_frame.stop);
    // While the film plays, play itself and the four step commands are off; stopping and zooming
    // stay possible.
    EXPECT_EQ(enabledFilmItems(*w),
              (QStringList{"Stoppenfilm", "Inzoomen", "Uitzoomen", "Herstellen", "ZoomFactor"}));
    EXPECT_EQ(w->FilmInterval(), row.interval);
    // The steps are the timer's, taken by hand: a 20 ms timer would step by itself.
    w->ControlFilm(FilmCommand::Stopfilm);
    // Gives the steps a known start, since a fast film may have moved on by now.
    w->ControlFilm(FilmCommand::Oudstebeeld);

    // Local hours for satellites, the charts' UTC hours in local winter time.
    const QStringList hours =
        chart ? QStringList{"10:00", "11:00", "12:00"} : QStringList{"09:00", "10:00", "11:00"};
    // Describes the film as index, caption check and timer interval. Index 2 is the oldest, so
    // hours[2 - index] is its hour; a wrong caption shows up in full in place of "ok". A chart
    // title also holds the start of its period, here 04:00 to 06:00, which cannot be mistaken for
    // one of the hours looked for.
    auto shown = [&] {
        const int index = w->Controller()->Index;
        return QStringLiteral("%1 %2 %3")
            .arg(index)
            .arg(w->windowTitle().contains(hours[2 - index]) ? "ok" : w->windowTitle())
            .arg(w->JpgPresentatieTimer->interval());
    };
    // Cut before the interval, which is not checked until the film has taken a step.
    EXPECT_EQ(shown().left(4), "2 ok");
    QStringList steps;
    for (int i = 0; i < 6; ++i) {
        w->JpgPresentatieTimerTimer();
        steps << shown();
    }
    const QString one = QString::number(row.interval);
    // The step that brings up the newest picture sets the triple time and the next one, back to
    // the oldest, sets the single time again: 1020, 3060, 1020 for the slow films. Two rounds show
    // that the longer time does not stick.
    const QString three = QString::number(3 * row.interval);
    EXPECT_EQ(steps, (QStringList{"1 ok " + one, "0 ok " + three, "2 ok " + one, "1 ok " + one,
                                  "0 ok " + three, "2 ok " + one}));

    // A step command stops the film.
    w->ControlFilm(FilmCommand::Nieuwstebeeld);
    EXPECT_FALSE(w->JpgPresentatieTimer->isActive());
    EXPECT_EQ(w->Controller()->Index, 0);
    EXPECT_TRUE(m_frame.play);
    EXPECT_FALSE(m_frame.stop);
    EXPECT_TRUE(m_frame.steps);
    if (chart) {
        EXPECT_EQ(w->CaptionSuffix(), " (zo 10 mrt 06:00 - zo 10 mrt 12:00 - gemaakt op: 10 mrt) ");
    }
    testsupport::keepScreenshot(&m_area, chart ? "jpg-window-chart" : "jpg-window-satellite");
}

// The names are put together from letters and digits alone, because GoogleTest refuses other
// characters such as blanks in a test name.
INSTANTIATE_TEST_SUITE_P(JpgWindow, JpgFilm3,
                         testing::Values(FilmRow{10, 50, 1020}, FilmRow{10, 100, 20},
                                         FilmRow{13, 100, 1020}),
                         [](const auto &info) {
                             return "Type" + std::to_string(info.param.type) + "Speed" +
                                    std::to_string(info.param.speed);
                         });

TEST_F(JpgWindow, ZoomsWithinTheControllersLimitsAndStretchesWithoutProportions)
{
    importSatellite(10, at(11, 0));
    TfrmJpgPresentatie *w = open(10);
    w->ControlFilm(FilmCommand::Stopfilm);

    // The second item, "3 x", sets the factor to 1.3. The items exclude each other, so the start
    // item loses its check mark.
    w->JpgPresentatieZoomfact[1]->trigger();
    EXPECT_FLOAT_EQ(w->ZoomFactor(), 1.3f);
    QList<bool> checks;
    for (QAction *a : w->JpgPresentatieZoomfact)
        checks << a->isChecked();
    EXPECT_EQ(checks, (QList<bool>{false, true, false, false, false}));

    // 720 x 1.3^6 = 3474 is the last width under 4000.
    QList<int> widths;
    for (int i = 0; i < 8; ++i) {
        w->ControlFilm(FilmCommand::Inzoomen);
        widths << w->JpgPresentatiePaintBox->Width();
    }
    // Each step multiplies the current width by 1.3 and drops the fraction: 936, 1216.8 to 1216,
    // 1580.8 to 1580, and so on to 3471. The next would be 4512, over the limit of 4000, so the
    // last two commands change nothing. The height goes the same way, from 576 to 2772.
    EXPECT_EQ(widths, (QList<int>{936, 1216, 1580, 2054, 2670, 3471, 3471, 3471}));
    EXPECT_EQ(w->JpgPresentatiePaintBox->Height(), 2772);
    // The window grows no larger than the paint box; the view is on the centre.
    EXPECT_EQ(w->maximumSize(), QSize(3471, 2772));
    const QScrollArea *area = w->JpgPresentatieScrollArea;
    const int client = w->ClientSize().width();
    EXPECT_EQ(w->Controller()->CenterX, 1735);
    // The left edge of the view is the centre less half the window's width, rounded up: 3471 / 2
    // gives the centre 1735.
    EXPECT_EQ(area->horizontalScrollBar()->value(), 1735 - (client + 1) / 2);
    // Lets the pending layout and paint events run, so that the picture is composed for the new
    // scroll position before it is compared.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    // What the paint box shows is the part composed for the visible area.
    EXPECT_EQ(w->JpgPresentatiePaintBox->ComposedRect().topLeft(),
              QPoint(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value()));

    w->ControlFilm(FilmCommand::Herstellen);
    EXPECT_EQ(w->JpgPresentatiePaintBox->Size(), QSize(720, 576));
    EXPECT_EQ(w->ClientSize(), QSize(720, 576));
    // Out: 720 / 1.3 = 553 and then no further than a quarter of the 1920 screen.
    w->ControlFilm(FilmCommand::Uitzoomen);
    w->ControlFilm(FilmCommand::Uitzoomen);
    // The first step gives 720 / 1.3 = 553 by 576 / 1.3 = 443. The second would give 425, less
    // than 1920 / 4 = 480, and is refused.
    EXPECT_EQ(w->JpgPresentatiePaintBox->Size(), QSize(553, 443));
    EXPECT_EQ(w->ClientSize(), QSize(553, 443));

    // A click centres the view on the point.
    w->ControlFilm(FilmCommand::Herstellen);
    // Three steps make the picture 1580 wide, so that there is room to scroll to the clicked
    // point.
    for (int i = 0; i < 3; ++i)
        w->ControlFilm(FilmCommand::Inzoomen);
    // A click on the paint box centres the view on its point.
    const QPoint click(area->horizontalScrollBar()->value() + 500,
                       area->verticalScrollBar()->value() + 400);
    QTest::mouseClick(w->JpgPresentatiePaintBox, Qt::LeftButton, {}, click);
    EXPECT_EQ(w->Controller()->CenterX, click.x());
    EXPECT_EQ(w->Controller()->CenterY, click.y());
    EXPECT_EQ(area->horizontalScrollBar()->value(), click.x() - (w->ClientSize().width() + 1) / 2);
    EXPECT_EQ(area->verticalScrollBar()->value(), click.y() - (w->ClientSize().height() + 1) / 2);
    QTest::mouseClick(w->JpgPresentatiePaintBox, Qt::RightButton, {}, click - QPoint(300, 300));
    // The right button belongs to the menu and leaves the centre where the left click put it.
    EXPECT_EQ(w->Controller()->CenterX, click.x());

    // Without proportions the picture fills the window and zooming is off.
    m_frame.calls.clear();
    w->ControlFilm(FilmCommand::NotStretched);
    EXPECT_FALSE(w->JpgPresentatieNotStretched->isChecked());
    EXPECT_TRUE(m_frame.calls.contains("EnableZoomCommands(0)"));
    EXPECT_TRUE(m_frame.calls.contains("CheckNotStretched(0)"));
    EXPECT_FALSE(w->JpgPresentatieInzoomen->isEnabled());
    EXPECT_FALSE(w->JpgPresentatieZoomFactor->isEnabled());
    subOf(w)->resize(900, 500);
    QApplication::processEvents();
    EXPECT_EQ(w->JpgPresentatiePaintBox->Size(), w->ClientSize());
    // The horizontal scale is the window's width over 640; with proportions off, the width and
    // height of the paint box simply follow the window.
    EXPECT_FLOAT_EQ(w->Controller()->ScaleX, w->ClientSize().width() / 640.0f);
    const QSize stretched = w->JpgPresentatiePaintBox->Size();
    w->ControlFilm(FilmCommand::Inzoomen);
    EXPECT_EQ(w->JpgPresentatiePaintBox->Size(), stretched);
    QApplication::processEvents();
    EXPECT_EQ(w->JpgPresentatiePaintBox->Composed().size(), stretched);

    // Back: the start view and the window at its size.
    w->ControlFilm(FilmCommand::NotStretched);
    // Switching back does not return to the zoom in use before but to the starting size, for the
    // picture and the window alike.
    EXPECT_TRUE(w->JpgPresentatieNotStretched->isChecked());
    EXPECT_TRUE(m_frame.zoom);
    EXPECT_EQ(w->JpgPresentatiePaintBox->Size(), QSize(720, 576));
    EXPECT_EQ(w->ClientSize(), QSize(720, 576));
}

TEST_F(JpgWindow, EmptyPeriodWaitsForTheMinuteTickToSwitchOn)
{
    // Nothing has been imported, so the load ends without pictures. The window stays open with its
    // message, and it switches off the commands both in its own menu and in the frame.
    TfrmJpgPresentatie *w = open(10);
    EXPECT_EQ(w->BackgroundLabel->text(), "Geen aktuele beelden aanwezig...");
    EXPECT_TRUE(w->BackgroundLabel->isVisible());
    EXPECT_TRUE(enabledFilmItems(*w).isEmpty());
    EXPECT_FALSE(m_frame.zoom);
    EXPECT_FALSE(m_frame.play || m_frame.stop || m_frame.steps);
    EXPECT_EQ(w->CaptionSuffix(), " ");
    testsupport::keepScreenshot(w, "jpg-window-empty");

    // A look that finds nothing must leave the message standing and keep the next tick looking.
    w->MinuteTick();
    EXPECT_TRUE(w->BackgroundLabel->isVisible());
    importSatellite(10, at(11, 0));
    importSatellite(10, at(11, 30));
    w->MinuteTick();
    EXPECT_FALSE(w->BackgroundLabel->isVisible());
    EXPECT_EQ(w->Controller()->Count(), 2);
    EXPECT_TRUE(m_frame.zoom);
    EXPECT_TRUE(m_frame.stop); // the satellite film was started at the load
    EXPECT_TRUE(w->JpgPresentatieInzoomen->isEnabled());
    // Finding pictures sets the count back to 0, so the next look comes 27 ticks later.
    EXPECT_EQ(w->Minutes().Count, 0);
    // The picture follows at the next step.
    w->JpgPresentatieTimerTimer();
    EXPECT_TRUE(w->CaptionSuffix().contains("11:30")) << w->CaptionSuffix().toStdString();
}

TEST_F(JpgWindow, MinuteTickLooksAtOnceAndTwentySevenMinutesAfterNewPictures)
{
    // Room for ten pictures; at most six are loaded in this test, so the limit does not hide a new
    // arrival.
    mapSettings().SatPictureCount = 10;
    m_now = at(9, 55);
    importSatellite(10, at(9, 0));
    m_now = at(10, 0);
    {
        // A picture stored after the load is picked up at the first tick.
        TfrmJpgPresentatie *first = open(10);
        ASSERT_EQ(first->Controller()->Count(), 1);
        importSatellite(10, at(9, 30));
        first->MinuteTick();
        EXPECT_EQ(first->Controller()->Count(), 2);
        EXPECT_EQ(first->Minutes().Count, 0);
        // The second window starts with a schedule of its own; the two pictures imported so far
        // are simply its first load.
        subOf(first)->close();
    }

    // Opened at 10:00: pictures of 10:05, of 10:06 and 10:20, and of 10:45.
    TfrmJpgPresentatie *w = open(10);
    ASSERT_EQ(w->Controller()->Count(), 2);
    QStringList seen;
    for (int minute = 0; minute <= 60; ++minute) {
        // The clock goes forward with the ticks, and a picture due in this minute is stored before
        // the tick, so a look in the same minute can find it.
        m_now = AddMinutes(at(10, 0), minute);
        for (int arrival : {5, 6, 20, 45}) {
            if (minute == arrival)
                importSatellite(10, m_now);
        }
        const int before = w->Controller()->Count();
        w->MinuteTick();
        if (w->Controller()->Count() != before)
            seen << QString("%1 +%2")
                        .arg(FormatDateTime("hh:nn", m_now))
                        .arg(w->Controller()->Count() - before);
        // A tick must clear its busy mark again, whether or not it found something.
        EXPECT_FALSE(w->Busy());
    }
    // The picture of 10:05 is found at once, as the window still looks each minute. The next look
    // is 27 minutes later, at 10:32, and brings those of 10:06 and 10:20 together. Another 27
    // minutes lead to 10:59 for the one of 10:45.
    EXPECT_EQ(seen, (QStringList{"10:05 +1", "10:32 +2", "10:59 +1"}));

    // Switched off (as before the opener switches it on) nothing is counted or looked for.
    w->SetMinuteTickOn(false);
    const int count = w->Minutes().Count;
    importSatellite(10, AddMinutes(m_now, 1));
    w->MinuteTick();
    EXPECT_EQ(w->Minutes().Count, count);
    // Two pictures from the load and four found by the ticks; the one stored after the switch-off
    // is not among them.
    EXPECT_EQ(w->Controller()->Count(), 6);
}

TEST_F(JpgWindow, ReloadReadsTheWholeListAndKeepsTheFilmAsItWas)
{
    importSatellite(10, at(9, 0));
    importSatellite(10, at(10, 0));
    TfrmJpgPresentatie *w = open(10);
    // Stored after the load, so the film holds two pictures until the reload reads the list again.
    importSatellite(10, at(11, 0));
    for (bool playing : {true, false}) {
        SCOPED_TRACE(playing);
        w->ControlFilm(playing ? FilmCommand::Speelfilm : FilmCommand::Stopfilm);
        w->JpgPresentatieReloadImages->trigger();
        EXPECT_EQ(w->JpgPresentatieTimer->isActive(), playing);
        EXPECT_EQ(w->Controller()->Count(), 3);
        // A reload starts again from the oldest picture, index 2 of three, whether the film was
        // playing or standing still.
        EXPECT_EQ(w->Controller()->Index, 2);
        EXPECT_FALSE(w->Busy());
        EXPECT_TRUE(w->CaptionSuffix().contains("09:00")) << w->CaptionSuffix().toStdString();
    }
}

TEST_F(JpgWindow, CloseDuringADrawingWaitsForItsEnd)
{
    importSatellite(10, at(10, 0));
    importSatellite(10, at(11, 0));
    TfrmJpgPresentatie *w = open(10);
    w->ControlFilm(FilmCommand::Stopfilm);
    QPointer<TfrmJpgPresentatie> window(w);
    QPointer<QMdiSubWindow> sub(subOf(w));
    // Written from inside the drawing and compared afterwards, because the timer's function runs
    // in the middle of the command below.
    QStringList during;
    // Runs while the picture is drawn, when the drawing lets the events through.
    QTimer::singleShot(0, [&] {
        during << QString("drawing %1").arg(w->BusyDrawing());
        // The window may not be deleted while its drawing is still on the stack, so the close is
        // refused for now and remembered as pending.
        during << QString("closed %1").arg(sub->close());
        during << QString("pending %1").arg(w->ClosePending());
        // Neither does the film step while drawing.
        const int index = w->Controller()->Index;
        w->JpgPresentatieTimerTimer();
        during << QString("stepped %1").arg(w->Controller()->Index != index);
    });
    // The film stands on its oldest picture, so this really draws another one. The drawing lets
    // events through, which is when the timer's function runs; the command returns after the
    // drawing has ended.
    w->ControlFilm(FilmCommand::Nieuwstebeeld);
    EXPECT_EQ(during, (QStringList{"drawing 1", "closed 0", "pending 1", "stepped 0"}));
    ASSERT_TRUE(window);
    EXPECT_FALSE(w->BusyDrawing());
    // The remembered close is carried out by the event loop after the drawing; the deletion it
    // leads to is then delivered by hand.
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    EXPECT_FALSE(sub);
    EXPECT_TRUE(m_frame.calls.contains("DisableViewCommands()"));
}

TEST_F(JpgWindow, CloseDuringTheLoadIsRefusedAndStopsTheLoad)
{
    mapSettings().SatPictureCount = 10;
    for (int hour = 5; hour <= 11; ++hour)
        importSatellite(10, at(hour, 0));
    // Not activated yet, so that the load starts below, after the timer has been set.
    TfrmJpgPresentatie *w = open(10, false);
    QPointer<QMdiSubWindow> sub(subOf(w));
    QStringList during;
    // Waits for the controller's load, which lets the events through between pictures.
    std::function<void()> closeWhileLoading = [&] {
        // Not loading with no pictures means the load has yet to begin, so the function queues
        // itself once more. Not loading with pictures means it is over, and the function gives up
        // instead of queueing for ever.
        if (!w->Controller()->Busy) {
            if (w->Controller()->Count() == 0)
                QTimer::singleShot(0, closeWhileLoading);
            return;
        }
        during << QString("closed %1").arg(sub->close());
        during << QString("abort %1").arg(w->Controller()->AbortLoad);
    };
    QTimer::singleShot(0, closeWhileLoading);
    // Returns when the load has ended, here early. The timer's function runs inside this call, so
    // its record is complete on the next line.
    w->Activated();
    EXPECT_EQ(during, (QStringList{"closed 0", "abort 1"}));
    ASSERT_TRUE(sub);
    // The abort takes effect between two pictures: those already loaded stay and the rest of the
    // seven are not read.
    EXPECT_LT(w->Controller()->Count(), 7);
    EXPECT_FALSE(w->Closing());
    // Afterwards the window closes as usual.
    EXPECT_TRUE(sub->close());
}

TEST_F(JpgWindow, PrintsThePictureAndItsTimeUnderIt)
{
    importSatellite(10, at(11, 0));
    TfrmJpgPresentatie *w = open(10);
    w->ControlFilm(FilmCommand::Stopfilm);
    w->Print();
    const QString first = PrintTarget::application().lastPdf();
    testsupport::PdfFile pdf(first);
    ASSERT_TRUE(pdf.exists());
    EXPECT_EQ(pdf.pageCount(), 1);
    EXPECT_TRUE(pdf.text().contains("Europa infrarood 11:00 zondag 10 mrt 2024"))
        << pdf.text().toStdString();
    auto images = [](const QString &path) {
        QProcess list;
        list.start("pdfimages", {"-list", path});
        list.waitForFinished();
        // Two heading lines, then one per picture.
        return QString::fromUtf8(list.readAllStandardOutput()).trimmed().split('\n').size() - 2;
    };
    EXPECT_EQ(images(first), 1);

    // The caption line ends at the right margin, 20 dots under the picture's rectangle.
    const int pageWidth =
        PrintTarget::application().pageLayout().paintRectPixels(PrintTarget::PdfResolution).width();
    const QRect rect = JpgFilm::PrintRect(pageWidth, 720, 576);
    // QRect::bottom() is the last row inside the rectangle, so the edge below it is one more. The
    // expected value repeats the whole-number scale: 576 dots times the scale, below the 400 at
    // the top.
    ASSERT_EQ(rect.bottom() + 1, 576 * ((pageWidth - 400) / 720) + 400);
    QProcess bbox;
    bbox.start("pdftotext", {"-bbox", first, "-"});
    ASSERT_TRUE(bbox.waitForFinished());
    const QString html = QString::fromUtf8(bbox.readAllStandardOutput());
    // The year is the last word of the caption line, so its box gives the right end of the line as
    // well as its top.
    const QRegularExpression word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">2024</word>)re");
    const QRegularExpressionMatch year = word.match(html);
    ASSERT_TRUE(year.hasMatch()) << html.toStdString();
    // pdftotext gives its boxes in points of 1/72 inch; this is the size of one printer dot in
    // them.
    const double dot = 72.0 / PrintTarget::PdfResolution;
    EXPECT_NEAR(year.captured(3).toDouble(), (pageWidth - 200) * dot, 0.5);
    EXPECT_NEAR(year.captured(2).toDouble(), (rect.bottom() + 1 + 20) * dot, 0.5);

    // A window wider than the page prints the picture at a fraction of a dot per pixel.
    w->ControlFilm(FilmCommand::NotStretched);
    // With proportions off the picture takes the window's width, so a window of 6000 gives a
    // picture wider than the page, the case in which the scale falls below one.
    subOf(w)->resize(6000, 700);
    QApplication::processEvents();
    ASSERT_GT(w->ClientSize().width(), 5000);
    w->Print();
    const QString second = PrintTarget::application().lastPdf();
    ASSERT_NE(second, first);
    testsupport::PdfFile wide(second);
    EXPECT_TRUE(wide.text().contains("Europa infrarood 11:00")) << wide.text().toStdString();
    EXPECT_EQ(images(second), 1);

    // Cancelled: nothing printed.
    const auto pdfs = [this] { return QDir(m_pdf.path()).entryList({"*.pdf"}).size(); };
    const auto printed = pdfs();
    // No options stands for a dialog that was cancelled. The print target is shared by the
    // process, so the preset is put back at the end.
    PrintTarget::application().presetOptions(std::nullopt);
    w->Print();
    EXPECT_EQ(pdfs(), printed);
    PrintTarget::application().presetOptions(PrintOptions{});
}

TEST_F(JpgWindow, PrintHasAPageForEachCopyChosen)
{
    importSatellite(10, at(11, 0));
    TfrmJpgPresentatie *w = open(10);
    w->ControlFilm(FilmCommand::Stopfilm);
    PrintOptions three;
    three.copies = 3;
    // Takes the place of the user's choice in the print dialog. It stays until replaced, hence the
    // plain options right after the print.
    PrintTarget::application().presetOptions(three);
    w->findChild<QAction *>("JpgPresentatieAfdrukken")->trigger();
    PrintTarget::application().presetOptions(PrintOptions{});
    testsupport::PdfFile pdf(PrintTarget::application().lastPdf());
    ASSERT_TRUE(pdf.exists());
    ASSERT_EQ(pdf.pageCount(), 3);
    for (int page = 1; page <= 3; ++page)
        EXPECT_TRUE(pdf.pageText(page).contains("Europa infrarood 11:00 zondag 10 mrt 2024"))
            << page;
}

TEST_F(JpgWindow, PeriodOfASatelliteFilmFromTheDialog)
{
    mapSettings().SatPictureCount = 10;
    for (int hour = 6; hour <= 11; ++hour)
        importSatellite(10, at(hour, 0));
    TfrmJpgPresentatie *w = open(10);
    w->ControlFilm(FilmCommand::Stopfilm);
    ASSERT_EQ(w->Controller()->Count(), 6);
    QStringList shown;
    // Has to be set up before the dialog opens, since the click further down does not return until
    // the dialog is closed.
    testsupport::whenModal<TfrmPeriodeInstellingen>([&](TfrmPeriodeInstellingen *dialog) {
        shown << QString("%1 %2 %3 %4")
                     .arg(dialog->count)
                     .arg(dialog->mostRecent)
                     .arg(dialog->stepMinutes)
                     .arg(dialog->frmPeriodeInstellingenVerwachtebeelden->isVisible());
        dialog->frmPeriodeInstellingenTijdvak->click();
        dialog->frmPeriodeInstellingenChangeRecent();
        // The end time lies between two pictures on purpose: with steps of 60 minutes 09:40
        // becomes 09:00.
        dialog->endTime = at(9, 40);
        dialog->frmPeriodeInstellingenAantal->setText("2");
        dialog->frmPeriodeInstellingenBbtnOkClick();
    });
    w->JpgPresentatieTijdinstellingenClick();
    // Ten pictures from the map settings, the newest ones, in steps of 60 minutes; the last 0 says
    // that the box for expected pictures is hidden for a satellite film.
    EXPECT_EQ(shown, QStringList{"10 1 60 0"});
    EXPECT_FALSE(w->Controller()->NewestMode);
    EXPECT_EQ(w->Controller()->PeriodTime, at(9, 0));
    // Two pictures ending at 09:00 are those of 08:00 and 09:00. The film opens on the older one,
    // which is why the caption tells 08:00.
    EXPECT_EQ(w->Controller()->Count(), 2);
    EXPECT_TRUE(w->CaptionSuffix().contains("08:00")) << w->CaptionSuffix().toStdString();
}

} // namespace
