/*
 * Edits a begin and an end time that are held in UTC and shown as local time. ExchangePeriod loads
 * a period and rounds it to the interval, while the spin buttons go through Spin and StepTime,
 * which change the field first and then rewrite the text from it. editState links the two paths:
 * it is 1 after loading and 2 after a spin, and the interval buttons pass it on as the mode. An
 * untouched period is therefore rounded anew from the given times, and an edited one from its
 * present times.
 */
#include "core/widgets/TfrmPeriodeObs.h"

#include "core/DateTimeHelpers.h"
#include "core/TSysInfo.h"
#include "core/widgets/PeriodDialogParts.h"
#include "core/widgets/StandardWidgets.h"
#include "core/widgets/TUpDown.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

TfrmPeriodeObs *frmPeriodeObs = nullptr;

using namespace perioddialog;

namespace {

QRadioButton *radio(QWidget *parent, const char *name, const char *text, int x, int y)
{
    auto *r = new QRadioButton(QString::fromUtf8(text), parent);
    r->setObjectName(QLatin1String(name));
    r->setGeometry(x, y, 60, 20);
    return r;
}

} // namespace

// Only a reference to sysInfo is kept, so it has to outlive the dialog.
TfrmPeriodeObs::TfrmPeriodeObs(const TSysInfo &sysInfo, QWidget *parent)
    : QDialog(parent), m_sysInfo(sysInfo)
{
    setUpDialog(this, "frmPeriodeObs", "Periode", 355, 150);
    groupBox = new QGroupBox(this);
    groupBox->setGeometry(8, 4, 339, 104);
    frmPeriodeObsL1 = label(groupBox, "frmPeriodeObsL1", "Begintijd", 12, 18, 90);
    frmPeriodeObsL2 = label(groupBox, "frmPeriodeObsL2", "Eindtijd", 12, 46, 90);
    frmPeriodeObsBegintijdSpinYear = upDown(groupBox, "frmPeriodeObsBegintijdSpinYear", 104, 15);
    frmPeriodeObsBegintijd =
        timeEdit(groupBox, "frmPeriodeObsBegintijd", "99/99/9999 99:99; ", 122, 15, 118);
    frmPeriodeObsBegintijdSpin = upDown(groupBox, "frmPeriodeObsBegintijdSpin", 241, 15);
    frmPeriodeObsEindtijdSpinYear = upDown(groupBox, "frmPeriodeObsEindtijdSpinYear", 104, 43);
    frmPeriodeObsEindtijd =
        timeEdit(groupBox, "frmPeriodeObsEindtijd", "99/99/9999 99:99; ", 122, 43, 118);
    frmPeriodeObsEindtijdSpin = upDown(groupBox, "frmPeriodeObsEindtijdSpin", 241, 43);
    frmPeriodeObsL3 = label(groupBox, "frmPeriodeObsL3", "Weergeven per", 12, 76, 90);
    frmPeriodeObsPres1 = radio(groupBox, "frmPeriodeObsPres1", "uur", 122, 74);
    frmPeriodeObsPres3 = radio(groupBox, "frmPeriodeObsPres3", "3 uur", 184, 74);
    frmPeriodeObsPres6 = radio(groupBox, "frmPeriodeObsPres6", "6 uur", 246, 74);
    // Matches the initial intervalMinutes of 60.
    frmPeriodeObsPres1->setChecked(true);
    frmPeriodeObsBbtnOk = button(this, "frmPeriodeObsBbtnOk", "Ok", 8, 116);
    frmPeriodeObsBbtnOk->setDefault(true);
    frmPeriodeObsBbtnAnnuleren = button(this, "frmPeriodeObsBbtnAnnuleren", "Annuleren", 257, 116);

    connect(frmPeriodeObsBegintijdSpinYear, &TUpDown::clicked, this,
            [this](int d) { Spin(frmPeriodeObsBegintijd, &beginTime, d, true); });
    connect(frmPeriodeObsBegintijdSpin, &TUpDown::clicked, this,
            [this](int d) { Spin(frmPeriodeObsBegintijd, &beginTime, d, false); });
    connect(frmPeriodeObsEindtijdSpinYear, &TUpDown::clicked, this,
            [this](int d) { Spin(frmPeriodeObsEindtijd, &endTime, d, true); });
    connect(frmPeriodeObsEindtijdSpin, &TUpDown::clicked, this,
            [this](int d) { Spin(frmPeriodeObsEindtijd, &endTime, d, false); });
    connect(frmPeriodeObsPres1, &QRadioButton::clicked, this,
            [this] { frmPeriodeObsPresPeriodClick(1); });
    connect(frmPeriodeObsPres3, &QRadioButton::clicked, this,
            [this] { frmPeriodeObsPresPeriodClick(3); });
    connect(frmPeriodeObsPres6, &QRadioButton::clicked, this,
            [this] { frmPeriodeObsPresPeriodClick(6); });
    connect(frmPeriodeObsBbtnOk, &QPushButton::clicked, this,
            &TfrmPeriodeObs::frmPeriodeObsBbtnOkClick);
    connect(frmPeriodeObsBbtnAnnuleren, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmPeriodeObs::ExchangePeriod(double begin, double end, int hours, int mode)
{
    if (mode == 0) {
        // Day 0 is no period (the days before it are dates): a window that found no
        // observations offers the present one, as long as the one it gave.
        if (end >= 0 && end < 1) {
            // An empty or reversed period becomes one day: begin 0 and end 0 give the last 24
            // hours. Begin 0 and end 0.5 keep their half day.
            const double span = end > begin ? end - begin : 1.0;
            // Now is a local time and the fields hold UTC, hence the conversion.
            end = m_sysInfo.LocalToUtcValue(m_sysInfo.Now());
            begin = end - span;
        }
        editState = 1;
        // Kept before the rounding below, so that going from 6 hours back to 1 starts from the
        // times as given and not from the coarser ones shown.
        givenBegin = begin;
        givenEnd = end;
    } else if (mode == 1) {
        // The arguments are ignored in this mode; the period stored by the last mode 0 call takes
        // their place.
        begin = givenBegin;
        end = givenEnd;
    }
    // Checking the button from code does not emit clicked, so this does not call itself through
    // frmPeriodeObsPresPeriodClick.
    if (hours == 1 || hours == 3 || hours == 6) {
        intervalMinutes = static_cast<std::uint16_t>(hours * 60);
        (hours == 1   ? frmPeriodeObsPres1
         : hours == 3 ? frmPeriodeObsPres3
                      : frmPeriodeObsPres6)
            ->setChecked(true);
    }
    // 60, 180 or 360 minutes give a step of 1, 3 or 6 hours.
    const int step = intervalMinutes / 60;
    // A time that cannot be truncated is kept unrounded.
    beginTime = TruncToHourStep(begin, step).value_or(begin);
    endTime = TruncToHourStep(end, step).value_or(end);
    frmPeriodeObsBegintijd->setText(GmtToLocalText(m_sysInfo, beginTime));
    frmPeriodeObsEindtijd->setText(GmtToLocalText(m_sysInfo, endTime));
}

double TfrmPeriodeObs::StepTime(double utc, bool up, int interval, int caret)
{
    if (interval < 60)
        return StepMaskEditDateTime(utc, up, interval, caret, 1);
    const int hours = interval / 60;
    double result = utc;
    // The date fills positions 0 to 9, so a caret beyond 9 means the time part. With an interval
    // of 180, caret 16 takes three steps of 60 minutes and caret 4 takes a single step.
    for (int i = 0; i < (caret > 9 ? hours : 1); ++i)
        result = StepMaskEditDateTime(result, up, 60, caret, 1);
    // Rounding comes after the stepping, so a start that was off the interval still ends on it.
    return TruncToHourStep(result, hours).value_or(result);
}

// The edit and the time must belong together, since the text is rewritten from the time.
void TfrmPeriodeObs::Spin(QLineEdit *edit, double *time, int direction, bool dayOnly)
{
    editState = 2;
    const int oldCaret = edit->cursorPosition();
    // The day button steps as if the caret stood at the start, wherever it really is; the other
    // button steps the part the user has put the caret in.
    const double stepped = StepTime(*time, direction > 0, intervalMinutes, dayOnly ? 0 : oldCaret);
    // The local time shown must be a date too: UTC late on 9999-12-31 is not.
    if (IsValidDateTime(m_sysInfo.UtcToLocal(stepped)))
        *time = stepped;
    // Written even when the step was refused, so text and field agree. Setting the text moves the
    // caret, so the old position is put back below and repeated clicks keep stepping the same
    // part.
    edit->setText(GmtToLocalText(m_sysInfo, *time));
    edit->setFocus();
    edit->setCursorPosition(oldCaret);
}

void TfrmPeriodeObs::frmPeriodeObsPresPeriodClick(int hours)
{
    // ExchangePeriod rewrites both texts, which would lose the carets.
    const int beginCaret = frmPeriodeObsBegintijd->cursorPosition();
    const int endCaret = frmPeriodeObsEindtijd->cursorPosition();
    // After a spin the mode is 2, so the times already rounded are the starting point and hours
    // dropped by a coarser interval do not come back.
    ExchangePeriod(beginTime, endTime, hours, editState);
    frmPeriodeObsBegintijd->setCursorPosition(beginCaret);
    frmPeriodeObsEindtijd->setCursorPosition(endCaret);
}

bool TfrmPeriodeObs::event(QEvent *event)
{
    const bool result = QDialog::event(event);
    // After the window system's own focus handling, which puts a masked edit's caret first.
    if (event->type() == QEvent::WindowActivate)
        QTimer::singleShot(0, this, [this] { FormActivate(); });
    return result;
}

// Position 16 lies behind the last character of the mask, so until the user moves the caret the
// right-hand spin buttons step the hours. The focus is set first, because receiving it can move
// the caret.
void TfrmPeriodeObs::FormActivate()
{
    frmPeriodeObsEindtijd->setFocus();
    frmPeriodeObsBegintijd->setCursorPosition(16);
    frmPeriodeObsEindtijd->setCursorPosition(16);
}

void TfrmPeriodeObs::frmPeriodeObsBbtnOkClick()
{
    if (beginTime > endTime) {
        okFlag = false;
        ShowMessageBox(QStringLiteral("De begintijd moet kleiner zijn dan de eindtijd."),
                       QStringLiteral("Fout"), false, 2);
        // The dialog stays open with its times intact, so the user can correct them.
        return;
    }
    okFlag = true;
    accept();
}
