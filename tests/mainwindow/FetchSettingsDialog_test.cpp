/*
 * Drives the fetch settings dialog through its own widgets, with the clock held at one moment so
 * that rounded times can be checked to the minute. A test writes to the store's Current copy,
 * calls InitForm to fill the widgets from it, clicks or types, presses OK or Cancel, and reads the
 * same copy to see what was stored. InitForm has to come after the writes, or the widgets show
 * older values. One fixture builds store and dialog in a temporary folder, and two parameterized
 * fixtures on top of it run tables of radar periods.
 */
#include "core/DateTimeHelpers.h"
#include "core/FormatDateTime.h"
#include "core/ProgramSettings.h"
#include "core/TInit.h"
#include "core/TSysInfo.h"
#include "core/widgets/TUpDown.h"
#include "mainwindow/TfrmInstellingenCommOphalen.h"
#include "mainwindow/TfrmMapNlPresentatie.h"
#include "platform/secret/EncryptedFileSecretStore.h"
#include "tests/core/WidgetClicks.h"
#include "tests/mainwindow/December2026.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/Screenshots.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// 15 December 2026, 10:37:25: off the radar intervals used here, so rounding down shows at 5, 15
// and 60 minutes alike.
const double kNow = at(15, 10, 37, 25);

// Gives a time as twelve digits, such as 202612151030, so that seconds play no part in a
// comparison.
QString hm(double t)
{
    return FormatDateTime(QStringLiteral("yyyymmddhhnn"), t);
}

class FetchDialog : public testing::Test
{
protected:
    // The members are built in this order and destroyed in the reverse: the secret store's paths
    // need the folder, and the dialog goes before the settings store it was built on.
    QTemporaryDir dir;
    TSysInfo sysInfo{[] { return kNow; }};
    EncryptedFileSecretStore passwords{dir.filePath("init/user.pwd"),
                                       dir.filePath("config/user.key")};
    std::unique_ptr<TInit> store;
    std::unique_ptr<TfrmInstellingenCommOphalen> dialog;

    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(dir.filePath("init")));
        store = std::make_unique<TInit>(dir.filePath("init"), dir.filePath("data"), sysInfo,
                                        &passwords);
        dialog = std::make_unique<TfrmInstellingenCommOphalen>(*store, sysInfo);
    }
    FetchSettings &current() { return *store->GetFetchSettings(TInit::Current); }
    // OK stores the widgets' values in the current copy. The dialog object lives on, so a test can
    // call InitForm again and continue.
    void ok() { dialog->frmInstCommBbtnOk->click(); }
    bool tabShown(QWidget *page)
    {
        return dialog->frmInstCommPageControl->isTabVisible(
            dialog->frmInstCommPageControl->indexOf(page));
    }
};

struct EndCase
{
    const char *name;
    bool netherlands;
    int interval;
    const char *end;
};

// FetchDialog is already a testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class RadarEnd : public FetchDialog, public testing::WithParamInterface<EndCase>
{
};

} // namespace

TEST_P(RadarEnd, IsNowRoundedDownToTheIntervalWhateverEndWasStored)
{
    const EndCase &c = GetParam();
    current().OphNeerslagbeeldenNl = c.netherlands;
    current().OphNslInterval = c.interval;
    // Two weeks before the clock's time: a dialog that took over the stored end would show
    // 202612010800.
    current().RadarPeriodEnd = at(1, 8, 0);
    current().OphNslTijdvakAantal = 1;
    dialog->InitForm();
    EXPECT_EQ(hm(dialog->RadarEndValue), c.end);
    EXPECT_EQ(dialog->RadarBeginValue, dialog->RadarEndValue);
    EXPECT_EQ(dialog->cmbbxRadarInterval->currentData().toInt(), c.interval);
    // Rebuilds the edit's day/month/year text from the twelve digits: 202612151030 becomes
    // 15/12/2026 10:30.
    EXPECT_EQ(dialog->frminstCVnslTijdvakEindtijd->text(),
              QString(c.end).mid(6, 2) + "/" + QString(c.end).mid(4, 2) + "/" +
                  QString(c.end).left(4) + " " + QString(c.end).mid(8, 2) + ":" +
                  QString(c.end).mid(10, 2));
}

