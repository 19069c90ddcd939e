#pragma once

#include "client/base/ClientCommandLine.h"
#include "client/base/ClientExit.h"
#include "client/base/ClientSettingsFile.h"
#include "client/base/ClientStartup.h"
#include "client/windows/BusyCursor.h"
#include "platform/registry/Registry.h"

#include <QIcon>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTimer;
class RunningInstance;
class modMain;

// The client's start window, "Handmatig Opstarten": it makes sure that one client runs,
// registers the program, reads the settings and the command line, and hands over to the
// settings dialog or the session window. It lives for the whole run, hidden while they are
// open.
class frmManual : public QWidget
{
    Q_OBJECT

public:
    // The windows the start window hands over to, and the dial-up check. The first two return
    // at once: the window they open runs by itself and calls ReturnFromWindow when it closes.
    // Without a route the start window stays as it is, and no entry counts as missing.
    struct Routes
    {
        std::function<void()> ShowSetup;
        std::function<void()> LoadSession;
        // True when a session would dial up and its entry is not in the phonebook.
        std::function<bool()> EntryMissing;
    };

    explicit frmManual(modMain &main, QString registryPath = Registry::defaultPath(),
                       QWidget *parent = nullptr);
    ~frmManual() override;

    QLabel *Label1;
    QLabel *LblVersion;
    QLabel *Picture3;
    QPushButton *CmdSetup;
    QPushButton *CmdComm;
    QPushButton *CmdCancel;
    QTimer *Timer1;

    void SetRoutes(Routes routes) { m_routes = std::move(routes); }
    Routes CurrentRoutes() const { return m_routes; }
    const ClientCommandLine &CommandLine() const { return m_words; }

    void Form_Load();
    void Timer1_Timer();
    void CmdComm_Click();
    void CmdSetup_Click();
    void cmdCancel_Click();
    void Form_Unload();

    // For the settings dialog and the session window as they close: a run that the command
    // line asked for ends, any other shows the start window again.
    void ReturnFromWindow();

    // The program's logo, also its window icon.
    static QIcon Logo();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool EntryMissing() const;
    // False when the run has ended.
    bool CheckCompleteness(bool entryMissing);
    void WaitWhileSetupOpen();
    void SetBusy(bool busy);
    // Ends the process with the run's outcome as its exit status.
    void EndRun();
    void BringToFront();

    modMain &m_main;
    QString m_registryPath;
    ClientCommandLine m_words;
    ClientStartup m_startup;
    ClientSettingsFile m_settingsFile;
    Routes m_routes;
    std::unique_ptr<RunningInstance> m_instance;
    std::unique_ptr<ClientExit::LastStep> m_releaseInstance;
    BusyCursor m_busy;
};
