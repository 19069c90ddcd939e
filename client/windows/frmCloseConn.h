#pragma once

#include <QDialog>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
struct ClientSettings;

// "Verbinding afsluiten?": whether the telephone connection is to be closed after the session,
// and whether to ask again. Sets RasAutoDisconnect by its buttons and, however it is closed,
// RasNoCheckDisconnect by its check box.
class frmCloseConn : public QDialog
{
    Q_OBJECT

public:
    explicit frmCloseConn(ClientSettings &settings, QWidget *parent = nullptr);

    QLabel *LblTxt;
    QPushButton *CmdYes;
    QPushButton *CmdNo;
    QCheckBox *Check1;
    QLabel *Picture1;
    QFrame *Line1;
    QFrame *Line2;

    void CmdYes_Click();
    void CmdNo_Click();

    void done(int result) override;

private:
    void Form_Unload();

    ClientSettings &m_settings;
    bool m_unloaded = false;
};