INSTANTIATE_TEST_SUITE_P(FetchDialog, RadarEnd,
                         testing::Values(EndCase{"quarter", false, 15, "202612151030"},
                                         EndCase{"five_minutes", true, 5, "202612151035"},
                                         EndCase{"hour", false, 60, "202612151000"}),
                         [](const testing::TestParamInfo<EndCase> &info) {
                             return std::string(info.param.name);
                         });

// The radar period as the dialog opens on a stored image count.
struct PeriodCase
{
    const char *name;
    // The begin lies this count less one intervals before the end: 12 at 15 minutes is 165 minutes
    // back, from 10:30 to 07:45.
    int storedCount;
    bool netherlands;
    int interval;
    const char *begin;
    const char *end;
    int storedOnOk;
};

// gtest prints a failing case by its name through this, instead of the bytes of the struct.
std::ostream &operator<<(std::ostream &os, const PeriodCase &c)
{
    return os << c.name;
}

class RadarPeriod : public FetchDialog, public testing::WithParamInterface<PeriodCase>
{
};

// Taken as it is, a count of -3 would put the begin four intervals past the end, at 11:30. A count
// below 1 has to be read as one image, with begin and end both 10:30.
TEST_P(RadarPeriod, BeginsNeverAfterItsEnd)
{
    const PeriodCase &c = GetParam();
    current().OphNslRecent = false;
    current().OphNeerslagbeeldenNl = c.netherlands;
    current().OphNslInterval = c.interval;
    current().OphNslTijdvakAantal = c.storedCount;
    dialog->InitForm();
    EXPECT_EQ(hm(dialog->RadarBeginValue), c.begin);
    EXPECT_EQ(hm(dialog->RadarEndValue), c.end);
    EXPECT_LE(CompareDateTime(dialog->RadarBeginValue, dialog->RadarEndValue), 0);
    const QString begin(c.begin);
    EXPECT_EQ(dialog->frminstCVnslTijdvakBegintijd->text(),
              begin.mid(6, 2) + "/" + begin.mid(4, 2) + "/" + begin.left(4) + " " +
                  begin.mid(8, 2) + ":" + begin.mid(10, 2));
    ok();
    // The count stored agrees with the period shown: 10:25 to 10:35 at 5 minutes is 10 / 5 + 1 =
    // 3.
    EXPECT_EQ(current().OphNslTijdvakAantal, c.storedOnOk);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    FetchDialog, RadarPeriod,
    testing::Values(
        // A settings file that never went through the dialog holds the default 0.
        PeriodCase{"default_count_at_15", 0, false, 15, "202612151030", "202612151030", 1},
        PeriodCase{"default_count_at_5", 0, true, 5, "202612151035", "202612151035", 1},
        PeriodCase{"default_count_at_60", 0, false, 60, "202612151000", "202612151000", 1},
        PeriodCase{"negative_count", -3, false, 15, "202612151030", "202612151030", 1},
        PeriodCase{"one_image", 1, false, 15, "202612151030", "202612151030", 1},
        PeriodCase{"twelve_at_15", 12, false, 15, "202612150745", "202612151030", 12},
        PeriodCase{"three_at_5", 3, true, 5, "202612151025", "202612151035", 3}),
    [](const testing::TestParamInfo<PeriodCase> &info) { return std::string(info.param.name); });
// clang-format on

