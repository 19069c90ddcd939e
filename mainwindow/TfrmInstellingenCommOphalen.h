/*
 * A tabbed dialog for the fetch settings, driven by tables instead of code for each control.
 * m_checks pairs a check box with a bool member of FetchSettings, m_categories ties a box to the
 * containers it enables and the rule it runs, and m_timeSpins ties an up-down to the edit and the
 * double it steps. SettingsToForm and FormToSettings carry values between the store and the
 * controls. The main frame calls InitForm before each exec, so a dialog that is kept and shown
 * again is filled anew.
 */
#pragma once

#include "core/FetchSettings.h"
#include "maps/TRadarFilmWindow.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;
class TInit;
class TSysInfo;
class TUpDown;
class TfrmMapNlPresentatie;

// "Instellingen ophalen": what a fetch run gets and when TRV fetches by itself. Works on the
// store's edited copies of the fetch settings and of the start-up switch of the program
// settings; OK makes them current, the store saves them at program end.
class TfrmInstellingenCommOphalen : public QDialog
{
    Q_OBJECT

public:
    // The store and the system information are held as references, so both must outlive the
    // dialog. The main frame deletes them in its destructor, while a dialog it builds itself lives
    // for one call.
    TfrmInstellingenCommOphalen(TInit &init, const TSysInfo &sysInfo, QWidget *owner = nullptr);

    void SetCaptions();
    void InitForm();
    void SettingsToForm(int copy);
    void FormToSettings(int copy);
    void UpdateDependentControls();

    void frmInstCommBbtnOkClick();
    void frmInstCommBbtnAnnulerenClick();
    // Handlers shared by several controls take the clicked control as an argument instead of
    // asking QObject::sender(), so they can also be called directly with a chosen control.
    void frmInstCommCvEnOrDisableGroupBoxClick(QObject *sender);
    void frminstCVupdKeuzesWaargenomenweer();
    void frminstCVupdKeuzesNeerslagbeelden();
    void frminstCVupdKeuzesSatellietbeelden();
    void frminstCVupdKeuzesAutomatischOphalen();
    void frminstCVupdKeuzesTijdvakOphalen();
    void frminstCVEindtijdSpinUpDownClick(QObject *sender, int direction);
    void frminstCVnslRecentAantalSpinClick(QObject *sender, int direction);
    void frminstCVEditIntBoxExit(QObject *sender);
    void frminstCVwgwRegUDClick(QObject *sender, int direction);
    void cmbbxRadarIntervalChange();
    void frminstCVnslGetNlClick();
    void frmInstCommCvSelectRegionBtn2Click();

    // The period values are plain members because a TimeSpin holds a bare pointer to the double it
    // steps. A QDialog can be neither copied nor moved, so the address of a member stays valid as
    // long as the dialog lives.
    double ObsEndValue = 0.0;
    double ObsBeginValue = 0.0;
    double RadarEndValue = 0.0;
    double RadarBeginValue = 0.0;
    double FetchEveryValue = 0.0;
    double WindowBeginValue = 0.0;
    double WindowEndValue = 0.0;
    TfrmMapNlPresentatie *RegionMapForm = nullptr;
    // What the region map draws with: by default the main window's place table, overlays and
    // bitmap on this dialog's settings store.
    std::function<MapWindowServices()> RegionMapServices;
    // In minutes. An up-down whose minuteStep is 0 takes its step from here: at 15 it moves its
    // value by a quarter of an hour, while a minuteStep of 5 would move it by five minutes
    // whatever the interval is.
    std::uint16_t RadarIntervalValue = 15;

    // The widget pointers from here on have no initialiser, so they hold no usable value until the
    // build functions have set them. Nothing may read them before that, not even to test them for
    // null.
    QTabWidget *frmInstCommPageControl;

    QWidget *frmInstCommTbshtCorvell;
    QCheckBox *frmInstCommCvEnableVerw;
    QCheckBox *frmInstCommCvEnableWgw;
    QCheckBox *frmInstCommCvEnableNeerslag;
    QCheckBox *frmInstCommCvEnableSatel;
    QCheckBox *frmInstCommCvEnableAutomatischOph;
    QCheckBox *chkbxEps;

    QWidget *frmInstCommTbshtVerwachtingen;
    QGroupBox *frmInstCommCvGrbxVerw;
    QCheckBox *frminstCVregver;
    QCheckBox *frminstCVLuchtdruk;
    QCheckBox *frminstCVRR06;
    QCheckBox *frminstCVRR24;
    QCheckBox *frminstCVTempkrtMin;
    QCheckBox *frminstCVTempkrtMax;
    QPushButton *frmInstCommCvSelectRegionBtn1;

    QWidget *frmInstCommTbshtWaarnemingen;
    QGroupBox *frmInstCommCvGrbxWaargenomenweer;
    QCheckBox *frminstCVwgwUurlijks;
    QCheckBox *frminstCVwgwLandelijk;
    QCheckBox *frminstCVwgwRegionaal;
    QWidget *grpbxCVwgwPresentatie;
    QLabel *lblCVwgwRegBegin;
    QLineEdit *frminstCVwgwRegBeginEdit;
    TUpDown *frminstCVwgwRegBeginUDDay;
    TUpDown *frminstCVwgwRegBeginUDMonth;
    QLabel *lblCVwgwRegEind;
    QLineEdit *frminstCVwgwRegEindEdit;
    TUpDown *frminstCVwgwRegEindUDDay;
    TUpDown *frminstCVwgwRegEindUDMonth;
    QPushButton *frmInstCommCvSelectRegionBtn2;

