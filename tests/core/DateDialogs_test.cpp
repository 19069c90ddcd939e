/*
 * Drives the date and period dialogs through their real buttons and checks the shown text, the
 * cursor and the values handed back. Where a dialog runs modally, the test registers its clicks
 * with whenModal before exec(), since exec() returns only once the dialog has closed. Tests that
 * depend on the present time point the global SysInfo at a fixed clock on their own stack and put
 * the old pointer back before that clock goes out of scope.
 */
#include "core/DateTimeHelpers.h"
#include "core/FormatDateTime.h"
#include "core/TSysInfo.h"
#include "core/widgets/TUpDown.h"
#include "core/widgets/TfrmDatumInstelling.h"
#include "core/widgets/TfrmPeriodeInstellingen.h"
#include "core/widgets/TfrmPeriodeObsDag.h"
#include "tests/core/CalendarMoment.h"
#include "tests/core/WidgetClicks.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/Screenshots.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

// Sends the focus-out event straight to the field, so its leave handling has run by the time this
// returns, whether or not the window ever had the focus.
void leave(QLineEdit *edit)
{
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(edit, &out);
}

} // namespace

TEST(TfrmDatumInstelling, UpDownHalvesStepTheDayAndTheMonthButton31Days)
{
    TfrmDatumInstelling dialog;
    dialog.SetDate(at(2023, 1, 31));
    EXPECT_EQ(dialog.frmDatumEdit->displayText(), "31/01/2023");
    dialog.show();
    // Position 10 is behind the last character of dd/mm/yyyy. The later positions 1 and 4 lie
    // within the day and the month, following the button last clicked.
    EXPECT_EQ(dialog.frmDatumEdit->cursorPosition(), 10);
    clickUp(dialog.frmDatumSpinDay);
    EXPECT_EQ(dialog.frmDatumEdit->displayText(), "01/02/2023");
    clickDown(dialog.frmDatumSpinDay);
    EXPECT_EQ(dialog.frmDatumEdit->displayText(), "31/01/2023");
    EXPECT_EQ(dialog.frmDatumEdit->cursorPosition(), 1);
    // The month button adds 31 days rather than a calendar month: 31 January plus 31 days passes
    // the 28 days of February and lands on 3 March.
    clickUp(dialog.frmDatumSpinMonth);
    EXPECT_EQ(dialog.frmDatumEdit->displayText(), "03/03/2023");
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyymmdd"), dialog.date), "20230303");
    EXPECT_EQ(dialog.frmDatumEdit->cursorPosition(), 4);
    testsupport::keepScreenshot(&dialog, QStringLiteral("TfrmDatumInstelling"));
    dialog.hide();

    testsupport::whenModal<TfrmDatumInstelling>(
        [](TfrmDatumInstelling *d) { d->frmDatumBbtnOk->click(); });
    // Cleared first, so that a true afterwards can only come from the OK click.
    dialog.okFlag = false;
    dialog.exec();
    EXPECT_TRUE(dialog.okFlag);
}

TEST(TfrmDatumInstelling, TheMonthButtonStopsInTheLastMonthOf9999)
{
    TfrmDatumInstelling dialog;
    dialog.SetDate(at(9999, 10, 20));
    // Two of the four clicks count: 20 October becomes 20 November, then 21 December. Another 31
    // days would fall in the year 10000, so the date stays put, and one click down gives 20
    // November again.
    for (int i = 0; i < 4; ++i)
        clickUp(dialog.frmDatumSpinMonth);
    EXPECT_EQ(dialog.frmDatumEdit->displayText().toStdString(), "21/12/9999");
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyymmdd"), dialog.date).toStdString(), "99991221");
    clickDown(dialog.frmDatumSpinMonth);
    EXPECT_EQ(dialog.frmDatumEdit->displayText().toStdString(), "20/11/9999");
}

