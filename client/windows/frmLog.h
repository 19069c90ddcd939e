#pragma once

#include "client/base/ClientInstallation.h"
#include "client/base/LogFileList.h"
#include "client/transport/LogMailer.h"
#include "client/windows/BusyCursor.h"

#include <QDialog>

#include <memory>
#include <vector>

class QFrame;
class QLabel;
class QPushButton;
class QScrollBar;
class QTimer;
class clsHPX_ScrollFrame;
class modMain;

// "Logbestanden": the client's log files, newest first, one row each with its time and name;
// the chosen one opens in the text viewer or is mailed to the service desk. Shown modally by
// the settings dialog; filled once, just after it opens.
class frmLog : public QDialog, private LogMailer::Window
{
    Q_OBJECT

public:
    frmLog(modMain &main, ClientInstallation installation, QWidget *owner = nullptr);
    ~frmLog() override;

    QLabel *lblTxt;
    QFrame *frameErr;
    QScrollBar *vscErr;
    QLabel *lblDT;
    QLabel *lblFile;
    QWidget *picBottom;
    QFrame *Line1;
    QFrame *Line2;
    QPushButton *cmdText;
    QPushButton *cmdEmail;
    QPushButton *cmdClose;
    QLabel *lblSMTPStatus;
    QTimer *Timer1;

    // Prepares the window and shows it modally until it is closed.
    int Run();

    void Form_Load();
    void Timer1_Timer();
    // A click on row index: it becomes the chosen row.
    void SelectRow(int index);
    void cmdText_Click();
    void cmdEmail_Click();
    void cmdClose_Click();
    void vscErr_Change();

    clsHPX_ScrollFrame &Rows() const { return *m_frames; }
    // The chosen log file's path, empty when none is chosen.
    QString ActivePath() const;
    QString MailCommand() const { return m_mailCommand; }

    void done(int result) override;

signals:
    // The fill has ended, also when the window was closed meanwhile.
    void Filled();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Fill();
    // Widens the time column to the texts it is to show.
    void FitColumns(const std::vector<LogFileList::Row> &files);
    bool AskMailSettings(QString &server, QString &sender) override;
    void SetSendEnabled(bool enabled) override;
    void ShowStatus(const QString &text) override;
    void HideStatus() override;
    void SetBusy(bool busy) override;

    modMain &m_main;
    ClientInstallation m_installation;
    std::unique_ptr<clsHPX_ScrollFrame> m_frames;
    QString m_mailCommand;
    BusyCursor m_busy;
    bool m_sending = false;
    bool m_closeWhenSent = false;
    bool m_filling = false;
    bool m_closed = false;
};
