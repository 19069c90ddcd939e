/*
 * Lets the user choose between the newest pictures and a number of pictures up to an end time. Ask
 * copies a FilmPeriod into the dialog's fields, showing the dialog makes FormActivate copy those
 * fields into the widgets, and the handlers write the user's changes back to the fields. When the
 * dialog closes, Ask reads the fields back only if the OK handler has set the flag registered
 * through Prepare, so cancelling leaves the caller's period as it was.
 */
#include "core/widgets/TfrmPeriodeInstellingen.h"

#include "core/DateTimeHelpers.h"
#include "core/Standard.h"
#include "core/TSysInfo.h"
#include "core/widgets/MaskEditSpinners.h"
#include "core/widgets/PeriodDialogParts.h"
#include "core/widgets/StandardWidgets.h"
#include "core/widgets/TUpDown.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <memory>

// While this is null, Ask makes a dialog of its own for the one call.
TfrmPeriodeInstellingen *frmPeriodeInstellingen = nullptr;

using namespace perioddialog;

TfrmPeriodeInstellingen::TfrmPeriodeInstellingen(QWidget *parent) : QDialog(parent)
{
    setUpDialog(this, "frmPeriodeInstellingen", "Periode", 355, 150);
    groupBox = new QGroupBox(this);
    groupBox->setGeometry(8, 4, 339, 104);
    frmPeriodeInstellingenMeestrecent =
        new QRadioButton(QStringLiteral("Meest recente beelden"), groupBox);
    frmPeriodeInstellingenMeestrecent->setObjectName(
        QStringLiteral("frmPeriodeInstellingenMeestrecent"));
    frmPeriodeInstellingenMeestrecent->setGeometry(12, 14, 170, 20);
    frmPeriodeInstellingenTijdvak = new QRadioButton(QStringLiteral("Tijdvak"), groupBox);
    frmPeriodeInstellingenTijdvak->setObjectName(QStringLiteral("frmPeriodeInstellingenTijdvak"));
    frmPeriodeInstellingenTijdvak->setGeometry(12, 38, 90, 20);

    frmPeriodeInstellingenL2 = new QLabel(QStringLiteral("Eindtijd"), groupBox);
    frmPeriodeInstellingenL2->setObjectName(QStringLiteral("frmPeriodeInstellingenL2"));
    frmPeriodeInstellingenL2->setGeometry(110, 40, 60, 16);
    frmPeriodeInstellingenEindtijdSpinYear = new TUpDown(groupBox);
    frmPeriodeInstellingenEindtijdSpinYear->setObjectName(
        QStringLiteral("frmPeriodeInstellingenEindtijdSpinYear"));
    frmPeriodeInstellingenEindtijdSpinYear->setGeometry(176, 37, 16, 22);
    frmPeriodeInstellingenEindtijd =
        timeEdit(groupBox, "frmPeriodeInstellingenEindtijd", "99/99/9999 99:99; ", 194, 37, 118);
    frmPeriodeInstellingenEindtijdSpin = new TUpDown(groupBox);
    frmPeriodeInstellingenEindtijdSpin->setObjectName(
        QStringLiteral("frmPeriodeInstellingenEindtijdSpin"));
    frmPeriodeInstellingenEindtijdSpin->setGeometry(313, 37, 16, 22);

    frmPeriodeInstellingenL1 = new QLabel(QStringLiteral("Aantal"), groupBox);
    frmPeriodeInstellingenL1->setObjectName(QStringLiteral("frmPeriodeInstellingenL1"));
    frmPeriodeInstellingenL1->setGeometry(110, 62, 60, 16);
    frmPeriodeInstellingenAantal = new QLineEdit(groupBox);
    frmPeriodeInstellingenAantal->setObjectName(QStringLiteral("frmPeriodeInstellingenAantal"));
    // Up to four digits, none of them required, so the text can also be empty; CountSpin and
    // CountExit trim it before converting.
    frmPeriodeInstellingenAantal->setInputMask(QStringLiteral("0000; "));
    frmPeriodeInstellingenAantal->setGeometry(194, 59, 50, 22);
    // Sends the edit's events through eventFilter, which is how a typed count is picked up when
    // the focus leaves.
    frmPeriodeInstellingenAantal->installEventFilter(this);
    frmPeriodeInstellingenAantalSpin = new TUpDown(groupBox);
    frmPeriodeInstellingenAantalSpin->setObjectName(
        QStringLiteral("frmPeriodeInstellingenAantalSpin"));
    frmPeriodeInstellingenAantalSpin->setGeometry(245, 59, 16, 22);
    frmPeriodeInstellingenVerwachtebeelden =
        new QCheckBox(QStringLiteral("Verwachte beelden"), groupBox);
    frmPeriodeInstellingenVerwachtebeelden->setObjectName(
        QStringLiteral("frmPeriodeInstellingenVerwachtebeelden"));
    frmPeriodeInstellingenVerwachtebeelden->setGeometry(12, 80, 170, 20);

    frmPeriodeInstellingenBbtnOk = button(this, "frmPeriodeInstellingenBbtnOk", "Ok", 8, 116);
    frmPeriodeInstellingenBbtnOk->setDefault(true);
    frmPeriodeInstellingenBbtnAnnuleren =
        button(this, "frmPeriodeInstellingenBbtnAnnuleren", "Annuleren", 257, 116);

    // The clicked signal comes from the user and not from setChecked, so FormActivate can set the
    // buttons without running these handlers and calls frmPeriodeInstellingenChangeRecent itself.
    connect(frmPeriodeInstellingenMeestrecent, &QRadioButton::clicked, this,
            &TfrmPeriodeInstellingen::frmPeriodeInstellingenChangeRecent);
    connect(frmPeriodeInstellingenTijdvak, &QRadioButton::clicked, this,
            &TfrmPeriodeInstellingen::frmPeriodeInstellingenChangeRecent);
    connect(frmPeriodeInstellingenVerwachtebeelden, &QCheckBox::clicked, this,
            [this](bool checked) { expectedPictures = checked; });
    connect(frmPeriodeInstellingenEindtijdSpinYear, &TUpDown::clicked, this,
            [this](int direction) { EndTimeSpin(direction, true); });
    connect(frmPeriodeInstellingenEindtijdSpin, &TUpDown::clicked, this,
            [this](int direction) { EndTimeSpin(direction, false); });
    connect(frmPeriodeInstellingenAantalSpin, &TUpDown::clicked, this,
            &TfrmPeriodeInstellingen::CountSpin);
    connect(frmPeriodeInstellingenBbtnOk, &QPushButton::clicked, this,
            &TfrmPeriodeInstellingen::frmPeriodeInstellingenBbtnOkClick);
    connect(frmPeriodeInstellingenBbtnAnnuleren, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfrmPeriodeInstellingen::Prepare(bool withExpected, bool *okFlag)
{
    // Only the address is kept, so the flag has to live until OK can no longer be pressed or until
    // another Prepare replaces it.
    m_okFlag = okFlag;
    // A hidden box cannot be clicked, so expectedPictures then keeps the value it was given and
    // goes back to the caller unchanged.
    frmPeriodeInstellingenVerwachtebeelden->setEnabled(withExpected);
    frmPeriodeInstellingenVerwachtebeelden->setVisible(withExpected);
    centre(this);
    return okFlag != nullptr;
}

bool TfrmPeriodeInstellingen::Ask(QWidget *parent, bool withExpected, std::uint16_t stepMinutes,
                                  FilmPeriod &period)
{
    // Owns the dialog made for this call and deletes it on return; it stays empty when the shared
    // dialog is used, which must survive.
    std::unique_ptr<TfrmPeriodeInstellingen> own;
    TfrmPeriodeInstellingen *dialog = frmPeriodeInstellingen;
    if (!dialog) {
        own = std::make_unique<TfrmPeriodeInstellingen>(parent);
        dialog = own.get();
    }
    // Starts false and is set only by the OK handler, so Cancel, Escape and the close button all
    // count as no.
    bool ok = false;
    dialog->Prepare(withExpected, &ok);
    // The fields have to be filled before exec, because showing the dialog copies them into the
    // widgets.
    dialog->endTime = period.End;
    dialog->count = period.Count;
    dialog->mostRecent = period.Newest;
    dialog->expectedPictures = period.Expected;
    dialog->stepMinutes = stepMinutes;
    dialog->exec();
    // The shared dialog must not keep the address of this call's flag.
    dialog->Prepare(withExpected, nullptr);
    // The values are matched by position and must follow the member order of FilmPeriod: End,
    // Count, Newest, Expected.
    if (ok)
        period = {dialog->endTime, dialog->count, dialog->mostRecent, dialog->expectedPictures};
    return ok;
}

// Refreshes the widgets on every show, so a reused dialog presents the fields of the present call
// and not what the previous one left behind.
void TfrmPeriodeInstellingen::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TfrmPeriodeInstellingen::FormActivate()
{
    frmPeriodeInstellingenAantal->setText(QString::number(count));
    frmPeriodeInstellingenMeestrecent->setChecked(mostRecent);
    frmPeriodeInstellingenTijdvak->setChecked(!mostRecent);
    frmPeriodeInstellingenVerwachtebeelden->setChecked(expectedPictures);
    // Day 0 is no period: a film that has loaded nothing offers the present one.
    if (endTime <= 0) {
        // Without a SysInfo object the system clock gives the time.
        const double now = SysInfo ? SysInfo->Now() : TSysInfo::SystemNow();
        // If the truncation yields no value, the present time is used as it is. The result goes
        // into endTime itself, so OK returns it even when the user never touches the end time.
        endTime = TruncToMinuteStep(now, stepMinutes).value_or(now);
    }
    frmPeriodeInstellingenEindtijd->setText(MaskEditDateTimeText(endTime, 1));
    // Brings the enabled state of the end time controls in line with the buttons just set.
    frmPeriodeInstellingenChangeRecent();
}

// Derives everything from the state of the buttons, so it serves both a click on either button and
// the first fill by FormActivate.
void TfrmPeriodeInstellingen::frmPeriodeInstellingenChangeRecent()
{
    // Testing one button is enough, since radio buttons with the same parent exclude each other.
    const bool period = !frmPeriodeInstellingenMeestrecent->isChecked();
    SetControlsEnabled(frmPeriodeInstellingenEindtijd, period, false);
    frmPeriodeInstellingenEindtijdSpinYear->setEnabled(period);
    frmPeriodeInstellingenEindtijdSpin->setEnabled(period);
    mostRecent = !period;
    if (period)
        frmPeriodeInstellingenEindtijd->setCursorPosition(16);
}

// The two spin buttons differ only in the arguments that depend on dayOnly: 0 and false for the
// left one, -1 and true for the right one. The returned time replaces endTime, so the field
// follows each click.
void TfrmPeriodeInstellingen::EndTimeSpin(int direction, bool dayOnly)
{
    endTime = SpinMaskEditDateTime(frmPeriodeInstellingenEindtijd, endTime, direction > 0,
                                   stepMinutes, false, dayOnly ? 0 : -1, !dayOnly, 1);
}

void TfrmPeriodeInstellingen::CountSpin(int direction)
{
    // The helper changes the text of the edit, and count is then read back from that text.
    SpinMaskEditInt(frmPeriodeInstellingenAantal, direction, false, 1);
    count = TextToInt(frmPeriodeInstellingenAantal->text().trimmed());
}

// Takes over a typed count by the same route as CountSpin, but with direction 0. It runs when the
// edit loses the focus and once more on OK.
void TfrmPeriodeInstellingen::CountExit()
{
    SpinMaskEditInt(frmPeriodeInstellingenAantal, 0, false, 1);
    count = TextToInt(frmPeriodeInstellingenAantal->text().trimmed());
}

bool TfrmPeriodeInstellingen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == frmPeriodeInstellingenAantal && event->type() == QEvent::FocusOut)
        CountExit();
    // The event is passed on and not swallowed, so the edit still does its own focus handling.
    return QDialog::eventFilter(watched, event);
}

void TfrmPeriodeInstellingen::frmPeriodeInstellingenBbtnOkClick()
{
    // Enter presses the default button without moving the focus, so no FocusOut has come and a
    // count just typed has to be fetched here.
    CountExit();
    // The flag is null when the dialog is shown without a Prepare that gave one; Ask also resets
    // it to null afterwards.
    if (m_okFlag)
        *m_okFlag = true;
    accept();
}