TEST(TfrmPeriodeObsDag, MonthButtonsMove31DaysAndBeginAfterEndIsRefused)
{
    TfrmPeriodeObsDag dialog;
    // A last argument of 0 hands the dates in; 1, used further on, ignores the dates passed and
    // returns to those handed in.
    dialog.ExchangePeriod(at(2023, 1, 31), at(2023, 2, 10), 0);
    EXPECT_EQ(dialog.editState, 1);
    clickUp(dialog.frmPeriodeObsBegintijdSpinMonth);
    EXPECT_EQ(dialog.frmPeriodeObsBegintijd->displayText(), "03/03/2023");
    EXPECT_EQ(dialog.editState, 2);
    // The begin is now 3 March and the end 9 February, the reversed period that OK has to refuse.
    clickDown(dialog.frmPeriodeObsEindtijdSpinDate);
    EXPECT_EQ(dialog.frmPeriodeObsEindtijd->displayText(), "09/02/2023");

    QString text;
    bool openAfterBox = false;
    testsupport::whenModal<TfrmPeriodeObsDag>([&](TfrmPeriodeObsDag *d) {
        // The activation's own work runs once the window is active, which a loaded machine
        // reports late.
        EXPECT_TRUE(testsupport::waitFor(
            [&] { return d->frmPeriodeObsEindtijd->cursorPosition() == 10; }, 10000))
            << d->frmPeriodeObsEindtijd->cursorPosition();
        testsupport::keepScreenshot(d, QStringLiteral("TfrmPeriodeObsDag"));
        // Registered before the OK click, because that click opens the message box and does not
        // return until the box is closed.
        testsupport::whenModal<QMessageBox>([&](QMessageBox *box) {
            text = box->text() + QLatin1Char('|') + box->windowTitle();
            box->accept();
        });
        d->frmPeriodeObsBbtnOk->click();
        openAfterBox = d->isVisible();
        d->ExchangePeriod(0, 0, 1); // back to the dates as given
        d->frmPeriodeObsBbtnOk->click();
    });
    dialog.okFlag = false;
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(text, "De begintijd moet kleiner zijn dan de eindtijd.|Fout");
    EXPECT_TRUE(openAfterBox);
    EXPECT_TRUE(dialog.okFlag);
    // 31 January and not 3 March: the spun begin date was dropped by the return to the given
    // dates.
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyymmdd"), dialog.beginDate), "20230131");
}

struct DayZeroRow
{
    const char *name;
    double begin;
    double end;
    const char *shownBegin;
    const char *shownEnd;
};

class PeriodeObsDagOnDayZero : public testing::TestWithParam<DayZeroRow>
{
};

// A window that found no data hands over day 0: the dialog offers the present days instead,
// as many as it was given.
TEST_P(PeriodeObsDagOnDayZero, ShowsThePresentDays)
{
    TSysInfo clock([] { return at(2023, 3, 17, 10, 29); });
    TSysInfo *previous = SysInfo;
    // ExchangePeriod reads the clock through this global, so the fixed one has to be in place
    // before the call.
    SysInfo = &clock;
    TfrmPeriodeObsDag dialog;
    dialog.ExchangePeriod(GetParam().begin, GetParam().end, 0);
    SysInfo = previous;
    EXPECT_EQ(dialog.frmPeriodeObsBegintijd->displayText(), GetParam().shownBegin);
    EXPECT_EQ(dialog.frmPeriodeObsEindtijd->displayText(), GetParam().shownEnd);
    // "Back to the dates as given" keeps them.
    dialog.ExchangePeriod(5, 6, 1);
    // Days 5 and 6 would show as dates in January 1900, so an unchanged text proves that these
    // arguments are not used.
    EXPECT_EQ(dialog.frmPeriodeObsEindtijd->displayText(), GetParam().shownEnd);
}

// The begin counts as an offset from the present day: -7 on 17 March gives 10 March.
const DayZeroRow dayZeroRows[] = {
    {"one_day", 0, 0, "17/03/2023", "17/03/2023"},
    {"a_week", -7, 0, "10/03/2023", "17/03/2023"},
};

