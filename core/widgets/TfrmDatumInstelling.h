#pragma once

#include "core/DateTimeHelpers.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TUpDown;

// "Datum": one date, for the sunrise and sunset map.
class TfrmDatumInstelling : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmDatumInstelling(QWidget *parent = nullptr);

    void SetDate(double date);

    bool okFlag = false;
    double date = 0.0;

    void FormActivate();
    void Spin(int direction, int caret);

    QGroupBox *groupBox;
    QLabel *frmDatumL1;
    QLineEdit *frmDatumEdit;
    TUpDown *frmDatumSpinDay;
    TUpDown *frmDatumSpinMonth;
    QPushButton *frmDatumBbtnOk;
    QPushButton *frmDatumBbtnAnnuleren;

protected:
    void showEvent(QShowEvent *event) override;
};

// The days the sun map and the sun chart accept, the first and the last, at midnight.
inline double FirstSunDay()
{
    return *EncodeDate(1996, 1, 1);
}
inline double LastSunDay()
{
    return *EncodeDate(2099, 12, 31);
}

// Made once by the main window at start-up and reused by every window that asks.
extern TfrmDatumInstelling *frmDatumInstelling;
