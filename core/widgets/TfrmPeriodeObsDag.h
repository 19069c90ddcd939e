#pragma once

#include <QDialog>

#include <cstdint>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TUpDown;

// "Periode" of the daily forecast graph: a begin and an end date.
class TfrmPeriodeObsDag : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmPeriodeObsDag(QWidget *parent = nullptr);

    // Mode 0 takes the dates as given (an end on day 0 as the same span up to today), 1 goes
    // back to the dates as given.
    void ExchangePeriod(double begin, double end, int mode);

    bool okFlag = false;
    std::int32_t editState = 1;
    double beginDate = 0.0;
    double endDate = 0.0;
    double givenBegin = 0.0;
    double givenEnd = 0.0;

    void FormActivate();
    void Spin(QLineEdit *edit, double *date, int direction, int caret);
    void frmPeriodeObsBbtnOkClick();

    QGroupBox *groupBox;
    QLabel *frmPeriodeObsL1;
    QLabel *frmPeriodeObsL2;
    QLineEdit *frmPeriodeObsBegintijd;
    QLineEdit *frmPeriodeObsEindtijd;
    TUpDown *frmPeriodeObsBegintijdSpinDate;
    TUpDown *frmPeriodeObsBegintijdSpinMonth;
    TUpDown *frmPeriodeObsEindtijdSpinDate;
    TUpDown *frmPeriodeObsEindtijdSpinMonth;
    QPushButton *frmPeriodeObsBbtnOk;
    QPushButton *frmPeriodeObsBbtnAnnuleren;

protected:
    bool event(QEvent *event) override;
};

// Made once by the main window at start-up and reused by every window that asks.
extern TfrmPeriodeObsDag *frmPeriodeObsDag;
