/*
 * Drives the period dialog as a user would, with key presses and clicks, and compares what it
 * shows with what it stores. ExchangePeriod loads a begin, an end and an interval; the edits then
 * show Amsterdam local time, while beginTime and endTime stay in UTC. One table-driven test spins
 * a single field, in most rows past an end of the calendar, and the other tests cover truncation,
 * interval changes and the check made on OK.
 */
#include "core/DateTimeHelpers.h"
#include "core/FormatDateTime.h"
#include "core/TSysInfo.h"
#include "core/widgets/TUpDown.h"
#include "core/widgets/TfrmPeriodeObs.h"
#include "tests/core/CalendarMoment.h"
#include "tests/core/ScopedZone.h"
#include "tests/core/WidgetClicks.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/Screenshots.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Gives the time as stored, without zone conversion, down to the minute; nn is the minutes, since
// mm is the month.
QString hm(double t)
{
    return FormatDateTime(QStringLiteral("yyyymmddhhnn"), t);
}

class PeriodeObs : public testing::Test
{
protected:
    // The members are built in this order: the zone is set before the dialog exists, and the
    // dialog's constructor takes sysInfo.
    ScopedZone zone{"Europe/Amsterdam"};
    TSysInfo sysInfo;
    TfrmPeriodeObs dialog{sysInfo};
};

// The user puts the caret with the arrow keys and presses one of the up-down halves many times.
struct LongSpin
{
    const char *name;
    double beginUtc;
    // Six presses go 1, 3, 4, 6, 7, 8, and eight go on to 9 and 11.
    int rightPresses; // from Home; the caret skips the separators
    int caret;        // where that puts it: 0 the day, 8 the year, 11 the hour
    bool dayButton;   // the pair's first button, which steps the day wherever the caret is
    bool up;
    int presses;
    const char *shown;
};

void PrintTo(const LongSpin &c, std::ostream *os)
{
    *os << c.name;
}

class LongSpins : public PeriodeObs, public testing::WithParamInterface<LongSpin>
{
};

// The second row takes nine steps of 365 days and passes the leap days of 9992 and 9996, so 20
// June becomes 18 June; the other eleven presses change nothing. The third starts at 21:00 local
// time and stops after two presses, and so does the fourth, going from day 3 to day 1.
const LongSpin kLongSpins[] = {
    // 122 years of 365 days, 30 leap days short: summer time still, two hours ahead of UTC.
    {"YearsIntoTheSummerOf2148", at(2026, 6, 20, 10), 6, 8, false, true, 122, "21/05/2148 12:00"},
    {"YearsStopIn9999", at(9990, 6, 20, 10), 6, 8, false, true, 20, "18/06/9999 12:00"},
    {"HoursStopAtTheLastLocalHourOf9999", at(9999, 12, 31, 20), 8, 11, false, true, 5,
     "31/12/9999 23:00"},
    {"DaysStopAtTheFirstDayOfYearOne", at(1, 1, 3, 12), 0, 0, true, false, 5, "01/01/0001 12:00"},
};

} // namespace

TEST_P(LongSpins, ShowTheLocalTimeAndStopAtTheEndsOfTheCalendar)
{
    const LongSpin &c = GetParam();
    dialog.ExchangePeriod(c.beginUtc, c.beginUtc, 1, 0);
    QLineEdit *edit = dialog.frmPeriodeObsBegintijd;
    QTest::keyClick(edit, Qt::Key_Home);
    for (int i = 0; i < c.rightPresses; ++i)
        QTest::keyClick(edit, Qt::Key_Right);
    ASSERT_EQ(edit->cursorPosition(), c.caret);
    TUpDown *pair =
        c.dayButton ? dialog.frmPeriodeObsBegintijdSpinYear : dialog.frmPeriodeObsBegintijdSpin;
    const QPoint half(pair->width() / 2, c.up ? 2 : pair->height() - 2);
    for (int i = 0; i < c.presses; ++i)
        click(pair, half);
    EXPECT_EQ(edit->displayText().toStdString(), c.shown);
    EXPECT_EQ(edit->cursorPosition(), c.caret);
    // Without the separators only the digits of the shown text remain, so the stored UTC time must
    // convert back to exactly what the user sees.
    EXPECT_EQ(GmtToLocalText(sysInfo, dialog.beginTime).toStdString(),
              QString(c.shown).remove(QRegularExpression("[/: ]")).toStdString());
}

