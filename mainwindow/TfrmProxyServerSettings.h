#pragma once

#include <QDialog>

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class UserSettings;

// "Proxyserver instellingen": the FTP proxy fields of the user settings copy that the user
// settings dialog hands it for the time it is shown.
class TfrmProxyServerSettings : public QDialog
{
    Q_OBJECT

public:
    static const QString kPortRangeError;

    explicit TfrmProxyServerSettings(QWidget *owner = nullptr);

    void SetCaptions();
    void InitForm();
    void SettingsToForm();
    // False, with a box, when a text cannot be kept or the port is outside 1..65535.
    bool FormToSettings();
    void btnOKClick();

    UserSettings *EditedUserSettings = nullptr;

    QLabel *lblHostName;
    QLineEdit *edtHostName;
    QLabel *lblUserId;
    QLineEdit *edtUserId;
    QLabel *lblPassWord;
    QLineEdit *edtPassWord;
    QLabel *lblPort;
    QLineEdit *medtPort;
    QGroupBox *grpbxProxyType;
    QRadioButton *rbtnProxyNone;
    QRadioButton *rbtnProxyUserSite;
    QRadioButton *rbtnProxySite;
    QRadioButton *rbtnProxyOpen;
    QRadioButton *rbtnProxyUserPass;
    QRadioButton *rbtnProxyTransparent;
    QPushButton *btnOK;
    QPushButton *btnCancel;

private:
    // In the order of the proxy type numbers.
    std::array<QRadioButton *, 6> m_types{};
};

// Made once by the program at start-up and reused.
extern TfrmProxyServerSettings *frmProxyServerSettings;
