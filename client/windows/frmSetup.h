#pragma once

#include "client/base/ClientInstallation.h"
#include "client/base/ClientSettingsFile.h"
#include "client/base/modIsNetConnect.h"
#include "client/windows/SetupChoices.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class clsRas;
class frmRas;
class modMain;

// "Instellingen communicatie via internet": the server login, the kind of connection, the
// hang-up choice, the reply time-out, passive FTP and the hidden run. Shows what the settings
// file holds and writes it on OK. Runs beside the start window, which it hands back to when it
// closes; a run that the command line opened it for ends then instead.
class frmSetup : public QDialog
{
    Q_OBJECT

public:
    // returnToStart runs once the dialog has closed (the start window's ReturnFromWindow).
    frmSetup(modMain &main, clsRas &engine, ClientInstallation installation,
             std::function<void()> returnToStart, modIsNetConnect net = modIsNetConnect(),
             QString registryPath = Registry::defaultPath(), QWidget *parent = nullptr);
    ~frmSetup() override;

    QLineEdit *TxtSrvrUr;
    QLineEdit *TxtSrvrPwd;
    QComboBox *lstConnectionType;
    QPushButton *CmdProperties;
    QCheckBox *chkRasAutoDisconnect;
    QLabel *LblTimeOut;
    QLineEdit *TxtTimeOut;
    QCheckBox *chkPassive;
    QCheckBox *chkCommInSystray;
    QPushButton *CmdShowLocations;
    QPushButton *CmdShowLogs;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    // Looks at the connection while the dialog is visible.
    QTimer *tmrConnection;

    void Form_Load();
    // Names the connection there is now in the detect entry, while that entry is chosen.
    void tmrConnection_Timer();
    void lstConnectionType_Click();
    void TxtTimeOut_LostFocus();
    void CmdProperties_Click();
    void CmdShowLocations_Click();
    void CmdShowLogs_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    // Whether the desktop has a notification area for the hidden run's icon; asked of the
    // desktop unless set before loading.
    void SetTrayAvailable(bool available) { m_trayAvailable = available; }

    // The dial-up entry dialog while it is open.
    frmRas *DialUpDialog() const { return m_ras.get(); }
    // Selects the box's whole text, as every text box of the dialog does on getting the focus.
    static void SelectAllText(QLineEdit *box);

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SetupChoices::Connection CurrentConnection() const;
    // Shows the warning and puts the focus on the box; false when there is none.
    bool Refused(QLineEdit *box, const QString &warning);
    void Form_Unload();

    modMain &m_main;
    clsRas &m_engine;
    ClientInstallation m_installation;
    std::function<void()> m_returnToStart;
    modIsNetConnect m_net;
    ClientSettingsFile m_settingsFile;
    std::unique_ptr<frmRas> m_ras;
    bool m_trayAvailable;
};
