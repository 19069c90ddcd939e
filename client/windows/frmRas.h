#pragma once

#include <QDialog>
#include <QPointer>

class QComboBox;
class QLineEdit;
class QPushButton;
class clsRas;
class modMain;

// "Instellingen externe toegang": chooses the dial-up entry that sessions dial and stores the
// user name and password with it; makes, changes and deletes entries. Shows the settings
// dialog again however it closes.
class frmRas : public QDialog
{
public:
    frmRas(modMain &main, clsRas &engine, QWidget *settingsDialog, QWidget *parent = nullptr);

    // Fills the list; closes the dialog at once when dial-up networking is not installed.
    void Form_Load();
    // Fills the list again, choosing the entry just made when selectNew is set.
    void EnumEntries(bool selectNew);
    void lstEntries_Click();
    void cmdCreateEntry_Click();
    void cmdEditEntry_Click();
    void cmdDeleteEntry_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void Form_QueryUnload();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    modMain &m_main;
    clsRas &m_engine;
    QPointer<QWidget> m_settingsDialog;
    bool m_loaded = false;
    QComboBox *m_entries;
    QPushButton *m_create;
    QPushButton *m_edit;
    QPushButton *m_delete;
    QLineEdit *m_userName;
    QLineEdit *m_password;
};