TEST_F(FetchDialog, ThePeriodsImageCountIsStoredOnOk)
{
    current().OphNslTijdvakAantal = 12;
    dialog->InitForm();
    EXPECT_EQ(hm(dialog->RadarBeginValue), "202612150745");
    ok();
    EXPECT_EQ(current().OphNslTijdvakAantal, 12);
    EXPECT_EQ(hm(current().RadarPeriodEnd), "202612151030");

    // A stored 0 (the settings' default) is one image; OK stores it as 1.
    current().OphNslTijdvakAantal = 0;
    dialog->InitForm();
    EXPECT_EQ(hm(dialog->RadarBeginValue), "202612151030");
    ok();
    EXPECT_EQ(current().OphNslTijdvakAantal, 1);

    // An hour back by the begin's hour field: 60 minutes at 15 give 5 images.
    current().OphNslRecent = false;
    dialog->InitForm();
    // In 15/12/2026 10:30 position 12 is between the two hour digits, so the up-down steps the
    // hour.
    dialog->frminstCVnslTijdvakBegintijd->setCursorPosition(12);
    clickDown(dialog->frminstCVnslTijdvakBegintijdSpin);
    EXPECT_EQ(hm(dialog->RadarBeginValue), "202612150930");
    // A year up and a year down again cancel out; 09:30 to 10:30 still gives 60 / 15 + 1 = 5
    // images.
    clickUp(dialog->frminstCVnslTijdvakBegintijdSpinYear);
    clickDown(dialog->frminstCVnslTijdvakBegintijdSpinYear);
    ok();
    EXPECT_EQ(current().OphNslTijdvakAantal, 5);
}

// The interval is kept in minutes and shown as hours and minutes: 90 is 01:30. An interval of
// nothing makes no sense, so 00:00 stands for a whole day and is stored as 24 * 60 = 1440, which
// the dialog shows as 00:00 again.
TEST_F(FetchDialog, TheFetchIntervalShowsHoursAndMinutesAndMidnightIsOnceADay)
{
    current().OphAutomatisch = true;
    current().OphPerMinuten = 90;
    dialog->InitForm();
    EXPECT_EQ(dialog->frminstCVophOmdeEdit->text(), "01:30");
    // The first up-down steps the hours, the second the field under the caret.
    clickDown(dialog->frminstCVophOmdeEindtijdSpinDay);
    EXPECT_EQ(dialog->frminstCVophOmdeEdit->text(), "00:30");
    // Position 4 lies in the minutes of 00:30; thirty clicks of one minute each then reach 00:00.
    dialog->frminstCVophOmdeEdit->setCursorPosition(4);
    for (int i = 0; i < 30; ++i)
        clickDown(dialog->frminstCVophOmdeEindtijdSpin);
    EXPECT_EQ(dialog->frminstCVophOmdeEdit->text(), "00:00");
    ok();
    EXPECT_EQ(current().OphPerMinuten, 1440);
    dialog->InitForm();
    EXPECT_EQ(dialog->frminstCVophOmdeEdit->text(), "00:00");
}

// The two modes, most recent images and a period, each have a check box for one and the same
// setting. InitForm sets both boxes from it, only the chosen mode's box is enabled, and OK reads
// that one.
TEST_F(FetchDialog, WeertypeCountsOnlyInTheChosenMode)
{
    current().OphNslRecent = true;
    current().OphNslWaarnemingen = true;
    dialog->InitForm();
    EXPECT_TRUE(dialog->frminstCVnslWaarnemingen1->isChecked());
    EXPECT_TRUE(dialog->frminstCVnslWaarnemingen2->isChecked());
    EXPECT_FALSE(dialog->frminstCVnslWaarnemingen2->isEnabled());
    dialog->frminstCVnslTijdvak->click();
    EXPECT_TRUE(dialog->frminstCVnslWaarnemingen2->isEnabled());
    EXPECT_FALSE(dialog->frminstCVnslWaarnemingen1->isEnabled());
    EXPECT_FALSE(dialog->frminstCVnslRecentAantal->isEnabled());
    // Only the period's box is clicked; the other mode's box was left checked, so the false stored
    // below has to come from this one.
    dialog->frminstCVnslWaarnemingen2->click();
    ok();
    EXPECT_FALSE(current().OphNslWaarnemingen);
    EXPECT_FALSE(current().OphNslRecent);
}

