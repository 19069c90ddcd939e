/*
 * Edits one date, kept as a number in date and shown as text in a masked edit. SetDate sets both
 * before the dialog is shown, and the two arrow pairs step the day or the month through Spin. OK
 * raises okFlag, which then stays true until the owner clears it, so a reused dialog needs that
 * reset first.
 */
#include "core/widgets/TfrmDatumInstelling.h"

#include "core/DateTimeHelpers.h"
#include "core/widgets/MaskEditSpinners.h"
#include "core/widgets/PeriodDialogParts.h"
#include "core/widgets/TUpDown.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrmDatumInstelling *frmDatumInstelling = nullptr;

using namespace perioddialog;

TfrmDatumInstelling::TfrmDatumInstelling(QWidget *parent) : QDialog(parent)
{
    setUpDialog(this, "frmDatumInstelling", "Datum", 227, 150);
    groupBox = new QGroupBox(this);
    groupBox->setGeometry(8, 4, 211, 104);
    frmDatumL1 = label(groupBox, "frmDatumL1", "Datum", 12, 44, 70);
    frmDatumSpinDay = upDown(groupBox, "frmDatumSpinDay", 94, 41);
    frmDatumEdit = timeEdit(groupBox, "frmDatumEdit", "99/99/9999; ", 112, 41, 76);
    frmDatumSpinMonth = upDown(groupBox, "frmDatumSpinMonth", 189, 41);
    frmDatumBbtnOk = button(this, "frmDatumBbtnOk", "Ok", 8, 116);
    frmDatumBbtnOk->setDefault(true);
    frmDatumBbtnAnnuleren = button(this, "frmDatumBbtnAnnuleren", "Annuleren", 129, 116);

    // The last argument is a caret position in the 99/99/9999 text: 1 lies within the first pair
    // of digits, 4 within the second.
    connect(frmDatumSpinDay, &TUpDown::clicked, this, [this](int d) { Spin(d, 1); });
    connect(frmDatumSpinMonth, &TUpDown::clicked, this, [this](int d) { Spin(d, 4); });
    connect(frmDatumBbtnOk, &QPushButton::clicked, this, [this] {
        okFlag = true;
        accept();
    });
    connect(frmDatumBbtnAnnuleren, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmDatumInstelling::SetDate(double value)
{
    date = value;
    frmDatumEdit->setText(MaskEditDateTimeText(date, 3));
}

void TfrmDatumInstelling::Spin(int direction, int caret)
{
    // The result goes back into date, so the next press steps on from it.
    date = SpinMaskEditDateTime(frmDatumEdit, date, direction > 0, 0, false, caret, true, 3);
}

void TfrmDatumInstelling::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TfrmDatumInstelling::FormActivate()
{
    // Behind the last character: the mask is 2 + 1 + 2 + 1 + 4 = 10 long.
    frmDatumEdit->setCursorPosition(10);
}