INSTANTIATE_TEST_SUITE_P(Rows, PeriodeObsDagOnDayZero, testing::ValuesIn(dayZeroRows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TfrmPeriodeInstellingen, PrepareWithoutOkFlagFailsAndHidesTheOption)
{
    TfrmPeriodeInstellingen dialog;
    EXPECT_FALSE(dialog.Prepare(true, nullptr));
    bool ok = false;
    EXPECT_TRUE(dialog.Prepare(false, &ok));
    // isVisibleTo asks whether the option would show if the dialog did; isVisible would be false
    // throughout, as the dialog is never opened here.
    EXPECT_FALSE(dialog.frmPeriodeInstellingenVerwachtebeelden->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.Prepare(true, &ok));
    EXPECT_TRUE(dialog.frmPeriodeInstellingenVerwachtebeelden->isVisibleTo(&dialog));
}

TEST(TfrmPeriodeInstellingen, CountWrapsAndIsAtLeastOneWhenLeft)
{
    TfrmPeriodeInstellingen dialog;
    bool ok = false;
    dialog.Prepare(false, &ok);
    // Set after Prepare and before show, which carries the count into the field.
    dialog.count = 9999;
    dialog.show();
    EXPECT_EQ(dialog.frmPeriodeInstellingenAantal->text(), "9999");
    // The count runs in a ring from 1 to 9999, so one step up from 9999 gives 1 and one step down
    // from there gives 9999.
    clickUp(dialog.frmPeriodeInstellingenAantalSpin);
    EXPECT_EQ(dialog.frmPeriodeInstellingenAantal->text(), "1");
    EXPECT_EQ(dialog.count, 1);
    clickDown(dialog.frmPeriodeInstellingenAantalSpin);
    EXPECT_EQ(dialog.count, 9999);
    // setText alone does not correct the 0; leaving the field raises it to 1, in the text and in
    // count alike.
    dialog.frmPeriodeInstellingenAantal->setText(QStringLiteral("0"));
    leave(dialog.frmPeriodeInstellingenAantal);
    EXPECT_EQ(dialog.frmPeriodeInstellingenAantal->text(), "1");
    EXPECT_EQ(dialog.count, 1);
}

// A film that has loaded nothing has no end time yet: the dialog offers the present period.
TEST(TfrmPeriodeInstellingen, WithoutAnEndTimeTheCurrentPeriodIsShown)
{
    TSysInfo clock([] { return at(2023, 3, 1, 10, 29); });
    TSysInfo *previous = SysInfo;
    SysInfo = &clock;
    FilmPeriod period{0, 6, false, false};
    QString shown;
    testsupport::whenModal<TfrmPeriodeInstellingen>([&shown](TfrmPeriodeInstellingen *d) {
        shown = d->frmPeriodeInstellingenEindtijd->displayText();
        d->frmPeriodeInstellingenBbtnOk->click();
    });
    // With a step of 15 minutes the clock's 10:29 is rounded down to 10:15, which is both shown
    // and returned as the end of the period.
    const bool ok = TfrmPeriodeInstellingen::Ask(nullptr, false, 15, period);
    SysInfo = previous;
    EXPECT_TRUE(ok);
    EXPECT_EQ(shown, "01/03/2023 10:15");
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyymmddhhnn"), period.End), "202303011015");
}

TEST(TfrmPeriodeInstellingen, MostRecentLocksTheEndTimeAndAPeriodSpinsIt)
{
    TfrmPeriodeInstellingen dialog;
    bool ok = false;
    // Prepare hands over the address of ok, and both runs below report through it without a second
    // Prepare.
    dialog.Prepare(true, &ok);
    // 10:20 is deliberately off the 15-minute step, so that any rounding or spinning of the end
    // time would show in the result.
    dialog.endTime = at(2023, 3, 1, 10, 20);
    dialog.count = 12;
    dialog.mostRecent = true;
    dialog.stepMinutes = 15;
    testsupport::whenModal<TfrmPeriodeInstellingen>([](TfrmPeriodeInstellingen *d) {
        EXPECT_EQ(d->frmPeriodeInstellingenEindtijd->displayText(), "01/03/2023 10:20");
        EXPECT_FALSE(d->frmPeriodeInstellingenEindtijd->isEnabled());
        EXPECT_FALSE(d->frmPeriodeInstellingenEindtijdSpin->isEnabled());
        // The button is disabled, so this click must leave the end time at 10:20.
        clickUp(d->frmPeriodeInstellingenEindtijdSpin);
        testsupport::keepScreenshot(d, QStringLiteral("TfrmPeriodeInstellingen"));
        d->frmPeriodeInstellingenBbtnOk->click();
    });
    dialog.exec();
    EXPECT_TRUE(ok);
    EXPECT_TRUE(dialog.mostRecent);
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyymmddhhnn"), dialog.endTime), "202303011020");

    // The second run starts from what the first one left in the dialog: 1 March 10:20, with the
    // most recent period chosen.
    ok = false;
    testsupport::whenModal<TfrmPeriodeInstellingen>([](TfrmPeriodeInstellingen *d) {
        d->frmPeriodeInstellingenTijdvak->click();
        EXPECT_TRUE(d->frmPeriodeInstellingenEindtijd->isEnabled());
        EXPECT_EQ(d->frmPeriodeInstellingenEindtijd->cursorPosition(), 16);
        clickUp(d->frmPeriodeInstellingenEindtijdSpin); // minutes by the step, on the step
        // Despite its name this button moves the end time by a day: 10:20 first went up to 10:30,
        // the next multiple of 15, and now 1 March becomes 2 March.
        clickUp(d->frmPeriodeInstellingenEindtijdSpinYear);
        EXPECT_EQ(d->frmPeriodeInstellingenEindtijd->cursorPosition(), 16);
        d->frmPeriodeInstellingenVerwachtebeelden->click();
        d->frmPeriodeInstellingenBbtnOk->click();
    });
    dialog.exec();
    EXPECT_TRUE(ok);
    EXPECT_FALSE(dialog.mostRecent);
    EXPECT_TRUE(dialog.expectedPictures);
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyymmddhhnn"), dialog.endTime), "202303021030");
}