// A day up on the begin carries the end along: 1-11 December becomes 2-12 December, ten days in
// both cases. The step a month back leaves the end alone, and the period grows from 10 to 41 days.
// After that a step of the end leaves the begin alone too.
TEST_F(FetchDialog, TheObservationPeriodKeepsItsLengthBelow31Days)
{
    // The store sets the last 31 days at every start; the dialog shows what the copy holds.
    current().ObsPeriodStart = at(1, 0, 0);
    current().ObsPeriodEnd = at(11, 0, 0);
    current().OphWgwRegionaal = true;
    dialog->InitForm();
    EXPECT_EQ(dialog->frminstCVwgwRegBeginEdit->text(), "01/12/2026");
    EXPECT_TRUE(dialog->frminstCVwgwRegBeginUDDay->isEnabled());
    clickUp(dialog->frminstCVwgwRegBeginUDDay);
    EXPECT_EQ(dialog->frminstCVwgwRegBeginEdit->text(), "02/12/2026");
    EXPECT_EQ(dialog->frminstCVwgwRegEindEdit->text(), "12/12/2026");
    // Lands on 1 November, 31 days before 2 December, not on 2 November.
    clickDown(dialog->frminstCVwgwRegBeginUDMonth);
    EXPECT_EQ(dialog->frminstCVwgwRegBeginEdit->text(), "01/11/2026");
    EXPECT_EQ(dialog->frminstCVwgwRegEindEdit->text(), "12/12/2026");
    clickUp(dialog->frminstCVwgwRegEindUDDay);
    EXPECT_EQ(dialog->frminstCVwgwRegBeginEdit->text(), "01/11/2026");
    EXPECT_EQ(dialog->frminstCVwgwRegEindEdit->text(), "13/12/2026");
    ok();
    EXPECT_EQ(hm(current().ObsPeriodStart), "202611010000");
    EXPECT_EQ(hm(current().ObsPeriodEnd), "202612130000");

    dialog->frminstCVwgwRegionaal->click();
    EXPECT_FALSE(dialog->frminstCVwgwRegBeginUDDay->isEnabled());
    EXPECT_FALSE(dialog->frminstCVwgwRegEindEdit->isEnabled());
}

TEST_F(FetchDialog, CountsWrapBetween99And1AndAnEmptyCountBecomes1)
{
    current().OphNslRecentAantal = 99;
    current().OphSatVis = true;
    current().OphSatVisAantal = 1;
    current().OphSatellietbeelden = true;
    dialog->InitForm();
    clickUp(dialog->frminstCVnslRecentAantalSpin);
    EXPECT_EQ(dialog->frminstCVnslRecentAantal->text(), "1");
    clickDown(dialog->frminstCVSatSpinVis);
    EXPECT_EQ(dialog->frminstCVSatEditVis->text(), "99");

    // Emptied without leaving the edit: OK makes it 1 and keeps the other changes.
    dialog->frminstCVSatEditIr->setText("");
    dialog->frminstCVRR24->click();
    ok();
    EXPECT_EQ(current().OphSatIrAantal, 1);
    EXPECT_EQ(current().OphNslRecentAantal, 1);
    EXPECT_EQ(current().OphSatVisAantal, 99);
    EXPECT_TRUE(current().OphVerwNeerslagkaarten24);

    // A typed 0 becomes 1 when the edit loses the focus.
    dialog->InitForm();
    dialog->frminstCVnslRecentAantal->setText("0");
    // Sent straight to the edit, so the window need not be shown or hold the real focus; sendEvent
    // returns after the event is handled.
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(dialog->frminstCVnslRecentAantal, &leave);
    EXPECT_EQ(dialog->frminstCVnslRecentAantal->text(), "1");
}

