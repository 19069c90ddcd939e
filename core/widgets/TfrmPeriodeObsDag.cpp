/*
 * Edits a begin and an end date, without an interval and without conversion between local time and
 * UTC. ExchangePeriod loads the dates and writes the texts, each spin button changes one date
 * through Spin, and OK closes the dialog only if the begin does not lie after the end. The given
 * dates are kept apart from the edited ones, so a later call with mode 1 can bring them back.
 */
#include "core/widgets/TfrmPeriodeObsDag.h"

#include "core/DateTimeHelpers.h"
#include "core/TSysInfo.h"
#include "core/widgets/MaskEditSpinners.h"
#include "core/widgets/PeriodDialogParts.h"
#include "core/widgets/StandardWidgets.h"
#include "core/widgets/TUpDown.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>

TfrmPeriodeObsDag *frmPeriodeObsDag = nullptr;

using namespace perioddialog;

TfrmPeriodeObsDag::TfrmPeriodeObsDag(QWidget *parent) : QDialog(parent)
{
    setUpDialog(this, "frmPeriodeObsDag", "Periode", 227, 150);
    groupBox = new QGroupBox(this);
    groupBox->setGeometry(8, 4, 211, 104);
    frmPeriodeObsL1 = label(groupBox, "frmPeriodeObsL1", "Begindatum", 12, 26, 80);
    frmPeriodeObsL2 = label(groupBox, "frmPeriodeObsL2", "Einddatum", 12, 62, 80);
    frmPeriodeObsBegintijdSpinDate = upDown(groupBox, "frmPeriodeObsBegintijdSpinDate", 94, 23);
    frmPeriodeObsBegintijd =
        timeEdit(groupBox, "frmPeriodeObsBegintijd", "99/99/9999; ", 112, 23, 76);
    frmPeriodeObsBegintijdSpinMonth = upDown(groupBox, "frmPeriodeObsBegintijdSpinMonth", 189, 23);
    frmPeriodeObsEindtijdSpinDate = upDown(groupBox, "frmPeriodeObsEindtijdSpinDate", 94, 59);
    frmPeriodeObsEindtijd =
        timeEdit(groupBox, "frmPeriodeObsEindtijd", "99/99/9999; ", 112, 59, 76);
    frmPeriodeObsEindtijdSpinMonth = upDown(groupBox, "frmPeriodeObsEindtijdSpinMonth", 189, 59);
    frmPeriodeObsBbtnOk = button(this, "frmPeriodeObsBbtnOk", "Ok", 8, 116);
    frmPeriodeObsBbtnOk->setDefault(true);
    frmPeriodeObsBbtnAnnuleren = button(this, "frmPeriodeObsBbtnAnnuleren", "Annuleren", 129, 116);

    // The last argument is a fixed caret position that selects the part to step: in the mask
    // 99/99/9999 position 1 lies in the first pair of digits and position 4 in the second.
    connect(frmPeriodeObsBegintijdSpinDate, &TUpDown::clicked, this,
            [this](int d) { Spin(frmPeriodeObsBegintijd, &beginDate, d, 1); });
    connect(frmPeriodeObsBegintijdSpinMonth, &TUpDown::clicked, this,
            [this](int d) { Spin(frmPeriodeObsBegintijd, &beginDate, d, 4); });
    connect(frmPeriodeObsEindtijdSpinDate, &TUpDown::clicked, this,
            [this](int d) { Spin(frmPeriodeObsEindtijd, &endDate, d, 1); });
    connect(frmPeriodeObsEindtijdSpinMonth, &TUpDown::clicked, this,
            [this](int d) { Spin(frmPeriodeObsEindtijd, &endDate, d, 4); });
    connect(frmPeriodeObsBbtnOk, &QPushButton::clicked, this,
            &TfrmPeriodeObsDag::frmPeriodeObsBbtnOkClick);
    connect(frmPeriodeObsBbtnAnnuleren, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmPeriodeObsDag::ExchangePeriod(double begin, double end, int mode)
{
    if (mode == 0) {
        // Day 0 is no period: a window that found no data offers the present days.
        if (end >= 0 && end < 1) {
            // Whole days only, and never negative: begin -7 and end 0 give 7 days back from today,
            // while begin 0.2 and end 0.9 give 0, so that both dates become today.
            const double span = std::floor(std::max(0.0, end - begin));
            // The floor drops the time of day; without a SysInfo object the system clock is used.
            end = std::floor(SysInfo ? SysInfo->Now() : TSysInfo::SystemNow());
            begin = end - span;
        }
        editState = 1;
        // Stored after the replacement above, so mode 1 goes back to the present days and not to
        // day 0.
        givenBegin = begin;
        givenEnd = end;
    } else if (mode == 1) {
        begin = givenBegin;
        end = givenEnd;
    }
    // Any mode other than 0 and 1 arrives here with the arguments unchanged and leaves editState
    // and the given dates alone.
    beginDate = begin;
    endDate = end;
    frmPeriodeObsBegintijd->setText(MaskEditDateTimeText(beginDate, 3));
    frmPeriodeObsEindtijd->setText(MaskEditDateTimeText(endDate, 3));
}

// The caret comes from the button and not from the edit, so the user's own caret position does not
// decide what is stepped. The edit and the date must belong together, as the returned value
// replaces the date.
void TfrmPeriodeObsDag::Spin(QLineEdit *edit, double *date, int direction, int caret)
{
    editState = 2;
    *date = SpinMaskEditDateTime(edit, *date, direction > 0, 0, false, caret, true, 3);
}

bool TfrmPeriodeObsDag::event(QEvent *event)
{
    const bool result = QDialog::event(event);
    // After the window system's own focus handling, which puts a masked edit's caret first.
    if (event->type() == QEvent::WindowActivate)
        QTimer::singleShot(0, this, [this] { FormActivate(); });
    return result;
}

void TfrmPeriodeObsDag::FormActivate()
{
    frmPeriodeObsEindtijd->setFocus();
    // Position 10 is the end of the ten-character date mask.
    frmPeriodeObsBegintijd->setCursorPosition(10);
    frmPeriodeObsEindtijd->setCursorPosition(10);
}

void TfrmPeriodeObsDag::frmPeriodeObsBbtnOkClick()
{
    // Equal dates pass and make a period of a single day.
    if (beginDate > endDate) {
        okFlag = false;
        ShowMessageBox(QStringLiteral("De begintijd moet kleiner zijn dan de eindtijd."),
                       QStringLiteral("Fout"), false, 2);
        return;
    }
    okFlag = true;
    accept();
}