    QWidget *frmInstCommTbshtRadar;
    QGroupBox *frmInstCommCvGrbxNeerslagbeelden;
    QCheckBox *frminstCVnslGetNl;
    QRadioButton *frminstCVnslGetNlHr;
    QRadioButton *frminstCVnslGetNlLr;
    QCheckBox *frminstCVnslGetDl;
    QCheckBox *frminstCVnslGetGb;
    QLabel *lblRadarInterval;
    QComboBox *cmbbxRadarInterval;
    QLabel *lblRadarIntervalMinuten;
    QGroupBox *frmInstCommCvGrbxNeerslagTijd;
    QRadioButton *frminstCVnslMeestrecent;
    QRadioButton *frminstCVnslTijdvak;
    QLabel *lblCVnslRecentAantal;
    QLineEdit *frminstCVnslRecentAantal;
    TUpDown *frminstCVnslRecentAantalSpin;
    QLabel *lblCVnslTijdvakBegintijd;
    QLineEdit *frminstCVnslTijdvakBegintijd;
    TUpDown *frminstCVnslTijdvakBegintijdSpinYear;
    TUpDown *frminstCVnslTijdvakBegintijdSpin;
    QLabel *lblCVnslTijdvakEindtijd;
    QLineEdit *frminstCVnslTijdvakEindtijd;
    TUpDown *frminstCVnslTijdvakEindtijdSpinYear;
    TUpDown *frminstCVnslTijdvakEindtijdSpin;
    QCheckBox *frminstCVnslVerwachtebeelden;
    QCheckBox *frminstCVnslWaarnemingen1;
    QCheckBox *frminstCVnslWaarnemingen2;

    QWidget *frmInstCommTbshtSatelliet;
    QGroupBox *frmInstCommCvGrbxSatellietbeelden;
    QCheckBox *frminstCVSatZichtbaarlicht;
    QLineEdit *frminstCVSatEditVis;
    TUpDown *frminstCVSatSpinVis;
    QCheckBox *frminstCVSatInfrarood;
    QLineEdit *frminstCVSatEditIr;
    TUpDown *frminstCVSatSpinIr;

    QWidget *frmInstCommTbshtOphalen;
    QGroupBox *frmInstCommCvGrbxAutomatischophalen;
    QLabel *lblCVophOmde;
    QLineEdit *frminstCVophOmdeEdit;
    TUpDown *frminstCVophOmdeEindtijdSpinDay;
    TUpDown *frminstCVophOmdeEindtijdSpin;
    QLabel *lblCVophOmdeMinuten;
    QCheckBox *frmInstCommCvEnableTijdvakOph;
    QWidget *pnlCVophTijdvak;
    QLabel *lblCVophTijdvakBegintijd;
    QLineEdit *frminstCVophTijdvakBegintijd;
    TUpDown *frminstCVophTijdvakBegintijdSpinDay;
    TUpDown *frminstCVophTijdvakBegintijdSpin;
    QLabel *lblCVophTijdvakEindtijd;
    QLineEdit *frminstCVophTijdvakEindtijd;
    TUpDown *frminstCVophTijdvakEindtijdSpinDay;
    TUpDown *frminstCVophTijdvakEindtijdSpin;
    QCheckBox *frmInstCommCvAutoStartByStart;

    QPushButton *frmInstCommBbtnOk;
    QPushButton *frmInstCommBbtnAnnuleren;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A category of the first tab: its tab (none for "Tijdvak"), the containers it enables and
    // the rule it runs when active.
    struct Category
    {
        QCheckBox *check;
        QWidget *tab;
        std::vector<QWidget *> containers;
        // A pointer to a member function, called as (this->*rule)(). The frminstCVupdKeuzes
        // functions have the signature it needs: no argument and no result.
        void (TfrmInstellingenCommOphalen::*rule)();
    };
    // The date-time up-downs: the edit and value each steps, its minute step (0 for the radar
    // interval), the edit's layout, and whether it steps the first field.
    struct TimeSpin
    {
        QLineEdit *edit;
        double *value;
        int minuteStep;
        int mode;
        // Two up-downs can serve the same edit, as the names frminstCVnslTijdvakBegintijdSpinYear
        // and frminstCVnslTijdvakBegintijdSpin show. Both then point to the same value, and this
        // flag keeps their steps apart.
        bool firstField;
    };

    void buildCorvellTab();
    void buildForecastTab();
    void buildObservationTab();
    void buildRadarTab();
    void buildSatelliteTab();
    void buildAutomaticTab();
    QCheckBox *check(QWidget *parent, const char *name, int x, int y, int width = 260);
    TUpDown *timeSpin(QWidget *parent, const char *name, int x, int y, QLineEdit *edit,
                      double *value, int minuteStep, int mode, bool firstField);
    QLineEdit *countEdit(QWidget *parent, const char *name, int x, int y);
    void showRadarPeriod();
    void applyRadarInterval(int minutes);
    void showObservationPeriod();
    int countOf(const QLineEdit *edit) const;

    TInit &m_init;
    const TSysInfo &m_sysInfo;
    // The pointer to member lets one loop move these switches in either direction. A new plain
    // switch needs a check box, a bool in FetchSettings and one entry here.
    std::vector<std::pair<QCheckBox *, bool FetchSettings::*>> m_checks;
    std::vector<Category> m_categories;
    std::vector<std::pair<TUpDown *, TimeSpin>> m_timeSpins;
    std::vector<QLineEdit *> m_countEdits;
};

// May be null. The main frame uses this dialog when it is set and otherwise builds a local one for
// the duration of the command.
extern TfrmInstellingenCommOphalen *frmInstellingenCommOphalen;