INSTANTIATE_TEST_SUITE_P(Presses, LongSpins, testing::ValuesIn(kLongSpins),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PeriodeObs, TruncatesToTheIntervalAndShowsLocalTime)
{
    // Truncation counts the hours in UTC: 10:40 falls to 09:00, shown as 11:00, where counting in
    // local time would have cut 12:40 to 12:00.
    dialog.ExchangePeriod(at(2023, 7, 10, 10, 40), at(2023, 7, 10, 22, 10), 3, 0);
    EXPECT_EQ(hm(dialog.beginTime), "202307100900");
    EXPECT_EQ(hm(dialog.endTime), "202307102100");
    EXPECT_EQ(dialog.frmPeriodeObsBegintijd->displayText(), "10/07/2023 11:00");
    EXPECT_EQ(dialog.frmPeriodeObsEindtijd->displayText(), "10/07/2023 23:00");
    EXPECT_TRUE(dialog.frmPeriodeObsPres3->isChecked());
    EXPECT_EQ(dialog.intervalMinutes, 180);

    // While the period is as given, a finer interval goes back to the given times.
    dialog.frmPeriodeObsPres1->click();
    EXPECT_EQ(hm(dialog.beginTime), "202307101000");
    EXPECT_EQ(hm(dialog.endTime), "202307102200");
    EXPECT_EQ(dialog.frmPeriodeObsEindtijd->displayText(), "11/07/2023 00:00");
    EXPECT_EQ(dialog.editState, 1);
}

TEST_F(PeriodeObs, AfterASpinTheShownTimesAreTruncated)
{
    dialog.ExchangePeriod(at(2023, 7, 10, 10, 40), at(2023, 7, 10, 22, 10), 3, 0);
    dialog.frmPeriodeObsEindtijd->setCursorPosition(12);
    // The hour step follows the interval: 21:00 plus three hours is midnight UTC.
    clickUp(dialog.frmPeriodeObsEindtijdSpin);
    EXPECT_EQ(dialog.editState, 2);
    EXPECT_EQ(hm(dialog.endTime), "202307110000");
    EXPECT_EQ(dialog.frmPeriodeObsEindtijd->cursorPosition(), 12);
    clickUp(dialog.frmPeriodeObsBegintijdSpinYear);
    EXPECT_EQ(hm(dialog.beginTime), "202307110900");

    // After a spin the given 10:40 no longer counts, so the finer interval keeps the spun 09:00
    // and does not go to 10:00.
    dialog.frmPeriodeObsPres1->click();
    EXPECT_EQ(hm(dialog.beginTime), "202307110900");
    EXPECT_EQ(hm(dialog.endTime), "202307110000");
    dialog.frmPeriodeObsPres6->click();
    EXPECT_EQ(hm(dialog.beginTime), "202307110600");
    EXPECT_EQ(dialog.intervalMinutes, 360);
}

TEST_F(PeriodeObs, HoursOutsideOneThreeSixKeepTheInterval)
{
    dialog.ExchangePeriod(at(2023, 1, 5, 10, 40), at(2023, 1, 5, 22, 10), 3, 0);
    // The first call sets three hours, so the unsupported two has an earlier interval to leave in
    // place.
    dialog.ExchangePeriod(at(2023, 1, 5, 10, 40), at(2023, 1, 5, 22, 10), 2, 0);
    EXPECT_EQ(dialog.intervalMinutes, 180);
    EXPECT_TRUE(dialog.frmPeriodeObsPres3->isChecked());
    EXPECT_EQ(hm(dialog.beginTime), "202301050900");
    EXPECT_EQ(dialog.frmPeriodeObsBegintijd->displayText(), "05/01/2023 10:00");
}

TEST_F(PeriodeObs, BeginAfterEndIsRefusedAndEqualTimesAccepted)
{
    dialog.ExchangePeriod(at(2023, 7, 10, 12), at(2023, 7, 10, 9), 1, 0);
    QString text;
    QString caption;
    bool openAfterBox = false;
    // exec blocks until the dialog closes, so the steps are registered beforehand and run inside
    // it.
    testsupport::whenModal<TfrmPeriodeObs>([&](TfrmPeriodeObs *d) {
        // The activation's own work runs once the window is active, which a loaded machine
        // reports late.
        EXPECT_TRUE(testsupport::waitFor(
            [&] {
                // Position 16 is just past the last character of a text such as 10/07/2023 14:00.
                return d->frmPeriodeObsEindtijd->cursorPosition() == 16 &&
                       d->frmPeriodeObsBegintijd->cursorPosition() == 16;
            },
            10000));
        testsupport::keepScreenshot(d, QStringLiteral("TfrmPeriodeObs"));
        // The box holds up the click on OK, so its answer must be arranged before that click.
        testsupport::whenModal<QMessageBox>([&](QMessageBox *box) {
            text = box->text();
            caption = box->windowTitle();
            box->accept();
        });
        d->frmPeriodeObsBbtnOk->click();
        openAfterBox = d->isVisible();
        d->ExchangePeriod(at(2023, 7, 10, 9), at(2023, 7, 10, 9), 1, 0);
        d->frmPeriodeObsBbtnOk->click();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(text, "De begintijd moet kleiner zijn dan de eindtijd.");
    EXPECT_EQ(caption, "Fout");
    EXPECT_TRUE(openAfterBox);
    EXPECT_TRUE(dialog.okFlag);
}
