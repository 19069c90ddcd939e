#pragma once

#include "core/ProgramSettings.h"

#include <QDialog>

#include <cstdint>
#include <utility>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;
class TInit;

// "Instellingen gebruiker": the display units of the program settings and, for the built-in FTP
// channel, the data-service login and the connection options of the user settings. Works on the
// store's edited copies; OK makes them current and saves "user.ini" at once.
class TfrmInstellingenCommBronnen : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmInstellingenCommBronnen(TInit &init, QWidget *owner = nullptr);

    void SetCaptions();
    void ShowUserTab();
    void InitForm();
    void SettingsToForm(int copy);
    void FormToSettings(int copy);

    void frmInstCommBbtnOkClick();
    void frmInstCommBbtnAnnulerenClick();
    // The box of a "user.ini" that could not be written, for every window that saves it.
    static void ShowUserSaveFailed(const TInit &init);
    void frmInstCommBronnenCvUserCodeChange();
    void frmInstCommBronnenCvPassWordChange();
    void frmInstCommBronnenchkBxProxyNameClick();
    void tbshtAlgChanchedClick();
    void btnProxySettingsClick();

    std::int32_t CommMethodValue = 0;
    bool UnitsChanged = false;

    QTabWidget *pageControl;
    QWidget *frmInstCommTbshtAlgemeen;
    QGroupBox *grpbxWindSpeed;
    QRadioButton *rbtnWindMS;
    QRadioButton *rbtnWindKMH;
    QRadioButton *rbtnWindBft;
    QRadioButton *rbtnWindKnopen;
    QGroupBox *grpbxWindGust;
    QRadioButton *rbtnGustMS;
    QRadioButton *rbtnGustKMH;
    QRadioButton *rbtnGustKnopen;
    QGroupBox *grpbxWindDirection;
    QRadioButton *rbtnDirectionText;
    QRadioButton *rbtnDirectionValue;
    QGroupBox *grpbxCloudCover;
    QRadioButton *rbtnCloudCoverText;
    QRadioButton *rbtnCloudCoverValue;
    QRadioButton *rbtnCloudCoverPerc;

    QWidget *frmInstCommTbshtCommunicatie;
    QGroupBox *frmInstCommBronnenCvGrbxGebruikersgegevens;
    QLabel *frmInstCommBronnenCvL1;
    QLineEdit *frmInstCommBronnenCvUserCode;
    QLabel *frmInstCommBronnenCvL2;
    QLineEdit *frmInstCommBronnenCvPassWord;
    QGroupBox *frmInstCommBronnenCvGrbxCommGegevens;
    QWidget *pnlCVCommFTP;
    QCheckBox *frmInstCommBronnenchkBxProxyName;
    QPushButton *btnProxySettings;
    QCheckBox *frmInstCommBronnenchkBxPassive;
    QCheckBox *frmInstCommBronnenchkBxLAN;

    QPushButton *frmInstCommBbtnOk;
    QPushButton *frmInstCommBbtnAnnuleren;

private:
    // A unit group: its radio buttons with the value each stores, the first for other values.
    struct UnitGroup
    {
        std::int32_t ProgramSettings::*field;
        std::vector<std::pair<QRadioButton *, std::int32_t>> buttons;
    };
    QRadioButton *unitButton(QGroupBox *group, const char *name, int row);

    TInit &m_init;
    std::vector<UnitGroup> m_units;
};

extern TfrmInstellingenCommBronnen *frmInstellingenCommBronnen;
