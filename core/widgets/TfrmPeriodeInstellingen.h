#pragma once

#include <QDialog>

#include <cstdint>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TUpDown;

// The pictures a film shows: the most recent ones, or Count up to End, with the expected pictures
// or not.
struct FilmPeriod
{
    double End = 0;
    int Count = 0;
    bool Newest = true;
    bool Expected = false;
};

// "Periode" of the picture films: the most recent pictures, or a number of pictures up to an
// end time, optionally with the expected pictures.
class TfrmPeriodeInstellingen : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmPeriodeInstellingen(QWidget *parent = nullptr);

    // Shows the expected-pictures option or not; true when there is an OK flag to set.
    bool Prepare(bool withExpected, bool *okFlag);
    // Shows period in the dialog made at start-up, or in one of its own when there is none,
    // stepping the end time by stepMinutes; true, with period changed, when OK closed it.
    static bool Ask(QWidget *parent, bool withExpected, std::uint16_t stepMinutes,
                    FilmPeriod &period);

    double endTime = 0.0;
    std::int32_t count = 1;
    bool mostRecent = true;
    bool expectedPictures = false;
    std::uint16_t stepMinutes = 60;

    void FormActivate();
    void frmPeriodeInstellingenChangeRecent();
    void EndTimeSpin(int direction, bool dayOnly);
    void CountSpin(int direction);
    void CountExit();
    void frmPeriodeInstellingenBbtnOkClick();

    QGroupBox *groupBox;
    QRadioButton *frmPeriodeInstellingenMeestrecent;
    QRadioButton *frmPeriodeInstellingenTijdvak;
    QLabel *frmPeriodeInstellingenL2;
    QLineEdit *frmPeriodeInstellingenEindtijd;
    TUpDown *frmPeriodeInstellingenEindtijdSpinYear;
    TUpDown *frmPeriodeInstellingenEindtijdSpin;
    QLabel *frmPeriodeInstellingenL1;
    QLineEdit *frmPeriodeInstellingenAantal;
    TUpDown *frmPeriodeInstellingenAantalSpin;
    QCheckBox *frmPeriodeInstellingenVerwachtebeelden;
    QPushButton *frmPeriodeInstellingenBbtnOk;
    QPushButton *frmPeriodeInstellingenBbtnAnnuleren;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool *m_okFlag = nullptr;
};

// Made once by the main window at start-up and reused by every window that asks.
extern TfrmPeriodeInstellingen *frmPeriodeInstellingen;