// Five minutes is offered only with the Netherlands checked. Unchecking takes it from the list,
// makes the interval 15 and rounds both times down to it: 10:25-10:35 becomes 10:15-10:30. The
// images are then counted anew, 15 / 15 + 1 = 2, not kept at 3.
TEST_F(FetchDialog, UncheckingNederlandAtFiveMinutesGoesToQuarters)
{
    current().OphNeerslagbeeldenNl = true;
    current().OphNslInterval = 5;
    current().OphNslTijdvakAantal = 3;
    dialog->InitForm();
    EXPECT_EQ(dialog->cmbbxRadarInterval->count(), 4);
    EXPECT_EQ(hm(dialog->RadarEndValue), "202612151035");
    EXPECT_EQ(hm(dialog->RadarBeginValue), "202612151025");
    dialog->frminstCVnslGetNl->click();
    EXPECT_EQ(dialog->cmbbxRadarInterval->count(), 3);
    EXPECT_EQ(dialog->cmbbxRadarInterval->currentText(), "15");
    EXPECT_EQ(dialog->RadarIntervalValue, 15);
    EXPECT_EQ(hm(dialog->RadarEndValue), "202612151030");
    EXPECT_EQ(hm(dialog->RadarBeginValue), "202612151015");
    ok();
    EXPECT_EQ(current().OphNslInterval, 15);
    EXPECT_EQ(current().OphNslTijdvakAantal, 2);
    EXPECT_FALSE(current().OphNeerslagbeeldenNl);

    // An interval the list does not offer is shown and stored as the entry shown.
    current().OphNslInterval = 5;
    dialog->InitForm();
    EXPECT_EQ(dialog->cmbbxRadarInterval->currentText(), "15");
    ok();
    EXPECT_EQ(current().OphNslInterval, 15);
}

// Switching a category on again has to give each control the state its own check box asks for, not
// simply enable it. Choices made before a category is switched off are still stored by OK.
TEST_F(FetchDialog, ACategoryHidesItsTabAndDisablesItsControls)
{
    current().OphWaargenomenweer = true;
    current().OphAutomatisch = true;
    current().OphTijdvak = false;
    dialog->InitForm();
    EXPECT_TRUE(tabShown(dialog->frmInstCommTbshtWaarnemingen));
    EXPECT_TRUE(dialog->frminstCVwgwUurlijks->isEnabled());
    dialog->frmInstCommCvEnableWgw->click();
    EXPECT_FALSE(tabShown(dialog->frmInstCommTbshtWaarnemingen));
    EXPECT_FALSE(dialog->frminstCVwgwUurlijks->isEnabled());
    EXPECT_FALSE(dialog->frminstCVwgwRegBeginEdit->isEnabled());
    dialog->frmInstCommCvEnableWgw->click();
    EXPECT_TRUE(dialog->frminstCVwgwUurlijks->isEnabled());

    // The window times follow "Tijdvak", also right after the automatic fetch's group has
    // enabled its panel.
    EXPECT_TRUE(dialog->frminstCVophOmdeEdit->isEnabled());
    EXPECT_FALSE(dialog->frminstCVophTijdvakBegintijd->isEnabled());
    dialog->frmInstCommCvEnableTijdvakOph->click();
    EXPECT_TRUE(dialog->frminstCVophTijdvakBegintijdSpin->isEnabled());
    dialog->frmInstCommCvEnableAutomatischOph->click();
    EXPECT_FALSE(tabShown(dialog->frmInstCommTbshtOphalen));
    EXPECT_FALSE(dialog->frmInstCommCvAutoStartByStart->isEnabled());
    ok();
    EXPECT_FALSE(current().OphAutomatisch);
    EXPECT_TRUE(current().OphTijdvak);
    EXPECT_TRUE(current().OphWaargenomenweer);
}

