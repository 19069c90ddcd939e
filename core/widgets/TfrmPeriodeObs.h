#pragma once

#include <QDialog>

#include <cstdint>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TSysInfo;
class TUpDown;

// "Periode" of the observation and forecast graphs: a begin and an end time with an interval of
// 1, 3 or 6 hours, kept in UTC and shown in local time.
class TfrmPeriodeObs : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmPeriodeObs(const TSysInfo &sysInfo, QWidget *parent = nullptr);

    // Mode 0 takes the period as given (an end on day 0 as the same span up to now), 1 goes back
    // to the period as given, other modes use begin and end as they are; hours 1, 3 or 6 set the
    // interval, others keep it.
    void ExchangePeriod(double begin, double end, int hours, int mode);
    // The time stepped by the part under the caret; hours step by the interval, and the result
    // lies on the interval.
    static double StepTime(double utc, bool up, int intervalMinutes, int caret);

    bool okFlag = false;
    std::int32_t editState = 1;
    double beginTime = 0.0;
    double endTime = 0.0;
    double givenBegin = 0.0;
    double givenEnd = 0.0;
    std::uint16_t intervalMinutes = 60;

    void FormActivate();
    void Spin(QLineEdit *edit, double *time, int direction, bool dayOnly);
    void frmPeriodeObsPresPeriodClick(int hours);
    void frmPeriodeObsBbtnOkClick();

    QGroupBox *groupBox;
    QLabel *frmPeriodeObsL1;
    QLabel *frmPeriodeObsL2;
    QLabel *frmPeriodeObsL3;
    QLineEdit *frmPeriodeObsBegintijd;
    QLineEdit *frmPeriodeObsEindtijd;
    TUpDown *frmPeriodeObsBegintijdSpinYear;
    TUpDown *frmPeriodeObsBegintijdSpin;
    TUpDown *frmPeriodeObsEindtijdSpinYear;
    TUpDown *frmPeriodeObsEindtijdSpin;
    QRadioButton *frmPeriodeObsPres1;
    QRadioButton *frmPeriodeObsPres3;
    QRadioButton *frmPeriodeObsPres6;
    QPushButton *frmPeriodeObsBbtnOk;
    QPushButton *frmPeriodeObsBbtnAnnuleren;

protected:
    bool event(QEvent *event) override;

private:
    const TSysInfo &m_sysInfo;
};

// Made once by the main window at start-up and reused by every window that asks.
extern TfrmPeriodeObs *frmPeriodeObs;