// The settings are compared as bytes, so a change to a field that no line here names is seen as
// well. The auto-start flag lives in the program settings, a second copy that Cancel must leave
// alone.
TEST_F(FetchDialog, CancelLeavesTheCurrentCopiesAsTheyWere)
{
    const QByteArray before = current().ToBytes();
    const bool autoStart = store->GetProgramSettings(TInit::Current)->AutoCollectDataAtStartup;
    current().OphAutomatisch = true;
    const QByteArray withAutomatic = current().ToBytes();
    dialog->InitForm();
    dialog->frmInstCommCvAutoStartByStart->click();
    dialog->frminstCVLuchtdruk->click();
    clickUp(dialog->frminstCVophOmdeEindtijdSpinDay);
    dialog->frmInstCommBbtnAnnuleren->click();
    EXPECT_EQ(current().ToBytes(), withAutomatic);
    // Setting one field does change the bytes; without this the comparison above could hold even
    // if ToBytes showed nothing.
    EXPECT_NE(withAutomatic, before);
    EXPECT_EQ(store->GetProgramSettings(TInit::Current)->AutoCollectDataAtStartup, autoStart);
}

// Each button's click runs the map modally and returns only when it has closed, so the checks on
// the open map have to be handed to whenModal before the click.
TEST_F(FetchDialog, EachRegionButtonOpensOneRegionMapAndFreesItWhenItCloses)
{
    dialog->InitForm();
    dialog->show();
    for (QPushButton *b :
         {dialog->frmInstCommCvSelectRegionBtn1, dialog->frmInstCommCvSelectRegionBtn2}) {
        SCOPED_TRACE(b->objectName().toStdString());
        QPointer<TfrmMapNlPresentatie> shown;
        int mapsWhileOpen = 0;
        testsupport::whenModal<TfrmMapNlPresentatie>([&](TfrmMapNlPresentatie *map) {
            shown = map;
            EXPECT_EQ(dialog->RegionMapForm, map);
            EXPECT_EQ(map->PresentationType(), 22);
            EXPECT_TRUE(map->windowTitle().startsWith("Kaart Nederland"));
            EXPECT_TRUE(map->isWindow());
            EXPECT_EQ(map->parentWidget(), nullptr);
            EXPECT_EQ(map->windowModality(), Qt::ApplicationModal);
            EXPECT_FALSE(map->AutoUpdate);
            const int minutes = map->MinuteCount;
            map->MinuteTick();
            EXPECT_EQ(map->MinuteCount, minutes);
            // A second press while one is open opens nothing.
            dialog->frmInstCommCvSelectRegionBtn2Click();
            for (QWidget *w : QApplication::topLevelWidgets())
                mapsWhileOpen += qobject_cast<TfrmMapNlPresentatie *>(w) != nullptr;
            map->close();
        });
        b->click();
        EXPECT_EQ(mapsWhileOpen, 1);
        // QPointer becomes null when the map is deleted. It would be null too if no map had
        // opened, which the count of 1 above rules out.
        EXPECT_TRUE(shown.isNull());
        EXPECT_EQ(dialog->RegionMapForm, nullptr);
    }
}

TEST_F(FetchDialog, EveryTabAsTheUserSeesIt)
{
    current().OphSatellietbeelden = true;
    current().OphAutomatisch = true;
    current().OphEps = true;
    dialog->InitForm();
    dialog->show();
    QTabWidget *tabs = dialog->frmInstCommPageControl;
    // Ends the test on another count, as the loop indexes captions, which has six entries.
    ASSERT_EQ(tabs->count(), 6);
    const char *const captions[] = {"Corvell",         "Verwachtingen",    "Waarnemingen",
                                    "Neerslagbeelden", "Satellietbeelden", "Automatisch ophalen"};
    for (int i = 0; i < tabs->count(); ++i) {
        EXPECT_EQ(tabs->tabText(i), captions[i]);
        EXPECT_TRUE(tabs->isTabVisible(i)) << i;
        tabs->setCurrentIndex(i);
        QApplication::processEvents();
        testsupport::keepScreenshot(dialog.get(),
                                    "TfrmInstellingenCommOphalen_" + QString::number(i));
    }
    EXPECT_EQ(dialog->windowTitle(), "Instellingen ophalen");
}
